/*
 * Reads lines by pulling bytes through a block held ahead, and edits them by shifting the bytes
 * behind them within the file. Reading, seeking by line and deleting share ScanLine, which takes
 * its bytes from GetByte. While a block is held, the file's own position runs ahead of the
 * reader's, so the raw calls go through SyncBlock first. Inserting and deleting use those raw
 * calls, and so start at the reading position. The line counter follows line reads, line seeks and
 * inserts, but not byte seeks or deletes.
 */
#include "engine/core/text_file.h"

#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/memory.h"

namespace {
constexpr uint32_t kMoveBlock = 256;
} // namespace

TTextFile::TTextFile(const char* name, int32_t location, int32_t mode, uint32_t type, uint32_t creator)
    : TFile(name, location, mode, type, creator) {}

TTextFile::~TTextFile() {
    Close();
    FreeMemory(fLineBuffer);
}

bool TTextFile::PrepareBuffer() {
    if (!fLineBuffer) {
        fLineBuffer = (char*)AllocateMemory(kDefaultBufferSize);
        fBufferSize = fLineBuffer ? kDefaultBufferSize : 0;
    }
    return fLineBuffer != nullptr;
}

int32_t TTextFile::Open() {
    PrepareBuffer();
    if (IsOpen())
        return 1;
    fLineCount = 0;
    return TFile::Open();
}

int32_t TTextFile::Close() {
    // The block is dropped without seeking back, since the reading position ends with the file.
    fBlockActive = false;
    if (IsOpen())
        fLineCount = 0;
    return TFile::Close();
}

void TTextFile::SetReadBlockSize(uint32_t size) {
    SyncBlock();
    fBlockSize = size < 1 ? 1 : size > kReadBlockSize ? kReadBlockSize : size;
}

bool TTextFile::GetByte(uint8_t& c) {
    if (fBlockActive && fBlockPos < fBlockLength) {
        c = fBlock[fBlockPos++];
        return true;
    }
    if (!fBlockActive) {
        int32_t at = TFile::Tell();
        if (at < 0)
            return false;
        // A new block starts empty at the file's position, so adding the old length below leaves
        // this start unchanged.
        fBlockStart = at;
        fBlockLength = 0;
        fBlockActive = true;
    }
    uint32_t count = TFile::Read(fBlock, fBlockSize);
    // The count is unsigned, so one above the request is treated like the end of the file.
    if (count == 0 || count > fBlockSize) {
        // Nothing more: reading stays at the end of what was there.
        fBlockPos = fBlockLength;
        return false;
    }
    // The next block begins where the last one ended: start 0 and length 4096 give 4096. It moves
    // only after a successful read, so a failed one leaves the reading position right.
    fBlockStart += int32_t(fBlockLength);
    fBlockLength = count;
    fBlockPos = 1;
    c = fBlock[0];
    return true;
}

void TTextFile::SyncBlock() {
    if (!fBlockActive)
        return;
    fBlockActive = false;
    // With a block from 100 and 5 bytes consumed, the file goes back to 105, however far ahead the
    // block was read.
    TFile::Seek(fBlockStart + int32_t(fBlockPos));
}

uint32_t TTextFile::Read(void* buffer, uint32_t count) {
    SyncBlock();
    return TFile::Read(buffer, count);
}

uint32_t TTextFile::Write(const void* buffer, uint32_t count) {
    SyncBlock();
    return TFile::Write(buffer, count);
}

int32_t TTextFile::Seek(int32_t position) {
    SyncBlock();
    return TFile::Seek(position);
}

void TTextFile::SeekRelative(int32_t delta) {
    SyncBlock();
    TFile::SeekRelative(delta);
}

int32_t TTextFile::Tell() {
    SyncBlock();
    return TFile::Tell();
}

void TTextFile::Truncate() {
    SyncBlock();
    TFile::Truncate();
}

bool TTextFile::Delete() {
    SyncBlock();
    return TFile::Delete();
}

int32_t TTextFile::GetLength() {
    SyncBlock();
    return TFile::GetLength();
}

void TTextFile::SetBufferSize(int32_t size) {
    if (size < 2) // room for one character and the terminator at least
        return;
    // Frees the old buffer without copying, so a line pointer ReadLine gave out earlier is no
    // longer valid.
    FreeMemory(fLineBuffer);
    fLineBuffer = (char*)AllocateMemory((unsigned long)size);
    fBufferSize = fLineBuffer ? size : 0;
}

// With a dest, size must be at least 2, which ReadLine checks; the fill test comes after a byte is
// stored.
TTextFile::LineScan TTextFile::ScanLine(char* dest, uint32_t size) {
    LineScan scan;
    uint8_t c;
    if (!GetByte(c))
        return scan;
    scan.found = true;
    uint32_t stored = 0;
    for (;;) {
        if (c == '\r') {
            // CR LF is one line end; anything else after a CR is the next line's.
            if (GetByte(c) && c != '\n')
                UngetByte();
            break;
        }
        if (c == '\n')
            break;
        if (dest) {
            dest[stored++] = (char)c;
            // With size 4, "abcd" stores "abc", gives the d back and sets more. "abc" and CR LF
            // also fills dest, but the line end is consumed and more stays false.
            if (stored == size - 1) {
                scan.tooLong = true;
                // A line end right here belongs to this line; any other byte starts the next piece.
                if (GetByte(c)) {
                    if (c == '\r') {
                        if (GetByte(c) && c != '\n')
                            UngetByte();
                    } else if (c != '\n') {
                        UngetByte();
                        scan.more = true;
                    }
                }
                break;
            }
        }
        if (!GetByte(c))
            break;
    }
    if (dest)
        dest[stored] = '\0';
    return scan;
}

char* TTextFile::ReadLine(char* dest, uint32_t destSize) {
    if (!dest) {
        if (!PrepareBuffer())
            return nullptr;
        dest = fLineBuffer;
        destSize = (uint32_t)fBufferSize;
    }
    if (destSize < 2)
        return nullptr;
    LineScan scan = ScanLine(dest, destSize);
    // Set before the end-of-file return, so a read that finds nothing also clears the flag of the
    // previous piece.
    fLineCut = scan.more;
    if (!scan.found)
        return nullptr;
    if (scan.tooLong)
        DebugPrintf("TTextFile::ReadLine - line too long");
    ++fLineCount;
    return dest;
}

char* TTextFile::ReadWholeLine(char* dest, uint32_t destSize, bool* cut) {
    char* line = ReadLine(dest, destSize);
    bool more = line && fLineCut;
    // The rest is skipped by ScanLine and not ReadLine, so the counter rises by one however long
    // the line is.
    if (more)
        ScanLine(nullptr, 0);
    if (cut)
        *cut = more;
    return line;
}

void TTextFile::SeekLine(int32_t n) {
    if (n < 0 || !EnsureOpen() || Seek(0) != 0)
        return;
    fLineCount = 0;
    // ScanLine without a dest passes a line of any length as one, whereas ReadLine would count
    // each piece.
    while (fLineCount < n && ScanLine(nullptr, 0).found)
        ++fLineCount;
}

int32_t TTextFile::InsertLine(const char* text) {
    if (!text)
        text = "";
    if (!CheckWritable() || !EnsureOpen())
        return fLineCount;
    size_t length = std::strlen(text);
    int32_t at = Tell();
    int32_t end = GetLength();
    // Keeps end plus the shift below within int32_t, so the offsets of the moved blocks can't
    // overflow.
    if (at < 0 || end < at || length > (size_t)(INT32_MAX - 2) - (size_t)end)
        return fLineCount;
    int32_t shift = (int32_t)length + 2;
    // The rest moves up from its end backwards, so no block is overwritten before it was read,
    // however long the new line is.
    char block[kMoveBlock];
    // For 1000 bytes from position 0, the blocks start at 744, 488, 232 and 0, the last one
    // holding 232 bytes.
    for (int32_t from = end; from > at;) {
        uint32_t count = (uint32_t)(from - at) < kMoveBlock ? (uint32_t)(from - at) : kMoveBlock;
        from -= (int32_t)count;
        Seek(from);
        if (Read(block, count) != count)
            return fLineCount;
        Seek(from + shift);
        if (Write(block, count) != count)
            return fLineCount;
    }
    Seek(at);
    // At the end of a last line that has no line end, the new line still starts a line of its own.
    char last = '\n';
    if (at == end && at > 0) {
        Seek(at - 1);
        if (Read(&last, 1) != 1)
            return fLineCount;
    }
    if ((last != '\n' && last != '\r' && Write("\r\n", 2) != 2) || Write(text, (uint32_t)length) != length ||
        Write("\r\n", 2) != 2)
        return fLineCount;
    // The file now stands behind the new line, so the next read gives the line that was there
    // before.
    return ++fLineCount;
}

void TTextFile::DeleteLine() {
    if (!CheckWritable() || !EnsureOpen() || !PrepareBuffer())
        return;
    int32_t at = Tell();
    if (at < 0 || !ScanLine(nullptr, 0).found) {
        Seek(at);
        return;
    }
    int32_t next = Tell();
    int32_t moved = 0;
    // Moves the tail down from front to back; the target lies before the source, so no unread byte
    // is overwritten. The line buffer carries the blocks, so a line returned earlier is lost.
    for (;;) {
        Seek(next + moved);
        uint32_t count = Read(fLineBuffer, (uint32_t)fBufferSize);
        if (count == 0)
            break;
        Seek(at + moved);
        if (Write(fLineBuffer, count) != count) {
            Seek(at);
            return;
        }
        moved += (int32_t)count;
    }
    Seek(at + moved);
    Truncate();
    Seek(at);
}

void TTextFile::ReplaceLine(const char* text) {
    // Deleting leaves the file at the start of the removed line, which is where the insert needs
    // it. A last line without an end gains a CR LF.
    DeleteLine();
    InsertLine(text);
}

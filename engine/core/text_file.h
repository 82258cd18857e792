// A text file read line by line (lines end in CR, LF or CR LF) whose lines can also be inserted,
// replaced and deleted in place. Lines are read through a block of the file held ahead; every
// other access (the file calls below included) first puts the file back where reading stands.
#pragma once

#include <cstdint>

#include "engine/core/file.h"

class TTextFile : public TFile {
public:
    static constexpr int32_t kDefaultBufferSize = 256;
    static constexpr uint32_t kReadBlockSize = 4096;

    TTextFile(const char* name, int32_t location, int32_t mode, uint32_t type, uint32_t creator);
    ~TTextFile() override;

    int32_t Open() override;
    int32_t Close() override;

    // The next line without its end, in the line buffer; null at the end of the file. A line of
    // buffer size - 1 characters or more is reported as too long and comes in pieces: the
    // character after a piece starts the next one, and no byte is lost.
    char* ReadLine() { return ReadLine(nullptr, 0); }
    // The same into dest, which holds destSize bytes (null dest: the line buffer).
    virtual char* ReadLine(char* dest, uint32_t destSize);
    // Inserts text and CR LF at the current position (after a line end first at the end of a last
    // line that has none); answers the new line counter.
    virtual int32_t InsertLine(const char* text);
    virtual void ReplaceLine(const char* text);
    // Removes the line at the current position, its end included, however long it is.
    virtual void DeleteLine();
    // To the start of line n (from 0); negative n does nothing. Stops at the end of a shorter file.
    virtual void SeekLine(int32_t n);
    virtual int32_t GetLineNumber() const { return fLineCount; }
    virtual void SetBufferSize(int32_t size);

    // Reads a whole line: what fits goes to dest (the line buffer when null), the rest of a longer
    // line is passed over and cut says so. Counts one line.
    char* ReadWholeLine(char* dest, uint32_t destSize, bool* cut);
    // True when the last ReadLine delivered only a piece of its line.
    bool WasLineCut() const { return fLineCut; }
    int32_t GetBufferSize() const { return fBufferSize; }
    // How many bytes a line read fetches at once, 1 to kReadBlockSize (1 reads byte by byte).
    void SetReadBlockSize(uint32_t size);

    // The file calls, each after the file is put back at the reading position.
    uint32_t Read(void* buffer, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t count);
    int32_t Seek(int32_t position);
    void SeekRelative(int32_t delta);
    int32_t Tell();
    void Truncate();
    bool Delete();
    int32_t GetLength();

private:
    struct LineScan {
        bool found = false;   // a line was there (false at the end of the file)
        bool tooLong = false; // dest was filled
        bool more = false;    // the line goes on after what was stored
    };
    // Reads one line through the read block. With dest, stores at most size - 1 characters;
    // without, passes over the whole line.
    LineScan ScanLine(char* dest, uint32_t size);
    bool PrepareBuffer();
    // The next byte of the file, false at its end; UngetByte gives back the byte just got.
    bool GetByte(uint8_t& c);
    void UngetByte() { --fBlockPos; }
    // Drops the read block, leaving the file at the reading position.
    void SyncBlock();

    char* fLineBuffer = nullptr;
    int32_t fBufferSize = 0;
    int32_t fLineCount = 0;
    bool fLineCut = false;
    // Bytes [fBlockStart, fBlockStart + fBlockLength) of the file while fBlockActive; the file
    // itself then stands at their end and reading at fBlockStart + fBlockPos.
    bool fBlockActive = false;
    int32_t fBlockStart = 0;
    uint32_t fBlockLength = 0;
    uint32_t fBlockPos = 0;
    uint32_t fBlockSize = kReadBlockSize;
    uint8_t fBlock[kReadBlockSize];
};

/*
 * Reads a chunked sprite file and hands out its frames in file order. Open checks the leading
 * chunks, collects the paths and sequences, and stops after the first frame's header and colour
 * table. GetImageData then reads one frame's data and the header of the next, so between calls
 * fHeader describes the frame at the file position. That position is the shared state of all the
 * readers, which must run in the order of the chunks. A failure that loses the position releases
 * the file, because later frames could not be found.
 */
#include "engine/display/sprite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "engine/core/fourcc.h"
#include "engine/display/palette.h"
#include "engine/display/pixel.h"
#include "host/byte_source.h"
#include "host/picture_limits.h"
#include "picturekit/planar_codec.h"

// ---- TPath and TSequence

TPath::TPath(int32_t mode, int32_t count, const TPoint* points) : fMode(mode) {
    if (count <= 0 || !points)
        return;
    fPoints = static_cast<TPoint*>(AllocateMemory((unsigned long)(sizeof(TPoint) * size_t(count))));
    if (!fPoints)
        return;
    std::memcpy(fPoints, points, sizeof(TPoint) * size_t(count));
    // The count is set last, so it covers only points that were really copied.
    fCount = count;
}

TPath::~TPath() {
    if (fPoints)
        FreeMemory(fPoints);
}

// Indices wrap around, so a path repeats without end: index 7 of 5 points gives point 2. With an
// empty path or a null pointer the caller's values stay unchanged.
void TPath::GetPosition(int32_t index, int32_t* x, int32_t* y) {
    if (fCount == 0 || !x || !y)
        return;
    const int32_t i = index % fCount;
    // The remainder takes the sign of index: -1 of 5 points gives -1, which must not reach the
    // array.
    if (i < 0)
        return;
    // A relative path adds to what x and y already hold, so the caller must set them first;
    // otherwise they are just overwritten.
    if (fMode == kRelative) {
        *x += fPoints[i].x;
        *y += fPoints[i].y;
    } else {
        *x = fPoints[i].x;
        *y = fPoints[i].y;
    }
}

TSequence::TSequence(const int32_t* frames, int32_t count) {
    if (count <= 0 || !frames)
        return;
    fFrames = static_cast<int32_t*>(AllocateMemory((unsigned long)(sizeof(int32_t) * size_t(count))));
    if (!fFrames)
        return;
    std::memcpy(fFrames, frames, sizeof(int32_t) * size_t(count));
    fCount = count;
}

TSequence::~TSequence() {
    if (fFrames)
        FreeMemory(fFrames);
}

// Positions wrap as in TPath, but here an empty sequence or a negative position has an answer of
// its own, -1. The stored numbers are not compared with the frame count.
int32_t TSequence::GetFrame(int32_t position) {
    if (fCount <= 0 || position < 0)
        return -1;
    return fFrames[position % fCount];
}

// ---- SpriteEx

struct SpriteEx::CountedChunk {
    uint32_t code;
    int64_t fixedBytes;   // the count and what else comes before the elements
    int64_t elementBytes; // one element
    // Logged when a chunk header cannot be read, which ends the open.
    const char* cannotRead;
    // Logged when SpriteInfo declares some but the first chunk met is of another kind.
    const char* noneFound;
    // Logged when the payload runs past the end of the file or its read fails.
    const char* notRead;
    // Logged when the payload is too short for its count or does not match it.
    const char* unexpectedSize;
    // Reads one payload, starting just after its header. Its result does not stop the loop.
    bool (SpriteEx::*read)(const SpriteChunkHeader&);
};

// Eight bytes come first, the count and a second word, then 8 for each point; a path of 3 points
// has a size of 32.
const SpriteEx::CountedChunk& SpriteEx::PathChunk() {
    static const CountedChunk kPath{FourCC("PTHI"),
                                    8,
                                    8,
                                    "SpriteEx: could not read Path chunk",
                                    "SpriteEx: no paths!",
                                    "SpriteEx: PathInfo not read",
                                    "SpriteEx: PathInfo size is unexpected!!!",
                                    &SpriteEx::ReadPath};
    return kPath;
}

// Only the count comes first, then 4 bytes for each frame number; 5 frames make a size of 24.
const SpriteEx::CountedChunk& SpriteEx::SequenceChunk() {
    static const CountedChunk kSequence{FourCC("SEQI"),
                                        4,
                                        4,
                                        "SpriteEx: could not read Sequence chunk",
                                        "SpriteEx: there are no Sequences!",
                                        "SpriteEx: SequenceInfo not read",
                                        "SpriteEx: SequenceInfo size is unexpected!!!",
                                        &SpriteEx::ReadSequence};
    return kSequence;
}

SpriteEx::SpriteEx() {
    fPalette = new TPalette;
}

SpriteEx::~SpriteEx() {
    // The lists hold plain pointers, so the paths and sequences appended by ReadPath and
    // ReadSequence are deleted here.
    TListIteratorForward<TPath*> paths(&fPaths);
    while (auto* node = paths.Next())
        delete node->data;
    TListIteratorForward<TSequence*> sequences(&fSequences);
    while (auto* node = sequences.Next())
        delete node->data;
    delete fInfo;
    delete fPalette;
}

void SpriteEx::Open(const char* path, int32_t location, bool* ok) {
    // The answer is false from the start, so each early return below reports failure without
    // setting it again.
    if (ok)
        *ok = false;
    const char* name = path ? path : "";
    // A second open is refused and leaves the file already held, and its position, alone.
    if (fOpen || fFile) {
        DebugPrintf("%s SpriteEx: already open", name);
        return;
    }
    fFile = new TFile(path, location, 0, FourCC("SPRX"), FourCC("????"));
    if (!fFile || !fFile->Open()) {
        DebugPrintf("%s SpriteEx: could not Open File", name);
        ReleaseFile();
        return;
    }
    // The steps stop at the first failure, and each starts where the one before it ended. ReadInfo
    // comes last, so when read is true fInfo is not null and the checks below may use it.
    bool read = ReadFirstChunk() && ReadFileHeader() && ReadInfo();
    if (read && fInfo->frameCount < 1) {
        DebugPrintf("SpriteEx: there are <1 frames in this file");
        read = false;
    }
    // Frames and paths must each number at least one; a file without sequences is accepted.
    if (read && fInfo->pathCount < 1) {
        DebugPrintf("SpriteEx: there are <1 paths in this file");
        read = false;
    }
    if (!read || !ReadPaths() || !ReadSequences() || !ReadSprChunk()) {
        // Nothing after a failed step can be found again.
        ReleaseFile();
        return;
    }
    // Set only after all the steps succeed, since GetImageData takes it as proof that a frame
    // header is ready.
    fOpen = true;
    if (ok)
        *ok = true;
}

bool SpriteEx::ReadChunkHeader(SpriteChunkHeader* header) {
    TFileBytes bytes(fFile);
    if (!header)
        return false;
    header->code = bytes.LE32();
    header->size = bytes.LE32();
    return !bytes.Failed();
}

// Steps back over the two 32-bit words that ReadChunkHeader took, so the next reader meets the
// same header.
void SpriteEx::UnreadChunkHeader() {
    if (fFile)
        fFile->SeekRelative(-8);
}

// The size of this chunk is neither checked nor skipped, as the next header follows directly after
// it.
bool SpriteEx::ReadFirstChunk() {
    SpriteChunkHeader header;
    if (!ReadChunkHeader(&header)) {
        DebugPrintf("SpriteEx: could not read first chunk");
        return false;
    }
    if (header.code != FourCC("VL2 ")) {
        DebugPrintf("SpriteEx: first chunk is not a Vistrel2 file");
        return false;
    }
    return true;
}

// Serves chunks of one fixed size. On success the position is at the start of the payload, which
// the caller must read in full for the next header to be found.
bool SpriteEx::ReadTypedChunk(uint32_t code, uint32_t size, const char* wrongCode, const char* wrongSize) {
    SpriteChunkHeader header;
    if (!ReadChunkHeader(&header)) {
        DebugPrintf("SpriteEx: could not read type chunk");
        return false;
    }
    if (header.code != code) {
        DebugPrintf("%s", wrongCode);
        return false;
    }
    if (header.size != size) {
        DebugPrintf("%s", wrongSize);
        return false;
    }
    return true;
}

bool SpriteEx::ReadFileHeader() {
    if (!ReadTypedChunk(FourCC("VLFH"), 8, "SpriteEx: type chunk is not a file header",
                        "SpriteEx: type chunk size wrong for file header"))
        return false;
    TFileBytes bytes(fFile);
    const uint32_t type = bytes.LE32(), version = bytes.LE32();
    if (bytes.Failed()) {
        DebugPrintf("SpriteEx: FileHeader not read");
        return false;
    }
    if (type != FourCC("SPRX")) {
        DebugPrintf("SpriteEx: file header not SpriteEx");
        return false;
    }
    // The version later decides how frames are stored: 2 takes DecodePlanarFrame, 1 the ordinary
    // bitmap reader in TDib.
    fVersion = version;
    if (version != 1 && version != 2) {
        DebugPrintf("SpriteEx: incorrect version");
        return false;
    }
    return true;
}

bool SpriteEx::ReadInfo() {
    if (!ReadTypedChunk(FourCC("SPXI"), 16, "SpriteEx: info chunk is not a file header",
                        "SpriteEx: info chunk size wrong for SpriteInfo"))
        return false;
    delete fInfo;
    fInfo = new SpriteInfo;
    TFileBytes bytes(fFile);
    if (fInfo) {
        fInfo->frameCount = bytes.LE32();
        fInfo->pathCount = bytes.LE32();
        fInfo->sequenceCount = bytes.LE32();
        fInfo->word3 = bytes.LE32();
    }
    if (!fInfo || bytes.Failed()) {
        DebugPrintf("SpriteEx: SpriteInfo not read");
        // A half-read block is dropped, so a non-null fInfo means that all four words were read.
        delete fInfo;
        fInfo = nullptr;
        return false;
    }
    return true;
}

// Reads chunks of one kind until another kind appears, whose header is put back for the next step.
// The declared number matters only as zero or not: it makes a missing first chunk an error, but
// the chunks found are not counted against it.
bool SpriteEx::ReadCountedChunks(const CountedChunk& kind, uint32_t declared) {
    for (bool first = true;; first = false) {
        SpriteChunkHeader header;
        if (!ReadChunkHeader(&header)) {
            DebugPrintf("%s", kind.cannotRead);
            return false;
        }
        if (header.code != kind.code) {
            UnreadChunkHeader();
            if (first && declared != 0) {
                DebugPrintf("%s", kind.noneFound);
                return false;
            }
            return true;
        }
        // A damaged chunk is reported and left out; the next one is read.
        (this->*kind.read)(header);
    }
}

bool SpriteEx::ReadCountedPayload(const SpriteChunkHeader& header, const CountedChunk& kind, uint32_t* count,
                                  std::vector<uint8_t>* payload) {
    // The size is checked against the bytes left before anything is allocated; a chunk that
    // runs past the end takes the rest of the file, so the next header read fails.
    TFileBytes bytes(fFile);
    // The comparison is made in 64 bits, so a size near the 32-bit limit is caught here before the
    // payload is allocated.
    if (uint64_t(header.size) > bytes.Remaining()) {
        DebugPrintf("%s", kind.notRead);
        bytes.Seek(bytes.Size());
        return false;
    }
    payload->assign(header.size, 0);
    if (header.size && !bytes.Read(payload->data(), payload->size())) {
        DebugPrintf("%s", kind.notRead);
        return false;
    }
    // The count is read only from a payload that holds it, and the sum is made in 64 bits.
    if (int64_t(header.size) < kind.fixedBytes) {
        DebugPrintf("%s", kind.unexpectedSize);
        return false;
    }
    *count = host::GetLE32(payload->data());
    // In 32 bits a count of 0x20000000 with 8-byte elements would wrap to 0 and match an 8-byte
    // path chunk. An exact match also keeps the element reads in ReadPath and ReadSequence inside
    // the payload. On a mismatch the payload is already consumed, so the loop can go on with the
    // next header.
    if (kind.fixedBytes + kind.elementBytes * int64_t(*count) != int64_t(header.size)) {
        DebugPrintf("%s", kind.unexpectedSize);
        return false;
    }
    return true;
}

bool SpriteEx::ReadPaths() {
    return ReadCountedChunks(PathChunk(), fInfo ? fInfo->pathCount : 0);
}

bool SpriteEx::ReadPath(const SpriteChunkHeader& header) {
    uint32_t count = 0;
    std::vector<uint8_t> payload;
    if (!ReadCountedPayload(header, PathChunk(), &count, &payload))
        return false;
    // The second word of the path block is not interpreted.
    std::vector<TPoint> points(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Point i has x at offset 8 + 8 * i and y four bytes later, so point 1 is read from
        // offsets 16 and 20. Both are taken as signed.
        points[i].x = int32_t(host::GetLE32(payload.data() + 8 + 8 * size_t(i)));
        points[i].y = int32_t(host::GetLE32(payload.data() + 12 + 8 * size_t(i)));
    }
    auto* path = new TPath(0, int32_t(count), points.data());
    if (!path)
        return false;
    // The list now owns the path. A chunk with a count of 0 still adds an empty one, so it does
    // not shift the places of later paths.
    fPaths.append(path);
    return true;
}

bool SpriteEx::ReadSequences() {
    return ReadCountedChunks(SequenceChunk(), fInfo ? fInfo->sequenceCount : 0);
}

bool SpriteEx::ReadSequence(const SpriteChunkHeader& header) {
    uint32_t count = 0;
    std::vector<uint8_t> payload;
    if (!ReadCountedPayload(header, SequenceChunk(), &count, &payload))
        return false;
    std::vector<int32_t> frames(count);
    for (uint32_t i = 0; i < count; ++i)
        frames[i] = int32_t(host::GetLE32(payload.data() + 4 + 4 * size_t(i)));
    // The cast cannot overflow, because the count was matched against a 32-bit byte size at 4
    // bytes for each frame.
    auto* sequence = new TSequence(frames.data(), int32_t(count));
    if (!sequence)
        return false;
    fSequences.append(sequence);
    return true;
}

bool SpriteEx::ReadSprChunk() {
    SpriteChunkHeader header;
    if (!ReadChunkHeader(&header)) {
        DebugPrintf("SpriteEx: could not read SPR chunk");
        return false;
    }
    if (header.code != FourCC("SPR ")) {
        DebugPrintf("SpriteEx: did not find an SPR chunk");
        return false;
    }
    TFileBytes bytes(fFile);
    // The file header is stored once, before the first frame; ReadNextFrameHeader reads only an
    // info header for the later ones.
    if (!bytes.Read(fFileHeader, sizeof fFileHeader)) {
        DebugPrintf("SpriteEx: could not read the frame's file header");
        return false;
    }
    if (!fHeader)
        fHeader = new DibInfoHeader;
    if (!fHeader || !ReadInfoHeader(fFile, fHeader)) {
        DebugPrintf("SpriteEx: could not read the first frame's header");
        return false;
    }
    // The colour table lies between the first header and the first frame's data. It must be
    // consumed here for the position to be right, and it then serves all the frames.
    if (fHeader->bitCount <= 8 && !fPaletteRead) {
        // A cut colour table leaves no frame to read: the open fails rather than answering a
        // reader without pictures.
        if (!ReadPalette(fFile, fHeader->colorsUsed, fPalette)) {
            DebugPrintf("SpriteEx: could not read the colour table");
            return false;
        }
        fPaletteRead = true;
    }
    return true;
}

bool SpriteEx::ReadPalette(TFile* file, uint32_t count, void* palette) {
    TFileBytes bytes(file);
    if (uint64_t(count) * 4 > bytes.Remaining())
        return false;
    // Entries beyond kMaxPaletteEntries do not fit in quads, so they are skipped. The position
    // still ends after the whole table, even when palette is null.
    const uint32_t kept = std::min(count, kMaxPaletteEntries);
    uint8_t quads[kMaxPaletteEntries * 4] = {};
    if (!bytes.Read(quads, size_t(kept) * 4) || !bytes.Skip(int64_t(count - kept) * 4))
        return false;
    if (palette)
        static_cast<TPalette*>(palette)->SetFromRGBQuads(quads, int16_t(kept));
    return true;
}

// Gives the bytes the current frame takes in the file, or -1 without a header. Planar and
// run-length frames vary in length, so their stored size is used; other frames follow from width,
// depth and height.
int64_t SpriteEx::FrameDataSize() const {
    if (!fHeader)
        return -1;
    const DibInfoHeader& h = *fHeader;
    if (fVersion == 2 || h.compression == DibInfoHeader::kRLE8)
        return h.imageSize;
    // A negative height marks a top-down bitmap, so -480 counts as 480 rows. Widening before the
    // negation keeps the lowest 32-bit value from overflowing.
    const int64_t rows = h.height < 0 ? -int64_t(h.height) : int64_t(h.height);
    return host::codecs::BitmapRowBytes(h.width, h.bitCount) * rows;
}

// The buffer at dest must hold FrameDataSize() bytes. A short read releases the file, since the
// start of the next frame is then lost.
bool SpriteEx::ReadFrameData(void* dest) {
    const int64_t size = FrameDataSize();
    if (!fFile || !dest || size < 0)
        return false;
    TFileBytes bytes(fFile);
    if (!bytes.Read(dest, size_t(size))) {
        ReleaseFile();
        return false;
    }
    return true;
}

// After the last frame there is no header to read, so the file is released here while the frame
// just read is still delivered.
void SpriteEx::ReadNextFrameHeader() {
    if (!ReadInfoHeader(fFile, fHeader))
        ReleaseFile();
}

// Each successful call moves on by one frame, so frames cannot be fetched by number or twice. The
// result is 1 for a delivered picture and 0 otherwise.
int SpriteEx::GetImageData(void* pixels, int32_t rowBytes) {
    if (!fOpen || !fFile || !fHeader || !pixels)
        return 0;
    if (fVersion == 2)
        return DecodePlanarFrame(pixels, rowBytes);
    // A frame that cannot be read leaves the position inside it: no later frame can be found.
    if (!TDib::GetImageData(pixels, rowBytes)) {
        ReleaseFile();
        return 0;
    }
    ReadNextFrameHeader();
    return 1;
}

int SpriteEx::DecodePlanarFrame(void* pixels, int32_t rowBytes) {
    // The next frame's header is read before this one is decoded, which needs a copy of it.
    const DibInfoHeader h = *fHeader;
    // The size is taken now, while fHeader still describes this frame.
    TPoint size;
    GetSize(&size);
    // A size of -1 is raised to 0, as the cast to size_t would turn it into a huge allocation.
    std::vector<uint8_t> packed(size_t(std::max<int64_t>(FrameDataSize(), 0)));
    if (!ReadFrameData(packed.data())) {
        DebugPrintf("SpriteEx::GetImageData - could not read image data");
        return 0;
    }
    // Because the position moves to the next frame before decoding, a frame that fails to
    // decompress returns 0 without losing those after it.
    ReadNextFrameHeader();

    // One plane per byte of a pixel, decoded from exactly the bytes the frame stores.
    const int32_t b = h.bitCount, bytesPerPixel = b / 8;
    // The unpacked rows are tight, with no padding: 10 pixels at 24 bits take 30 bytes.
    const PlanarLayout layout{bytesPerPixel, 1, bytesPerPixel * size.x, size.x, size.y};
    const int64_t least = PlanarMinPackedSize(layout);
    // The planes field must equal the bytes per pixel, so a 24-bit frame needs 3 where an ordinary
    // bitmap has 1. The packed size is limited to INT32_MAX because PlanarUnpack receives it as a
    // 32-bit number. Rows are allocated only when all of this holds.
    const bool decodable = (b == 8 || b == 16 || b == 24 || b == 32) && h.planes == bytesPerPixel &&
                           size.x > 0 && least >= 0 && int64_t(packed.size()) >= least &&
                           packed.size() <= size_t(INT32_MAX);
    std::vector<uint8_t> rows;
    if (decodable)
        rows.assign(size_t(layout.rowBytes) * size_t(size.y), 0);
    if (!decodable ||
        PlanarUnpack(packed.data(), int32_t(packed.size()), &layout, rows.data()) != kPlanarOk) {
        DebugPrintf("SpriteEx::GetImageData - error in decompression");
        return 0;
    }
    // 32-bit frames are stored with their planes in the reverse of the screen's byte order.
    if (b == 32)
        for (size_t i = 0; i + 4 <= rows.size(); i += 4)
            std::reverse(rows.begin() + ptrdiff_t(i), rows.begin() + ptrdiff_t(i + 4));
    auto* out = static_cast<uint8_t*>(pixels);
    // Each tight row is converted to the screen depth and placed by the caller's rowBytes. The
    // 64-bit product keeps large offsets from overflowing, and a negative rowBytes steps backwards
    // from pixels.
    for (int32_t y = 0; y < size.y; ++y)
        ConvertDibRow(b, gScreenDepth * 8, rows.data() + size_t(y) * size_t(layout.rowBytes),
                      out + int64_t(y) * rowBytes, size.x);
    return 1;
}

// The reader of the engine's sprite files (".spx"): a chunked container of a numbered series of
// frames of one depth, movement paths and frame sequences. Once opened, every GetImageData call
// delivers the next frame in the screen's format, so a buffer loaded from it repeatedly receives
// the frames in order (the picture fonts load one character per frame this way).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/list.h"
#include "engine/display/dib.h"

class TPalette;

// A movement path: relative (mode 1) paths add their points, any other mode sets them.
class TPath : public THeapObject {
public:
    static constexpr int32_t kRelative = 1;

    // Copies the points.
    TPath(int32_t mode, int32_t count, const TPoint* points);
    virtual ~TPath();
    TPath(const TPath&) = delete;
    TPath& operator=(const TPath&) = delete;

    // Point index modulo the count (the remainder keeps the sign of index): nothing for an empty
    // path or a negative remainder.
    virtual void GetPosition(int32_t index, int32_t* x, int32_t* y);

    int32_t GetMode() const { return fMode; }
    int32_t GetCount() const { return fCount; }
    const TPoint* GetPoints() const { return fPoints; }

private:
    int32_t fMode = 0;
    int32_t fCount = 0;
    TPoint* fPoints = nullptr;
};

// A series of frame numbers.
class TSequence : public THeapObject {
public:
    // Copies the frame numbers.
    TSequence(const int32_t* frames, int32_t count);
    virtual ~TSequence();
    TSequence(const TSequence&) = delete;
    TSequence& operator=(const TSequence&) = delete;

    // The frame number at position modulo the count; -1 for a negative position or an empty series.
    virtual int32_t GetFrame(int32_t position);
    virtual int32_t GetCount() { return fCount; }

private:
    int32_t fCount = 0;
    int32_t* fFrames = nullptr;
};

// The "SPXI" block: frame, path and sequence counts and a fourth word kept as it stands.
struct SpriteInfo : THeapObject {
    uint32_t frameCount = 0;
    uint32_t pathCount = 0;
    uint32_t sequenceCount = 0;
    uint32_t word3 = 0;
};

struct SpriteChunkHeader {
    uint32_t code = 0;
    uint32_t size = 0;
};

class SpriteEx : public TMultiDib {
public:
    // Colour-table entries a frame's palette takes; the rest of a longer table is skipped.
    static constexpr uint32_t kMaxPaletteEntries = 256;

    SpriteEx();
    ~SpriteEx() override;

    // ok (may be null) becomes true once the file, its paths and sequences and the first frame's
    // headers were read. A reader is opened once.
    void Open(const char* path, int32_t location, bool* ok);

    virtual uint32_t GetVersion() { return fVersion; }
    virtual uint32_t GetFrameCount() { return fInfo ? fInfo->frameCount : 0; }
    virtual uint32_t GetPathCount() { return fInfo ? fInfo->pathCount : 0; }
    virtual uint32_t GetSequenceCount() { return fInfo ? fInfo->sequenceCount : 0; }
    virtual uint32_t GetInfoWord3() { return fInfo ? fInfo->word3 : 0; }
    virtual TList<TPath*>* GetPaths() { return &fPaths; }
    virtual TList<TSequence*>* GetSequences() { return &fSequences; }
    // Reads the current frame's stored bytes (FrameDataSize of them) into dest; a short read
    // releases the file and answers false.
    virtual bool ReadFrameData(void* dest);

    // The next frame in the screen's format; 0 once the frames are over or on a damaged frame.
    int GetImageData(void* pixels, int32_t rowBytes) override;
    using TImage::GetImageData;
    // Reads count colour-table entries, at most kMaxPaletteEntries of them into palette (a
    // TPalette, may be null) and skips the rest.
    bool ReadPalette(TFile* file, uint32_t count, void* palette) override;

    // The stored bytes of the current frame; -1 without a frame.
    int64_t FrameDataSize() const;
    bool IsOpen() const { return fOpen; }
    bool IsPaletteRead() const { return fPaletteRead; }
    TPalette* GetFramePalette() const { return fPalette; }

protected:
    bool ReadChunkHeader(SpriteChunkHeader* header);
    void UnreadChunkHeader();
    bool ReadFirstChunk();
    // A chunk header of this code and size, each failure with its message.
    bool ReadTypedChunk(uint32_t code, uint32_t size, const char* wrongCode, const char* wrongSize);
    bool ReadFileHeader();
    bool ReadInfo();
    bool ReadPaths();
    bool ReadPath(const SpriteChunkHeader& header);
    bool ReadSequences();
    bool ReadSequence(const SpriteChunkHeader& header);
    bool ReadSprChunk();

private:
    // The messages of one kind of counted chunk (paths or sequences).
    struct CountedChunk;
    static const CountedChunk& PathChunk();
    static const CountedChunk& SequenceChunk();
    bool ReadCountedChunks(const CountedChunk& kind, uint32_t declared);
    // The payload of a counted chunk: its count and elements, checked against the chunk's size.
    bool ReadCountedPayload(const SpriteChunkHeader& header, const CountedChunk& kind, uint32_t* count,
                            std::vector<uint8_t>* payload);
    // The header of the frame after the current one; at the end of the frames the file goes.
    void ReadNextFrameHeader();
    int DecodePlanarFrame(void* pixels, int32_t rowBytes);

    uint32_t fVersion = 0;
    uint8_t fFileHeader[14] = {};
    bool fPaletteRead = false;
    bool fOpen = false;
    SpriteInfo* fInfo = nullptr;
    TList<TPath*> fPaths;
    TList<TSequence*> fSequences;
    TPalette* fPalette = nullptr;
};

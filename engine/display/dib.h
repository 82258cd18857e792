// The engine's device-independent bitmap readers: TDib reads a Windows BMP file (or, outside 8-bit
// screens, hands the file to the picture kit's import), TMultiDib a file of bitmaps one after
// another (picture fonts, sprite files), TMemoryDib a bitmap already in memory (movie frames).
// Every reader checks its sizes against what the file or the block holds and against the picture
// limits; a depth it cannot decode answers 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory.h"
#include "engine/display/image.h"
#include "host/codecs/bitmap_info.h"

class TFile;
class GBuffer;

// The bitmap information header (read by host/codecs/bitmap_info.h); the engine's readers take
// the 40-byte one and its later versions, and write the 40-byte one.
struct DibInfoHeader : host::codecs::BitmapInfoHeader {
    static constexpr uint32_t kSize = kInfoSize;

    // The fields of the kSize bytes at bytes.
    void Parse(const uint8_t* bytes);
    void Store(uint8_t* bytes) const;
};
// Converts one row of width pixels from bits b to the screen's s; false for a pair without a converter.
bool ConvertDibRow(int32_t b, int32_t s, const void* src, void* dst, int32_t width);

class TDib : public TImage, public THeapObject {
public:
    TDib();
    // ok (may be null) becomes true when the file was read (or imported).
    TDib(const char* path, int32_t location, bool* ok, bool allowImport);
    ~TDib() override;
    TDib(const TDib&) = delete;
    TDib& operator=(const TDib&) = delete;

    TPoint* GetSize(TPoint* size) override;
    // Reads the pixel data from the file's position into pixels in the screen format.
    int GetImageData(void* pixels, int32_t rowBytes) override;
    using TImage::GetImageData;

    // Reads 40 bytes (and skips a longer header's rest); fills in a colour count and an image size
    // left 0. Refuses sizes outside the picture limits.
    virtual bool ReadInfoHeader(TFile* file, DibInfoHeader* header);
    // Skips count colour-table entries (the engine palette is used instead).
    virtual bool ReadPalette(TFile* file, uint32_t count, void* palette);
    // The bounded run-length decoder, bottom row last in memory.
    virtual int32_t DecodeRLE8(const void* source, int32_t sourceSize, void* pixels, int32_t rowBytes,
                               int32_t width, int32_t height);

    bool IsImported() const { return fImported; }
    bool HasFile() const { return fFile != nullptr; }
    const DibInfoHeader* GetHeader() const { return fHeader; }

protected:
    // Deletes the file, so later reads answer 0.
    void ReleaseFile();
    // The info header and, for 8 bits or fewer, the colour table; false releases the file.
    bool ReadFrameHeaders();

    TFile* fFile = nullptr;
    DibInfoHeader* fHeader = nullptr;
    bool fImported = false;
    GBuffer* fPicture = nullptr;
};

class TMultiDib : public TDib {
public:
    // An empty reader, for a subclass that opens its file itself.
    TMultiDib() = default;
    TMultiDib(const char* path, int32_t location, bool* ok, bool allowImport)
        : TDib(path, location, ok, allowImport) {}
    // Delivers one frame, then reads the next frame's headers; after the last frame the file is
    // released and the next call answers 0.
    int GetImageData(void* pixels, int32_t rowBytes) override;
    using TImage::GetImageData;
};

class TMemoryDib : public TDib {
public:
    // The bits stay the caller's; their size is taken from the header.
    TMemoryDib(const DibInfoHeader* header, void* bits);
    // The same with the size of the block, which no read passes.
    TMemoryDib(const DibInfoHeader* header, const void* bits, size_t bitsSize);
    ~TMemoryDib() override = default;

    int GetImageData(void* pixels, int32_t rowBytes) override;
    using TImage::GetImageData;

    bool OwnsBits() const { return fOwned; }

private:
    const uint8_t* fBits = nullptr;
    int64_t fBitsSize = -1; // -1: not given
    bool fOwned = false;
    std::vector<uint8_t> fDecoded; // the owned bits after run-length decoding
};

// The bitmap information header of BMP files, packed bitmaps and metafile bitmaps, read in one
// place: the 12-byte core header (16-bit sides), the 40-byte information header and the later
// versions that add fields after those 40 bytes (52, 56, 64, 108, 124 and on). The colour masks of
// a bit-field bitmap are read too: inside the header from 52 bytes on, after a 40-byte one.
#pragma once

#include <cstdint>

#include "host/byte_source.h"

namespace host::codecs {

struct BitmapInfoHeader {
    static constexpr uint32_t kCoreSize = 12;
    static constexpr uint32_t kInfoSize = 40;
    static constexpr uint32_t kRGB = 0;
    static constexpr uint32_t kRLE8 = 1;
    static constexpr uint32_t kBitFields = 3;

    uint32_t size = kInfoSize;
    int32_t width = 0;
    int32_t height = 0; // negative: top row first (never in a core header)
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = kRGB;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
    // Red, green and blue masks; set only for a bit-field bitmap of 16 or 32 bits.
    uint32_t masks[3] = {0, 0, 0};
    bool hasMasks = false;

    bool IsCore() const { return size == kCoreSize; }
    // Bytes of one colour-table entry: three in a core header, four in the others.
    uint32_t ColorEntryBytes() const { return IsCore() ? 3 : 4; }
};

enum class BitmapInfoStatus {
    Ok,
    BadSize, // a header size no version has (0 to 11, 13 to 39)
    Short,   // the bytes end inside the header or its masks
};

// Reads the header at the source's position and leaves the source after it (and after the masks
// that follow a 40-byte one), where the colour table starts. The fields read are set even when the
// bytes end early.
BitmapInfoStatus ReadBitmapInfoHeader(ByteSource& source, BitmapInfoHeader& out);

// Bytes of one stored row of width pixels at bitCount bits, padded to 4 bytes; -1 for a negative
// width or depth.
int64_t BitmapRowBytes(int64_t width, int64_t bitCount);

} // namespace host::codecs

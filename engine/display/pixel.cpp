/*
 * Builds, compares and converts pixels in the one format that gScreenDepth, gScreen565 and
 * gCurrentPalette describe. TPixel handles single values, and the ConvertRow functions handle
 * whole rows through a few shared helpers. Those globals must be set before pixels are made, since
 * a TPixel does not record the format it was built in. Conversions between 16 bits and 24 or 32
 * bits ask the display for its layout and refresh gScreen565, while the 8-bit sources use the flag
 * as it stands.
 */
#include "engine/display/pixel.h"

#include "engine/display/dd_buffer.h"
#include "engine/display/palette.h"

int32_t gScreenDepth = 2;
bool gScreen565 = false;
TPalette* gCurrentPalette = nullptr;
const TPixel gZeroPixel;

void SetScreenDepth(int n) {
    // A depth outside 1 to 4 is ignored and the old one stays. WritePixel and ReadPixelInto copy
    // gScreenDepth bytes, so a larger value would run past the four bytes of a TPixel.
    if (n >= 1 && n <= 4)
        gScreenDepth = n;
}

void DetectScreen565() {
    gScreen565 = ScreenInterface::Is565();
}

TPixel::TPixel(uint8_t r, uint8_t g, uint8_t b) {
    switch (gScreenDepth) {
    case 1:
        // At 8 bits the red channel alone becomes the stored byte, the same choice ConvertRow24To8
        // and ConvertRow32To8 make; no nearest palette colour is searched for.
        bytes[0] = r;
        break;
    case 2: {
        // With 5-6-5, (200, 100, 50) packs to 0xCB26 and is stored low byte first as 0x26, 0xCB.
        uint16_t v = Pack16(r, g, b, gScreen565);
        bytes[0] = uint8_t(v);
        bytes[1] = uint8_t(v >> 8);
        break;
    }
    default:
        bytes[0] = b;
        bytes[1] = g;
        bytes[2] = r;
        break;
    }
}

TPixel::TPixel(uint8_t index) {
    // The index itself is the pixel at this depth. Going on through the palette would store the
    // entry's red value in its place.
    if (gScreenDepth == 1) {
        bytes[0] = index;
        return;
    }
    if (gCurrentPalette) {
        const host::PaletteEntry& e = gCurrentPalette->GetPaletteEntries()[index];
        *this = TPixel(e.red, e.green, e.blue);
    } else {
        *this = TPixel(index, index, index);
    }
}

bool TPixel::operator==(const TPixel& other) const {
    switch (gScreenDepth) {
    case 1:
        return bytes[0] == other.bytes[0];
    case 2:
        return bytes[0] == other.bytes[0] && bytes[1] == other.bytes[1];
    // Depths 3 and 4 compare all four bytes. At depth 3 the fourth is 0 in pixels built from
    // channels or by ReadPixel, which starts from gZeroPixel.
    default:
        return std::memcmp(bytes, other.bytes, 4) == 0;
    }
}

// The fourth byte depends on the depth: 255 from 16 bits, 0 for a grey index, and the stored byte
// at depths 3 and 4.
void TPixel::ToRGB(uint8_t out[4]) const {
    switch (gScreenDepth) {
    case 1:
        if (gCurrentPalette) {
            gCurrentPalette->GetEntries(out, bytes[0], 1);
        } else {
            out[0] = out[1] = out[2] = bytes[0];
            out[3] = 0;
        }
        break;
    case 2:
        Unpack16(Value16(), gScreen565, out);
        out[3] = 255;
        break;
    default:
        std::memcpy(out, bytes, 4);
        break;
    }
}

namespace {

// The palette entries 8-bit values are looked up in, or null for greys.
const host::PaletteEntry* LookupTable() {
    return gCurrentPalette ? gCurrentPalette->GetPaletteEntries() : nullptr;
}

// Storing byte by byte fixes the order as low byte first and allows odd addresses, which 3-byte
// and in-place rows can produce.
inline void Store16(uint8_t* d, uint16_t v) {
    d[0] = uint8_t(v);
    d[1] = uint8_t(v >> 8);
}
inline uint16_t Load16(const uint8_t* s) {
    return uint16_t(s[0] | (s[1] << 8));
}

// Writes the blue, green, red of palette index i (a grey without a palette) into d.
inline void IndexToBGR(const host::PaletteEntry* table, uint8_t i, uint8_t* d) {
    if (table) {
        d[0] = table[i].blue;
        d[1] = table[i].green;
        d[2] = table[i].red;
    } else {
        d[0] = d[1] = d[2] = i;
    }
}

// Narrowing by one byte of each source pixel (16 bits: the low byte; 24 and 32: red).
void TakeByte(const void* src, void* dst, int32_t count, int step, int offset) {
    auto* s = static_cast<const uint8_t*>(src) + offset;
    auto* d = static_cast<uint8_t*>(dst);
    // Going forward, the byte read at i * step + offset never lies before the one written at i, so
    // narrowing in place loses no unread pixel.
    for (int32_t i = 0; i < count; ++i)
        d[i] = s[i * step];
}

// The 24 and 32 bit to 16 bit packing, front to back.
void PackRow(const void* src, void* dst, int32_t count, int step) {
    // An empty row returns before the display is asked, so it leaves gScreen565 as it was.
    if (count <= 0)
        return;
    bool is565 = ScreenInterface::Is565();
    gScreen565 = is565;
    auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (int32_t i = 0; i < count; ++i, s += step, d += 2)
        Store16(d, Pack16(s[2], s[1], s[0], is565));
}

// The 16 bit to 24 and 32 bit widening, back to front; fourth is written only at 32 bits.
void WidenRow(const void* src, void* dst, int32_t count, int step, bool fourth) {
    if (count <= 0)
        return;
    bool is565 = ScreenInterface::Is565();
    gScreen565 = is565;
    auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    // In place, pixel 1 of a 4-byte row writes bytes 4 to 7 and leaves bytes 0 and 1 for pixel 0;
    // a forward pass would overwrite pixel 1 before reading it.
    for (int32_t i = count - 1; i >= 0; --i) {
        uint8_t* out = d + i * step;
        uint16_t v = Load16(s + i * 2);
        Unpack16(v, is565, out);
        if (fourth)
            out[3] = 255;
    }
}

// Blue, green, red between 3- and 4-byte pixels (a fourth byte of 0 when widening); widening
// runs back to front so it can work in place.
void MoveBGR(const void* src, void* dst, int32_t count, int srcStep, int dstStep) {
    auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    auto move = [&](int32_t i) {
        // All three channels are read before any is written, because the pixels may overlap:
        // widening pixel 1 in place reads bytes 3 to 5 and writes 4 to 7.
        uint8_t b = s[i * srcStep], g = s[i * srcStep + 1], r = s[i * srcStep + 2];
        d[i * dstStep] = b;
        d[i * dstStep + 1] = g;
        d[i * dstStep + 2] = r;
        if (dstStep == 4)
            d[i * dstStep + 3] = 0;
    };
    if (dstStep > srcStep)
        for (int32_t i = count - 1; i >= 0; --i)
            move(i);
    else
        for (int32_t i = 0; i < count; ++i)
            move(i);
}

} // namespace

void ConvertRow8To16(const void* src, void* dst, int32_t count) {
    const host::PaletteEntry* table = LookupTable();
    auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    bool is565 = gScreen565;
    // One packed value per index, made once per row, then one look-up per pixel.
    uint16_t packed[256];
    // Longer rows pay for 256 packings once and then look each pixel up; a row of 3 makes just 3
    // packings. Zero and negative counts take the short road and write nothing.
    if (count > 64) {
        for (int i = 0; i < 256; ++i) {
            uint8_t bgr[3];
            IndexToBGR(table, uint8_t(i), bgr);
            packed[i] = Pack16(bgr[2], bgr[1], bgr[0], is565);
        }
        for (int32_t i = count - 1; i >= 0; --i)
            Store16(d + i * 2, packed[s[i]]);
        return;
    }
    for (int32_t i = count - 1; i >= 0; --i) {
        uint8_t bgr[3];
        IndexToBGR(table, s[i], bgr);
        Store16(d + i * 2, Pack16(bgr[2], bgr[1], bgr[0], is565));
    }
}

void ConvertRow8To24(const void* src, void* dst, int32_t count) {
    const host::PaletteEntry* table = LookupTable();
    auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (int32_t i = count - 1; i >= 0; --i)
        IndexToBGR(table, s[i], d + i * 3);
}

void ConvertRow8To32(const void* src, void* dst, int32_t count) {
    const host::PaletteEntry* table = LookupTable();
    auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (int32_t i = count - 1; i >= 0; --i) {
        // The index is copied first because at pixel 0 of an in-place row it shares its address
        // with the blue byte.
        uint8_t i8 = s[i];
        uint8_t* out = d + i * 4;
        IndexToBGR(table, i8, out);
        out[3] = 0;
    }
}

// This keeps the low byte of the 16-bit value and does not convert the colour: 0x1234 becomes
// 0x34.
void ConvertRow16To8(const void* src, void* dst, int32_t count) {
    TakeByte(src, dst, count, 2, 0);
}
void ConvertRow16To24(const void* src, void* dst, int32_t count) {
    WidenRow(src, dst, count, 3, false);
}
void ConvertRow16To32(const void* src, void* dst, int32_t count) {
    WidenRow(src, dst, count, 4, true);
}
void ConvertRow24To8(const void* src, void* dst, int32_t count) {
    TakeByte(src, dst, count, 3, 2);
}
void ConvertRow24To16(const void* src, void* dst, int32_t count) {
    PackRow(src, dst, count, 3);
}

void ConvertRow24To32(const void* src, void* dst, int32_t count) {
    MoveBGR(src, dst, count, 3, 4);
}

void ConvertRow32To8(const void* src, void* dst, int32_t count) {
    TakeByte(src, dst, count, 4, 2);
}
void ConvertRow32To16(const void* src, void* dst, int32_t count) {
    PackRow(src, dst, count, 4);
}

void ConvertRow32To24(const void* src, void* dst, int32_t count) {
    MoveBGR(src, dst, count, 4, 3);
}

void ReversePixelBytes32(uint8_t* p) {
    // The first two bytes are saved because the next two lines overwrite them; 1, 2, 3, 4 becomes
    // 4, 3, 2, 1, and a second call undoes it.
    uint8_t b0 = p[0], b1 = p[1];
    p[0] = p[3];
    p[1] = p[2];
    p[2] = b1;
    p[3] = b0;
}

void ReverseRowBytes32(void* row, int32_t count) {
    auto* p = static_cast<uint8_t*>(row);
    for (int32_t i = 0; i < count; ++i)
        ReversePixelBytes32(p + i * 4);
}

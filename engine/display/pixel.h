// The screen format: one pixel layout shared by every engine buffer, the pixel value that holds
// one pixel in it, and the row converters that bring pixels into and out of it.
#pragma once

#include <cstdint>
#include <cstring>

class TPalette;

// Bytes per pixel of every engine buffer: 1 (palette index), 2 (16-bit RGB), 3 (blue, green,
// red) or 4 (blue, green, red, fourth byte).
extern int32_t gScreenDepth;
// The 16-bit layout: 5-6-5 when true, 5-5-5 when false.
extern bool gScreen565;
// The palette 8-bit values are looked up in; the stage's, not owned.
extern TPalette* gCurrentPalette;

void SetScreenDepth(int n);
void DetectScreen565();

// One pixel in the screen format; which bytes count depends on gScreenDepth.
struct TPixel {
    uint8_t bytes[4] = {0, 0, 0, 0};

    TPixel() = default;
    TPixel(uint8_t r, uint8_t g, uint8_t b);
    explicit TPixel(uint8_t index);

    // The 16-bit value (little-endian in bytes 0 and 1) and the whole 32-bit word.
    uint16_t Value16() const { return uint16_t(bytes[0] | (bytes[1] << 8)); }
    uint32_t Value32() const {
        return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
               (uint32_t(bytes[3]) << 24);
    }
    static TPixel From16(uint16_t v) {
        TPixel p;
        p.bytes[0] = uint8_t(v);
        p.bytes[1] = uint8_t(v >> 8);
        return p;
    }

    bool operator==(const TPixel& other) const;
    bool operator!=(const TPixel& other) const { return !(*this == other); }

    // Blue, green, red and the fourth byte, for handing an engine colour to the system.
    void ToRGB(uint8_t out[4]) const;
};

extern const TPixel gZeroPixel;

// Packing and widening of 16-bit values (the channel rules every conversion shares).
inline uint16_t Pack565(uint8_t r, uint8_t g, uint8_t b) {
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
inline uint16_t Pack555(uint8_t r, uint8_t g, uint8_t b) {
    return uint16_t(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
}
inline uint16_t Pack16(uint8_t r, uint8_t g, uint8_t b, bool is565) {
    return is565 ? Pack565(r, g, b) : Pack555(r, g, b);
}
inline uint8_t Widen5(unsigned c) {
    return uint8_t((c << 3) | (c & 7));
}
inline uint8_t Widen6(unsigned c) {
    return uint8_t((c << 2) | (c & 3));
}
// Writes blue, green, red of a 16-bit value into out[0..2].
inline void Unpack16(uint16_t v, bool is565, uint8_t* out) {
    out[0] = Widen5(v & 0x1F);
    if (is565) {
        out[1] = Widen6((v >> 5) & 0x3F);
        out[2] = Widen5((v >> 11) & 0x1F);
    } else {
        out[1] = Widen5((v >> 5) & 0x1F);
        out[2] = Widen5((v >> 10) & 0x1F);
    }
}

// Single-pixel access at the screen depth.
inline void WritePixel(void* address, const TPixel& pixel) {
    std::memcpy(address, pixel.bytes, gScreenDepth);
}
inline void ReadPixelInto(const void* address, TPixel& pixel) {
    std::memcpy(pixel.bytes, address, gScreenDepth);
}
inline TPixel ReadPixel(const void* address) {
    TPixel p = gZeroPixel;
    ReadPixelInto(address, p);
    return p;
}

// Row converters (source, destination, pixel count). The widening ones run back to front so a
// row can be converted in place inside its destination.
void ConvertRow8To16(const void* src, void* dst, int32_t count);
void ConvertRow8To24(const void* src, void* dst, int32_t count);
void ConvertRow8To32(const void* src, void* dst, int32_t count);
void ConvertRow16To8(const void* src, void* dst, int32_t count);
void ConvertRow16To24(const void* src, void* dst, int32_t count);
void ConvertRow16To32(const void* src, void* dst, int32_t count);
void ConvertRow24To8(const void* src, void* dst, int32_t count);
void ConvertRow24To16(const void* src, void* dst, int32_t count);
void ConvertRow24To32(const void* src, void* dst, int32_t count);
void ConvertRow32To8(const void* src, void* dst, int32_t count);
void ConvertRow32To16(const void* src, void* dst, int32_t count);
void ConvertRow32To24(const void* src, void* dst, int32_t count);

// Reverses the four bytes of each 32-bit pixel in place: blue-green-red-alpha <-> alpha-red-green-blue.
void ReversePixelBytes32(uint8_t* pixel);
void ReverseRowBytes32(void* row, int32_t count);

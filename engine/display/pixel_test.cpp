/*
 * Checks the pixel value and the row converters against hand-worked numbers. ScopedScreenFormat
 * sets the depth, layout and palette for a block and puts the old ones back at its end, so tests
 * that need several formats open one block for each. Its third argument also creates a drawing
 * device, which is given where a converter asks the display for its 16-bit layout. A test that
 * sets gCurrentPalette relies on the same object to put the earlier pointer back.
 */
#include "engine/display/pixel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/palette.h"
#include "engine/display/pixel_test_support.h"

namespace {

struct Channels {
    unsigned r, g, b;
};
// Separates the fields without widening them, so the tests compare the raw 5- or 6-bit channel
// values.
Channels Split565(uint16_t v) {
    return {unsigned(v >> 11), unsigned((v >> 5) & 0x3F), unsigned(v & 0x1F)};
}
Channels Split555(uint16_t v) {
    return {unsigned((v >> 10) & 0x1F), unsigned((v >> 5) & 0x1F), unsigned(v & 0x1F)};
}

TEST(PixelTest, PacksChannelsByDepthAndLayout) {
    {
        ScopedScreenFormat f(2, true);
        // The low bits are dropped: 200 >> 3 is 25, 100 >> 2 is 25 and 50 >> 3 is 6. In 5-5-5
        // below, green loses three bits and becomes 12.
        Channels c = Split565(TPixel(200, 100, 50).Value16());
        EXPECT_EQ(c.r, 25u);
        EXPECT_EQ(c.g, 25u);
        EXPECT_EQ(c.b, 6u);
        EXPECT_EQ(TPixel(0, 255, 0).Value16(), 0x7E0);
    }
    {
        ScopedScreenFormat f(2, false);
        Channels c = Split555(TPixel(200, 100, 50).Value16());
        EXPECT_EQ(c.r, 25u);
        EXPECT_EQ(c.g, 12u);
        EXPECT_EQ(c.b, 6u);
        EXPECT_EQ(TPixel(0, 255, 0).Value16(), 0x3E0);
        // The top bit is unused in 5-5-5 and stays clear even for white.
        EXPECT_EQ(TPixel(255, 255, 255).Value16() & 0x8000, 0);
    }
    {
        ScopedScreenFormat f(4, false);
        TPixel p(200, 100, 50);
        EXPECT_EQ(p.bytes[0], 50);
        EXPECT_EQ(p.bytes[1], 100);
        EXPECT_EQ(p.bytes[2], 200);
        EXPECT_EQ(p.bytes[3], 0);
    }
    {
        ScopedScreenFormat f(1, false);
        EXPECT_EQ(TPixel(200, 100, 50).bytes[0], 200);
    }
}

TEST(PixelTest, WideningRepeatsLowBitsAndNarrowingRestores) {
    // Widening fills the low bits with the channel's own low bits, not its high ones: 16 gives 128
    // | 0, and 1 gives 8 | 1 = 9. Zero and the maximum still reach 0 and 255.
    EXPECT_EQ(Widen5(16), 128);
    EXPECT_EQ(Widen5(1), 9);
    EXPECT_EQ(Widen5(31), 255);
    EXPECT_EQ(Widen5(0), 0);
    EXPECT_EQ(Widen6(63), 255);
    // Each 5-bit value must survive widening and packing; the in-place round trip from 16 to 24
    // bits and back depends on this.
    for (unsigned c = 0; c < 32; ++c)
        EXPECT_EQ(unsigned(Widen5(c) >> 3), c);
    for (unsigned c = 0; c < 64; ++c)
        EXPECT_EQ(unsigned(Widen6(c) >> 2), c);
}

TEST(PixelTest, IndexPixelUsesPaletteOrGrey) {
    ScopedScreenFormat f(2, true);
    // ScopedScreenFormat starts with no palette, so index 7 is the grey (7, 7, 7) until one is set
    // below.
    EXPECT_EQ(TPixel(uint8_t(7)).Value16(), Pack565(7, 7, 7));
    TPalette palette;
    std::vector<uint8_t> quads(256 * 4, 0);
    quads[7 * 4 + 0] = 30;  // blue
    quads[7 * 4 + 1] = 20;  // green
    quads[7 * 4 + 2] = 250; // red
    palette.SetFromRGBQuads(quads.data(), 256);
    // The local palette is destroyed before f, whose destructor then replaces this pointer with
    // the earlier one.
    gCurrentPalette = &palette;
    EXPECT_EQ(TPixel(uint8_t(7)).Value16(), Pack565(250, 20, 30));
}

TEST(PixelTest, EqualityLooksOnlyAtTheDepthsBytes) {
    TPixel a, b;
    a.bytes[0] = b.bytes[0] = 5;
    a.bytes[1] = 1;
    b.bytes[1] = 2;
    {
        ScopedScreenFormat f(1, false);
        EXPECT_TRUE(a == b);
    }
    {
        ScopedScreenFormat f(2, false);
        EXPECT_TRUE(a != b);
    }
    a.bytes[1] = b.bytes[1];
    // Only the fourth byte differs now, which 16-bit equality ignores and 32-bit equality sees.
    a.bytes[3] = 9;
    {
        ScopedScreenFormat f(2, false);
        EXPECT_TRUE(a == b);
    }
    {
        ScopedScreenFormat f(4, false);
        EXPECT_FALSE(a == b);
    }
}

TEST(PixelTest, ToRgbWidensSixteenBitsWithOpaqueFourthByte) {
    ScopedScreenFormat f(2, true);
    uint8_t out[4];
    // Red 31 widens to 255, green 16 to 64 and blue 1 to 9.
    TPixel::From16(0xF800 | (16 << 5) | 1).ToRGB(out);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 64);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 255);
}

TEST(PixelTest, ReadPixelStartsFromZeroAndReadIntoKeepsOtherBytes) {
    ScopedScreenFormat f(2, true);
    uint8_t mem[4] = {0x12, 0x34, 0x56, 0x78};
    TPixel p = ReadPixel(mem);
    EXPECT_EQ(p.Value32(), 0x3412u);
    TPixel q;
    // This byte lies outside the two that a 16-bit read fills, so it shows that ReadPixelInto
    // merges into the pixel, while ReadPixel gives 0 there.
    q.bytes[2] = 0xAA;
    ReadPixelInto(mem, q);
    EXPECT_EQ(q.Value32(), 0xAA3412u);
    // Just two bytes are written, low byte first, so the write ends with mem.
    WritePixel(mem + 2, TPixel::From16(0xBEEF));
    EXPECT_EQ(mem[2], 0xEF);
    EXPECT_EQ(mem[3], 0xBE);
}

TEST(PixelTest, WideningTo32BitsFillsTheFourthByteOnlyFrom16Bits) {
    ScopedScreenFormat f(2, true, true); // the display reports 5-6-5
    uint16_t row16[2] = {0xFFFF, 0x0000};
    uint8_t out32[8];
    ConvertRow16To32(row16, out32, 2);
    EXPECT_EQ(out32[3], 255);
    EXPECT_EQ(out32[7], 255);
    EXPECT_EQ(out32[0], 255);
    EXPECT_EQ(out32[4], 0);
    uint8_t row24[3] = {1, 2, 3};
    uint8_t o[4] = {9, 9, 9, 9};
    ConvertRow24To32(row24, o, 1);
    EXPECT_EQ(o[0], 1);
    EXPECT_EQ(o[2], 3);
    EXPECT_EQ(o[3], 0);
    uint8_t idx = 4;
    uint8_t o8[4] = {9, 9, 9, 9};
    ConvertRow8To32(&idx, o8, 1);
    EXPECT_EQ(o8[0], 4);
    EXPECT_EQ(o8[3], 0);
}

TEST(PixelTest, ConvertersRefreshTheLayoutFromTheDisplay) {
    ScopedScreenFormat f(2, true, true);
    gScreen565 = false; // the flag says 5-5-5 while the display is 5-6-5
    uint8_t bgrx[4] = {0, 255, 0, 0};
    // Pure green tells the layouts apart: 0x7E0 in 5-6-5 but 0x3E0 in 5-5-5. The right value
    // therefore proves that the display was asked, and the flag must follow it.
    uint16_t out = 0;
    ConvertRow32To16(bgrx, &out, 1);
    EXPECT_EQ(out, 0x7E0);
    EXPECT_TRUE(gScreen565);
}

TEST(PixelTest, WideningConvertersWorkInPlace) {
    ScopedScreenFormat f(2, true, true);
    // 8 to 32 in place: indices at the start of a 32-bit row.
    std::vector<uint8_t> row(4 * 5);
    for (int i = 0; i < 5; ++i)
        row[i] = uint8_t(10 * (i + 1));
    ConvertRow8To32(row.data(), row.data(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(row[i * 4], 10 * (i + 1));
        EXPECT_EQ(row[i * 4 + 2], 10 * (i + 1));
        EXPECT_EQ(row[i * 4 + 3], 0);
    }
    // 16 to 24 in place, then back: the 5-6-5 values survive.
    std::vector<uint8_t> r(3 * 100);
    std::vector<uint16_t> values(100);
    for (int i = 0; i < 100; ++i) {
        // The largest value is 99 * 653 + 17 = 64664, so none wraps. In 5-6-5 all 16 bits carry
        // colour, which lets the round trip be exact.
        values[i] = uint16_t(i * 653 + 17);
        std::memcpy(&r[i * 2], &values[i], 2);
    }
    ConvertRow16To24(r.data(), r.data(), 100);
    std::vector<uint16_t> back(100);
    ConvertRow24To16(r.data(), back.data(), 100);
    EXPECT_EQ(back, values);
    // 8 to 16 through a palette on a long row (the table road) and a short one.
    TPalette palette;
    std::vector<uint8_t> quads(256 * 4);
    for (int i = 0; i < 256; ++i) {
        quads[i * 4] = uint8_t(i);
        quads[i * 4 + 1] = uint8_t(255 - i);
        quads[i * 4 + 2] = uint8_t(i * 3);
    }
    palette.SetFromRGBQuads(quads.data(), 256);
    gCurrentPalette = &palette;
    // The two counts lie on either side of the 64-pixel limit where ConvertRow8To16 switches to
    // its table.
    for (int count : {3, 200}) {
        std::vector<uint8_t> src(count * 2);
        // Indices run from 1 to 200 and so avoid entries 0 and 255, which the palette forces to
        // black and white.
        for (int i = 0; i < count; ++i)
            src[i] = uint8_t(i + 1);
        ConvertRow8To16(src.data(), src.data(), count);
        for (int i = 0; i < count; ++i) {
            const host::PaletteEntry& e = palette.GetPaletteEntries()[i + 1];
            uint16_t v;
            std::memcpy(&v, &src[i * 2], 2);
            EXPECT_EQ(v, Pack565(e.red, e.green, e.blue)) << count << " " << i;
        }
    }
}

TEST(PixelTest, NarrowingTakesOneByte) {
    ScopedScreenFormat f(1, false);
    uint16_t in16[2] = {0x1234, 0xABCD};
    uint8_t out[2];
    ConvertRow16To8(in16, out, 2);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0xCD);
    uint8_t in24[6] = {1, 2, 3, 4, 5, 6};
    ConvertRow24To8(in24, out, 2);
    // The third byte of each pixel, red, is the one kept.
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 6);
    uint8_t in32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ConvertRow32To8(in32, out, 2);
    EXPECT_EQ(out[1], 7);
    uint8_t o24[6];
    ConvertRow32To24(in32, o24, 2);
    EXPECT_EQ(o24[3], 5);
    EXPECT_EQ(o24[5], 7);
    ConvertRow32To24(in32, o24, 0); // nothing
    // A negative count must behave like an empty row and touch neither buffer.
    ConvertRow8To16(in32, o24, -3);
}

TEST(PixelTest, ReverseRowBytesTwiceRestores) {
    uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ReverseRowBytes32(row, 2);
    EXPECT_EQ(row[0], 4);
    EXPECT_EQ(row[3], 1);
    // The second pixel is reversed within its own four bytes, so its last byte, 8, comes first.
    EXPECT_EQ(row[4], 8);
    ReverseRowBytes32(row, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(row[i], i + 1);
}

} // namespace

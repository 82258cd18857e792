/*
 * Checks the software pixel buffer in a 2-byte screen format: row layout, locking, fills, keyed
 * and mirrored copies, image loading and pixel overlap. Each test sets the screen format before it
 * makes a buffer, then writes pixels through the public calls and reads them back by value or
 * through locked bits. Several tests put a recognisable colour on one side first, so that a copy
 * which should have been refused would show.
 */
#include "engine/display/buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/display/pixel_test_support.h"

namespace {

uint16_t At(TBuffer& b, int32_t x, int32_t y) {
    return b.GetValue(x, y).Value16();
}

TEST(BufferTest, CreateRoundsRowsToWordsAndZeroFills) {
    ScopedScreenFormat f(2, true);
    TBuffer b;
    b.Create(5, 3);
    EXPECT_EQ(b.GetRowBytes(), 12);
    b.Lock();
    auto* bits = static_cast<uint8_t*>(b.GetBits());
    ASSERT_NE(bits, nullptr);
    // The 36 bytes are three rows of 12, so the two padding bytes at the end of each row are
    // checked as well.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(bits[i], 0);
    b.Unlock();
    b.Create(6, 1);
    EXPECT_EQ(b.GetRowBytes(), 12);
    EXPECT_EQ(b.GetBounds(), TRect(0, 0, 6, 1));
    // Narrower than the word fill reaches: still zero.
    b.Create(1, 2);
    b.Lock();
    EXPECT_EQ(static_cast<uint8_t*>(b.GetBits())[0], 0);
    b.Unlock();
    // Sizes that cannot be had leave the buffer without pixels.
    b.Create(-4, 2);
    b.Lock();
    EXPECT_EQ(b.GetBits(), nullptr);
    b.Unlock();
}

TEST(BufferTest, BitsOnlyWhileLockedAndLockIsOneBit) {
    ScopedScreenFormat f(2, true);
    TBuffer b;
    b.Create(4, 4);
    EXPECT_EQ(b.GetBits(), nullptr);
    b.Lock();
    // The second Lock adds nothing to undo: the single Unlock below must be enough to make GetBits
    // answer null.
    b.Lock();
    EXPECT_NE(b.GetBits(), nullptr);
    b.Unlock();
    EXPECT_EQ(b.GetBits(), nullptr);
    EXPECT_TRUE(b.IsType(FourCC("BFFR")));
    EXPECT_FALSE(b.IsType(FourCC("CMBF")));
}

TEST(BufferTest, FillWithStageGreen) {
    ScopedScreenFormat f(2, true);
    TBuffer b;
    b.Create(640, 480);
    TPixel green(0, 255, 0);
    b.Fill(&green);
    b.Lock();
    auto* p = static_cast<uint16_t*>(b.GetBits());
    int wrong = 0;
    // A row is 640 * 2 = 1280 bytes, already a multiple of four, so there is no padding and one
    // running index reaches every pixel. Full green keeps six bits: 255 >> 2 is 63, and 63 << 5 is
    // 0x7E0.
    for (int i = 0; i < 640 * 480; ++i)
        wrong += p[i] != 0x7E0;
    b.Unlock();
    EXPECT_EQ(wrong, 0);
}

TEST(BufferTest, KeyedMirroredCopyBetweenBuffers) {
    ScopedScreenFormat f(2, true);
    TBuffer src, dst;
    src.Create(3, 1);
    dst.Create(5, 2);
    const TPixel key = TPixel::From16(0x7E0);
    src.SetPixel(0, 0, TPixel::From16(1));
    src.SetPixel(1, 0, key);
    src.SetPixel(2, 0, TPixel::From16(3));
    TPixel grey = TPixel::From16(0x4208);
    dst.Fill(&grey);
    // The row 1, key, 3 lands mirrored at columns 1 to 3 of row 1: 3, then the grey left under the
    // key, then 1.
    dst.CopyFrom(&src, 1, 1, 0, 0, 3, 1, true, &key, true, false);
    EXPECT_EQ(At(dst, 1, 1), 3);
    EXPECT_EQ(At(dst, 2, 1), 0x4208);
    EXPECT_EQ(At(dst, 3, 1), 1);
    EXPECT_EQ(At(dst, 1, 0), 0x4208);
    // Without transparency the key colour is copied like any other pixel, so it replaces the grey
    // at (1, 0).
    src.DrawAllTo(&dst, 0, 0, false, nullptr, false, false);
    EXPECT_EQ(At(dst, 1, 0), 0x7E0);
}

TEST(BufferTest, CopiesThatLeaveABufferAreRefused) {
    ScopedScreenFormat f(2, true);
    TBuffer src, dst;
    src.Create(8, 8);
    dst.Create(8, 8);
    TPixel red = TPixel::From16(0xF800);
    src.Fill(&red);
    // Each case breaks one rule: 4 + 5 = 9 passes the right edge of dest or source, 7 + 2 = 9
    // passes the bottom, and the others start at -1 or have a zero or negative size.
    const struct {
        int32_t dx, dy, sx, sy, w, h;
    } cases[] = {
        {4, 0, 0, 0, 5, 8}, {0, 0, 4, 0, 5, 1}, {-1, 0, 0, 0, 2, 2}, {0, 0, 0, -1, 2, 2},
        {0, 7, 0, 0, 1, 2}, {0, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 3, 0},  {0, 0, 0, 0, -2, 2},
    };
    for (const auto& c : cases)
        dst.CopyFrom(&src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, false, nullptr, false, false);
    uint16_t bits[64];
    // Refused because 6 + 3 = 9 passes the edge of the 8 by 8 buffer.
    dst.CopyFromBits(6, 6, 0, 0, 3, 3, 16, bits, false, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(dst, x, y), 0) << x << "," << y;
    // Points outside read as zero and write nothing.
    dst.SetPixel(8, 0, red);
    dst.SetPixel(-1, 0, red);
    // The source is red throughout, so a zero here cannot have come from one of its pixels.
    EXPECT_EQ(src.GetValue(0, 8).Value16(), 0);
}

TEST(BufferTest, CopyFromBitsMirrors) {
    ScopedScreenFormat f(2, true);
    TBuffer b;
    b.Create(4, 2);
    const uint16_t bits[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Starting at source column 1, the rows are 2, 3, 4 and 6, 7, 8. Both flips turn them into 8,
    // 7, 6 above 4, 3, 2, and column 3 stays outside the copy.
    b.CopyFromBits(0, 0, 1, 0, 3, 2, 8, bits, true, true);
    EXPECT_EQ(At(b, 0, 0), 8);
    EXPECT_EQ(At(b, 2, 0), 6);
    EXPECT_EQ(At(b, 0, 1), 4);
    EXPECT_EQ(At(b, 3, 0), 0);
}

TEST(BufferTest, BufferWithoutDataAnswersZeroAndHandOverEnds) {
    ScopedScreenFormat f(2, true);
    TBuffer window, src;
    window.Create(4, 4);
    src.Create(4, 4);
    TPixel red = TPixel::From16(0xF800);
    window.Fill(&red);
    // The red pixels stay in memory; only the flag changes. The source is all zero, so finding red
    // after the flag is set again proves that neither draw wrote anything.
    window.SetHasData(0);
    EXPECT_EQ(window.GetValue(1, 1).Value16(), 0);
    // The generic CopyFrom would ask the source's DrawTo again; the round ends.
    src.DrawTo(&window, 0, 0, 0, 0, 4, 4, false, nullptr, false, false);
    src.DrawAllTo(&window, 0, 0, false, nullptr, false, false);
    window.SetHasData(1);
    EXPECT_EQ(At(window, 1, 1), 0xF800);
    const TPixel key = TPixel::From16(0x7E0);
    TRect r(0, 0, 4, 4);
    src.SetHasData(0);
    // Neither buffer holds the key colour, so the pixels alone would overlap; the missing data of
    // one side is what makes the answer 0.
    EXPECT_EQ(window.Overlaps(&r, &src, &r, &key, false, false), 0);
}

TEST(BufferTest, LoadFromImageCreatesOrRecreatesAtThePictureSize) {
    ScopedScreenFormat f(2, true);
    TBuffer b;
    SolidImage small(3, 2, 0x1111), large(6, 5, 0x2222), broken(2, 2, 0x3333, false);
    EXPECT_EQ(b.LoadFromImage(&small), 1);
    EXPECT_EQ(b.GetSize().x, 3);
    EXPECT_EQ(At(b, 2, 1), 0x1111);
    EXPECT_EQ(b.LoadFromImage(&large), 1);
    EXPECT_EQ(b.GetBounds(), TRect(0, 0, 6, 5));
    EXPECT_EQ(At(b, 5, 4), 0x2222);
    // A smaller picture is written in place.
    EXPECT_EQ(b.LoadFromImage(&small), 1);
    EXPECT_EQ(b.GetWidth(), 6);
    EXPECT_EQ(At(b, 0, 0), 0x1111);
    EXPECT_EQ(At(b, 5, 4), 0x2222);
    EXPECT_EQ(b.LoadFromImage(&broken), 0);
    EXPECT_EQ(b.LoadFromImageFrame(&small, 3), 0); // no frames
    EXPECT_EQ(b.LoadFromImage(nullptr), 0);
}

TEST(BufferTest, OverlapsComparesBothBuffers) {
    ScopedScreenFormat f(2, true);
    const TPixel key = TPixel::From16(0x7E0);
    TBuffer a, b;
    a.Create(4, 1);
    b.Create(4, 1);
    a.Fill(&key);
    b.Fill(&key);
    a.SetPixel(0, 0, TPixel::From16(1));
    b.SetPixel(3, 0, TPixel::From16(1));
    TRect r(0, 0, 4, 1);
    EXPECT_EQ(a.Overlaps(&r, &b, &r, &key, false, false), 0);
    // Mirroring brings column 3 to column 0, where the other buffer has its only non-key pixel.
    EXPECT_EQ(a.Overlaps(&r, &b, &r, &key, true, false), 1);
    TRect outside(1, 0, 4, 1);
    // The same flip gave 1 above, so only the changed first rectangle can account for the 0.
    EXPECT_EQ(a.Overlaps(&outside, &b, &r, &key, true, false), 0);
}

} // namespace

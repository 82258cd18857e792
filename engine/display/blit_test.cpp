/*
 * Checks the copy, fill and overlap kernels with GoogleTest on small images held in vectors. Each
 * test first sets the screen depth through a ScopedScreenFormat, because the kernels take the
 * pixel size from global state, and then builds images of that same depth. Results are compared
 * with values worked out pixel by pixel, with a saved copy of the destination, or with a count of
 * changed bytes. Padding and background patterns make stray writes visible.
 */
#include "engine/display/blit.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/pixel_test_support.h"

namespace {

// A small image at one depth: width x height pixels, rowBytes padded with a guard pattern so
// that writes past a row's end show.
struct Image {
    int32_t width, height, depth, rowBytes;
    std::vector<uint8_t> bytes;
    // rowBytes is declared before bytes and so is already set when it sizes the vector. A 37-pixel
    // row at depth 3 takes 111 + 4 = 115 bytes, the last 4 being guard.
    Image(int32_t w, int32_t h, int32_t d, int32_t pad = 4)
        : width(w), height(h), depth(d), rowBytes(w * d + pad), bytes(size_t(rowBytes) * h, 0xEE) {}
    uint8_t* At(int32_t x, int32_t y) { return bytes.data() + y * rowBytes + x * depth; }
    // Only depth bytes are read and the rest of v stays 0, so on a little-endian machine pixels of
    // any depth compare directly with plain numbers.
    uint32_t Get(int32_t x, int32_t y) {
        uint32_t v = 0;
        std::memcpy(&v, At(x, y), depth);
        return v;
    }
    // Keeps the first depth bytes of v, which on a little-endian machine are its low ones; a value
    // too large for the depth is cut and will not read back the same.
    void Set(int32_t x, int32_t y, uint32_t v) { std::memcpy(At(x, y), &v, depth); }
    void FillAll(uint32_t v) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, v);
    }
    TRect All() const { return TRect(0, 0, width, height); }
};

// Stores the number in the same byte order in which KeyValue in the kernels reads it back.
TPixel KeyOf(uint32_t v) {
    TPixel p;
    std::memcpy(p.bytes, &v, 4);
    return p;
}

// Reference result of any copy: the destination pixel at (x, y) of the rectangle and the
// source pixel it takes.
struct Mirror {
    bool h, v;
};

TEST(BlitTest, EveryDepthAndMirrorMatchesThePixelByPixelRule) {
    // Runs 4 depths, 2 key modes, 4 mirrors and 3 offsets, 96 copies in all.
    for (int depth = 1; depth <= 4; ++depth) {
        ScopedScreenFormat f(depth, true);
        // The key must fit the depth. At 1 byte 0x7E0 would be stored as 0xE0, and the comparison
        // with key further down would never match.
        const uint32_t key = depth == 1 ? 0x07 : 0x7E0;
        for (bool keyed : {false, true})
            for (Mirror m :
                 {Mirror{false, false}, Mirror{true, false}, Mirror{false, true}, Mirror{true, true}})
                for (int32_t dx : {0, 1, 3}) {
                    // 37 pixels wide: odd, crosses the 16-byte vector and leaves a tail.
                    const int32_t w = 37, h = 5;
                    // The destination is 6 pixels wider and 2 rows taller, so even at dx 3 there
                    // are columns to the right, and a row above and below, that must stay
                    // unchanged.
                    Image src(w, h, depth), dst(w + 6, h + 2, depth);
                    // The remainder is 0 wherever x + y is divisible by 3, which scatters key
                    // pixels diagonally. The other values are all different and reach at most 36 +
                    // 160 + 1 = 197, so they fit one byte and a pixel taken from the wrong place
                    // shows.
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            src.Set(x, y, (x * 7 + y * 13) % 3 == 0 ? key : uint32_t(x + 40 * y + 1));
                    dst.FillAll(0x55);
                    Image before = dst;
                    TRect sr = src.All(), dr(dx, 1, w, h);
                    TPixel k = KeyOf(key);
                    CopyRectFor(keyed, m.h, m.v, dst.bytes.data(), dst.rowBytes, &dr, src.bytes.data(),
                                src.rowBytes, &sr, &k);
                    for (int y = 0; y < dst.height; ++y)
                        for (int x = 0; x < dst.width; ++x) {
                            // Starts from the old destination pixel, which is the right answer
                            // both outside the rectangle and where a key pixel is skipped.
                            uint32_t expected = before.Get(x, y);
                            int32_t rx = x - dx, ry = y - 1;
                            if (rx >= 0 && rx < w && ry >= 0 && ry < h) {
                                // Mirroring is applied to the source position here: with w 37,
                                // destination column 0 takes source column 36.
                                uint32_t s = src.Get(m.h ? w - 1 - rx : rx, m.v ? h - 1 - ry : ry);
                                if (!keyed || s != key)
                                    expected = s;
                            }
                            ASSERT_EQ(dst.Get(x, y), expected)
                                << "depth " << depth << " keyed " << keyed << " h " << m.h << " v " << m.v
                                << " dx " << dx << " at " << x << "," << y;
                        }
                    // The guard bytes after each row are untouched.
                    for (int y = 0; y < dst.height; ++y)
                        for (int i = dst.width * depth; i < dst.rowBytes; ++i)
                            ASSERT_EQ(dst.bytes[y * dst.rowBytes + i], 0xEE);
                }
    }
}

TEST(BlitTest, SmallMirrorsReverseRowsAndColumns) {
    ScopedScreenFormat f(2, true);
    Image row(3, 1, 2), out(3, 1, 2);
    for (int i = 0; i < 3; ++i)
        row.Set(i, 0, i + 1);
    TRect r = row.All();
    CopyRectFlipH(out.bytes.data(), out.rowBytes, &r, row.bytes.data(), row.rowBytes, &r);
    EXPECT_EQ(out.Get(0, 0), 3u);
    EXPECT_EQ(out.Get(2, 0), 1u);
    // A single column, so that only the order of the rows can change. The values 10 to 13 must
    // come back as 13 down to 10.
    Image col(1, 4, 2), outc(1, 4, 2);
    for (int i = 0; i < 4; ++i)
        col.Set(0, i, 10 + i);
    TRect c = col.All();
    CopyRectFlipV(outc.bytes.data(), outc.rowBytes, &c, col.bytes.data(), col.rowBytes, &c);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(outc.Get(0, i), uint32_t(13 - i));
}

TEST(BlitTest, OpaqueCopyWithinOneImageReadsBeforeItWrites) {
    ScopedScreenFormat f(2, true);
    Image img(6, 3, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            img.Set(x, y, uint32_t(10 * y + x));
    TRect src(0, 0, 5, 2), dst(1, 1, 5, 2); // overlapping, one row down and one pixel right
    // Plain top-down copying would overwrite row 1 before it is read as the second source row. Row
    // 2 would then get 10, 0, 1, 2, 3 from column 1 on instead of 10 to 14.
    CopyRect(img.bytes.data(), img.rowBytes, &dst, img.bytes.data(), img.rowBytes, &src);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.Get(x + 1, y + 1), uint32_t(10 * y + x));
    // And back up-left: the image's lower-right block returns to the top-left corner.
    CopyRect(img.bytes.data(), img.rowBytes, &src, img.bytes.data(), img.rowBytes, &dst);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.Get(x, y), uint32_t(10 * y + x));
}

TEST(BlitTest, MismatchedOrEmptyRectanglesCopyNothing) {
    ScopedScreenFormat f(2, true);
    Image src(10, 11, 2), dst(10, 11, 2);
    src.FillAll(0x1234);
    dst.FillAll(0);
    Image before = dst;
    // a and b differ by a single row, and z has no width but a normal height. The mismatch is
    // tried with either rectangle as the destination.
    TRect a(0, 0, 10, 10), b(0, 0, 10, 11), z(0, 0, 0, 10);
    TPixel key = KeyOf(0x7E0);
    CopyRect(dst.bytes.data(), dst.rowBytes, &a, src.bytes.data(), src.rowBytes, &b);
    CopyRectKeyedFlipHV(dst.bytes.data(), dst.rowBytes, &b, src.bytes.data(), src.rowBytes, &a, &key);
    CopyRect(dst.bytes.data(), dst.rowBytes, &z, src.bytes.data(), src.rowBytes, &z);
    // Compares the whole vectors, guard bytes included.
    EXPECT_EQ(dst.bytes, before.bytes);
    EXPECT_EQ(PixelRectsOverlap(dst.bytes.data(), dst.rowBytes, &a, src.bytes.data(), src.rowBytes, &b, &key),
              0);
}

TEST(BlitTest, KeyedCopyOfOnlyKeyPixelsLeavesDestination) {
    ScopedScreenFormat f(2, true);
    Image src(20, 3, 2), dst(20, 3, 2);
    src.FillAll(0x7E0);
    dst.FillAll(0xF800);
    Image before = dst;
    TRect r = src.All();
    TPixel key = KeyOf(0x7E0);
    CopyRectKeyed(dst.bytes.data(), dst.rowBytes, &r, src.bytes.data(), src.rowBytes, &r, &key);
    EXPECT_EQ(dst.bytes, before.bytes);
}

TEST(BlitTest, KeyedComparisonUsesEveryByteOfTheDepth) {
    // At 4 bytes a pixel differing from the key only in its fourth byte is drawn; at 3 bytes
    // the fourth byte is not part of the pixel.
    ScopedScreenFormat f(4, false);
    Image src(4, 1, 4), dst(4, 1, 4);
    src.FillAll(0x0000FF00);
    src.Set(1, 0, 0x7F00FF00);
    dst.FillAll(0);
    TRect r = src.All();
    TPixel key = KeyOf(0x0000FF00);
    CopyRectKeyed(dst.bytes.data(), dst.rowBytes, &r, src.bytes.data(), src.rowBytes, &r, &key);
    EXPECT_EQ(dst.Get(0, 0), 0u);
    EXPECT_EQ(dst.Get(1, 0), 0x7F00FF00u);
}

struct FillCase {
    int depth;
    int32_t x, width, rowBytes;
    uint32_t pixel;
    int bytesWritten; // from x * depth on, in the first row
};

TEST(BlitTest, FillWritesWholeWordsWithItsEdgeRules) {
    // The expected counts follow the word rule: 5 one-byte pixels at x 636 give one word, 4 bytes,
    // and 10 bytes that cannot be raised give two words, 8 bytes. The depth 3 case is filled pixel
    // by pixel, 4 * 3 = 12.
    const FillCase cases[] = {
        {2, 0, 3, 640, 0xF800, 0}, // narrower than 4 pixels: nothing
        {1, 0, 5, 640, 0x42, 8},   // 5 bytes raised to 8
        {1, 636, 5, 640, 0x42, 4}, // raising would leave the row: the 1 byte beyond stays
        {2, 0, 4, 640, 0xF800, 8},
        {2, 1, 5, 12, 0xF800, 8}, // 10 bytes from byte 2: raising to 12 would end at 14
        {4, 2, 4, 64, 0x11223344, 16},
        {3, 1, 4, 64, 0x00AABBDD, 12},
    };
    for (const FillCase& c : cases) {
        ScopedScreenFormat f(c.depth, true);
        // No byte of the fill pixels equals 0xCC, so counting the bytes that differ from it gives
        // exactly the bytes written. A new case has to keep to this.
        std::vector<uint8_t> mem(size_t(c.rowBytes) * 2, 0xCC);
        TRect r(c.x, 0, c.width, 2);
        TPixel p = KeyOf(c.pixel);
        FillPixelRect(mem.data(), c.rowBytes, &r, &p);
        for (int row = 0; row < 2; ++row) {
            int written = 0;
            for (int i = 0; i < c.rowBytes; ++i)
                if (mem[row * c.rowBytes + i] != 0xCC)
                    ++written;
            EXPECT_EQ(written, c.bytesWritten) << c.depth << " " << c.x << " " << c.width;
            // Goes by the bytes written, not the rectangle's width, so raised bytes beyond the
            // rectangle are checked for the pixel value too.
            for (int i = 0; i < c.bytesWritten; i += c.depth) {
                uint32_t v = 0;
                std::memcpy(&v, &mem[row * c.rowBytes + c.x * c.depth + i], c.depth);
                // Depth 4 has its own mask because shifting a 32-bit value by 32 is undefined.
                // Depth 2 gives 0xFFFF.
                EXPECT_EQ(v, c.pixel & (c.depth == 4 ? 0xFFFFFFFFu : (1u << (8 * c.depth)) - 1));
            }
        }
    }
}

TEST(BlitTest, OverlapNeedsOneSharedOpaquePixel) {
    ScopedScreenFormat f(2, true);
    const uint32_t key = 0x7E0;
    Image a(4, 2, 2), b(4, 2, 2);
    a.FillAll(key);
    b.FillAll(key);
    TRect r = a.All();
    TPixel k = KeyOf(key);
    // Opaque pixels side by side: each lies where the other is transparent.
    a.Set(1, 0, 0x1);
    b.Set(2, 0, 0x1);
    EXPECT_EQ(PixelRectsOverlap(a.bytes.data(), a.rowBytes, &r, b.bytes.data(), b.rowBytes, &r, &k), 0);
    // Mirrored left-right, a's pixel at 1 lands on column 2.
    EXPECT_EQ(PixelRectsOverlapFlipH(a.bytes.data(), a.rowBytes, &r, b.bytes.data(), b.rowBytes, &r, &k), 1);
    // Mirrored top to bottom, a's pixel lands on (1, 1), where b still holds the key; the next
    // line makes that spot opaque.
    EXPECT_EQ(PixelRectsOverlapFlipV(a.bytes.data(), a.rowBytes, &r, b.bytes.data(), b.rowBytes, &r, &k), 0);
    b.Set(1, 1, 0x2);
    EXPECT_EQ(PixelRectsOverlapFlipV(a.bytes.data(), a.rowBytes, &r, b.bytes.data(), b.rowBytes, &r, &k), 1);
    // Both mirrors together move a's pixel to (2, 1). The opaque pixels of b at (2, 0) and (1, 1)
    // do not meet it until (2, 1) is set as well.
    EXPECT_EQ(PixelRectsOverlapFlipHV(a.bytes.data(), a.rowBytes, &r, b.bytes.data(), b.rowBytes, &r, &k), 0);
    b.Set(2, 1, 0x2);
    EXPECT_EQ(PixelRectsOverlapFlipHV(a.bytes.data(), a.rowBytes, &r, b.bytes.data(), b.rowBytes, &r, &k), 1);
}

} // namespace

/*
 * Checks the fast copies against the plain form on random pictures, and the opaque move and the
 * overlap test against results worked out by hand. The two sweeps build a case for each
 * combination and pass it to one helper, which copies the same source onto two equal destinations
 * and compares them whole. Fixed seeds make a failing case come back on the next run.
 */
#include "host/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace host {
namespace {

// One copy case: a random source with the given share of key pixels (in runs, as sprite edges
// are), copied by the fast and the plain form onto two equal random destinations.
struct Case {
    int depth;
    int32_t width;
    int32_t height;
    int keyPercent;
    bool keyed;
    bool mirrorH;
    bool mirrorV;
    int dstOffset; // bytes past the buffer's start
    int srcOffset;
};

// Both pitches leave padding after each row, and both destinations start with the same random
// bytes. A kernel that writes past a row's end therefore shows up as a difference, as does one
// that stores a pixel it should have skipped.
void ExpectSameAsPlain(const Case& c, std::mt19937& rng) {
    const ptrdiff_t rowBytes = ptrdiff_t(c.width) * c.depth;
    const ptrdiff_t dstPitch = rowBytes + 40, srcPitch = rowBytes + 24;
    std::vector<uint8_t> src(size_t(srcPitch * c.height + c.srcOffset));
    std::vector<uint8_t> fast(size_t(dstPitch * c.height + c.dstOffset));
    for (auto& b : src)
        b = uint8_t(rng());
    for (auto& b : fast)
        b = uint8_t(rng());
    std::vector<uint8_t> plain = fast;
    // The key is cut to the pixel's size so that the bytes planted below match it; depth 4 needs
    // no mask and would shift by 32.
    const uint32_t key = c.depth == 4 ? uint32_t(rng()) : uint32_t(rng()) & ((1u << (c.depth * 8)) - 1);
    // Runs of 1 to 12 pixels, key or not.
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width;) {
            int32_t run = 1 + int32_t(rng() % 12);
            // The percentage applies to each run, not each pixel. Other pixels stay random and may
            // equal the key by chance, which does no harm as both forms read the same source.
            bool isKey = int(rng() % 100) < c.keyPercent;
            for (; run > 0 && x < c.width; --run, ++x)
                if (isKey)
                    std::memcpy(&src[size_t(c.srcOffset + y * srcPitch + x * c.depth)], &key,
                                size_t(c.depth));
        }
    auto walkOn = [&](std::vector<uint8_t>& dst) {
        PixelWalk w;
        // A vertical mirror starts at the last row and steps back: with 3 rows it begins two
        // pitches in and ends on row 0.
        w.first = dst.data() + c.dstOffset + (c.mirrorV ? dstPitch * (c.height - 1) : 0);
        w.firstStep = c.mirrorV ? -dstPitch : dstPitch;
        w.second = src.data() + c.srcOffset;
        w.secondStep = srcPitch;
        w.width = c.width;
        w.height = c.height;
        w.depth = c.depth;
        return w;
    };
    CopyPixelRows(walkOn(fast), c.keyed ? &key : nullptr, c.mirrorH);
    CopyPixelRowsPlain(walkOn(plain), c.keyed ? &key : nullptr, c.mirrorH);
    // A fatal assertion leaves only this helper, so the sweeps ask HasFatalFailure after each call
    // to stop at the first bad case.
    ASSERT_EQ(fast, plain) << "depth " << c.depth << " width " << c.width << " key% " << c.keyPercent
                           << " keyed " << c.keyed << " mirror " << c.mirrorH << c.mirrorV << " offsets "
                           << c.dstOffset << "," << c.srcOffset;
}

// At one byte a pixel, width 70 spans two 32-byte vectors and 6 pixels over, so whole vectors and
// leftovers of many lengths are covered. The three bits of flags stand for keyed, mirrored across
// and mirrored down.
TEST(PixelRowsTest, FastCopiesMatchThePlainFormOverEveryWidthDensityAndMirror) {
    std::mt19937 rng(2024);
    for (int depth = 1; depth <= 4; ++depth)
        for (int32_t width = 1; width <= 70; ++width)
            for (int keyPercent : {0, 10, 50, 90, 99, 100})
                for (int flags = 0; flags < 8; ++flags) {
                    Case c{depth,           width,           3,
                           keyPercent,      bool(flags & 1), bool(flags & 2),
                           bool(flags & 4), int(rng() % 32), int(rng() % 32)};
                    ExpectSameAsPlain(c, rng);
                    if (HasFatalFailure())
                        return;
                }
}

// Offsets 0 to 31 cover each position within a 32-byte vector for both sides. Width 37 at depth 1
// leaves 5 pixels after the last whole vector of either size.
TEST(PixelRowsTest, FastCopiesMatchThePlainFormAtEveryAlignment) {
    std::mt19937 rng(77);
    for (int depth = 1; depth <= 4; ++depth)
        for (int dstOffset = 0; dstOffset < 32; ++dstOffset)
            for (int srcOffset = 0; srcOffset < 32; ++srcOffset)
                for (int flags = 0; flags < 8; ++flags) {
                    Case c{depth,           37,        2,        50, bool(flags & 1), bool(flags & 2),
                           bool(flags & 4), dstOffset, srcOffset};
                    ExpectSameAsPlain(c, rng);
                    if (HasFatalFailure())
                        return;
                }
}

TEST(PixelRowsTest, OpaqueCopyWithinOneBufferMovesAsMemmove) {
    // Rows of 10 two-byte pixels, pitch 24 bytes; the copy moves a 6x3 block by one pixel and one row
    // both ways, and each result equals a copy taken from a snapshot of the source.
    for (int dir : {-1, 1}) {
        std::vector<uint8_t> buf(24 * 6);
        // Multiplying by an odd number keeps all 144 bytes different, so a row or pixel taken from
        // the wrong place cannot pass.
        for (size_t i = 0; i < buf.size(); ++i)
            buf[i] = uint8_t(i * 7 + 1);
        std::vector<uint8_t> expected = buf, snapshot = buf;
        // The source starts at byte 28 and the destination at byte 2 for dir -1 or byte 54 for dir
        // 1. The spans meet both times, so the top-down and the bottom-up row orders both run.
        const int sx = 2, sy = 1, dx = sx + dir, dy = sy + dir;
        for (int y = 0; y < 3; ++y)
            std::memcpy(&expected[size_t((dy + y) * 24 + dx * 2)], &snapshot[size_t((sy + y) * 24 + sx * 2)],
                        12);
        PixelWalk w{buf.data() + dy * 24 + dx * 2, 24, buf.data() + sy * 24 + sx * 2, 24, 6, 3, 2};
        CopyPixelRows(w, nullptr, false);
        EXPECT_EQ(buf, expected) << dir;
    }
}

TEST(PixelRowsTest, OverlapFindsTheFirstSharedOpaquePixel) {
    const uint16_t k = 0x7E0;
    uint16_t own[4] = {k, 5, k, k}, other[4] = {k, k, k, 9};
    PixelWalk w{reinterpret_cast<uint8_t*>(own), 8, reinterpret_cast<const uint8_t*>(other), 8, 4, 1, 2};
    EXPECT_EQ(PixelRowsOverlap(w, k, false), 0);
    // Mirrored, own's pixel 1 lands on position 2; other's pixel 3 is still alone.
    EXPECT_EQ(PixelRowsOverlap(w, k, true), 0);
    // Position 2 of the other image is now opaque: mirrored, it meets own's 5; unmirrored, the 5
    // sits at position 1, where the other still holds the key.
    other[2] = 1;
    EXPECT_EQ(PixelRowsOverlap(w, k, true), 1);
    EXPECT_EQ(PixelRowsOverlap(w, k, false), 0);
}

} // namespace
} // namespace host

/*
 * Checks region arithmetic in two ways: by drawing small regions as text through Contains, and by
 * looking at the stored shape through Rects, RowSpans and operator==. The second kind catches
 * bands that hold the right pixels but were not joined.
 */
#include "host/draw/raster_region.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The region's pixels in a 6 by 4 window as text, '#' inside.
std::string Art(const RasterRegion& r) {
    std::string out;
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            out += r.Contains(x, y) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

TEST(RasterRegionTest, CombinesTwoOverlappingRectangles) {
    // The two share columns 2-3 of rows 1-2; the window is just large enough to show both whole.
    const RasterRegion a(0, 0, 4, 3), b(2, 1, 6, 4);
    struct Case {
        RasterRegion::Op op;
        const char* art;
    } cases[] = {
        {RasterRegion::Op::And, "......\n..##..\n..##..\n......\n"},
        {RasterRegion::Op::Or, "####..\n######\n######\n..####\n"},
        {RasterRegion::Op::Xor, "####..\n##..##\n##..##\n..####\n"},
        {RasterRegion::Op::Diff, "####..\n##....\n##....\n......\n"},
        {RasterRegion::Op::Copy, "####..\n####..\n####..\n......\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Art(RasterRegion::Combine(a, b, c.op)), c.art) << int(c.op);
    }
}

TEST(RasterRegionTest, KeepsBandsMergedAndBoundsTight) {
    // The halves touch at y = 2 with equal spans. Equality compares bands, not pixels, so two
    // unjoined bands would fail here.
    const RasterRegion u =
        RasterRegion::Combine(RasterRegion(0, 0, 3, 2), RasterRegion(0, 2, 3, 5), RasterRegion::Op::Or);
    EXPECT_EQ(u, RasterRegion(0, 0, 3, 5));
    ASSERT_EQ(u.Rects().size(), 1u);

    // Row 0, rows 1-2 and row 3 become three bands; the middle one has two spans, 0-2 and 4-6,
    // which makes four rectangles.
    const RasterRegion hole =
        RasterRegion::Combine(RasterRegion(0, 0, 6, 4), RasterRegion(2, 1, 4, 3), RasterRegion::Op::Diff);
    EXPECT_EQ(hole.Rects().size(), 4u);
    const SurfaceRect b = hole.Bounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 6);
    EXPECT_EQ(b.bottom, 4);
    EXPECT_EQ(hole.RowSpans(1).size(), 2u);
    EXPECT_TRUE(hole.RowSpans(9).empty());
}

TEST(RasterRegionTest, EmptyAndInvertedRectanglesGiveEmptyRegions) {
    // One has no width, the other has its left beyond its right.
    EXPECT_TRUE(RasterRegion(3, 3, 3, 9).IsEmpty());
    EXPECT_TRUE(RasterRegion(5, 0, 1, 4).IsEmpty());
    const RasterRegion none =
        RasterRegion::Combine(RasterRegion(0, 0, 2, 2), RasterRegion(4, 4, 6, 6), RasterRegion::Op::And);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Bounds().right, 0);
    EXPECT_EQ(RasterRegion::Combine(RasterRegion(), RasterRegion(1, 1, 2, 2), RasterRegion::Op::Or),
              RasterRegion(1, 1, 2, 2));
}

} // namespace
} // namespace host

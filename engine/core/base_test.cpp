/*
 * Checks the rectangle overlap arithmetic and the packing of four-character codes, in both
 * directions.
 */
#include "engine/core/base.h"
#include "engine/core/fourcc.h"

#include <gtest/gtest.h>

TEST(Rect, IntersectionOverlapsAndDisjoint) {
    TRect out;
    TRect(0, 0, 10, 10).Intersection(out, TRect(5, 5, 10, 10));
    EXPECT_EQ(out, TRect(5, 5, 5, 5));
    // The left edge is 20 and the right edge 10, so the width is 10 - 20 = -10.
    TRect(0, 0, 10, 10).Intersection(out, TRect(20, 0, 5, 5));
    EXPECT_EQ(out, TRect(20, 0, -10, 5));
}

TEST(FourCC, FirstCharacterInHighByte) {
    static_assert(FourCC("BUTN") == 0x4255544E);
    EXPECT_STREQ(vistrel::FourCCToText(FourCC("ZqbF")).text, "ZqbF");
}

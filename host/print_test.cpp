/*
 * Checks that GeometryOf turns paper, margins and resolution into device units as millimetres /
 * 25.4 x dpi, rounded down, and that unusable settings still give a page of at least one unit.
 */
#include "host/print.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(PrintGeometryOf, OrientedPaperLessMargins) {
    host::PrintSettings settings; // A4, 6.35 mm margins
    settings.dpi = 72;
    host::PrintGeometry g = host::GeometryOf(settings);
    EXPECT_EQ(g.width, 559); // (210 - 12.7) mm at 72 dpi, truncated
    EXPECT_EQ(g.height, 805);
    EXPECT_EQ(g.dpiX, 72);
    EXPECT_EQ(g.dpiY, 72);

    // All four margins are equal, so turning the paper just swaps the two results.
    settings.orientation = host::PageOrientation::kLandscape;
    g = host::GeometryOf(settings);
    EXPECT_EQ(g.width, 805);
    EXPECT_EQ(g.height, 559);
}

TEST(PrintGeometryOf, NonsenseSettingsStillGiveAPage) {
    host::PrintSettings settings;
    settings.dpi = 0; // unset: the usual 300
    settings.marginLeftMm = -5;
    settings.marginRightMm = NAN;
    settings.marginTopMm = 0;
    settings.marginBottomMm = 0;
    // A negative or NaN margin counts as zero: 210 / 25.4 x 300 = 2480.3, so 2480.
    host::PrintGeometry g = host::GeometryOf(settings);
    EXPECT_EQ(g.dpiX, 300);
    EXPECT_EQ(g.width, 2480);
    EXPECT_EQ(g.height, 3507);

    settings.marginLeftMm = 500; // margins wider than the paper
    settings.dpi = 1 << 30;
    g = host::GeometryOf(settings);
    EXPECT_EQ(g.width, 1);
    EXPECT_EQ(g.dpiX, 2400);
}

} // namespace

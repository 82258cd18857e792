/*
 * Presses the fill tool on a small layer and checks its pixels, the reported change and the undo
 * state. The fixture masks alpha alone with fill value 0, so a fill clears alpha and keeps
 * colours, and pixels already clear stop it. Press takes picture coordinates, ten more than the
 * layer's in x and y.
 */
#include "picturekit/fill_tool.h"

#include <gtest/gtest.h>

#include "picturekit/tools_test_support.h"

using kittest::Set;

namespace {

// Layer 5 at (10, 10): 8 x 6 opaque, split by a clear column at x 4.
struct FillFixture : tooltest::LayersFixture {
    FillTool fill;
    void SetUp() override {
        AddLayer(5, 1, 8, 6, 0xFF336699, TPoint{10, 10});
        // Leaves 24 opaque pixels on the left and 18 on the right.
        for (int32_t y = 0; y < 6; ++y)
            Set(BufferOf(5), 4, y, 0x00FFFFFF);
        fill.SetLayerManager(&manager);
        fill.SetLayerId(5);
        fill.fFillValue = 0;
        fill.fChannelMask = 0xFF000000;
        fill.fReserved1 = fill.fReserved2 = 0xFF000000;
        ClearChanges();
    }
    void Press(int32_t x, int32_t y) {
        ToolEvent e;
        e.point = TPoint{x, y};
        fill.MouseDown(e);
        EXPECT_EQ(e.point.x, x - 10); // the start point, stored back in layer coordinates
    }
    int CountClear() {
        int n = 0;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                n += (Pixel(5, x, y) >> 24) == 0;
        return n;
    }
};

TEST_F(FillFixture, FillsTheConnectedRegionKeepingColours) {
    Press(11, 12); // the left part: 4 x 6
    EXPECT_EQ(CountClear(), 6 + 24);
    EXPECT_EQ(Pixel(5, 0, 0), 0x00336699u);
    EXPECT_EQ(Pixel(5, 5, 0), 0xFF336699u); // across the clear column: untouched
    EXPECT_EQ(ChangedOf(5), TRect(0, 0, 8, 6));
    EXPECT_TRUE(manager.fCanUndo);
}

TEST_F(FillFixture, AStartOnAMatchingPixelChangesNothingButReportsAndSaves) {
    const long edit = manager.fCurrentEditId;
    // Picture x 14 is layer x 4, so the seed itself is a boundary.
    Press(14, 12); // on the clear column
    EXPECT_EQ(CountClear(), 6);
    EXPECT_EQ(ChangedOf(5), TRect(0, 0, 8, 6));
    EXPECT_EQ(manager.fCurrentEditId, edit + 1);
}

TEST_F(FillFixture, AClipStopsTheFillAtItsEdge) {
    fill.fClip = TRect(5, 0, 2, 3);
    Press(16, 11);
    // The clip holds columns 5 and 6 in rows 0 to 2: six pixels.
    EXPECT_EQ(CountClear(), 6 + 6);
    EXPECT_EQ(Pixel(5, 7, 0), 0xFF336699u);
    EXPECT_EQ(Pixel(5, 5, 3), 0xFF336699u);
    EXPECT_EQ(ChangedOf(5), TRect(5, 0, 2, 3));
}

TEST_F(FillFixture, WithoutABufferLayerNothingHappens) {
    fill.SetLayerId(6);
    // Press would fail here: MouseDown returns before it converts the point.
    ToolEvent e;
    e.point = TPoint{11, 12};
    fill.MouseDown(e);
    EXPECT_EQ(CountClear(), 6);
    EXPECT_FALSE(manager.fCanUndo);
}

} // namespace

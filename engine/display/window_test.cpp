/*
 * Checks windows through what reaches the headless screen: where copies land, which window covers
 * which, when the display mode switches back and which palette entries change. All but the last
 * test use the stage fixture, so a window with a surface already exists.
 */
#include "engine/display/window.h"

#include <gtest/gtest.h>

#include "engine/display/palette.h"
#include "engine/display/stage_test_support.h"

namespace {

using Rects = std::vector<TRect>;

class WindowTest : public StageFixture {};

TEST_F(WindowTest, CopiesIntoAChildWindowLandAtItsScreenPlace) {
    FillComposition(0x1111);
    // Covers x 100 to 163 and y 50 to 97 of the screen, so (99, 70) and (164, 98) below are just
    // outside.
    TChildWin child(stage->GetWindow(), long(kWS_VISIBLE), "movie", 100, 50, 64, 48, 0);
    ASSERT_NE(child.GetHandle(), nullptr);
    EXPECT_TRUE(child.IsType(FourCC("CHWN")));
    EXPECT_TRUE(child.IsType(FourCC("WIND")));
    child.Create(64, 48);
    PatternImage red(4, 4, [](int32_t, int32_t) { return uint16_t(0xF800); });
    TCommonBuffer picture;
    picture.LoadFromImage(&red);
    child.CopyFrom(&picture, 10, 20, 0, 0, 4, 4, false, &gZeroPixel, false, false);
    // The child's place is added to the point: 100 + 10 and 50 + 20.
    EXPECT_EQ(WindowCopies(), (Rects{{110, 70, 4, 4}}));
    EXPECT_EQ(host::headless::ScreenCopies().back().window, child.GetHandle());
    EXPECT_EQ(Screen(110, 70), 0xF800);

    // The child is drawn above the stage window: stage copies go round it.
    TRect all(0, 0, 640, 480);
    stage->AddUpdateRect(&all);
    stage->Flip();
    EXPECT_EQ(Screen(110, 70), 0xF800);
    EXPECT_EQ(Screen(99, 70), 0x1111);
    EXPECT_EQ(Screen(164, 98), 0x1111);

    // A copy that leaves the child is cut to it.
    child.CopyFrom(&picture, 62, 46, 0, 0, 4, 4, false, &gZeroPixel, false, false);
    EXPECT_EQ(Screen(163, 97), 0xF800);
    EXPECT_EQ(Screen(164, 98), 0x1111);

    child.Hide();
    // With the child hidden, the same copy reaches the pixels it covered.
    stage->AddUpdateRect(&all);
    stage->Flip();
    EXPECT_EQ(Screen(110, 70), 0x1111);
}

TEST_F(WindowTest, OnlyTheStageWindowPutsTheDisplayModeBack) {
    gFullScreen = true;
    // DirectDraw made again, now for full screen: the mode is switched.
    stage->CreateDirectDraw(stage->GetWindow());
    EXPECT_TRUE(host::IsScreenFullScreen());
    { TChildWin child(stage->GetWindow(), 0, "movie", 0, 0, 8, 8, 0); }
    // The child was deleted at the end of its block, and its cleared fRestoresDisplay kept the
    // full-screen mode.
    EXPECT_TRUE(host::IsScreenFullScreen());
    stage->DestroyWindow();
    EXPECT_FALSE(host::IsScreenFullScreen());
    EXPECT_EQ(stage->GetWindow(), nullptr);
    stage->Flip(); // without a window: nothing copied
    EXPECT_TRUE(WindowCopies().empty());
}

TEST_F(WindowTest, AWindowedRunNeverSwitchesTheMode) {
    EXPECT_FALSE(host::IsScreenFullScreen());
    EXPECT_EQ(gSavedDisplayMode.width, 640);
    EXPECT_EQ(gSavedDisplayMode.format.bitCount, 16u);
    EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenMode565);
    TDDBuffer display;
    display.RestoreDisplay();
    EXPECT_FALSE(host::IsScreenFullScreen());
}

TEST_F(WindowTest, PalettesOnlyOnEightBitScreens) {
    TPalette palette;
    // 256 entries of four equal bytes, so the byte order of a colour does not matter.
    std::vector<uint8_t> quads(1024, 0x40);
    palette.SetFromRGBQuads(quads.data(), 256);
    TWindow* window = stage->GetWindow();
    window->SetPalette(&palette);
    host::PaletteEntry e;
    host::GetLogicalPaletteEntries(window->GetSurfaceBuffer()->GetDirectDrawPalette(), 7, 1, &e);
    EXPECT_EQ(e.red, 7); // the grey ramp stays on a 16-bit screen
    gScreenDepth = 1;
    // Entries 5 to 7 change; entry 8 keeps its ramp value.
    window->AnimatePalette(&palette, 5, 3);
    host::GetLogicalPaletteEntries(window->GetSurfaceBuffer()->GetDirectDrawPalette(), 7, 1, &e);
    EXPECT_EQ(e.red, 0x40);
    host::GetLogicalPaletteEntries(window->GetSurfaceBuffer()->GetDirectDrawPalette(), 8, 1, &e);
    EXPECT_EQ(e.red, 8);
    gScreenDepth = 2;
    stage->SetPalette(nullptr); // reported, ignored
    EXPECT_NE(testsupport::LastDiagnostic().find("tried to set invalid palette"), std::string::npos);
}

// Runs without the stage fixture, so a child without a parent gets no handle. Reset on both sides
// keeps the host's state apart from other tests.
TEST(WindowNoDisplayTest, FailuresAreReportedAndLeaveNoHandle) {
    host::headless::Reset();
    TWindow empty("nothing");
    EXPECT_EQ(empty.GetHandle(), nullptr);
    empty.SetSize(10, 10); // nothing without a handle
    TChildWin orphan(nullptr, 0, "orphan", 0, 0, 4, 4, 0);
    EXPECT_EQ(orphan.GetHandle(), nullptr);
    host::headless::Reset();
}

} // namespace

/*
 * Runs the virtual screen on the headless backend, which records copies and presented frames for
 * the tests to read. They follow a copy from a source surface through window clipping into screen
 * memory and on to the present, then cover refused requests, mode changes and window visibility.
 */
#include "host/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/headless/headless.h"
#include "host/headless/headless_screen.h"
#include "host/window.h"

namespace host {
namespace {

// The stage window covers the screen, and a visible child takes columns 2 and 3 of row 0. The
// source is one row of four pixels, as wide as the area copied to.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        top = CreateWindow("stage", DefWindowProc, 640, 480);
        child = CreateChildWindow(top, "movie", DefWindowProc, 2, 0, 2, 1, true);
        SurfaceResult r;
        source.reset(Surface::Create(4, 1, PixelFormat::Rgb565(), &r));
        void* bits;
        int32_t pitch;
        source->Lock(&bits, &pitch);
        // The row becomes 0, 1, kKey, 3: distinct values, so a screen pixel shows which source
        // column it came from.
        for (uint16_t x = 0; x < 4; ++x)
            std::memcpy(static_cast<uint8_t*>(bits) + x * 2, &(x == 2 ? kKey : x), 2);
        source->Unlock();
        primary.reset(device.CreatePrimarySurface(&r));
        ASSERT_EQ(r, SurfaceResult::Ok);
        primary->SetClipper(top);
    }
    void TearDown() override {
        primary.reset();
        headless::Reset();
    }

    static constexpr uint16_t kKey = 0x7E0;
    Window* top = nullptr;
    Window* child = nullptr;
    // Declared before the surfaces, so it is destroyed after them.
    ScreenDevice device;
    std::unique_ptr<Surface> source, primary;
};

TEST_F(ScreenTest, MirroredCopiesGoRoundAChildAndAreRecordedWhole) {
    // Columns 2 and 3 of row 0 belong to the child, drawn above the stage window.
    SurfaceRect d{0, 0, 4, 1};
    // Mirrored, the row reads 3, kKey, 1, 0. Column 2 would get 1, so the 0 found there shows that
    // the child was left out.
    ASSERT_EQ(primary->Blt(&d, source.get(), nullptr, kBltMirrorLeftRight), SurfaceResult::Ok);
    EXPECT_EQ(ScreenPixel(0, 0), 3u);
    EXPECT_EQ(ScreenPixel(1, 0), kKey);
    EXPECT_EQ(ScreenPixel(2, 0), 0u);
    // Clipping splits what is drawn, not what is recorded: one copy, with its right edge still at
    // 4.
    ASSERT_EQ(headless::ScreenCopies().size(), 1u);
    EXPECT_EQ(headless::ScreenCopies()[0].window, top);
    EXPECT_EQ(headless::ScreenCopies()[0].rect.right, 4);

    // The child's own surface reaches its part only, keyed.
    std::unique_ptr<Surface> mine(device.CreatePrimarySurface(nullptr));
    mine->SetClipper(child);
    source->SetSourceColorKey(kKey, kKey);
    SurfaceRect wide{0, 0, 4, 1};
    // Unmirrored this time: column 2 gets the key and is skipped, column 3 gets 3. Column 0 would
    // turn to 0 if the copy leaked out of the child.
    ASSERT_EQ(mine->Blt(&wide, source.get(), nullptr, kBltKeySource), SurfaceResult::Ok);
    EXPECT_EQ(ScreenPixel(2, 0), 0u); // the key pixel
    EXPECT_EQ(ScreenPixel(3, 0), 3u);
    EXPECT_EQ(ScreenPixel(0, 0), 3u); // outside the child: untouched

    EXPECT_TRUE(PresentScreen());
    ASSERT_EQ(headless::PresentedFrames().size(), 1u);
    // Both copies touched row 0 only, so the presented range is 0 to 1, the end excluded.
    EXPECT_EQ(headless::PresentedFrames()[0].top, 0);
    EXPECT_EQ(headless::PresentedFrames()[0].bottom, 1);
    EXPECT_FALSE(PresentScreen()); // nothing changed since
}

TEST_F(ScreenTest, InvalidRectanglesAreRefusedAndAModeChangeLosesThePrimary) {
    // Two columns lie beyond the 640-pixel screen; such a rectangle is refused, not cut, and
    // leaves no record.
    SurfaceRect outside{638, 0, 642, 1};
    EXPECT_EQ(primary->Blt(&outside, source.get(), nullptr, 0), SurfaceResult::InvalidRect);
    EXPECT_TRUE(headless::ScreenCopies().empty());
    EXPECT_EQ(device.SetDisplayMode(640, 480, 8), SurfaceResult::Unsupported); // a 16-bit desktop
    // The new pixel size forces new screen memory, which is what loses the primary; restoring it
    // then brings in the 32-bit format.
    EXPECT_EQ(device.SetDisplayMode(640, 480, 32), SurfaceResult::Ok);
    EXPECT_TRUE(primary->IsLost());
    EXPECT_EQ(primary->Restore(), SurfaceResult::Ok);
    EXPECT_EQ(primary->Format().bitCount, 32u);
    EXPECT_EQ(device.SetCooperativeLevel(nullptr, true), SurfaceResult::InvalidParams);
    EXPECT_EQ(device.SetCooperativeLevel(top, true), SurfaceResult::Ok);
    EXPECT_TRUE(IsScreenFullScreen());
}

TEST_F(ScreenTest, WindowGeometryAndChildren) {
    int32_t x = 1, y = 1;
    // The child starts at column 2, so its own x of 1 is screen column 3.
    ClientToScreen(child, x, y);
    EXPECT_EQ(x, 3);
    WindowRect parts[4];
    ShowWindow(child, false);
    // With the child hidden the stage is visible as one whole rectangle, while the child itself
    // has no visible part.
    EXPECT_EQ(VisibleRects(top, WindowRect{0, 0, 640, 480}, parts, 4), 1);
    EXPECT_EQ(VisibleRects(child, WindowRect{0, 0, 640, 480}, parts, 4), 0);
    DestroyWindow(top); // takes the child with it
    EXPECT_FALSE(IsWindow(child));
}

} // namespace
} // namespace host

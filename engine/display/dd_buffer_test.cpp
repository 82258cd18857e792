/*
 * Drives the surface buffer and its facades through whole operations (create, lock, blit, load an
 * image, set a palette) and reads the results back pixel by pixel. Each test first builds a
 * ScopedScreenFormat, because surfaces, pixel values and mode codes depend on the global screen
 * state it sets up. Most pixel checks go through the Paint and At helpers with raw 16-bit values.
 * The mode and palette tests also change those globals in the middle of the test to move between
 * cases.
 */
#include "engine/display/dd_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/display/palette.h"
#include "engine/display/pixel_test_support.h"

namespace {

// Works on surface buffers and plain ones alike, and callers need not hold a lock.
uint16_t At(TBuffer& b, int32_t x, int32_t y) {
    return b.GetValue(x, y).Value16();
}

void Paint(TBuffer& b, uint16_t value) {
    TPixel p = TPixel::From16(value);
    b.Fill(&p);
}

TEST(DDBufferTest, SurfacesAreFourPixelsWideAndStartBlack) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer b;
    b.Create(5, 3);
    ASSERT_NE(b.GetSurface(), nullptr);
    // The surface width is rounded up to a multiple of four, so 5 becomes 8, while GetWidth keeps
    // the 5 that was asked for.
    EXPECT_EQ(b.GetSurface()->Width(), 8);
    EXPECT_EQ(b.GetWidth(), 5);
    b.Lock();
    ASSERT_NE(b.GetBits(), nullptr);
    EXPECT_EQ(b.GetRowBytes(), b.GetSurface()->Pitch());
    // Index 4 is the last requested column of the first row.
    EXPECT_EQ(static_cast<uint16_t*>(b.GetBits())[4], 0);
    b.Unlock();
    EXPECT_TRUE(b.IsType(FourCC("DDBF")));
    EXPECT_TRUE(b.IsType(FourCC("BFFR")));
    EXPECT_FALSE(b.IsType(FourCC("CMBF")));
}

TEST(DDBufferTest, NoDeviceNoSurface) {
    ScopedScreenFormat f(2, true, false);
    TDDBuffer b;
    b.Create(4, 4);
    EXPECT_EQ(b.GetSurface(), nullptr);
    // Without a surface the lock fails quietly: no bits, and the buffer does not count as locked.
    b.Lock();
    EXPECT_EQ(b.GetBits(), nullptr);
    EXPECT_FALSE(b.IsLocked());
    Paint(b, 0xF800); // nothing to fill, nothing breaks
}

TEST(DDBufferTest, SecondLockKeepsTheFirst) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer b;
    b.Create(4, 4);
    b.Lock();
    void* first = b.GetBits();
    b.Lock();
    EXPECT_EQ(b.GetBits(), first);
    // Locks do not nest: one Unlock ends the state after two Lock calls.
    b.Unlock();
    EXPECT_FALSE(b.IsLocked());
    b.Unlock(); // reported, harmless
    EXPECT_EQ(b.GetBits(), nullptr);
}

TEST(DDBufferTest, KeyedBlitSetsTheSourceKeyAndMirrors) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer src, dst;
    src.Create(3, 1);
    dst.Create(4, 1);
    const TPixel key(0, 255, 0);
    ASSERT_EQ(key.Value16(), 0x7E0);
    src.SetPixel(0, 0, TPixel::From16(1));
    src.SetPixel(1, 0, key);
    src.SetPixel(2, 0, TPixel::From16(3));
    Paint(dst, 9);
    // The source row 1, key, 3 is mirrored to 3, key, 1 and placed at x 1. The key pixel leaves
    // the 9 beneath it, so dst reads 9, 3, 9, 1.
    src.DrawTo(&dst, 1, 0, 0, 0, 3, 1, true, &key, true, false);
    // Low and high bounds are equal, so the key range covers exactly one colour.
    EXPECT_EQ(src.GetSurface()->SourceColorKeyLow(), 0x7E0u);
    EXPECT_EQ(src.GetSurface()->SourceColorKeyHigh(), 0x7E0u);
    EXPECT_EQ(At(dst, 0, 0), 9);
    EXPECT_EQ(At(dst, 1, 0), 3);
    EXPECT_EQ(At(dst, 2, 0), 9);
    EXPECT_EQ(At(dst, 3, 0), 1);
}

TEST(DDBufferTest, LeftAndTopEdgesMoveInButRightEdgesAreChecked) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer src, dst;
    src.Create(8, 1);
    dst.Create(8, 1);
    for (int x = 0; x < 8; ++x)
        src.SetPixel(x, 0, TPixel::From16(uint16_t(x + 1)));
    // Source x -3: both left edges move right by 3.
    src.DrawTo(&dst, 0, 0, -3, 0, 6, 1, false, nullptr, false, false);
    // Width 6 shrinks to 3 as the edges move: source columns 0 to 2, holding 1 to 3, land on 3 to
    // 5. Columns 0 to 2 and 6 stay black.
    EXPECT_EQ(At(dst, 0, 0), 0);
    EXPECT_EQ(At(dst, 2, 0), 0);
    EXPECT_EQ(At(dst, 3, 0), 1);
    EXPECT_EQ(At(dst, 5, 0), 3);
    EXPECT_EQ(At(dst, 6, 0), 0);
    // A destination that runs past the surface's right edge is refused whole.
    TDDBuffer wide;
    wide.Create(16, 1);
    Paint(wide, 0x1F);
    // Columns 4 to 19 are asked of a surface 8 wide. Nothing is drawn, so column 4 keeps the 2
    // from the first blit and column 7 stays 0.
    wide.DrawTo(&dst, 4, 0, 0, 0, 16, 1, false, nullptr, false, false);
    EXPECT_EQ(At(dst, 4, 0), 2);
    EXPECT_EQ(At(dst, 7, 0), 0);
}

TEST(DDBufferTest, SoftwareRoadIntoAPlainBuffer) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer src;
    src.Create(4, 2);
    Paint(src, 0xF800);
    TBuffer plain;
    plain.Create(4, 2);
    // The plain destination has no surface to blit to, so the source is read through a lock, which
    // must be released again by the time the call returns.
    src.DrawAllTo(&plain, 0, 0, false, nullptr, false, false);
    EXPECT_EQ(At(plain, 3, 1), 0xF800);
    EXPECT_FALSE(src.IsLocked());
    // And back: a plain buffer draws into the surface through its lock.
    Paint(plain, 0x1F);
    // Only a 2 by 1 corner is drawn, so column 1 changes and column 2 keeps the earlier colour.
    plain.DrawTo(&src, 0, 0, 0, 0, 2, 1, false, nullptr, false, false);
    EXPECT_EQ(At(src, 1, 0), 0x1F);
    EXPECT_EQ(At(src, 2, 0), 0xF800);
}

TEST(DDBufferTest, LostSurfacesAreRestoredAndTheBlitRepeated) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer src, dst;
    src.Create(4, 4);
    dst.Create(4, 4);
    Paint(src, 0x1234);
    // Both ends are lost after painting, so the draw has to restore source and destination before
    // its repeat can succeed. The painted value is expected to survive.
    src.GetSurface()->MarkLost();
    dst.GetSurface()->MarkLost();
    src.DrawAllTo(&dst, 0, 0, false, nullptr, false, false);
    EXPECT_FALSE(src.GetSurface()->IsLost());
    EXPECT_EQ(At(dst, 3, 3), 0x1234);
}

TEST(DDBufferTest, LoadFromImageRecreatesASurfaceTooSmall) {
    ScopedScreenFormat f(2, true, true);
    TDDBuffer b;
    SolidImage small(3, 2, 0x1111), large(9, 7, 0x2222);
    EXPECT_EQ(b.LoadFromImage(&small), 1);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(At(b, 2, 1), 0x1111);
    // The first surface was made for a 3 by 2 picture and cannot hold 9 by 7, so it is replaced
    // and the bounds grow with it.
    EXPECT_EQ(b.LoadFromImage(&large), 1);
    EXPECT_EQ(b.GetBounds(), TRect(0, 0, 9, 7));
    EXPECT_EQ(At(b, 8, 6), 0x2222);
    // The loading buffer takes the smaller picture at its own size; the surface is reused.
    EXPECT_EQ(b.LoadFromImage(&small), 1);
    EXPECT_EQ(b.GetLoadingBuffer()->GetWidth(), 3);
    EXPECT_EQ(At(b, 0, 0), 0x1111);
    // Loading by frame is refused here with 0, even for an image that LoadFromImage accepts.
    EXPECT_EQ(b.LoadFromImageFrame(&small, 0), 0);
}

TEST(DDBufferTest, FacadesCopyThroughTheirImplementations) {
    ScopedScreenFormat f(2, true, true);
    TCommonBuffer stage, window;
    // The implementation is made together with the facade, before Create, so the facade answers to
    // its own type code, its implementation's and the base code.
    ASSERT_NE(stage.GetImplementation(), nullptr);
    EXPECT_TRUE(stage.IsType(FourCC("CMBF")));
    EXPECT_TRUE(stage.IsType(FourCC("DDBF")));
    EXPECT_TRUE(stage.IsType(FourCC("BFFR")));
    stage.Create(6, 4);
    window.Create(6, 4);
    EXPECT_EQ(stage.GetBounds(), TRect(0, 0, 6, 4));
    Paint(stage, 0x7E0);
    stage.SetPixel(2, 1, TPixel::From16(0xF800));
    window.CopyFrom(&stage, 0, 0, 0, 0, 6, 4, false, nullptr, false, false);
    EXPECT_EQ(At(window, 2, 1), 0xF800);
    EXPECT_EQ(At(window, 5, 3), 0x7E0);
    // Asked of the source with a facade as destination: the facade hands its surface on.
    Paint(window, 0);
    // Copies the single pixel at (2, 1), the one painted differently above, to (1, 1).
    stage.DrawTo(&window, 1, 1, 2, 1, 1, 1, false, nullptr, false, false);
    EXPECT_EQ(At(window, 1, 1), 0xF800);
    EXPECT_EQ(stage.LoadFromImageFrame(nullptr, 0), 0);
    // Overlaps and raw bits reach the implementation too.
    const TPixel key = TPixel::From16(0x7E0);
    TRect r(0, 0, 6, 4);
    // With this key the stage's only solid pixel is (2, 1). The window is 0 there, which is not
    // the key either, so the two meet at that point.
    EXPECT_EQ(stage.Overlaps(&r, &window, &r, &key, false, false), 1);
    const uint16_t bits[2] = {5, 6};
    // Row size 4 is two 16-bit pixels. The horizontal flip turns 5, 6 into 6, 5, so column 0
    // receives 6.
    stage.CopyFromBits(0, 3, 0, 0, 2, 1, 4, bits, true, false);
    EXPECT_EQ(At(stage, 0, 3), 6);
}

TEST(ScreenInterfaceTest, ModeCodesAndTheSixteenBitLayout) {
    {
        // Without DirectDraw the answer follows gScreenDepth in bytes: 2 gives the 5-5-5 code even
        // though the format was set up as 5-6-5, and 4 gives the 32-bit code.
        ScopedScreenFormat f(2, true, false);
        EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenMode555);
        EXPECT_FALSE(ScreenInterface::Is565());
        gScreenDepth = 4;
        EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenMode32);
    }
    {
        ScopedScreenFormat f(2, false, true);
        EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenMode555);
    }
    {
        ScopedScreenFormat f(2, true, true);
        EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenMode565);
        DetectScreen565();
        EXPECT_TRUE(gScreen565);
        // gScreenDepth is still 2 here, so the 8-bit answer shows that the query asks the device
        // when there is one.
        gDirectDraw->SetDisplayMode(640, 480, 8);
        EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenMode8);
        gDirectDraw = nullptr;
        EXPECT_EQ(gScreenInterface->GetScreenMode(), kScreenModeNoDirectDraw);
    }
    // The query object is global, so it is put back after the check for the tests that follow.
    ScreenInterface* saved = gScreenInterface;
    gScreenInterface = nullptr;
    EXPECT_THROW(ScreenInterface::Is565(), int);
    gScreenInterface = saved;
}

TEST(DDBufferTest, PaletteOnlyAtEightBits) {
    ScopedScreenFormat f(1, false, true);
    TDDBuffer b;
    TPalette palette;
    // Every byte is equal, so the check on red holds whatever the channel order of the quads.
    std::vector<uint8_t> quads(1024, 0x40);
    palette.SetFromRGBQuads(quads.data(), 256);
    host::PaletteEntry blank[256] = {};
    // The buffer owns this palette from here on. It starts blank, so the 0x40 read from entry 7
    // can only come from SetPalette.
    b.SetDirectDrawPalette(host::CreateLogicalPalette(blank, 256));
    b.SetPalette(&palette);
    EXPECT_EQ(b.GetPalette(), &palette);
    host::PaletteEntry e;
    host::GetLogicalPaletteEntries(b.GetDirectDrawPalette(), 7, 1, &e);
    EXPECT_EQ(e.red, 0x40);
    // A null palette is ignored and the one set before stays.
    b.SetPalette(nullptr);
    EXPECT_EQ(b.GetPalette(), &palette);
    // At two bytes per pixel SetPalette keeps nothing, so a fresh buffer still reports null.
    gScreenDepth = 2;
    TDDBuffer c;
    c.SetPalette(&palette);
    EXPECT_EQ(c.GetPalette(), nullptr);
}

} // namespace

/*
 * Exercises the pixel buffer through both storages: plain memory and the off-screen surface. The
 * first tests cover the handle itself, copying, rotation and conversion to the screen format; the
 * later ones cover lock and drawing brackets, resizing, failures and JPEG output. Pictures are
 * painted with a pattern computed from x and y, so an expected pixel can be worked out from its
 * source position. Some tests change global state, namely the plain-memory switch, the screen
 * format or the current port, and must set it back before they end.
 */
#include "picturekit/gbuffer.h"

#include "engine/display/pixel.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <vector>

#include "host/pixel_surface.h"
#include "picturekit/gbuffer_imp_qt.h"
#include "picturekit/test_pixels.h"

using kittest::Get;
using kittest::Paint;
using kittest::Pattern;
using kittest::Set;

namespace {

TEST(GBuffer, DefaultStorageIsOnePixelAt32Bits) {
    GBuffer b;
    EXPECT_TRUE(b.HasStorage());
    EXPECT_EQ(b.GetWidth(), 1);
    EXPECT_EQ(b.GetHeight(), 1);
    EXPECT_EQ(b.GetDepth(), 32);
    TPoint size;
    EXPECT_EQ(b.GetSize(&size)->x, 1);
}

TEST(GBuffer, WithoutStorageAnswersEmptyAndThrowsForBounds) {
    GBuffer b(static_cast<GBufferImp*>(nullptr));
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_FALSE(b.HasStorage());
    EXPECT_FALSE(b.Lock());
    EXPECT_FALSE(b.BeginDraw());
    // Starts with values other than zero, so the clearing by GetBounds can be seen.
    TRect r(1, 2, 3, 4);
    b.GetBounds(r);
    EXPECT_EQ(r, TRect());
    // This overload returns a reference and has nothing to refer to without storage, so it throws
    // where the one above gives an empty rectangle.
    EXPECT_THROW(b.GetBounds(), int);
    uint16_t row[4];
    EXPECT_THROW(b.GetImageData(row, 8), int);
    EXPECT_FALSE(b.Rotate90(true));
}

TEST(GBuffer, PlainMemorySwitchChoosesTheStorage) {
    // The switch is global and read when a storage is made, so it goes back off right after the
    // two constructions; the buffers keep the kind they got.
    GBuffer::SetUsePlainMemory(true);
    GBuffer plain(TRect(0, 0, 3, 2), 32);
    GBuffer empty;
    GBuffer::SetUsePlainMemory(false);
    EXPECT_EQ(dynamic_cast<GBufferImpQt*>(plain.GetImp()), nullptr);
    EXPECT_EQ(plain.GetRowBytes(), 12);
    EXPECT_EQ(empty.GetWidth(), 0);
    // Plain storage answers true even at width 0, so HasStorage alone does not promise pixels.
    EXPECT_TRUE(empty.HasStorage());
    GBuffer qt(TRect(0, 0, 3, 2), 32);
    EXPECT_NE(dynamic_cast<GBufferImpQt*>(qt.GetImp()), nullptr);
    // The plain storage's row bytes round up to 4.
    GBuffer::SetUsePlainMemory(true);
    // 3 pixels of 24 bits take 9 bytes, which round up to 12.
    GBuffer rgb(TRect(0, 0, 3, 2), 24);
    GBuffer::SetUsePlainMemory(false);
    EXPECT_EQ(rgb.GetRowBytes(), 12);
}

TEST(GBuffer, CopyBetweenDepthsLeavesTheDestination) {
    GBuffer a(TRect(0, 0, 4, 4), 32), b(TRect(0, 0, 4, 4), 16);
    Paint(a, Pattern);
    b.BeginDraw();
    // A known fill shows whether the copy wrote anything, as copying needs equal depths.
    std::memset(b.GetBits(), 0x5A, size_t(b.GetDataSize()));
    b.EndDraw();
    a.CopyTo(b, TRect(0, 0, 4, 4), TRect(0, 0, 4, 4), 0);
    b.Lock();
    auto* p = static_cast<uint8_t*>(b.GetBits());
    // 8 bytes are the first row: 4 pixels of 16 bits.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], 0x5A);
    b.Unlock();
}

TEST(GBuffer, CopyEqualSizesAndHalvingStretch) {
    GBuffer src(TRect(0, 0, 8, 8), 32), dst(TRect(0, 0, 8, 8), 32);
    Paint(src, Pattern);
    // TRect takes x, y, width and height, so the 3 x 3 block at (1, 2) lands at (4, 4).
    src.CopyTo(dst, TRect(1, 2, 3, 3), TRect(4, 4, 3, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get(dst, 4 + x, 4 + y), Pattern(1 + x, 2 + y));
    // The pixel just left of the target block keeps the zero of a fresh surface.
    EXPECT_EQ(Get(dst, 3, 4), 0u);

    GBuffer half(TRect(0, 0, 4, 4), 32);
    // Halving takes every second pixel: destination column 3 reads source column 6.
    src.CopyTo(half, TRect(0, 0, 8, 8), TRect(0, 0, 4, 4), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Get(half, x, y), Pattern(2 * x, 2 * y));
}

TEST(GBuffer, CopyIsCutAtDestinationAndSourceBounds) {
    GBuffer src(TRect(0, 0, 4, 4), 32), dst(TRect(0, 0, 6, 6), 32);
    Paint(src, Pattern);
    // A uniform fill makes untouched destination pixels easy to tell from copied ones.
    Paint(dst, [](int32_t, int32_t) { return 0x11111111u; });
    // Reaches past the destination's right and bottom edges and past the source's.
    src.CopyTo(dst, TRect(2, 2, 4, 4), TRect(4, 4, 4, 4), 0);
    EXPECT_EQ(Get(dst, 4, 4), Pattern(2, 2));
    EXPECT_EQ(Get(dst, 5, 5), Pattern(3, 3));
    EXPECT_EQ(Get(dst, 3, 4), 0x11111111u);
    // Source rows and columns mapped outside the source are left untouched.
    Paint(dst, [](int32_t, int32_t) { return 0x11111111u; });
    // Destination columns 0 and 1 map to source columns -2 and -1, so they are skipped.
    src.CopyTo(dst, TRect(-2, 2, 4, 4), TRect(0, 0, 4, 4), 0);
    EXPECT_EQ(Get(dst, 0, 0), 0x11111111u);
    // Source rows run from 2 to 5 but the picture ends at 3, so destination row 1 reads row 3 and
    // row 2 stays untouched.
    src.CopyTo(dst, TRect(0, 2, 4, 4), TRect(0, 0, 4, 4), 0);
    EXPECT_EQ(Get(dst, 0, 1), Pattern(0, 3));
    EXPECT_EQ(Get(dst, 0, 2), 0x11111111u);
    // Mode 1 copies nothing; a stretched copy onto a negative origin cuts at 0.
    src.CopyTo(dst, TRect(0, 0, 4, 4), TRect(0, 0, 4, 4), 1);
    EXPECT_EQ(Get(dst, 0, 2), 0x11111111u);
    Paint(dst, [](int32_t, int32_t) { return 0x11111111u; });
    // The 4 x 4 source shrinks to 2 x 2 starting at column -1. Column 0 is therefore the second of
    // the two and reads source column 2, while column 1 lies past the rectangle.
    src.CopyTo(dst, TRect(0, 0, 4, 4), TRect(-1, 0, 2, 2), 0);
    EXPECT_EQ(Get(dst, 0, 0), Pattern(2, 0));
    EXPECT_EQ(Get(dst, 1, 0), 0x11111111u);
}

TEST(GBuffer, StretchCopyAtEveryDepth) {
    for (short depth : {8, 16, 24, 32}) {
        const int b = depth / 8;
        // Both blocks are sized for 4 bytes a pixel, the largest depth in the loop. The 64 source
        // bytes run from 1 to 64, so no two pixels are alike and none matches the zeroed
        // destination.
        std::vector<uint8_t> src(4 * 4 * 4), dst(8 * 8 * 4, 0);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = uint8_t(i + 1);
        StretchCopy(src.data(), TRect(0, 0, 4, 4), 4 * b, TRect(0, 0, 4, 4), dst.data(), TRect(0, 0, 8, 8),
                    8 * b, TRect(0, 0, 8, 8), depth, 0);
        // Each source pixel covers a 2 x 2 block, so destination (5, 3) must equal source (2, 1).
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(0, std::memcmp(&dst[size_t(y * 8 * b + x * b)],
                                         &src[size_t(y / 2 * 4 * b + x / 2 * b)], size_t(b)))
                    << depth << " " << x << "," << y;
    }
}

TEST(GBuffer, Rotate90TurnsThePicture) {
    GBuffer b(TRect(0, 0, 3, 2), 32);
    Paint(b, Pattern);
    ASSERT_TRUE(b.Rotate90(true));
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetHeight(), 3);
    // Clockwise, the old (x, y) of this 3 x 2 picture moves to (1 - y, x), so (0, 0) goes to (1,
    // 0) and (2, 1) to (0, 2).
    EXPECT_EQ(Get(b, 1, 0), Pattern(0, 0)); // top-right is the old top-left
    EXPECT_EQ(Get(b, 0, 2), Pattern(2, 1));
    // Turning back must restore the size and every pixel.
    ASSERT_TRUE(b.Rotate90(false));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get(b, x, y), Pattern(x, y));
}

TEST(GBuffer, ImageDataConvertsToTheScreenFormat) {
    // The screen format is global. Only EXPECT checks stand between here and the restore at the
    // end, so a failed comparison does not leave it changed.
    const int depth = gScreenDepth;
    const bool is565 = gScreen565;
    GBuffer b(TRect(0, 0, 2, 2), 32);
    Paint(b, [](int32_t x, int32_t y) { return x == 0 && y == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    // gScreenDepth counts bytes a pixel: 2 here, later 4 and 1.
    gScreenDepth = 2;
    gScreen565 = true;
    uint16_t out[4] = {};
    EXPECT_EQ(b.GetImageData(out, 4), 1);
    // Full red fills the top 5 bits, 31 << 11 = 0xF800; full green fills the middle 6, 63 << 5 =
    // 0x07E0.
    EXPECT_EQ(out[0], 0xF800);
    EXPECT_EQ(out[1], 0x07E0);
    uint16_t part[1] = {};
    // The one pixel at (1, 1) is written to the start of part, not to its place in the picture.
    TRect r(1, 1, 1, 1);
    EXPECT_EQ(b.GetImageData(part, 2, &r), 1);
    EXPECT_EQ(part[0], 0x07E0);
    gScreenDepth = 4;
    uint32_t same[4] = {};
    EXPECT_EQ(b.GetImageData(same, 8), 1);
    // The mask drops the top byte, so only the colour is compared.
    EXPECT_EQ(same[0] & 0xFFFFFF, 0xFF0000u);
    // An 8-bit screen gets one byte a pixel: nothing is written past each row.
    gScreenDepth = 1;
    // Rows are 3 bytes apart but hold 2 pixels, so the third byte of each is a guard that must
    // keep 0xAA.
    uint8_t narrow[2][3] = {{0xAA, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}};
    EXPECT_EQ(b.GetImageData(narrow, 3), 1);
    EXPECT_EQ(narrow[0][2], 0xAA);
    EXPECT_EQ(narrow[1][2], 0xAA);
    gScreenDepth = depth;
    gScreen565 = is565;
}

// ---- the off-screen storage ----

TEST(GBufferImpQt, NestedBracketsLockOnceAndRestoreThePort) {
    // A made-up address, used here only to compare which port is current.
    host::PixelSurface* before = reinterpret_cast<host::PixelSurface*>(0x1234);
    host::SetCurrentPort(before);
    GBufferImpQt a(TRect(0, 0, 4, 4), 32);
    EXPECT_EQ(a.GetBits(), nullptr);
    EXPECT_EQ(a.BeginDraw(), 1);
    EXPECT_EQ(a.BeginDraw(), 1);
    // Two nested drawings take a single lock, because only the outermost BeginDraw locks.
    EXPECT_EQ(a.GetLockCount(), 1);
    EXPECT_EQ(host::GetCurrentPort(), a.GetWorld());
    EXPECT_NE(a.GetBits(), nullptr);
    {
        GBufferImpQt b(TRect(0, 0, 2, 2), 32);
        b.BeginDraw();
        EXPECT_EQ(host::GetCurrentPort(), b.GetWorld());
        b.EndDraw();
        // b found a's surface as the current port when it began, so that is what it puts back.
        EXPECT_EQ(host::GetCurrentPort(), a.GetWorld());
    }
    a.EndDraw();
    // Ending the inner bracket changes neither port nor lock; only the last EndDraw does.
    EXPECT_EQ(host::GetCurrentPort(), a.GetWorld());
    EXPECT_TRUE(a.IsDrawing());
    a.EndDraw();
    EXPECT_FALSE(a.IsDrawing());
    EXPECT_EQ(a.GetLockCount(), 0);
    EXPECT_EQ(a.GetBits(), nullptr);
    EXPECT_EQ(host::GetCurrentPort(), before);
    // The made-up port must not stay current for the tests that follow.
    host::SetCurrentPort(nullptr);
}

TEST(GBufferImpQt, DeletingInsideABracketEndsIt) {
    host::PixelSurface* before = reinterpret_cast<host::PixelSurface*>(0x99);
    host::SetCurrentPort(before);
    auto* s = new GBufferImpQt(TRect(0, 0, 4, 4), 32);
    s->BeginDraw();
    s->BeginDraw();
    // The destructor has to close both open brackets; the port saved by the first BeginDraw comes
    // back only when the depth reaches 0.
    delete s;
    EXPECT_EQ(host::GetCurrentPort(), before);
    host::SetCurrentPort(nullptr);
}

TEST(GBufferImpQt, ResizeIsRefusedInsideABracketAndKeepsTopLeft) {
    GBuffer b(TRect(0, 0, 4, 4), 32);
    Paint(b, Pattern);
    b.Lock();
    // A refused resize reports nothing, so the unchanged width is the only sign.
    b.Resize(TRect(0, 0, 8, 8), 32);
    EXPECT_EQ(b.GetWidth(), 4);
    b.Unlock();
    b.BeginDraw();
    b.Resize(TRect(0, 0, 8, 8), 32);
    EXPECT_EQ(b.GetWidth(), 4);
    b.EndDraw();
    // Wider and lower at once: columns 4 and 5 are new and must be 0, and rows 2 and 3 are gone.
    b.Resize(TRect(0, 0, 6, 2), 32);
    EXPECT_EQ(b.GetWidth(), 6);
    EXPECT_EQ(b.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Get(b, x, y), x < 4 ? Pattern(x, y) : 0u);
}

TEST(GBufferImpQt, FailedCreationAndResizeLeaveNoStorage) {
    // A width the surface refuses: construction does not throw, and the failure shows in
    // HasStorage and in the zero answers.
    GBufferImpQt huge(TRect(0, 0, 100000, 10), 32);
    EXPECT_FALSE(huge.HasStorage());
    EXPECT_EQ(huge.Lock(), 0);
    EXPECT_EQ(huge.GetBits(), nullptr);
    EXPECT_EQ(huge.BeginDraw(), 0);
    GBufferImpQt s(TRect(0, 0, 4, 4), 32);
    s.Resize(TRect(0, 0, 4, 100000), 32);
    EXPECT_FALSE(s.HasStorage());
    // After a failed resize the old size must not linger, so both sides of the bounds go to 0.
    EXPECT_EQ(s.GetBounds().width, 0);
    EXPECT_EQ(s.GetBounds().height, 0);
    // A storage without pixels takes a new size by building them.
    s.Resize(TRect(0, 0, 2, 2), 32);
    EXPECT_TRUE(s.HasStorage());
}

TEST(GBufferImpQt, CompressJPEGDecodesBackClose) {
    const int w = 64, h = 48;
    GBuffer b(TRect(0, 0, w, h), 32);
    // Red ends at 63 * 4 = 252 and green at 47 * 5 = 235, so no channel wraps, and the smooth
    // slopes keep the JPEG loss small.
    Paint(b, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40u;
    });
    // The pixels are saved first, to show that compressing leaves the picture unchanged and to
    // compare with the decoded colours.
    std::vector<uint32_t> before(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            before[size_t(y * w + x)] = Get(b, x, y);
    void* data = nullptr;
    long size = 0;
    ASSERT_EQ(b.CompressJPEG(&data, &size), 0);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(size, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(Get(b, x, y), before[size_t(y * w + x)]);

    // Decoding goes through TurboJPEG directly, so the result does not depend on the kit's own
    // reader.
    tjhandle tj = tjInitDecompress();
    int dw = 0, dh = 0, sub = 0, cs = 0;
    ASSERT_EQ(
        tjDecompressHeader3(tj, static_cast<unsigned char*>(data), (unsigned long)size, &dw, &dh, &sub, &cs),
        0);
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    std::vector<unsigned char> rgb(size_t(w * h * 3));
    ASSERT_EQ(tjDecompress2(tj, static_cast<unsigned char*>(data), (unsigned long)size, rgb.data(), w, 0, h,
                            TJPF_RGB, 0),
              0);
    tjDestroy(tj);
    double err = 0;
    // The decoder gives bytes in the order red, green, blue, while a pixel holds red at bit 16,
    // green at bit 8 and blue at bit 0.
    for (int i = 0; i < w * h; ++i) {
        uint32_t p = before[size_t(i)];
        err += std::abs(int(rgb[size_t(i * 3)]) - int((p >> 16) & 0xFF)) +
               std::abs(int(rgb[size_t(i * 3 + 1)]) - int((p >> 8) & 0xFF)) +
               std::abs(int(rgb[size_t(i * 3 + 2)]) - int(p & 0xFF));
    }
    // The mean error over the three colours of every pixel must stay below 3 of 255.
    EXPECT_LT(err / (w * h * 3), 3.0);
    // The block came from the engine allocator, so the caller frees it here.
    FreeMemory(data);

    GBuffer::SetUsePlainMemory(true);
    GBuffer plain(TRect(0, 0, 2, 2), 32);
    GBuffer::SetUsePlainMemory(false);
    // Starts as a pointer other than null, so the check proves that the call cleared it.
    data = &size;
    EXPECT_EQ(plain.CompressJPEG(&data, &size), 0);
    EXPECT_EQ(data, nullptr);
    GBuffer shallow(TRect(0, 0, 2, 2), 16);
    // The encoder takes 32-bit pixels only, so a 16-bit picture gives an error and no block.
    EXPECT_NE(shallow.CompressJPEG(&data, &size), 0);
    EXPECT_EQ(data, nullptr);
}

} // namespace

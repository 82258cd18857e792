/*
 * Checks the drawing buffer against its two views of one memory: pixels written by the software
 * side must be seen by the raster context, and the other way round. Each test first sets a screen
 * format through ScopedScreenFormat, since section layout, colour conversion and palette use all
 * depend on it, then creates buffers and compares exact pixel values. Several tests clear the
 * has-data flag to steer copies and fills through the contexts, and set it again before reading
 * pixels back.
 */
#include "engine/display/palette_buffer.h"

#include <gtest/gtest.h>

#include "engine/core/test_support.h"
#include "engine/display/palette.h"
#include "engine/display/pixel_test_support.h"

namespace {

// Reads the pixel as a 16-bit value, so it suits only the tests that run at 2 bytes a pixel.
uint16_t At(TBuffer& b, int32_t x, int32_t y) {
    return b.GetValue(x, y).Value16();
}

void Paint(TBuffer& b, uint16_t value) {
    TPixel p = TPixel::From16(value);
    b.Fill(&p);
}

class PaletteBufferTest : public testsupport::EngineTest {};

TEST_F(PaletteBufferTest, SectionRowsHoldWholeWordsAndStartBlack) {
    ScopedScreenFormat f(2, true);
    TPaletteBuffer b;
    b.Create(3, 2);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(b.GetSection().width, 5);
    // A row ends on a 4-byte boundary: 5 pixels of 2 bytes take 10 bytes, padded to 12. The
    // 4-pixel buffer below needs 8 bytes and so gets no extra width.
    EXPECT_EQ(b.GetRowBytes(), 12);
    EXPECT_EQ(b.GetSection().format, host::RasterFormat::Rgb565);
    // The bits are reachable only between Lock and Unlock, although the section already exists
    // after Create.
    EXPECT_EQ(b.GetBits(), nullptr);
    b.Lock();
    ASSERT_NE(b.GetBits(), nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(b.GetBits())[i], 0);
    b.Unlock();
    EXPECT_NE(b.GetDC(), nullptr);
    EXPECT_TRUE(b.IsType(FourCC("PBFR")));
    EXPECT_TRUE(b.IsType(FourCC("BFFR")));
    EXPECT_FALSE(b.IsType(FourCC("CMBF")));

    ScopedScreenFormat f555(2, false);
    TPaletteBuffer plain;
    plain.Create(4, 4);
    EXPECT_EQ(plain.GetSection().format, host::RasterFormat::Rgb555);
    EXPECT_EQ(plain.GetSection().width, 4);
}

// The section only grows. Shrinking from 8x6 to 4x3 changes the reported size but keeps the memory
// and its contents, so a caller that needs a cleared buffer after a smaller Create must fill it.
TEST_F(PaletteBufferTest, SmallerSizeKeepsTheSectionLargerOneMakesANewOne) {
    ScopedScreenFormat f(2, true);
    TPaletteBuffer b;
    b.Create(8, 6);
    Paint(b, 0x1234);
    b.Lock();
    void* first = b.GetBits();
    b.Unlock();
    b.Create(4, 3);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(b.GetSection().width, 8);
    b.Lock();
    EXPECT_EQ(b.GetBits(), first);
    b.Unlock();
    EXPECT_EQ(At(b, 3, 2), 0x1234); // kept, not cleared

    b.Create(16, 6);
    EXPECT_EQ(b.GetWidth(), 16);
    EXPECT_EQ(b.GetSection().width, 16);
    EXPECT_EQ(At(b, 15, 5), 0); // the new section starts black
    b.SetBits(nullptr);         // the section's memory is not given away
    b.Lock();
    EXPECT_NE(b.GetBits(), nullptr);
    b.Unlock();
}

TEST_F(PaletteBufferTest, RasterAndSoftwareDrawTheSamePixels) {
    ScopedScreenFormat f(2, true);
    TPaletteBuffer b;
    b.Create(6, 4);
    // The rectangle is given by its edges, the right one excluded: left 1 and right 3 paint x 1
    // and 2 and leave x 3 black.
    b.GetRaster()->FillRect({1, 1, 3, 2}, {host::RasterBrushStyle::Solid, host::RasterRgb(255, 0, 0)});
    EXPECT_EQ(At(b, 1, 1), 0xF800);
    EXPECT_EQ(At(b, 2, 1), 0xF800);
    EXPECT_EQ(At(b, 3, 1), 0);
    b.SetPixel(4, 3, TPixel::From16(0x07E0));
    EXPECT_EQ(b.GetRaster()->GetPixel(4, 3), 0x07E0u);
    // The five low bits, all set, widen to a full blue of 255, not to 31.
    EXPECT_EQ(TPaletteBuffer::ColorOfPixel(TPixel::From16(0x001F)), host::RasterRgb(0, 0, 255));

    TBitmapCopy copy = b.MakeCompatibleBitmap();
    ASSERT_EQ(copy.width, 6);
    ASSERT_EQ(copy.height, 4);
    // The copy has no row padding, so pixel (x, y) sits at y * width + x; here row 1, column 1 is
    // index 7.
    EXPECT_EQ(copy.pixels[1 * 6 + 1], 0xFF0000u);
    EXPECT_EQ(copy.pixels[3 * 6 + 4], 0x00FF00u);
    EXPECT_EQ(copy.pixels[0], 0u);
}

TEST_F(PaletteBufferTest, PaletteOnlyAtEightBits) {
    {
        ScopedScreenFormat f(2, true);
        TPaletteBuffer b;
        TPalette palette;
        // At 16 bits the palette is refused with a diagnostic and the buffer keeps none; a null
        // palette gets a message of its own.
        b.SetPalette(&palette);
        EXPECT_EQ(b.GetPalette(), nullptr);
        EXPECT_EQ(testsupport::LastDiagnostic(),
                  "TPaletteBuffer::SetPalette():  can only set palette in 8bit");
        b.SetPalette(nullptr);
        EXPECT_EQ(testsupport::LastDiagnostic(), "TPaletteBuffer::SetPalette():  tried to set 0 palette");
    }
    ScopedScreenFormat f(1, false);
    TPalette palette;
    std::vector<uint8_t> quads(256 * 4, 0);
    // An entry is four bytes with red at offset 2, so entry 7 keeps its red in byte 30.
    quads[7 * 4 + 2] = 200; // entry 7: red 200
    palette.SetFromRGBQuads(quads.data(), 256);
    TPaletteBuffer b;
    // Set before Create on purpose: the palette must outlast the making of the section and be in
    // force for the first drawing.
    b.SetPalette(&palette);
    b.Create(4, 2);
    EXPECT_EQ(b.GetPalette(), &palette);
    // A colour near entry 7 is drawn as index 7, and the copy shows the entry's colour.
    b.GetRaster()->SetPixel(0, 0, host::RasterRgb(198, 0, 0));
    EXPECT_EQ(b.GetValue(0, 0).bytes[0], 7);
    EXPECT_EQ(TPaletteBuffer::ColorOfPixel(TPixel(uint8_t(7))), host::RasterPaletteIndex(7));
    EXPECT_EQ(b.MakeCompatibleBitmap().pixels[0], 0xC80000u);

    // Without a palette of its own a buffer takes the stage's.
    gCurrentPalette = &palette;
    TPaletteBuffer plain;
    plain.Create(4, 1);
    plain.SetPixel(0, 0, TPixel(uint8_t(7)));
    EXPECT_EQ(plain.MakeCompatibleBitmap().pixels[0], 0xC80000u);
}

TEST_F(PaletteBufferTest, CopiesBetweenBuffersWithoutDataGoThroughTheContexts) {
    ScopedScreenFormat f(2, true);
    TPaletteBuffer src, dst;
    src.Create(4, 1);
    dst.Create(4, 1);
    for (int x = 0; x < 4; ++x)
        src.SetPixel(x, 0, TPixel::From16(uint16_t(0x100 + x)));
    // With the flag off on both sides the copy has to go from context to context. The pixels 0x100
    // to 0x103 are all different, so a mirrored row shows in its end values.
    src.SetHasData(0);
    dst.SetHasData(0);
    src.DrawTo(&dst, 0, 0, 0, 0, 4, 1, false, nullptr, true, false); // mirrored
    dst.SetHasData(1);
    EXPECT_EQ(At(dst, 0, 0), 0x103);
    EXPECT_EQ(At(dst, 3, 0), 0x100);

    dst.SetHasData(0);
    src.DrawAllTo(&dst, 0, 0, false, nullptr, false, false);
    dst.SetHasData(1);
    // The unmirrored copy overwrites the earlier result, so x 0 changes from 0x103 to 0x100.
    EXPECT_EQ(At(dst, 0, 0), 0x100);

    // Into a plain buffer: the rows are read back and drawn with the key.
    TBuffer plain;
    plain.Create(4, 1);
    Paint(plain, 0x7777);
    TPixel key = TPixel::From16(0x101);
    src.DrawTo(&plain, 0, 0, 0, 0, 4, 1, true, &key, false, false);
    EXPECT_EQ(At(plain, 0, 0), 0x100);
    // The source pixel at x 1 is 0x101, equal to the key, so the destination keeps its 0x7777
    // there.
    EXPECT_EQ(At(plain, 1, 0), 0x7777);
    EXPECT_EQ(At(plain, 2, 0), 0x102);

    // A fill without data paints the pixel's colour through the context.
    TPixel blue = TPixel::From16(0x001F);
    // The source still has its flag off from the start of the test, which is what sends this fill
    // through the context.
    src.Fill(&blue);
    src.SetHasData(1);
    EXPECT_EQ(At(src, 3, 0), 0x001F);
}

TEST_F(PaletteBufferTest, LoadsPicturesAtTheirSize) {
    ScopedScreenFormat f(2, true);
    TPaletteBuffer b;
    SolidImage image(5, 3, 0xABCD);
    // The buffer was never created by hand; loading gives it the picture's 5x3 size.
    EXPECT_EQ(b.LoadFromImage(&image), 1);
    EXPECT_EQ(b.GetWidth(), 5);
    EXPECT_EQ(At(b, 4, 2), 0xABCD);
    // Loading a single frame is not supported by this buffer and returns 0, as does a picture that
    // fails to draw.
    EXPECT_EQ(b.LoadFromImageFrame(&image, 0), 0);
    SolidImage failing(5, 3, 0x1111, false);
    EXPECT_EQ(b.LoadFromImage(&failing), 0);
}

TEST_F(PaletteBufferTest, FacadeWithoutDirectDrawHoldsADrawingBuffer) {
    ScopedScreenFormat f(2, true, false);
    TCommonBuffer b;
    ASSERT_NE(dynamic_cast<TPaletteBuffer*>(b.GetImplementation()), nullptr);
    b.Create(4, 4);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_TRUE(b.IsType(FourCC("CMBF")));
    // The facade answers to its own code and also to those of the implementation it holds, while a
    // bare drawing buffer denies CMBF.
    EXPECT_TRUE(b.IsType(FourCC("PBFR")));
    EXPECT_TRUE(b.IsType(FourCC("BFFR")));
    Paint(b, 0x4321);
    EXPECT_EQ(At(b, 3, 3), 0x4321);

    // A drawing buffer copies into a facade over another without data through their contexts.
    TPaletteBuffer src;
    src.Create(4, 4);
    Paint(src, 0x0F0F);
    // The flag is cleared on the implementation, not on the facade; the source keeps its data, so
    // only the destination side lacks it.
    b.GetImplementation()->SetHasData(0);
    src.DrawAllTo(&b, 0, 0, false, nullptr, false, false);
    b.GetImplementation()->SetHasData(1);
    EXPECT_EQ(At(b, 2, 2), 0x0F0F);
}

} // namespace

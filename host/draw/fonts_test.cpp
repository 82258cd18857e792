/*
 * Tests fonts on two levels. The earlier tests call the font functions directly and compare
 * families, metrics, widths and glyph masks; the last three select a font into the raster context
 * of a TestCanvas and judge the pixels that TextOut leaves. Make turns a size in points into a
 * request, so most tests start from it and stop when it returns null. The expected families and
 * metrics hold only where fontconfig can find the Liberation faces.
 */
#include "host/draw/fonts.h"

#include "host/draw/raster_test_support.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace host::testing;

std::shared_ptr<const Font> Make(const std::string& face, int32_t points, bool bold = false,
                                 bool italic = false) {
    // EXPECT is used because a gtest ASSERT needs a function returning void; a failure is recorded
    // here, but each caller must still test the pointer before using it.
    std::string error;
    auto font = Font::Create({face, FontHeightForPoints(points), bold ? 700 : 400, italic}, &error);
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(FontTest, PointsBecomePixelsAtNinetySixToTheInch) {
    // Points times 96 over 72, negated: 12 gives exactly 16. The sizes 10 and 11 together pin
    // rounding to the nearest pixel, since cutting off the fraction would turn 14.67 into 14.
    EXPECT_EQ(FontHeightForPoints(12), -16);
    EXPECT_EQ(FontHeightForPoints(10), -13); // 13.33
    EXPECT_EQ(FontHeightForPoints(9), -12);
    EXPECT_EQ(FontHeightForPoints(11), -15); // 14.67
}

TEST(FontTest, WindowsFacesFindTheirMetricTwins) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Case& c : cases) {
        auto font = Make(c.face, 12);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Family(), c.family) << c.face;
    }
}

TEST(FontTest, AnUnknownFaceFallsBackToADefaultThatStillDraws) {
    // The family is only required to be non-empty, because the default face depends on the
    // machine's installed fonts.
    for (const char* face : {"No Such Face At All", ""}) {
        auto font = Make(face, 12);
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->Family().empty());
        EXPECT_GT(font->Measure("Hello").width, 0);
        EXPECT_FALSE(font->Render("Hello").bits.empty());
    }
}

TEST(FontTest, ArialTwelvePointMeasuresAsTheSystemDid) {
    auto font = Make("Arial", 12);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->PixelsPerEm(), 16);
    EXPECT_EQ(font->Ascent(), 14);
    EXPECT_EQ(font->Descent(), 3);
    const RasterTextExtent e = font->Measure("Hello");
    EXPECT_EQ(e.height, font->Ascent() + font->Descent());
    EXPECT_EQ(font->Measure("").width, 0);
    // Widths add up: no kerning between letters.
    EXPECT_EQ(font->Measure("AV").width, font->Measure("A").width + font->Measure("V").width);
    // A cell height (positive) picks the em that gives that cell.
    auto cell = Font::Create({"Arial", font->Height(), 400, false});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Height(), font->Height());
}

TEST(FontTest, BoldAndItalicChangeTheGlyphs) {
    auto regular = Make("Arial", 14), bold = Make("Arial", 14, true), italic = Make("Arial", 14, false, true);
    ASSERT_TRUE(regular && bold && italic);
    EXPECT_TRUE(bold->Bold());
    EXPECT_GT(bold->Measure("Wide text").width, regular->Measure("Wide text").width);
    // Slanting need not change the advance, so the masks are compared instead of the widths.
    EXPECT_NE(italic->Render("l").bits, regular->Render("l").bits);
    // DejaVu has no bold here in every install; a synthetic one still comes out wider.
    auto mono = Make("Courier New", 12);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->Measure("iiii").width, mono->Measure("MMMM").width);
}

TEST(FontTest, WindowsCodePageLettersAreDrawn) {
    // 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this fails if
    // bytes are merely widened.
    EXPECT_EQ(CharFromWindows1252(0x80), U'\u20AC');
    EXPECT_EQ(CharFromWindows1252(0xE9), U'\u00E9');
    EXPECT_EQ(CharFromWindows1252('A'), U'A');
    auto font = Make("Arial", 12);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->Render("\x80").bits.empty());
    EXPECT_NE(font->Render("\xE9").bits, font->Render("e").bits);
}

TEST(FontTest, TextIsDrawnInOneColourWithItsCellOnTheReferencePoint) {
    auto font = Make("Arial", 12);
    ASSERT_TRUE(font);
    TestCanvas t(80, 30);
    t.context.SetFont(font);
    t.context.SetTextColor(kBlue);
    t.context.SetBackgroundMode(RasterBackgroundMode::Transparent);
    ASSERT_TRUE(t.context.TextOut(5, 4, "Hxg"));
    // Only the text colour and the untouched key: no smoothed edge.
    EXPECT_EQ(t.Count(0x0000FF) + t.Count(0x00FF00), 80 * 30);
    const RasterTextExtent e = t.context.MeasureText("Hxg");
    const SurfaceRect ink = t.Inked();
    // 'H' stands on the baseline (cell top + ascent) and 'g' reaches below it.
    const int32_t baseline = 4 + e.ascent;
    // With an ascent of 14 the baseline is row 18, so the ink must start above row 10 and end
    // between rows 20 and 21, the bottom being exclusive.
    EXPECT_LT(ink.top, baseline - 8);
    EXPECT_GT(ink.bottom, baseline + 1);
    EXPECT_LE(ink.bottom, 4 + e.height);
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + e.width);
    bool onBaseline = false;
    for (int32_t x = 5; x < 15; ++x) {
        onBaseline = onBaseline || t.At(x, baseline - 1) == 0x0000FF;
        EXPECT_NE(t.At(x, baseline), 0x0000FFu) << "H below its baseline at " << x;
    }
    EXPECT_TRUE(onBaseline);
}

TEST(FontTest, AnOpaqueBackgroundFillsTheCellAndNoFontDrawsNothing) {
    TestCanvas t(60, 24);
    // This must run before SetFont: without a font TextOut reports false and the measured width is
    // 0.
    EXPECT_FALSE(t.context.TextOut(0, 0, "x"));
    EXPECT_EQ(t.context.MeasureText("x").width, 0);
    auto font = Make("Arial", 12);
    ASSERT_TRUE(font);
    t.context.SetFont(font);
    t.context.SetBackgroundColor(kWhite);
    ASSERT_TRUE(t.context.TextOut(2, 1, "ab"));
    const RasterTextExtent e = t.context.MeasureText("ab");
    const SurfaceRect ink = t.Inked();
    // No background mode is set here, so the test relies on the context starting out opaque; the
    // filled cell then makes the ink equal the measured box.
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 1);
    EXPECT_EQ(ink.right, 2 + e.width);
    EXPECT_EQ(ink.bottom, 1 + e.height);
    EXPECT_GT(t.Count(0x000000), 0);
}

TEST(FontTest, TextIsCutAtTheTargetAndItsClip) {
    auto font = Make("Arial", 20);
    ASSERT_TRUE(font);
    TestCanvas t(10, 10);
    t.context.SetFont(font);
    t.context.SetBackgroundMode(RasterBackgroundMode::Transparent);
    const RasterRegion clip(0, 0, 5, 10);
    t.context.SetClipRegion(&clip);
    // Starting at (-3, -8) cuts the text at the left and top, while the clip cuts it at column 5.
    // The second call starts near the int32 limit, where adding a glyph offset must not bring the
    // text back into view.
    t.context.TextOut(-3, -8, "WWWWWWWW");
    t.context.TextOut(2000000000, 2000000000, "W");
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 5; x < 10; ++x) {
            EXPECT_EQ(t.At(x, y), 0x00FF00u);
        }
    }
    EXPECT_GT(t.Count(0), 0);
}

} // namespace
} // namespace host

/*
 * Draws on small canvases and checks the result pixel by pixel, as character pictures, ink bounds
 * or single values, then checks what printing sends to a recording printer. The fixtures build on
 * each other: one sets a 16-bit screen format, one adds a folder for picture and metafiles, and
 * one adds the printer and a filled canvas. The screen format is set before a canvas gets its
 * pixels. Print settings, print jobs, message boxes and diagnostic lines live outside the
 * fixtures, so set-up and tear-down reset the printing state at both ends. Failing input is
 * checked through the diagnostic lines and the message box it leaves.
 */
#include "engine/display/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/file_test_support.h"
#include "engine/core/test_support.h"
#include "engine/display/dib.h"
#include "engine/display/palette.h"
#include "engine/display/pixel_test_support.h"
#include "engine/display/stage_test_support.h"
#include "host/dialogs.h"
#include "host/draw/metafile_test_support.h"
#include "host/headless/headless_print.h"
#include "host/print.h"
#include "picturekit/source_set.h"

namespace {

// Pure 5-6-5 channels: red fills the top five bits, blue the low five, and the paper is full
// green. Paper differs from both drawing colours, so an untouched pixel can be told from a drawn
// one.
constexpr uint16_t kRed = 0xF800, kBlue = 0x001F, kPaper = 0x07E0;

// The tests give colours as 16-bit values, which fits the two-byte 5-6-5 format the fixtures set.
TPixel Px(uint16_t v) {
    return TPixel::From16(v);
}

// The canvas as rows of characters: '.' for the paper it was cleared to, '#' red, 'o' blue.
std::string Art(TCanvas& c) {
    // A value that is none of the three colours becomes '?', which exposes blended or background
    // pixels. Rows end in a newline, so pixel (x, y) is at index y * (width + 1) + x.
    std::string out;
    for (int32_t y = 0; y < c.GetHeight(); ++y) {
        for (int32_t x = 0; x < c.GetWidth(); ++x) {
            const uint16_t v = c.GetValue(x, y).Value16();
            out += v == kPaper ? '.' : v == kRed ? '#' : v == kBlue ? 'o' : '?';
        }
        out += '\n';
    }
    return out;
}

// Puts a newline after the last row too, as Art does, so that the two strings can be compared
// directly.
std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows)
        out += std::string(r) + '\n';
    return out;
}

// Bounding box of the pixels that are not paper: left, top, right, bottom (inclusive).
std::array<int32_t, 4> Ink(TCanvas& c) {
    // The box starts inside out, so the first inked pixel sets all four sides. A blank canvas
    // keeps -1 as right and bottom, which a caller can test for.
    std::array<int32_t, 4> box{INT32_MAX, INT32_MAX, -1, -1};
    for (int32_t y = 0; y < c.GetHeight(); ++y)
        for (int32_t x = 0; x < c.GetWidth(); ++x)
            if (c.GetValue(x, y).Value16() != kPaper)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

// Holds the screen format by pointer so that it can be made after the base set-up and dropped
// before the base tear-down, rather than with the fixture object itself.
class CanvasTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        format = std::make_unique<ScopedScreenFormat>(2, true);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the format goes while the base fixture is still
        // up.
        format.reset();
        EngineTest::TearDown();
    }
    // A canvas cleared to the paper colour.
    std::unique_ptr<TCanvas> Paper(int32_t w, int32_t h) {
        auto c = std::make_unique<TCanvas>();
        c->Create(w, h);
        TPixel p = Px(kPaper);
        c->Fill(&p);
        return c;
    }
    std::unique_ptr<ScopedScreenFormat> format;
};

TEST_F(CanvasTest, IsADrawingBufferOfItsOwnKind) {
    TCanvas c;
    // GetKind gives one code, while IsType also answers for the two buffer codes below, so code
    // that asks for a plain buffer accepts a canvas.
    EXPECT_EQ(c.GetKind(), FourCC("CNVS"));
    EXPECT_TRUE(c.IsType(FourCC("CNVS")));
    EXPECT_TRUE(c.IsType(FourCC("PBFR")));
    EXPECT_TRUE(c.IsType(FourCC("BFFR")));
    EXPECT_EQ(c.GetRecorder(), nullptr);
    // Without pixels every drawing does nothing.
    c.DrawLine(0, 0, 5, 5, Px(kRed), 1, kPenSolid);
    // No check follows these calls: the test passes if they return, since Create was not called on
    // this canvas.
    c.DrawRectangle(0, 0, 5, 5, Px(kRed), 1, kPenSolid, Px(kBlue), kFillSolid);
    c.DrawText(0, 10, "x", "Arial", Px(kRed), 12, 0, 0);
}

TEST_F(CanvasTest, RectangleFramesAreDrawnInwardOverTheFill) {
    auto c = Paper(12, 10);
    // The box covers columns 1 to 10 and rows 1 to 8. Three frame lines on each side take 6 from
    // both sizes, which leaves a blue middle of 4 by 2.
    c->DrawRectangle(1, 1, 10, 8, Px(kRed), 3, kPenSolid, Px(kBlue), kFillSolid);
    EXPECT_EQ(Art(*c), Rows({"............", //
                             ".##########.", //
                             ".##########.", //
                             ".##########.", //
                             ".###oooo###.", //
                             ".###oooo###.", //
                             ".##########.", //
                             ".##########.", //
                             ".##########.", //
                             "............"}));

    auto hollow = Paper(6, 5);
    hollow->DrawRectangle(1, 1, 4, 3, Px(kRed), 1, kPenSolid, Px(kBlue), kFillNone);
    EXPECT_EQ(Art(*hollow), Rows({"......", ".####.", ".#..#.", ".####.", "......"}));

    // No fill and no pen, or no fill and a width of 0: nothing changes.
    auto none = Paper(6, 5);
    none->DrawRectangle(0, 0, 6, 5, Px(kRed), 3, kPenNone, Px(kBlue), kFillNone);
    none->DrawRectangle(0, 0, 6, 5, Px(kRed), 0, kPenSolid, Px(kBlue), kFillNone);
    EXPECT_EQ(Art(*none), Art(*Paper(6, 5)));

    // A width beyond the box fills it and goes on past its sides, as the lines are drawn.
    auto wide = Paper(8, 4);
    // The box covers columns 3 and 4 only. The third line in from the left lands on column 5 and
    // the third in from the right on column 2, so columns 2 to 5 turn red.
    wide->DrawRectangle(3, 0, 2, 4, Px(kRed), 3, kPenSolid, Px(kBlue), kFillNone);
    EXPECT_EQ(Art(*wide), Rows({"..####..", "..####..", "..####..", "..####.."}));
    // A huge width costs no more than the canvas.
    wide->DrawRectangle(-1000000, -5, 2000000, 10, Px(kBlue), INT32_MAX, kPenSolid, Px(kBlue), kFillNone);
    // The picture alone would not show a frame loop that runs INT32_MAX times; that would show as
    // a test that hardly ends.
    EXPECT_EQ(Art(*wide), Rows({"oooooooo", "oooooooo", "oooooooo", "oooooooo"}));
}

TEST_F(CanvasTest, DashedFramesLeaveTheirGapsUntouched) {
    // Sixty pixels give the top edge room for dashes as well as gaps, and the third row makes row
    // 1 an interior to check.
    auto c = Paper(60, 3);
    c->DrawRectangle(0, 0, 60, 3, Px(kRed), 1, kPenDashed, Px(kBlue), kFillNone);
    const std::string top = Art(*c).substr(0, 60);
    EXPECT_NE(top.find('#'), std::string::npos);
    EXPECT_NE(top.find('.'), std::string::npos);
    // A '?' would mean that the gaps were painted with some background colour instead of being
    // left as paper.
    EXPECT_EQ(top.find('?'), std::string::npos);
    EXPECT_EQ(c->GetValue(30, 1).Value16(), kPaper); // inside
}

TEST_F(CanvasTest, HatchesAreAlignedToTheCanvasAndLeaveTheirGaps) {
    struct Case {
        int32_t mode;
        // Tells whether the hatch paints a pixel, from canvas coordinates and not from the box's
        // corner.
        std::function<bool(int32_t, int32_t)> set;
    };
    // The phase counts from the canvas origin. In the box over columns 1 to 14, kFillVertical
    // paints column 8 alone; counted from the box it would paint 1 and 9. The mask also works for
    // negative differences: at x = 1, y = 9, x - y is -8, and -8 & 7 is 0.
    const Case cases[] = {
        {kFillSolid, [](int32_t, int32_t) { return true; }},
        {kFillForwardDiagonal, [](int32_t x, int32_t y) { return ((x - y) & 7) == 0; }},
        {kFillCross, [](int32_t x, int32_t y) { return (x & 7) == 0 || (y & 7) == 0; }},
        {kFillDiagonalCross, [](int32_t x, int32_t y) { return ((x - y) & 7) == 0 || ((x + y) & 7) == 7; }},
        {kFillBackwardDiagonal, [](int32_t x, int32_t y) { return ((x + y) & 7) == 7; }},
        {kFillHorizontal, [](int32_t, int32_t y) { return (y & 7) == 0; }},
        {kFillVertical, [](int32_t x, int32_t) { return (x & 7) == 0; }},
        {kFillNone, [](int32_t, int32_t) { return false; }},
        {42, [](int32_t, int32_t) { return false; }}, // no meaning: nothing
    };
    for (const Case& k : cases) {
        auto c = Paper(16, 16);
        // Without a pen the fill has to reach the very edge of the box, so the border pixels are
        // compared with the hatch as well.
        c->DrawRectangle(1, 1, 14, 14, Px(kRed), 0, kPenNone, Px(kBlue), k.mode);
        // Mismatches are counted so that a wrong hatch gives one failure with its picture, not up
        // to 256 separate ones.
        int wrong = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const bool inside = x >= 1 && x < 15 && y >= 1 && y < 15;
                const uint16_t want = inside && k.set(x, y) ? kBlue : kPaper;
                wrong += c->GetValue(x, y).Value16() != want;
            }
        EXPECT_EQ(wrong, 0) << "fill mode " << k.mode << "\n" << Art(*c);
    }
}

TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
    auto c = Paper(8, 8);
    // From (1, 1) to (5, 1): columns 1 to 4 are painted and column 5 is left out. The blue line
    // runs from (6, 1) to (6, 4) and paints rows 1 to 3 in the same way.
    c->DrawLine(1, 1, 4, 0, Px(kRed), 1, kPenSolid);
    c->DrawLine(6, 1, 0, 3, Px(kBlue), 1, kPenSolid);
    c->DrawLine(3, 6, 0, 0, Px(kRed), 1, kPenSolid); // only the end point: nothing
    c->DrawLine(0, 7, 8, 0, Px(kRed), 1, kPenNone);
    EXPECT_EQ(Art(*c), Rows({"........", //
                             ".####.o.", //
                             "......o.", //
                             "......o.", //
                             "........", //
                             "........", //
                             "........", //
                             "........"}));
    // A wide pen is three pixels across the line.
    auto wide = Paper(8, 5);
    wide->DrawLine(0, 2, 8, 0, Px(kRed), 3, kPenSolid);
    // A row takes 9 characters with its newline, so 9 * 1 + 3 is column 3 of row 1. The line lies
    // on row 2 and covers rows 1 to 3; row 4 stays paper.
    EXPECT_EQ(Art(*wide).substr(9 * 1 + 3, 1), "#");
    EXPECT_EQ(Art(*wide).substr(9 * 3 + 3, 1), "#");
    EXPECT_EQ(Art(*wide).substr(9 * 4 + 3, 1), ".");
}

TEST_F(CanvasTest, EllipsesFillInsideTheirOutline) {
    auto c = Paper(11, 11);
    // A box of 9 by 9 from the origin covers columns and rows 0 to 8, with its middle at (4, 4).
    // The canvas is larger, so ink beyond the box would show.
    c->DrawEllipse(0, 0, 9, 9, Px(kRed), 1, kPenSolid, Px(kBlue), kFillSolid);
    EXPECT_EQ(c->GetValue(4, 4).Value16(), kBlue);
    EXPECT_EQ(c->GetValue(4, 0).Value16(), kRed);
    EXPECT_EQ(c->GetValue(8, 4).Value16(), kRed); // the right column is the box's last
    EXPECT_EQ(c->GetValue(9, 4).Value16(), kPaper);
    EXPECT_EQ(c->GetValue(0, 0).Value16(), kPaper);
    // The outline touches all four sides of the box and does not go past them.
    EXPECT_EQ(Ink(*c), (std::array<int32_t, 4>{0, 0, 8, 8}));

    auto hollow = Paper(11, 11);
    hollow->DrawEllipse(0, 0, 9, 9, Px(kRed), 1, kPenSolid, Px(kBlue), kFillNone);
    EXPECT_EQ(hollow->GetValue(4, 4).Value16(), kPaper);
    EXPECT_EQ(hollow->GetValue(4, 8).Value16(), kRed);

    auto penless = Paper(11, 11);
    penless->DrawEllipse(0, 0, 9, 9, Px(kRed), 1, kPenNone, Px(kBlue), kFillSolid);
    EXPECT_EQ(penless->GetValue(4, 4).Value16(), kBlue);
    // The red pen colour is still passed, so any red here would mean that kPenNone was ignored.
    EXPECT_EQ(Art(*penless).find('#'), std::string::npos);
}

TEST_F(CanvasTest, TextSitsOnItsBaselineAndCentresOnX) {
    int32_t width = 0, ascent = 0, descent = 0;
    auto c = Paper(200, 40);
    c->MeasureText(&width, &ascent, &descent, "Hello", "Arial", 12, 0);
    // The limits are loose, so they do not tie the test to exact font metrics. They are assertions
    // because the positions below are worked out from these numbers.
    ASSERT_GT(width, 20);
    ASSERT_GT(ascent, 8);
    ASSERT_GT(descent, 0);
    int32_t boldWidth = 0;
    // Null may be passed for a measurement that is not wanted.
    c->MeasureText(&boldWidth, nullptr, nullptr, "Hello", "Arial", 12, 1);
    EXPECT_GE(boldWidth, width);

    c->DrawText(100, 30, "Hello", "Arial", Px(kRed), 12, 0, kAlignCenter);
    const auto centred = Ink(*c);
    EXPECT_EQ(centred[3], 29); // no descender: the letters stand on the row above y
    // The measured ascent bounds the ink from above, which ties MeasureText to what DrawText
    // really draws.
    EXPECT_GE(centred[1], 30 - ascent);
    EXPECT_EQ(Art(*c).find_first_not_of(".#\n"), std::string::npos); // one colour, no smoothing

    auto left = Paper(200, 40);
    // Centred text starts at x less half the width, rounded down: a width of 27 would start at 100
    // - 13 = 87. Comparing whole pictures catches a start that is one pixel off.
    left->DrawText(100 - width / 2, 30, "Hello", "Arial", Px(kRed), 12, 0, kAlignLeft);
    EXPECT_EQ(Art(*left), Art(*c));
    EXPECT_GE(centred[0], 100 - width / 2);
    EXPECT_LE(centred[2], 100 - width / 2 + width);

    auto right = Paper(200, 40);
    right->DrawText(100 - width / 2, 30, "Hello", "Arial", Px(kRed), 12, 0, kAlignRight);
    EXPECT_EQ(Art(*right), Art(*left)); // the box is as wide as the text

    auto descender = Paper(200, 40);
    descender->DrawText(10, 20, "gy", "Arial", Px(kRed), 12, 0, kAlignLeft);
    // Row 20 is the first row under the baseline, so the tails must reach below it and still end
    // within the measured descent.
    EXPECT_GT(Ink(*descender)[3], 20);
    EXPECT_LT(Ink(*descender)[3], 20 + descent);
}

TEST_F(CanvasTest, RecorderKeepsEveryLineEnd) {
    auto c = Paper(8, 8);
    TPointRecorder recorder;
    // The canvas keeps a plain pointer to the recorder. This scope owns the recorder and destroys
    // it before the canvas, so it is detached before the test ends.
    c->StartRecording(&recorder);
    EXPECT_EQ(c->GetRecorder(), &recorder);
    EXPECT_TRUE(recorder.IsRecording());
    c->DrawLine(10, 10, 0, 0, Px(kRed), 1, kPenSolid); // draws nothing, still recorded
    // The end point is start plus size: 1 + 3 = 4 and 2 - 1 = 1. It is recorded even though the
    // pen style draws nothing.
    c->DrawLine(1, 2, 3, -1, Px(kRed), 1, kPenNone);
    ASSERT_EQ(recorder.GetCount(), 2);
    EXPECT_EQ(recorder.GetPoints()[0].x, 10);
    EXPECT_EQ(recorder.GetPoints()[0].y, 10);
    EXPECT_EQ(recorder.GetPoints()[1].x, 4);
    EXPECT_EQ(recorder.GetPoints()[1].y, 1);
    EXPECT_EQ(recorder.GetCapacity(), TPointRecorder::kGrowBy);

    // With the two points above this makes 602, more than one step of 512 can hold, so the list
    // grows once more to 1024. The last line ends at x = 599 and lies at index 601.
    for (int i = 0; i < 600; ++i)
        c->DrawLine(0, 0, i, 1, Px(kRed), 1, kPenSolid);
    EXPECT_EQ(recorder.GetCount(), 602);
    EXPECT_EQ(recorder.GetCapacity(), 2 * TPointRecorder::kGrowBy);
    EXPECT_EQ(recorder.GetPoints()[601].x, 599);

    c->StopRecording(&recorder);
    EXPECT_EQ(c->GetRecorder(), nullptr);
    EXPECT_FALSE(recorder.IsRecording());
    c->DrawLine(0, 0, 1, 1, Px(kRed), 1, kPenSolid);
    // Stopping detaches the recorder but keeps its points, so the count can still be read and no
    // longer grows.
    EXPECT_EQ(recorder.GetCount(), 602);

    c->StartRecording(&recorder); // a new recording starts empty
    EXPECT_EQ(recorder.GetCount(), 0);
    // Passing null instead of the attached recorder still detaches it from the canvas.
    c->StopRecording(nullptr);
    EXPECT_EQ(c->GetRecorder(), nullptr);
}

TEST_F(CanvasTest, RegionsPaintWithTheFillAndPutTheObjectsBack) {
    auto c = Paper(6, 4);
    // Two separate squares in opposite corners: painting the region's bounding box instead of its
    // pixels would fill the whole canvas. Right and bottom edges are left out, so (0, 0, 2, 2)
    // covers columns and rows 0 and 1.
    host::RasterRegion two = host::RasterRegion::Combine(
        host::RasterRegion(0, 0, 2, 2), host::RasterRegion(4, 2, 6, 4), host::RasterRegion::Op::Or);
    TRegion region(two);
    // Copied before painting, so that the pen can be compared with the one selected afterwards.
    const host::RasterPen pen = c->GetRaster()->Pen();
    c->PaintRegion(&region, 1, 2, 3, Px(kBlue), kFillSolid);
    EXPECT_EQ(Art(*c), Rows({"oo....", "oo....", "....oo", "....oo"}));
    // The blue brush is selected only for the painting. If it stayed selected, later drawing on
    // the same context would pick it up; white is the brush the context has when the canvas has
    // put its objects back.
    EXPECT_EQ(c->GetRaster()->Brush().color, host::RasterRgb(255, 255, 255));
    EXPECT_EQ(c->GetRaster()->Pen().width, pen.width);

    // A null region is reported and does not stop the program.
    c->PaintRegion(nullptr, 0, 0, 0, Px(kRed), kFillSolid);
    EXPECT_NE(testsupport::LastDiagnostic().find("PaintRgn failed"), std::string::npos);
    // This region covers the whole canvas, so a single painted pixel would show as red.
    TRegion hollow(host::RasterRegion(0, 0, 6, 4));
    c->PaintRegion(&hollow, 0, 0, 0, Px(kRed), kFillNone);
    EXPECT_EQ(Art(*c).find('#'), std::string::npos);
}

TEST_F(CanvasTest, PicturesWithoutAStageAreCopiedWhole) {
    auto c = Paper(4, 4);
    // The picture is in the paper colour and the canvas is made red, so the copied pixels stand
    // out as '.'.
    SolidImage image(2, 2, kPaper);
    TPixel red = Px(kRed);
    c->Fill(&red);
    c->DrawImage(1, 1, &image);
    EXPECT_EQ(Art(*c), Rows({"####", "#..#", "#..#", "####"}));
    c->DrawImage(0, 0, nullptr);
    // Neither the null image above nor this one, made with false as its last argument, may touch
    // the canvas: (0, 0) is still red.
    SolidImage failing(2, 2, kBlue, false);
    c->DrawImage(0, 0, &failing);
    EXPECT_EQ(c->GetValue(0, 0).Value16(), kRed);
}

// Stands outside the fixture because it sets a screen format of its own for each depth.
TEST(CanvasDepthTest, EveryScreenDepthDrawsTheColourGiven) {
    TPalette palette;
    // Each palette entry is four bytes in the order blue, green, red, unused, so the red of entry
    // 9 is at byte 9 * 4 + 2 = 38. The other entries are black.
    std::vector<uint8_t> quads(256 * 4, 0);
    quads[9 * 4 + 2] = 255; // entry 9: red
    palette.SetFromRGBQuads(quads.data(), 256);
    for (int depth : {1, 2, 3, 4}) {
        ScopedScreenFormat f(depth, true);
        // At depth 1 a pixel is a palette index, so the palette must be in place for index 9 to
        // come out as red.
        gCurrentPalette = &palette;
        TCanvas c;
        c.Create(6, 3);
        const TPixel red = depth == 1 ? TPixel(uint8_t(9)) : TPixel(255, 0, 0);
        c.DrawRectangle(1, 0, 4, 3, red, 1, kPenSolid, red, kFillSolid);
        // A line with no pen across the whole of row 1. It passes through column 5, which lies
        // right of the rectangle and must stay 0 below.
        c.DrawLine(0, 1, 6, 0, red, 1, kPenNone);
        const TBitmapCopy copy = c.MakeCompatibleBitmap();
        // The copy has one value for each of the 6 * 3 pixels, row after row, as 0xRRGGBB whatever
        // the screen depth. The size is asserted because the next lines index into it.
        ASSERT_EQ(copy.pixels.size(), 18u) << depth;
        EXPECT_EQ(copy.pixels[1], 0xFF0000u) << depth;
        EXPECT_EQ(copy.pixels[6 + 4], 0xFF0000u) << depth;
        EXPECT_EQ(copy.pixels[6 + 5], 0u) << depth;
        // Reading the pixel back gives the colour exactly as it was passed in, in the screen's own
        // format.
        EXPECT_EQ(c.GetValue(2, 1), red) << depth;
    }
}

// Runs with a stage, whose background colour DrawImage treats as transparent.
class CanvasStageTest : public StageFixture {};

TEST_F(CanvasStageTest, PicturesAreCutAtEveryEdgeAndSkipTheKey) {
    // Pixel (x, y) of the picture is 0x100 + 16y + x, except the stage's background at (3, 2).
    PatternImage picture(
        6, 4, [](int32_t x, int32_t y) { return x == 3 && y == 2 ? kGreen : uint16_t(0x100 + 16 * y + x); });
    // The picture's values run from 0x100 to 0x135, so 0x1111 can only come from the fill below
    // it.
    const TPixel under = Px(0x1111);
    auto draw = [&](int32_t x, int32_t y) {
        auto c = std::make_unique<TCanvas>();
        c->Create(5, 3);
        c->Fill(&under);
        c->DrawImage(x, y, &picture);
        return c;
    };
    auto at = [](TCanvas& c, int32_t x, int32_t y) { return c.GetValue(x, y).Value16(); };

    auto c = draw(-2, -1); // canvas (0, 0) shows picture (2, 1)
    EXPECT_EQ(at(*c, 0, 0), 0x100 + 16 + 2);
    // Canvas (3, 2) shows picture (3 + 2, 2 + 1) = (5, 3), the last pixel of the picture. Canvas
    // (1, 1) falls on (3, 2), the key, and canvas (4, 0) on column 6, one past the edge.
    EXPECT_EQ(at(*c, 3, 2), 0x100 + 48 + 5);
    EXPECT_EQ(at(*c, 1, 1), 0x1111); // the key is left out
    EXPECT_EQ(at(*c, 4, 0), 0x1111); // past the picture's right edge

    c = draw(3, 2); // cut at the right and bottom edges
    EXPECT_EQ(at(*c, 3, 2), 0x100);
    EXPECT_EQ(at(*c, 4, 2), 0x101);
    EXPECT_EQ(at(*c, 2, 2), 0x1111);
    EXPECT_EQ(at(*c, 3, 1), 0x1111);

    // The first four positions put the 6 by 4 picture just outside the 5 by 3 canvas, one on each
    // side, so a limit that is off by one would let a row or column in. The last checks that
    // cutting at the extremes of int32_t does not overflow into a visible position.
    for (auto [x, y] : {std::pair{5, 0}, {-6, 0}, {0, 3}, {0, -4}, {INT32_MIN, INT32_MAX}}) {
        c = draw(x, y);
        for (int32_t yy = 0; yy < 3; ++yy)
            for (int32_t xx = 0; xx < 5; ++xx)
                EXPECT_EQ(at(*c, xx, yy), 0x1111) << x << "," << y;
    }
}

// Adds a folder of files and a ready canvas of 12 by 10 to the file fixture, with diagnostics
// switched on because the tests read the reported lines.
class CanvasFileTest : public FileTest {
protected:
    void SetUp() override {
        host::headless::Reset();
        SetDiagnosticsSwitch(true);
        FileTest::SetUp();
        format = std::make_unique<ScopedScreenFormat>(2, true);
        // The canvas is a member and exists before SetUp runs, so it gets its pixels here, after
        // the screen format is set.
        canvas.Create(12, 10);
        TPixel p = Px(kPaper);
        canvas.Fill(&p);
    }
    void TearDown() override {
        format.reset();
        FileTest::TearDown();
        SetDiagnosticsSwitch(false);
        host::headless::Reset();
    }
    // The name is joined on without a separator, so root has to end in one.
    std::string Path(const std::string& name) { return root + name; }
    std::string PutBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Built from iterators, not from a C string, so zero bytes in the data do not cut the file
        // short.
        return Put(name, std::string(bytes.begin(), bytes.end()));
    }
    uint16_t At(int32_t x, int32_t y) { return canvas.GetValue(x, y).Value16(); }
    void Clear() {
        TPixel p = Px(kPaper);
        canvas.Fill(&p);
    }

    std::unique_ptr<ScopedScreenFormat> format;
    TCanvas canvas;
};

// A blue rectangle (2, 2) to (6, 6) in a Windows metafile.
std::vector<uint8_t> BlueSquare(bool placeable) {
    // Metafile colours keep red in the low byte, so 0xFF0000 is blue here. Objects are numbered
    // from 0 in the order they are made: brush 0, then pen 1. Pen style 5 is the null pen; without
    // it the default pen would draw an outline around the square.
    return host::testing::WmfBuilder()
        .Brush(0, 0xFF0000, 0)
        .Select(0)
        .Pen(5, 1, 0)
        .Select(1)
        .Rectangle(2, 2, 6, 6)
        .Bytes(placeable, {0, 0, 12, 10});
}

TEST_F(CanvasFileTest, MetafilesGoByTheExtensionAfterTheLastDot) {
    PutBytes("Media/Square.WMF", BlueSquare(false));
    // The width and height of 0 do no harm, since a ".wmf" does not use the box. The upper-case
    // extension is accepted too.
    canvas.DrawMetafile("Square.WMF", kLocationMedia, 0, 0, 0, 0);
    EXPECT_EQ(At(3, 3), kBlue);
    EXPECT_EQ(At(6, 6), kPaper);
    EXPECT_EQ(At(1, 1), kPaper);

    Clear();
    // The name has two dots, and only what follows the last one decides the format.
    PutBytes("placed.v1.wmf", BlueSquare(true));
    canvas.DrawMetafile(Path("placed.v1.wmf").c_str(), kLocationAsGiven, 0, 0, 0, 0);
    EXPECT_EQ(At(3, 3), kBlue);

    // Enhanced: stretched into the given box.
    Clear();
    // The 10 by 5 rectangle lands in the box of 8 by 4 at (2, 2), that is columns 2 to 9 and rows
    // 2 to 5. Object numbers start at 1 here, because an enhanced metafile keeps 0 for itself.
    PutBytes("Media/shape.Emf", host::testing::EmfBuilder(1000, 500)
                                    .Brush(1, 0, 0xFF0000, 0)
                                    .Select(1)
                                    .Add(38, {2, 5, 1, 0, 0}) // a pen of style none
                                    .Select(2)
                                    .Rectangle(0, 0, 10, 5)
                                    .Bytes());
    canvas.DrawMetafile("shape.Emf", kLocationMedia, 2, 2, 8, 4);
    EXPECT_EQ(At(5, 3), kBlue);
    EXPECT_EQ(At(1, 1), kPaper);
    EXPECT_EQ(At(11, 9), kPaper);

    // Names whose last extension is not a metafile's draw nothing and report nothing.
    Clear();
    PutBytes("Square.wmf.bak", BlueSquare(false));
    PutBytes("dir.wmf/Square", BlueSquare(false));
    // Just two of the five names below belong to files that exist. The missing ones add no line
    // either, so the extension is judged before the file is opened. In "dir.wmf/Square" the last
    // dot belongs to the folder, and the other names have no dot or an extension one letter too
    // short or too long.
    const size_t lines = testsupport::DiagnosticLines().size();
    for (const char* name : {"Square.wmf.bak", "dir.wmf/Square", "Squarewmf", "Square.wm", "Square.wmff"})
        canvas.DrawMetafile(Path(name).c_str(), kLocationAsGiven, 0, 0, 12, 10);
    canvas.DrawMetafile(nullptr, kLocationAsGiven, 0, 0, 12, 10);
    EXPECT_EQ(At(3, 3), kPaper);
    EXPECT_EQ(testsupport::DiagnosticLines().size(), lines);
}

TEST_F(CanvasFileTest, MetafileFailuresAreReportedAndDrawNothing) {
    Put("junk.wmf", "not a metafile at all");
    // A well-formed file that selects object 3 without having made it: it opens, and fails only
    // while it is played, which has a message of its own.
    PutBytes("broken.wmf", host::testing::WmfBuilder().Select(3).Bytes());
    Put("junk.emf", "not a metafile at all");
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"missing.wmf", "TCanvas: could not open metafile "},
        {"missing.emf", "TCanvas: could not open metafile "},
        {"junk.wmf", "TCanvas: error opening "},
        {"junk.emf", "TCanvas: error opening "},
        {"broken.wmf", "TCanvas: error playing "},
    };
    for (const Case& k : cases) {
        const std::string path = Path(k.name);
        canvas.DrawMetafile(path.c_str(), kLocationAsGiven, 0, 0, 12, 10);
        EXPECT_EQ(testsupport::LastDiagnostic(), k.message + path) << k.name;
    }
    // A right side of -1 means that Ink found nothing drawn after all five failures.
    EXPECT_EQ(Ink(canvas)[2], -1);
}

TEST_F(CanvasFileTest, PictureFilesAreReadAndDrawn) {
    GMSourceSet sources;
    // A 2 x 2 24-bit bitmap: red on the top row, blue below.
    DibInfoHeader h;
    // A positive height means that the rows are stored from the bottom up, so the blue row comes
    // first in the file.
    h.width = 2;
    h.height = 2;
    h.bitCount = 24;
    std::vector<uint8_t> file = {'B', 'M'};
    // The file header takes 14 bytes. Byte 10 holds the offset of the pixels: 14 plus the 40 bytes
    // of the info header is 54.
    file.resize(14, 0);
    file[10] = 54;
    const size_t at = file.size();
    file.resize(at + DibInfoHeader::kSize);
    h.Store(file.data() + at);
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and rows are padded to a
    // multiple of 4, hence the two extra zeros.
    for (uint8_t b : {255, 0, 0, 255, 0, 0, 0, 0}) // bottom row: blue, blue, padding
        file.push_back(b);
    for (uint8_t b : {0, 0, 255, 0, 0, 255, 0, 0}) // top row: red, red, padding
        file.push_back(b);
    // Taken after the pixels are added, since the header holds the size of the whole file: 54 + 16
    // = 70, written from byte 2 with the low byte first.
    const uint32_t size = uint32_t(file.size());
    for (int i = 0; i < 4; ++i)
        file[2 + i] = uint8_t(size >> (8 * i));
    PutBytes("Media/Pic.bmp", file);

    canvas.DrawPictureFile(3, 4, "Pic.bmp", kLocationMedia);
    EXPECT_EQ(At(3, 4), kRed);
    EXPECT_EQ(At(4, 5), kBlue);
    EXPECT_EQ(At(5, 4), kPaper);

    // Without a path the message stands alone; with one, as below, the quoted path comes in front
    // of it.
    canvas.DrawPictureFile(0, 0, nullptr, kLocationMedia);
    EXPECT_EQ(testsupport::LastDiagnostic(), "TCanvas: could not load picture");
    const std::string missing = Path("none.bmp");
    canvas.DrawPictureFile(0, 0, missing.c_str(), kLocationAsGiven);
    EXPECT_EQ(testsupport::LastDiagnostic(), "'" + missing + "' TCanvas: could not load picture");
    EXPECT_EQ(At(0, 0), kPaper);
}

// Printing on the recording printer: a page of 1000 x 800 device pixels at 144 to the inch, so a
// canvas pixel is two device pixels when printed at 72 to the inch.
class CanvasPrintTest : public CanvasFileTest {
protected:
    void SetUp() override {
        CanvasFileTest::SetUp();
        host::headless::ResetPrinting();
        // The settings are shared by the whole process. They are put back here and in TearDown so
        // that a printer chosen in one test does not reach the next.
        CanvasPrintSettings() = host::PrintSettings{};
        host::headless::RecordingPrinterConfig config;
        config.geometry = {1000, 800, 144, 144};
        // Printed pages are written to this folder as picture files, which a test can read back.
        config.outputFolder = root;
        host::headless::ConfigureRecordingPrinter(config);
        printed.Create(50, 40);
        TPixel red = Px(kRed);
        printed.Fill(&red);
        // One blue corner in a red canvas shows where the picture's top left ends up on the page
        // and that it is not flipped.
        printed.SetPixel(0, 0, Px(kBlue));
    }
    void TearDown() override {
        host::headless::ResetPrinting();
        CanvasPrintSettings() = host::PrintSettings{};
        CanvasFileTest::TearDown();
    }
    // Sets up a printer that reports the given status at the given step. The configuration is
    // replaced as a whole, so the page geometry has to be given again.
    void Fail(host::headless::PrintStep step, host::PrintStatus status) {
        host::headless::RecordingPrinterConfig config;
        config.geometry = {1000, 800, 144, 144};
        config.failStep = step;
        config.failStatus = status;
        host::headless::ConfigureRecordingPrinter(config);
    }
    bool ShowedProblemBox() {
        const auto& calls = host::headless::MessageBoxCalls();
        // Exactly one box is expected, so a test that prints several times must clear the earlier
        // boxes before it asks.
        return calls.size() == 1 && calls[0].text == "Sorry, your picture couldn't be printed." &&
               calls[0].caption == "Printing Problem" &&
               calls[0].flags == (host::kMB_ICONHAND | host::kMB_SYSTEMMODAL);
    }
    TCanvas printed;
};

TEST_F(CanvasPrintTest, PlacesTheCanvasByFitCentreOrCorner) {
    struct Case {
        bool centre, fit;
        host::headless::PrintedDraw draw;
    };
    // 90 % of 1000 by 800 is 900 by 720, with margins of 50 and 40. At 144 to the inch the canvas
    // of 50 by 40 becomes 100 by 80. Centred, that gives x = 50 + (900 - 100) / 2 = 450 and y = 40
    // + (720 - 80) / 2 = 360.
    const Case cases[] = {
        {false, true, {50, 40, 900, 720, 50, 40}},  // 90 % of the page, aspect ignored
        {true, true, {50, 40, 900, 720, 50, 40}},   // fit wins over centre
        {true, false, {450, 360, 100, 80, 50, 40}}, // 72 to the inch, centred in the 90 %
        {false, false, {0, 0, 100, 80, 50, 40}},    // 72 to the inch at the corner
    };
    for (const Case& k : cases) {
        // Clears the jobs of the case before, so that the job at index 0 is this one's.
        host::headless::ResetPrinting();
        host::headless::RecordingPrinterConfig config;
        config.geometry = {1000, 800, 144, 144};
        config.outputFolder = root;
        host::headless::ConfigureRecordingPrinter(config);
        printed.Print(false, false, k.centre, k.fit);
        auto jobs = host::headless::PrintJobs();
        ASSERT_EQ(jobs.size(), 1u);
        const auto& job = jobs[0];
        EXPECT_FALSE(job.fromDialog);
        EXPECT_EQ(job.documentName, "Document");
        EXPECT_TRUE(job.finished);
        ASSERT_EQ(job.pages.size(), 1u);
        ASSERT_EQ(job.pages[0].draws.size(), 1u);
        const auto& d = job.pages[0].draws[0];
        EXPECT_EQ(std::tie(d.x, d.y, d.w, d.h, d.pictureWidth, d.pictureHeight),
                  std::tie(k.draw.x, k.draw.y, k.draw.w, k.draw.h, k.draw.pictureWidth, k.draw.pictureHeight))
            << "centre " << k.centre << " fit " << k.fit;

        int32_t w = 0, h = 0;
        std::vector<uint32_t> page;
        // The page is read back to check the printed pixels themselves, not just the recorded
        // numbers. Its values are 0xRRGGBB, row after row.
        ASSERT_TRUE(host::headless::ReadPpm(job.pages[0].file, w, h, page));
        auto at = [&](int64_t x, int64_t y) { return page[size_t(y * w + x)]; };
        EXPECT_EQ(at(d.x, d.y), 0x0000FFu); // the blue corner pixel
        // The last pixel inside the placed picture is red and the one to its right is white page,
        // which pins down the right edge.
        EXPECT_EQ(at(d.x + d.w - 1, d.y + d.h - 1), 0xFF0000u);
        EXPECT_EQ(at(d.x + d.w, d.y + d.h - 1), 0xFFFFFFu);
        // A picture at the top of the page has no row above it, and y - 1 would give an index
        // outside the page.
        if (d.y > 0) {
            EXPECT_EQ(at(d.x, d.y - 1), 0xFFFFFFu);
        }
    }
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());
}

TEST_F(CanvasPrintTest, DialogPrintsOnTheChosenPrinterAndKeepsTheChoice) {
    host::PrintSettings chosen;
    chosen.printerName = "Office";
    chosen.orientation = host::PageOrientation::kLandscape;
    // The scripted answer serves one dialog. The second Print below has none, and a dialog without
    // an answer counts as cancelled.
    host::headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, chosen});
    printed.Print(true, false, false, true);
    auto jobs = host::headless::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].fromDialog);
    EXPECT_EQ(jobs[0].printer, "Office");
    EXPECT_TRUE(jobs[0].finished);
    EXPECT_EQ(CanvasPrintSettings().printerName, "Office");

    // The next dialog starts from the kept choice; cancelling prints nothing and says nothing.
    printed.Print(true, false, false, true);
    ASSERT_EQ(host::headless::PrintDialogCalls().size(), 2u);
    // The settings given to the second dialog hold the printer confirmed in the first.
    EXPECT_EQ(host::headless::PrintDialogCalls()[1].shown.printerName, "Office");
    EXPECT_FALSE(host::headless::PrintDialogCalls()[1].pageSetup);
    EXPECT_EQ(host::headless::PrintJobs().size(), 1u);
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());

    // A dialog that could not be shown is a failed print, not a quiet one.
    host::headless::ScriptPrintDialog({host::DialogOutcome::kFailed, std::nullopt});
    printed.Print(true, false, false, true);
    // Still the one job from the first call: neither the cancelled nor the failed dialog started
    // another.
    EXPECT_EQ(host::headless::PrintJobs().size(), 1u);
    EXPECT_TRUE(ShowedProblemBox());
}

TEST_F(CanvasPrintTest, WithoutADefaultPrinterTheProblemBoxShows) {
    host::headless::RecordingPrinterConfig config;
    config.hasDefaultPrinter = false;
    host::headless::ConfigureRecordingPrinter(config);
    printed.Print(false, false, false, true);
    // The failure comes before a job is started, so there is no job to abort and the box is the
    // user's only sign of it.
    EXPECT_TRUE(host::headless::PrintJobs().empty());
    EXPECT_TRUE(ShowedProblemBox());
    auto lines = testsupport::DiagnosticLines();
    ASSERT_GE(lines.size(), 2u);
    // The two error lines are the last ones written, so they are found by counting from the end
    // whatever was logged before.
    EXPECT_EQ(lines[lines.size() - 2], "err1.1");
    EXPECT_EQ(lines.back(), "err2.1");
}

TEST_F(CanvasPrintTest, AFailedStepAbortsTheJobAndShowsTheBox) {
    using host::headless::PrintStep;
    struct Case {
        PrintStep step;
        host::PrintStatus status;
        const char* first;
        const char* second;
    };
    // In these cases the second line follows the status: .1 for an error, .2 disk, .3 memory, .4
    // user abort, .def application abort. The first line is err1.def for each step after the
    // document start, even for kPrintError.
    const Case cases[] = {
        {PrintStep::kStartDocument, host::kPrintOutOfDisk, "err1.2", "err2.2"},
        {PrintStep::kStartPage, host::kPrintOutOfMemory, "err1.def", "err2.3"},
        {PrintStep::kDraw, host::kPrintError, "err1.def", "err2.1"},
        {PrintStep::kEndPage, host::kPrintUserAbort, "err1.def", "err2.4"},
        {PrintStep::kEndDocument, host::kPrintAppAbort, "err1.def", "err2.def"},
    };
    for (const Case& k : cases) {
        host::headless::ResetPrinting();
        // ShowedProblemBox accepts exactly one box, so the one from the previous case has to go.
        host::headless::ResetMessageBoxes();
        Fail(k.step, k.status);
        printed.Print(false, false, false, true);
        auto jobs = host::headless::PrintJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_FALSE(jobs[0].finished) << k.first << k.second;
        // Only a failure at the end of the document comes late enough for a page to have been
        // completed.
        EXPECT_TRUE(jobs[0].pages.empty() || k.step == PrintStep::kEndDocument);
        // The abort is checked for the steps between start and end: a document that failed to
        // start has nothing to abort, and at its end the job is already being closed.
        if (k.step != PrintStep::kStartDocument && k.step != PrintStep::kEndDocument) {
            EXPECT_TRUE(jobs[0].aborted) << k.second;
        }
        EXPECT_TRUE(ShowedProblemBox()) << k.second;
        auto lines = testsupport::DiagnosticLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], k.first);
        EXPECT_EQ(lines.back(), k.second);
    }
    // A canvas without pixels has nothing to print: the started job is dropped.
    host::headless::ResetPrinting();
    host::headless::ResetMessageBoxes();
    host::headless::RecordingPrinterConfig config;
    config.geometry = {1000, 800, 144, 144};
    host::headless::ConfigureRecordingPrinter(config);
    // Create is not called, so there are no pixels. This is noticed only after the job has been
    // started, which is why one aborted job without pages is expected.
    TCanvas empty;
    empty.Print(false, false, false, true);
    ASSERT_EQ(host::headless::PrintJobs().size(), 1u);
    EXPECT_TRUE(host::headless::PrintJobs()[0].aborted);
    EXPECT_TRUE(host::headless::PrintJobs()[0].pages.empty());
    EXPECT_TRUE(ShowedProblemBox());
    auto lines = testsupport::DiagnosticLines();
    // Looked for among all lines, because its place among the other diagnostics is not fixed here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "There is no dib to print"), lines.end());
}

TEST_F(CanvasPrintTest, PageSetupKeepsTheConfirmedSettings) {
    host::PrintSettings chosen;
    chosen.paperName = "na_letter";
    host::headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, chosen});
    PageSetup();
    EXPECT_EQ(CanvasPrintSettings().paperName, "na_letter");
    ASSERT_EQ(host::headless::PrintDialogCalls().size(), 1u);
    // Page setup and printing share one list of dialog calls; this flag tells them apart.
    EXPECT_TRUE(host::headless::PrintDialogCalls()[0].pageSetup);

    PageSetup(); // unscripted: cancelled
    // Cancelling must not overwrite the paper confirmed in the first dialog.
    EXPECT_EQ(CanvasPrintSettings().paperName, "na_letter");
    EXPECT_EQ(testsupport::LastDiagnostic(), "error 0");
}

} // namespace

/*
 * Draws small figures on a canvas that starts in the key green and compares the result with rows
 * of text, where '.' is an untouched pixel and '#', 'r', 'b' and 'w' are black, red, blue and
 * white. The line, figure, fill and clip tests pin down which pixels belong to a shape, down to
 * the end points and the excluded right and bottom edges. The format tests go below the text and
 * check raw pixel values and bytes in each target format. The blit tests then cover cutting,
 * stretching, mirroring and conversion between formats. A fresh canvas or context starts from the
 * default drawing state, and several tests lean on those defaults.
 */
#include "host/draw/raster.h"

#include "host/draw/raster_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

using namespace host::testing;

// Takes the colour first because the tests vary it most directly, then fills RasterPen by
// position, so a change to the order of its fields must be followed here.
RasterPen Pen(RasterColor c, int32_t width = 1, RasterPenStyle style = RasterPenStyle::Solid,
              bool insideFrame = false) {
    return {style, width, c, insideFrame};
}
RasterBrush Solid(RasterColor c) {
    return {RasterBrushStyle::Solid, c, RasterHatch::Horizontal};
}
RasterBrush Hollow() {
    return {RasterBrushStyle::Hollow, 0, RasterHatch::Horizontal};
}

// Opposite directions are not mirror images of the same pixels: 0 to 4 inks columns 0-3, while 4
// to 0 inks columns 4-1. The line to (4, 2) also fixes how ties round: x = 1 lies at y = 0.5 and
// stays in row 0, x = 3 lies at 1.5 and stays in row 1. The last case has equal ends and so inks
// nothing.
TEST(RasterLineTest, LeavesOutTheEndPointInEveryDirection) {
    struct Case {
        RasterPoint from, to;
        const char* row0;
        const char* row1;
        const char* row2;
        const char* row3;
    } cases[] = {
        {{0, 1}, {4, 1}, ".....", "####.", ".....", "....."},
        {{4, 1}, {0, 1}, ".....", ".####", ".....", "....."},
        {{0, 0}, {3, 3}, "#....", ".#...", "..#..", "....."},
        {{3, 3}, {0, 0}, ".....", ".#...", "..#..", "...#."},
        {{2, 0}, {2, 3}, "..#..", "..#..", "..#..", "....."},
        {{0, 0}, {4, 2}, "##...", "..##.", ".....", "....."},
        {{2, 2}, {2, 2}, ".....", ".....", ".....", "....."},
    };
    for (const Case& c : cases) {
        TestCanvas t(5, 4);
        t.context.SetPen(Pen(kBlack));
        t.context.MoveTo(c.from.x, c.from.y);
        t.context.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(t.Art(), Rows({c.row0, c.row1, c.row2, c.row3})) << c.from.x << "," << c.from.y;
        // The position moves to the end point even though that pixel was left out, so a following
        // line starts there and fills it in.
        EXPECT_EQ(t.context.Position(), c.to);
    }
}

TEST(RasterLineTest, FarEndsAreCutToTheTargetAndKeepTheirSlope) {
    TestCanvas t(8, 3);
    // The ends are 4,000,000,000 apart, more than int32_t can hold, so the difference has to be
    // formed in a wider type. Walking such a line pixel by pixel would also take far too long.
    t.context.SetPen(Pen(kBlack));
    t.context.MoveTo(-2000000000, 1);
    t.context.LineTo(2000000000, 1);
    EXPECT_EQ(t.Art(), Rows({"........", "########", "........"}));

    // Cutting the line to the canvas must not shift it: the part that shows still runs through (0,
    // 0) and (3, 3).
    TestCanvas d(4, 4);
    d.context.SetPen(Pen(kBlack));
    d.context.MoveTo(-100, -100);
    d.context.LineTo(100, 100);
    EXPECT_EQ(d.Art(), Rows({"#...", ".#..", "..#.", "...#"}));
}

TEST(RasterLineTest, DashesLeaveGapsOrPaintThemInTheBackground) {
    for (RasterBackgroundMode mode : {RasterBackgroundMode::Transparent, RasterBackgroundMode::Opaque}) {
        TestCanvas t(30, 1);
        t.context.SetPen(Pen(kBlack, 1, RasterPenStyle::Dash));
        t.context.SetBackgroundMode(mode);
        t.context.MoveTo(0, 0);
        t.context.LineTo(30, 0);
        // The opaque gap is white because that is the default background colour, which this test
        // leaves alone.
        const char gap = mode == RasterBackgroundMode::Opaque ? 'w' : '.';
        // The pattern is 18 pixels on and 6 off, so it repeats after 24; the 30 pixels show one
        // full period and the first 6 of the next.
        EXPECT_EQ(t.Art(), std::string(18, '#') + std::string(6, gap) + std::string(6, '#') + "\n");
    }
}

TEST(RasterLineTest, TheNullPenDrawsNothing) {
    TestCanvas t(4, 4);
    // The width of 3 must not matter once the style is None. With a hollow brush the closed
    // figures have nothing to draw either, so all 16 pixels keep the key colour.
    t.context.SetPen(Pen(kBlack, 3, RasterPenStyle::None));
    t.context.MoveTo(0, 0);
    t.context.LineTo(3, 3);
    t.context.SetBrush(Hollow());
    t.context.Rectangle(0, 0, 4, 4);
    t.context.Ellipse(0, 0, 4, 4);
    EXPECT_EQ(t.Count(0x00FF00), 16);
}

TEST(RasterLineTest, AWidePenIsCentredOnTheLineWithRoundEnds) {
    TestCanvas t(9, 5);
    // A pen of 3 reaches one pixel to each side, giving rows 1-3, and one pixel past both ends,
    // giving columns 1-7. Unlike a thin line it covers its end point at x = 6. At this width the
    // round ends still look square.
    t.context.SetPen(Pen(kBlack, 3));
    t.context.MoveTo(2, 2);
    t.context.LineTo(6, 2);
    EXPECT_EQ(t.Art(), Rows({".........", ".#######.", ".#######.", ".#######.", "........."}));
    // Dashes apply to one-pixel pens only; a wide dashed pen draws solid.
    TestCanvas d(9, 5);
    d.context.SetPen(Pen(kBlack, 3, RasterPenStyle::Dash));
    d.context.MoveTo(2, 2);
    d.context.LineTo(6, 2);
    EXPECT_EQ(d.Art(), t.Art());
}

// Ends so far out that both are cut to the same point make a segment of no length: it draws
// nothing, at any pen width (a fuzzing find, kept in the corpus as polygon_infinite_coordinate.emf).
TEST(RasterLineTest, ADegenerateWideSegmentDrawsNothing) {
    // At 2^30 there is room to add 7 or subtract 9 within int32_t, so the points themselves do not
    // overflow.
    const int32_t far = int32_t(1) << 30;
    const RasterPoint cases[][2] = {
        {{far, far}, {far + 7, far}},
        {{-far, 2}, {-far - 9, 2}},
        {{3, INT32_MAX}, {3, INT32_MAX - 1}},
    };
    for (const auto& c : cases) {
        // The large width matters because a pen of 4096 is far bigger than the canvas, while 2 is
        // the narrowest pen that takes the wide path.
        for (int32_t width : {2, 4096}) {
            TestCanvas t(9, 5);
            const std::string before = t.Art();
            t.context.SetPen(Pen(kBlack, width));
            t.context.Polyline(c);
            EXPECT_EQ(t.Art(), before) << c[0].x << "," << c[0].y << " width " << width;
        }
    }
}

TEST(RasterRectangleTest, OutlinesTheBoxLessItsRightColumnAndBottomRow) {
    TestCanvas t(7, 6);
    t.context.SetPen(Pen(kBlack));
    t.context.SetBrush(Solid(kRed));
    // The outline lies on columns 1-5 and rows 1-4, and the fill takes what is left inside,
    // columns 2-4 of rows 2-3.
    t.context.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(t.Art(), Rows({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}));
    // The corners may come in any order.
    TestCanvas s(7, 6);
    s.context.SetPen(Pen(kBlack));
    s.context.SetBrush(Solid(kRed));
    s.context.Rectangle(6, 5, 1, 1);
    EXPECT_EQ(s.Art(), t.Art());
}

TEST(RasterRectangleTest, PenAndBrushVariants) {
    // With no pen the fill covers columns 1-4 and rows 1-3, one less each way than the outlined
    // box. The inside frame of 2 eats two pixels from each side of a 5 by 5 box and leaves one red
    // pixel. The centred pen of 3 runs along columns 2 and 7 and rows 2 and 6 and spreads one
    // pixel either way, so it leaves the box and only columns 4-5 of row 4 stay red.
    struct Case {
        const char* name;
        RasterPen pen;
        RasterBrush brush;
        SurfaceRect box;
        // Aggregate initialisation keeps the list's backing array alive as long as cases; a list
        // copied out to outlive it would dangle.
        std::initializer_list<const char*> art;
    } cases[] = {
        {"null pen fills one smaller",
         Pen(kBlack, 1, RasterPenStyle::None),
         Solid(kRed),
         {1, 1, 6, 5},
         {"..........", ".rrrr.....", ".rrrr.....", ".rrrr.....", "..........", "..........", "..........",
          "..........", ".........."}},
        {"hollow brush",
         Pen(kBlack),
         Hollow(),
         {1, 1, 6, 5},
         {"..........", ".#####....", ".#...#....", ".#...#....", ".#####....", "..........", "..........",
          "..........", ".........."}},
        {"inside frame of 2",
         Pen(kBlack, 2, RasterPenStyle::Solid, true),
         Solid(kRed),
         {1, 1, 6, 6},
         {"..........", ".#####....", ".#####....", ".##r##....", ".#####....", ".#####....", "..........",
          "..........", ".........."}},
        {"centred pen of 3",
         Pen(kBlack, 3),
         Solid(kRed),
         {2, 2, 8, 7},
         {"..........", ".########.", ".########.", ".########.", ".###rr###.", ".########.", ".########.",
          ".########.", ".........."}},
        {"dashed frame",
         Pen(kBlack, 1, RasterPenStyle::Dash),
         Hollow(),
         {0, 0, 10, 9},
         {"##########", "#........#", "#........#", "#........#", "#........#", "#........#", "#........#",
          "#........#", "###......#"}},
    };
    for (const Case& c : cases) {
        TestCanvas t(10, 9);
        // The dashed frame needs this to show its gaps as '.'. Its dashes run clockwise from the
        // top left without restarting at corners: steps 0-17 cover the top, the right side and the
        // bottom right corner, steps 18-23 are the gap in the bottom row, and step 24 starts the
        // next dash.
        t.context.SetBackgroundMode(RasterBackgroundMode::Transparent);
        t.context.SetPen(c.pen);
        t.context.SetBrush(c.brush);
        t.context.Rectangle(c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(t.Art(), Rows(c.art)) << c.name;
    }
}

TEST(RasterFillTest, HatchesAreEightByEightAlignedToTheOrigin) {
    // Ten pixels each way show the pattern start over at 8. Forward diagonals ink pixels where x
    // and y are equal modulo 8, backward ones where x + y is 7 modulo 8, and the two cross hatches
    // are the unions of their pairs.
    struct Case {
        RasterHatch hatch;
        std::initializer_list<const char*> art;
    } cases[] = {
        {RasterHatch::Horizontal,
         {"##########", "..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "##########", ".........."}},
        {RasterHatch::Vertical,
         {"#.......#.", "#.......#.", "#.......#.", "#.......#.", "#.......#.", "#.......#.", "#.......#.",
          "#.......#.", "#.......#.", "#.......#."}},
        {RasterHatch::ForwardDiagonal,
         {"#.......#.", ".#.......#", "..#.......", "...#......", "....#.....", ".....#....", "......#...",
          ".......#..", "#.......#.", ".#.......#"}},
        {RasterHatch::BackwardDiagonal,
         {".......#..", "......#...", ".....#....", "....#.....", "...#......", "..#.......", ".#.......#",
          "#.......#.", ".......#..", "......#..."}},
        {RasterHatch::Cross,
         {"##########", "#.......#.", "#.......#.", "#.......#.", "#.......#.", "#.......#.", "#.......#.",
          "#.......#.", "##########", "#.......#."}},
        {RasterHatch::DiagonalCross,
         {"#......##.", ".#....#..#", "..#..#....", "...##.....", "...##.....", "..#..#....", ".#....#..#",
          "#......##.", "#......##.", ".#....#..#"}},
    };
    for (const Case& c : cases) {
        TestCanvas t(10, 10);
        t.context.SetBackgroundMode(RasterBackgroundMode::Transparent);
        t.context.FillRect({0, 0, 10, 10}, {RasterBrushStyle::Hatched, kBlack, c.hatch});
        EXPECT_EQ(t.Art(), Rows(c.art)) << int(c.hatch);
    }
}

TEST(RasterFillTest, AnOpaqueBackgroundFillsTheHatchGaps) {
    TestCanvas t(4, 2);
    // Only the colour is set, since a new context is already opaque. Column 0 is the hatch line
    // and the other three are gaps, painted blue.
    t.context.SetBackgroundColor(kBlue);
    t.context.FillRect({0, 0, 4, 2}, {RasterBrushStyle::Hatched, kBlack, RasterHatch::Vertical});
    EXPECT_EQ(t.Art(), Rows({"#bbb", "#bbb"}));
    // A hollow brush paints nothing, not even the opaque background, so the picture stays.
    t.context.FillRect({0, 0, 4, 2}, Hollow());
    EXPECT_EQ(t.Art(), Rows({"#bbb", "#bbb"}));
}

TEST(RasterEllipseTest, SmallCircleIsSymmetricAndTouchesItsBox) {
    TestCanvas t(9, 9);
    t.context.SetPen(Pen(kBlack));
    t.context.SetBrush(Solid(kRed));
    // The box is 7 by 7, columns and rows 1-7, and the outline touches each side of it with three
    // pixels.
    t.context.Ellipse(1, 1, 8, 8);
    EXPECT_EQ(t.Art(), Rows({".........", "...###...", "..#rrr#..", ".#rrrrr#.", ".#rrrrr#.", ".#rrrrr#.",
                             "..#rrr#..", "...###...", "........."}));
}

TEST(RasterEllipseTest, StaysInItsBoxMirrorsAndLeavesNoHoleBetweenOutlineAndFill) {
    for (RasterPen pen : {Pen(kBlack), Pen(kBlack, 3), Pen(kBlack, 4, RasterPenStyle::Solid, true)}) {
        TestCanvas t(40, 30);
        t.context.SetPen(pen);
        t.context.SetBrush(Solid(kRed));
        t.context.Ellipse(5, 4, 35, 25);
        // A centred pen spreads width / 2 to the left and top and the rest to the right and
        // bottom. For width 3 the last outline column, 34, grows to 35, so the exclusive right
        // edge is 35 - 1 + 3 - 1 = 36. An inside-frame pen leaves the box as it is.
        const SurfaceRect grown = pen.insideFrame ? SurfaceRect{5, 4, 35, 25}
                                                  : SurfaceRect{5 - pen.width / 2, 4 - pen.width / 2,
                                                                35 - pen.width / 2 + pen.width - 1,
                                                                25 - pen.width / 2 + pen.width - 1};
        const SurfaceRect inked = t.Inked();
        EXPECT_EQ(inked.left, grown.left);
        EXPECT_EQ(inked.top, grown.top);
        EXPECT_EQ(inked.right, grown.right);
        EXPECT_EQ(inked.bottom, grown.bottom);
        for (int32_t y = grown.top; y < grown.bottom; ++y) {
            bool inside = false, leftInside = false;
            for (int32_t x = grown.left; x < grown.right; ++x) {
                // The right and bottom edges are exclusive, hence the - 1: with the box 5 to 35,
                // column 5 mirrors to 34. Only inked or not is compared, not the colour.
                const int32_t mx = grown.left + grown.right - 1 - x, my = grown.top + grown.bottom - 1 - y;
                ASSERT_EQ(t.At(x, y) == 0x00FF00, t.At(mx, y) == 0x00FF00) << x << "," << y;
                ASSERT_EQ(t.At(x, y) == 0x00FF00, t.At(x, my) == 0x00FF00) << x << "," << y;
                // Each row is one run: outline, fill, outline, never the key between them.
                const bool now = t.At(x, y) != 0x00FF00;
                // leftInside remembers that the row already had ink, so ink that begins again
                // after a key pixel means a hole in the row.
                if (now && !inside && leftInside) {
                    ADD_FAILURE() << "gap in row " << y;
                }
                leftInside = leftInside || now;
                inside = now;
            }
        }
        EXPECT_GT(t.Count(0xFF0000), 0);
    }
}

TEST(RasterEllipseTest, DashedOutlineHasGapsAndNullPenFillsOneSmaller) {
    TestCanvas d(60, 60);
    d.context.SetPen(Pen(kBlack, 1, RasterPenStyle::Dash));
    d.context.SetBrush(Hollow());
    d.context.SetBackgroundMode(RasterBackgroundMode::Transparent);
    d.context.Ellipse(0, 0, 60, 60);
    TestCanvas s(60, 60);
    s.context.SetPen(Pen(kBlack));
    s.context.SetBrush(Hollow());
    s.context.Ellipse(0, 0, 60, 60);
    // The dash is on for 18 of 24 steps, about three quarters of the outline. Where it falls on
    // the curve is not fixed here, so the count is only held between half and all of the solid
    // one.
    EXPECT_LT(d.Count(0), s.Count(0));
    EXPECT_GT(d.Count(0), s.Count(0) / 2);

    TestCanvas n(6, 6);
    n.context.SetPen(Pen(kBlack, 1, RasterPenStyle::None));
    n.context.SetBrush(Solid(kRed));
    n.context.Ellipse(0, 0, 6, 6);
    // Inked gives exclusive edges, so 5 means that the last inked column is 4, one less than an
    // outlined ellipse in this box would reach.
    EXPECT_EQ(n.Inked().right, 5);
    EXPECT_EQ(n.Inked().bottom, 5);
}

TEST(RasterPolygonTest, FillsPixelCentresWithLeftAndTopEdgesIn) {
    TestCanvas t(6, 6);
    t.context.SetPen(Pen(kBlack, 1, RasterPenStyle::None));
    t.context.SetBrush(Solid(kRed));
    const RasterPoint square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    t.context.Polygon(square);
    // The corners run from 1 to 5, but the fill takes columns and rows 1-4, so polygons that share
    // an edge do not both paint it.
    EXPECT_EQ(t.Count(0xFF0000), 16);
    EXPECT_EQ(t.Inked().left, 1);
    EXPECT_EQ(t.Inked().right, 5);

    // With a pen the outline closes on itself and covers every corner.
    TestCanvas o(6, 6);
    o.context.SetPen(Pen(kBlack));
    o.context.SetBrush(Hollow());
    // The outline does reach column 5 and row 5. Each side leaves out its end point, but the next
    // side starts there, and the closing side returns to the first corner.
    o.context.Polygon(square);
    EXPECT_EQ(o.Art(), Rows({"......", ".#####", ".#...#", ".#...#", ".#...#", ".#####"}));
}

TEST(RasterPolygonTest, AlternateAndWindingDifferOnOverlaps) {
    // Both squares turn the same way, so the inner one has a winding number of 2 and is filled.
    // Turned the other way it would come to 0, and both rules would leave the hole.
    const RasterPoint points[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {4, 2}, {4, 4}, {2, 4}};
    const uint32_t counts[] = {4, 4};
    TestCanvas alternate(6, 6), winding(6, 6);
    for (TestCanvas* t : {&alternate, &winding}) {
        t->context.SetPen(Pen(kBlack, 1, RasterPenStyle::None));
        t->context.SetBrush(Solid(kRed));
        t->context.SetFillRule(t == &winding ? RasterFillRule::Winding : RasterFillRule::Alternate);
        t->context.PolyPolygon(points, counts);
    }
    EXPECT_EQ(alternate.Count(0xFF0000), 36 - 4);
    EXPECT_EQ(winding.Count(0xFF0000), 36);
    // A count beyond the points given is refused, not read past.
    const uint32_t tooMany[] = {4, 9};
    TestCanvas c(6, 6);
    c.context.SetPen(Pen(kBlack, 1, RasterPenStyle::None));
    c.context.SetBrush(Solid(kRed));
    c.context.PolyPolygon(points, tooMany);
    // The first polygon is still filled whole. Had the second been cut to the four points left,
    // the default alternate rule would have opened its hole and given 32.
    EXPECT_EQ(c.Count(0xFF0000), 36);
}

TEST(RasterClipTest, DrawingKeepsInsideTheClipRegion) {
    TestCanvas t(6, 4);
    const RasterRegion clip =
        RasterRegion::Combine(RasterRegion(0, 0, 6, 4), RasterRegion(2, 1, 4, 3), RasterRegion::Op::Diff);
    t.context.SetClipRegion(&clip);
    t.context.FillRect({0, 0, 6, 4}, Solid(kRed));
    EXPECT_EQ(t.Art(), Rows({"rrrrrr", "rr..rr", "rr..rr", "rrrrrr"}));
    t.context.SetClipRegion(nullptr);
    EXPECT_EQ(t.context.ClipRegion(), nullptr);
    // With the clip gone the default white brush paints column 2 of the former hole; column 3
    // still has the key colour, which shows that the first fill never reached it.
    t.context.PaintRegion(RasterRegion(2, 1, 3, 3));
    EXPECT_EQ(t.Art(), Rows({"rrrrrr", "rrw.rr", "rrw.rr", "rrrrrr"}));
}

TEST(RasterFormatTest, SixteenBitColoursComeBackExactly) {
    for (RasterFormat f : {RasterFormat::Rgb565, RasterFormat::Rgb555}) {
        uint16_t pixel = 0;
        RasterContext c(RasterImage{&pixel, 1, 1, 2, f});
        // The 555 format uses 15 bits, so values from 0x8000 up have no round trip: the top bit is
        // ignored when read.
        const uint32_t count = f == RasterFormat::Rgb565 ? 0x10000 : 0x8000;
        for (uint32_t v = 0; v < count; ++v) {
            ASSERT_EQ(c.PixelFor(c.ColorOf(v)), v);
        }
        // White survives only if the highest value of a 5 or 6 bit channel widens to a full 255.
        EXPECT_EQ(c.ColorOf(c.PixelFor(kWhite)), kWhite);
    }
    uint16_t p565 = 0;
    RasterContext c(RasterImage{&p565, 1, 1, 2, RasterFormat::Rgb565});
    c.SetPixel(0, 0, kKeyGreen);
    EXPECT_EQ(p565, 0x07E0);
}

TEST(RasterFormatTest, TwentyFourBitRowsAreBlueGreenRed) {
    // Two pixels take 6 bytes and the pitch is 8, so each row ends in 2 bytes of padding. Pixel 1
    // starts at byte 3.
    uint8_t rows[2][8] = {};
    RasterContext c(RasterImage{rows, 2, 2, 8, RasterFormat::Bgr24});
    c.SetPixel(1, 1, RasterRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(rows[1][3], 0x33);
    EXPECT_EQ(rows[1][4], 0x22);
    EXPECT_EQ(rows[1][5], 0x11);
    // The pixel value has red in its high byte, the reverse of RasterColor, where the same colour
    // is 0x332211.
    EXPECT_EQ(c.GetPixel(1, 1), 0x112233u);
    EXPECT_EQ(c.GetPixel(2, 1), std::nullopt);
}

TEST(RasterFormatTest, IndexedTargetsTakePaletteIndicesOrTheNearestEntry) {
    uint8_t pixels[4] = {};
    RasterContext c(RasterImage{pixels, 4, 1, 4, RasterFormat::Indexed8});
    PaletteEntry palette[256] = {};
    palette[7] = {250, 10, 10, 0};
    palette[9] = {0, 0, 200, 0};
    c.SetPalette(palette);
    // Index 42 is stored as given, although its entry is black like many others; a search by
    // colour could have picked another one.
    c.SetPixel(0, 0, RasterPaletteIndex(42));
    // No entry is pure red, so the nearest one, (250, 10, 10), wins over black.
    c.SetPixel(1, 0, kRed);
    c.SetPixel(2, 0, kBlue);
    EXPECT_EQ(pixels[0], 42);
    EXPECT_EQ(pixels[1], 7);
    EXPECT_EQ(pixels[2], 9);
    // On a direct-colour target an index names the palette's colour.
    uint32_t direct = 0;
    RasterContext d(RasterImage{&direct, 1, 1, 4, RasterFormat::Bgrx32});
    d.SetPalette(palette);
    d.SetPixel(0, 0, RasterPaletteIndex(9));
    EXPECT_EQ(direct, 0x0000C8u);
}

TEST(RasterFormatTest, AnUnusableTargetDrawsNothing) {
    uint32_t pixel = 0;
    // The last image claims 2 pixels of 4 bytes in a pitch of 4, half of what a row needs.
    for (RasterImage bad : {RasterImage{nullptr, 4, 4, 16, RasterFormat::Bgrx32},
                            RasterImage{&pixel, 0, 1, 4, RasterFormat::Bgrx32},
                            RasterImage{&pixel, 2, 1, 4, RasterFormat::Bgrx32}}) {
        RasterContext c(bad);
        EXPECT_FALSE(c.HasPixels());
        c.FillRect({0, 0, 4, 4}, Solid(kRed));
        c.Ellipse(0, 0, 4, 4);
        c.MoveTo(0, 0);
        c.LineTo(3, 3);
    }
    // The red fill would have left a nonzero value.
    EXPECT_EQ(pixel, 0u);
}

TEST(RasterBlitTest, ConvertsCutsStretchesAndMirrors) {
    const uint32_t source[2 * 2] = {0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF};
    const RasterImage src{const_cast<uint32_t*>(source), 2, 2, 8, RasterFormat::Bgrx32};
    TestCanvas t(5, 3);
    // Columns -1 and 0 are asked for, so only the source's right column, blue over white, lands on
    // the canvas. The next copy starts at column 4 and keeps only the left column, red over black.
    t.context.Blit(-1, 1, src, 0, 0, 2, 2);
    t.context.Blit(4, 0, src, 0, 0, 2, 2);
    EXPECT_EQ(t.Art(), Rows({"....r", "b...#", "w...."}));

    TestCanvas s(4, 4);
    // Each source pixel becomes a 2 by 2 block, and mirroring in x puts blue before red while the
    // rows keep their order.
    s.context.StretchBlit({0, 0, 4, 4}, src, {0, 0, 2, 2}, true, false);
    EXPECT_EQ(s.Art(), Rows({"bbrr", "bbrr", "ww##", "ww##"}));

    // Columns of the source rectangle beyond the source are left out.
    TestCanvas o(3, 1);
    // Source columns 1-3 are asked for but only column 1 exists. The other two target pixels keep
    // the key colour instead of repeating the edge.
    o.context.Blit(0, 0, src, 1, 0, 3, 1);
    EXPECT_EQ(o.Art(), "b..\n");

    // Into a 16-bit target through the colour conversion.
    uint16_t row[2] = {};
    RasterContext c(RasterImage{row, 2, 1, 4, RasterFormat::Rgb565});
    c.Blit(0, 0, src, 0, 0, 2, 1);
    EXPECT_EQ(row[0], 0xF800);
    EXPECT_EQ(row[1], 0x001F);
}

TEST(RasterBlitTest, IndexedSourcesUseTheirOwnPalette) {
    PaletteEntry palette[256] = {};
    palette[3] = {255, 0, 0, 0};
    const uint8_t source[2] = {3, 0};
    TestCanvas t(2, 1);
    // The bits field is not const because targets use the same type; a source is only read, which
    // the cast relies on.
    t.context.Blit(0, 0, RasterImage{const_cast<uint8_t*>(source), 2, 1, 2, RasterFormat::Indexed8, palette},
                   0, 0, 2, 1);
    EXPECT_EQ(t.Art(), "r#\n");
}

} // namespace
} // namespace host

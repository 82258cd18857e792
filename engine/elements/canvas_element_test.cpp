/*
 * Checks the canvas element, and the progress bar, by drawing and reading back the pixels of the
 * element's buffer and the rectangles gathered in fStage.fInvalid. Undrawn pixels hold the green
 * key, which tells them from the red and blue used for drawing. The list of rectangles grows with
 * each redraw request, so tests empty it before the call they measure.
 */
#include "engine/elements/canvas_element.h"

#include "engine/elements/canvas_element_test_support.h"
#include "engine/elements/progress_bar.h"

#include <string>

namespace {

using namespace elementtest;

using VLCanvasTest = CanvasElementTest;

TEST_F(VLCanvasTest, GrowsRectanglesTowardTheirOwnSide) {
    // In the third case both sides shrink past nothing: width 3 - 4 and height -3 + 4 change sign
    // and become 0, while x moves to 2 and y to -2.
    struct Case {
        TRect in;
        long m;
        TRect out;
    } cases[] = {
        {{10, 10, 5, 20}, 2, {8, 8, 9, 24}},
        {{10, 10, -5, 20}, 2, {12, 8, -9, 24}},
        {{0, 0, 3, -3}, -2, {2, -2, 0, 0}},
        {{4, 4, 0, 0}, 0, {4, 4, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrowRect(c.in, c.m), c.out);
}

TEST_F(VLCanvasTest, LoadsClearedToTheKeyAndDrawsWithItsPen) {
    auto* canvas = new VLCanvas(20, 30, 100, 50, 0, fScene, 7);
    EXPECT_TRUE(canvas->IsType(FourCC("CNVS")));
    EXPECT_TRUE(canvas->IsType(FourCC("PICT")));
    EXPECT_EQ(canvas->GetTypeTag(), FourCC("CNVS"));
    EXPECT_STREQ(canvas->GetFontName(), "Arial");
    canvas->SetPenColor(TPixel::From16(kRed16));
    canvas->SetPenSize(2, kPenSolid);
    fStage.fInvalid.clear();
    // Drawing loads the element first.
    canvas->DrawLine(10, 10, -5, 20);
    ASSERT_TRUE(canvas->IsLoaded());
    TBuffer* b = canvas->GetBuffer();
    EXPECT_EQ(b->GetWidth(), 20);
    EXPECT_EQ(b->GetHeight(), 30);
    EXPECT_EQ(PixelOf(b, 0, 0), kKey16);
    EXPECT_EQ(PixelOf(b, 19, 29), kKey16);
    ASSERT_FALSE(fStage.fInvalid.empty());
    // Columns 3 to 11 and rows 8 to 31, at the element's place.
    EXPECT_EQ(fStage.fInvalid.back(), TRect(112, 58, -9, 24));
    EXPECT_GT(CountInRow(b, 15, kRed16), 0);
}

TEST_F(VLCanvasTest, TextNeedsAFontAndIsCutAt255Characters) {
    auto* canvas = new VLCanvas(40, 20, 0, 0, 0, fScene, 0);
    canvas->Load();
    fStage.fInvalid.clear();
    canvas->SetFont(nullptr, TPixel::From16(kRed16), 12, 0, kAlignLeft);
    canvas->DrawText(2, 15, "Hello");
    EXPECT_TRUE(fStage.fInvalid.empty());
    EXPECT_EQ(canvas->GetFontName(), nullptr);

    canvas->SetFont("Arial", TPixel::From16(kRed16), 12, 0, kAlignLeft);
    // 255 characters and the closing zero fill the 256-byte text exactly, so this is the longest
    // result that is not cut.
    std::string exact(255, 'W');
    canvas->DrawTextFormat(0, 15, "%s", exact.c_str());
    EXPECT_EQ(fStage.fInvalid.size(), 1u);
    EXPECT_GT(CountInRow(canvas->GetBuffer(), 10, kRed16), 0);
    // A longer result is cut, never written past the text.
    std::string longer(1000, 'W');
    canvas->DrawTextFormat(0, 15, "%s%d", longer.c_str(), 5);
    EXPECT_EQ(fStage.fInvalid.size(), 2u);

    long w = -1, a = -1, d = -1;
    canvas->MeasureText(&w, &a, &d, "Hi");
    EXPECT_GT(w, 0);
    EXPECT_GT(a, 0);
}

TEST_F(VLCanvasTest, SetSizeLeavesACopysCanvasWhole) {
    auto* first = new VLCanvas(8, 6, 0, 0, 0, fScene, 0);
    auto* second = new VLCanvas(8, 6, 20, 0, 0, fScene, 0);
    first->AddToGroup(second);
    // With no pen the fill reaches the edges, so the corner at (7, 5) can be checked later.
    // Drawing also loads first, which gives second a canvas to share.
    first->SetFillColor(TPixel::From16(kBlue16));
    first->SetPenSize(0, kPenNone);
    first->DrawRectangle(0, 0, 8, 6);
    second->Load();
    ASSERT_EQ(second->GetBuffer(), first->GetBuffer());

    // second still holds the 8 by 6 canvas; sharing it again would bring the old size back, so
    // first has to make its own.
    first->SetSize(5, 4);
    ASSERT_TRUE(first->IsLoaded());
    EXPECT_NE(first->GetBuffer(), second->GetBuffer());
    EXPECT_EQ(first->GetBuffer()->GetWidth(), 5);
    EXPECT_EQ(first->GetBuffer()->GetHeight(), 4);
    EXPECT_EQ(PixelOf(first->GetBuffer(), 0, 0), kKey16);
    // The copy still draws from the pixels it held.
    EXPECT_EQ(second->GetBuffer()->GetWidth(), 8);
    EXPECT_EQ(PixelOf(second->GetBuffer(), 7, 5), kBlue16);
}

TEST_F(VLCanvasTest, CopiesAreCutAtTheSourceAndTheCanvas) {
    auto* canvas = new VLCanvas(6, 4, 30, 40, 0, fScene, 0);
    canvas->Load();
    TBuffer source;
    source.Create(4, 4);
    TPixel red = TPixel::From16(kRed16);
    source.Fill(&red);
    // The source is 4 by 4, the canvas 6 by 4. At dx -2 source columns 2 and 3 land at 0 and 1;
    // from sx 2 only 4 - 2 = 2 of the 10 columns exist; dy -9 with h 4 leaves -5 rows, so nothing
    // is copied or invalidated.
    struct Case {
        long dx, dy, sx, sy, w, h;
        TRect invalid; // relative to the element
        int32_t redInRow0;
    } cases[] = {
        {-2, 0, 0, 0, 4, 4, {0, 0, 2, 4}, 2}, {4, 0, 0, 0, 4, 4, {4, 0, 2, 4}, 2},
        {0, 0, -3, 0, 4, 4, {3, 0, 1, 4}, 1}, {0, 0, 2, 0, 10, 1, {0, 0, 2, 1}, 2},
        {0, -9, 0, 0, 4, 4, {}, 0},
    };
    for (const Case& c : cases) {
        // Cleared before the list is emptied, so a redraw asked for by Clear is not counted.
        canvas->Clear();
        fStage.fInvalid.clear();
        canvas->CopyFromBuffer(c.dx, c.dy, c.sx, c.sy, c.w, c.h, &source, false, Key(), false, false);
        EXPECT_EQ(CountInRow(canvas->GetBuffer(), 0, kRed16), c.redInRow0) << c.dx << " " << c.sx;
        if (c.invalid.width == 0) {
            EXPECT_TRUE(fStage.fInvalid.empty());
            continue;
        }
        ASSERT_FALSE(fStage.fInvalid.empty());
        EXPECT_EQ(fStage.fInvalid.back(),
                  TRect(30 + c.invalid.x, 40 + c.invalid.y, c.invalid.width, c.invalid.height));
    }
}

TEST_F(VLCanvasTest, DrawsAPictureCutOnEveryEdgeWithTheKeyLeftOut) {
    Write("Pics/pic.plr", 4, 3, [](int32_t x, int32_t) { return x == 0 ? kGreen32 : kRed32; });
    auto* picture = new VLPicture("Pics\\pic.plr", 0, 0, 0, fScene, 0);
    auto* canvas = new VLCanvas(5, 5, 0, 0, 0, fScene, 0);
    canvas->DrawPicture(-2, -1, picture);
    // Fetched after the drawing, which loads both the picture and the canvas.
    TBuffer* b = canvas->GetBuffer();
    // Columns 2 and 3 of the picture land at 0 and 1; rows 1 and 2 at 0 and 1.
    EXPECT_EQ(CountInRow(b, 0, kRed16), 2);
    EXPECT_EQ(CountInRow(b, 1, kRed16), 2);
    EXPECT_EQ(CountInRow(b, 2, kRed16), 0);
    canvas->Clear();
    canvas->DrawPicture(3, 3, picture);
    // The key column is left out; the rest is cut at the right edge.
    EXPECT_EQ(PixelOf(b, 3, 3), kKey16);
    EXPECT_EQ(PixelOf(b, 4, 3), kRed16);
    EXPECT_EQ(CountInRow(b, 4, kRed16), 1);
    // Wholly outside: 5 - 9 leaves no width, so the call has to return before the picture draws.
    canvas->DrawPicture(9, 9, picture);
}

TEST_F(VLCanvasTest, ProgressBarFillsItsColumnsInProportion) {
    TPixel bar = TPixel::From16(kRed16), back = TPixel::From16(kBlue16);
    auto* progress = new VLProgressBar(100, 4, 0, 0, 0, fScene, 0, bar, back);
    progress->SetMax(3);
    progress->SetValue(2);
    // Hidden, nothing is drawn yet.
    EXPECT_FALSE(progress->IsLoaded());
    progress->Show();
    TBuffer* b = progress->GetBuffer();
    ASSERT_NE(b, nullptr);
    // 100 * 2 / 3 rounds down to 66, so columns 0 to 65 hold the bar and 34 are left for the back
    // colour.
    EXPECT_EQ(CountInRow(b, 0, kRed16), 66);
    EXPECT_EQ(CountInRow(b, 3, kBlue16), 34);
    EXPECT_EQ(PixelOf(b, 65, 2), kRed16);
    EXPECT_EQ(PixelOf(b, 66, 2), kBlue16);

    // Values outside 0 to 3 are brought to the nearer end, giving a full and then an empty bar. b
    // is read again without being fetched anew, so the bar has to redraw into the same canvas.
    progress->SetValue(7);
    EXPECT_EQ(progress->GetValue(), 3);
    EXPECT_EQ(CountInRow(b, 1, kRed16), 100);
    progress->SetValue(-4);
    EXPECT_EQ(progress->GetValue(), 0);
    EXPECT_EQ(CountInRow(b, 1, kBlue16), 100);
    // A maximum not above the minimum is mended.
    progress->SetMin(5);
    // The new minimum 5 passes the maximum 3, so the maximum becomes 5 + 1 and the value rises
    // from 0 to 5.
    EXPECT_EQ(progress->GetMax(), 6);
    EXPECT_EQ(progress->GetValue(), 5);
    progress->SetBarColor(back);
    EXPECT_EQ(CountInRow(b, 1, kBlue16), 100);
}

} // namespace

/*
 * Checks how the swatch's stored colour and its canvas stay in step. Setting a colour loads a
 * canvas that is not there yet, and loading paints the colour kept from before. The tests read the
 * 16-bit buffer back row by row, so a part left unpainted fails them.
 */
#include "app/color_swatch.h"

#include "engine/elements/canvas_element_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace elementtest;

class ColorSwatchTest : public CanvasElementTest {
protected:
    // AllOf expects this same size of 43 by 45, so the two change together.
    GMColorSwatch* Swatch() { return new GMColorSwatch(43, 45, 516, 191, 0, fScene, 7); }
    // Whether every pixel of the swatch holds the value.
    static bool AllOf(GMColorSwatch* s, uint16_t value) {
        TBuffer* b = s->GetBuffer();
        if (!b || b->GetWidth() != 43 || b->GetHeight() != 45)
            return false;
        for (int32_t y = 0; y < b->GetHeight(); ++y)
            if (CountInRow(b, y, value) != b->GetWidth())
                return false;
        return true;
    }
};

TEST_F(ColorSwatchTest, ANewSwatchIsOpaqueAndShowsBlackOnceLoaded) {
    auto* s = Swatch();
    EXPECT_TRUE(s->IsType(FourCC("GMcs")));
    EXPECT_TRUE(s->IsType(FourCC("PICT")));
    EXPECT_NE(s->GetFlags() & k_Opaque, 0u);
    s->Load();
    EXPECT_TRUE(AllOf(s, 0x0000));
    EXPECT_EQ(s->GetPenStyle(), kPenNone);
}

TEST_F(ColorSwatchTest, SettingAColourBeforeTheFirstLoadLoadsAndPaintsIt) {
    auto* s = Swatch();
    s->SetColor(0xFF0000);
    ASSERT_TRUE(s->IsLoaded());
    EXPECT_TRUE(AllOf(s, kRed16));
    s->SetColor(0x0000FF);
    EXPECT_TRUE(AllOf(s, kBlue16));
}

TEST_F(ColorSwatchTest, UnloadingAndLoadingAgainRepaintsTheLastColour) {
    auto* s = Swatch();
    s->SetColor(0x0000FF);
    // The buffer goes but the colour stays in the swatch, so the next load has blue to paint.
    s->Unload();
    EXPECT_EQ(s->GetBuffer(), nullptr);
    s->Load();
    EXPECT_TRUE(AllOf(s, kBlue16));
    s->Show();
    s->Hide(); // hiding lets the canvas go
    s->Show();
    EXPECT_TRUE(AllOf(s, kBlue16));
}

TEST_F(ColorSwatchTest, TheTopByteOfTheColourIsIgnored) {
    auto* a = Swatch();
    // Cut to eight bits, the shifts give red 0x00, green 0xFF and blue 0x00, the same as for
    // 0x0000FF00.
    a->SetColor(0xFF00FF00);
    EXPECT_TRUE(AllOf(a, kKey16));
    auto* b = Swatch();
    b->SetColor(0x0000FF00);
    EXPECT_TRUE(AllOf(b, kKey16));
}

} // namespace

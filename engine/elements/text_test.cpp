#include "engine/elements/text.h"

#include "engine/display/buffer.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/font.h"
#include "engine/elements/font_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace elementtest;
using namespace fonttest;

class TextTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        fFolder = std::make_unique<FontFolder>();
        ASSERT_TRUE(fFolder->Ready());
        // The probe's key was packed before the screen became 5-6-5.
        fStage.fKey = TPixel::From16(kKey16);
        fFolder->Write("Media/Fonts/Test.spx", SpriteFont(TestGlyphs()));
        fScene = NewScene();
        fFont = new VLPictFont("Fonts\\Test.spx", 0, fScene);
    }
    void TearDown() override {
        fScenes.clear();
        fFolder.reset();
        ElementTest::TearDown();
    }
    VLText* Text(const char* text, long x, long y, bool centred = false, uint32_t flags = 0) {
        auto* t = new VLText(text, fFont, x, y, long(flags), fScene, centred, 0);
        fScripts.Bind(t, "text");
        return t;
    }
    static TRect Bounds(VLText* t) {
        TRect r;
        t->GetBounds(r);
        return r;
    }
    // A width x height memory buffer of black to draw into.
    static std::unique_ptr<TBuffer> Canvas(int32_t width = 8, int32_t height = 4) {
        auto canvas = std::make_unique<TBuffer>();
        canvas->Create(width, height);
        TPixel black = TPixel::From16(kBlack16);
        canvas->Fill(&black);
        return canvas;
    }
    // Rows as letters: . black, k key, r red, b blue.
    static std::vector<std::string> Picture(TBuffer* b) {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < b->GetHeight(); ++y) {
            std::string row;
            for (int32_t x = 0; x < b->GetWidth(); ++x) {
                const uint16_t v = b->GetValue(x, y).Value16();
                row += v == kBlack16 ? '.' : v == kKey16 ? 'k' : v == kRed16 ? 'r' : v == kBlue16 ? 'b' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    void DrawAll(VLText* t, TBuffer* dest, long dx = 0, long dy = 0) {
        const TRect b = Bounds(t);
        t->Draw(dest, dx, dy, TRect(0, 0, b.width, b.height), fStage.fKey);
    }

    std::unique_ptr<FontFolder> fFolder;
    TScene* fScene = nullptr;
    VLPictFont* fFont = nullptr;
};

TEST_F(TextTest, LeftTextDrawsItsGlyphsOnTheTopEdgeAndTheUnknownCharacterAsABlank) {
    // 'A' 3 x 3 red, 'B' 1 x 2 blue, each with the key at its top-left; the blank 2 x 2 of key.
    VLText* text = Text("AB", 1, 2);
    EXPECT_TRUE(text->IsType(FourCC("TEXT")));
    EXPECT_TRUE(text->IsType(FourCC("GRPC")));
    EXPECT_EQ(text->GetTypeTag(), FourCC("TEXT"));
    EXPECT_EQ(Bounds(text), TRect(1, 2, 0, 0)); // not measured yet
    text->Show();
    EXPECT_EQ(Bounds(text), TRect(1, 2, 4, 3));
    auto canvas = Canvas();
    DrawAll(text, canvas.get());
    EXPECT_EQ(Picture(canvas.get()),
              (std::vector<std::string>{".rr.....", "rrrb....", "rrr.....", "........"}));

    // An accented letter is outside the font: reported, then drawn as the blank (nothing, 2 wide).
    text->SetText("A\xE9"
                  "B",
                  -1);
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLPictFont::GetCharacter() - unknown character '\xE9'");
    EXPECT_EQ(Bounds(text), TRect(1, 2, 6, 3));
    canvas = Canvas();
    DrawAll(text, canvas.get(), 1, 1);
    EXPECT_EQ(Picture(canvas.get()),
              (std::vector<std::string>{"........", "..rr....", ".rrr..b.", ".rrr...."}));

    // k_Opaque draws the key too.
    VLText* opaque = Text("BA", 0, 0, false, k_Opaque);
    opaque->Show();
    canvas = Canvas();
    DrawAll(opaque, canvas.get());
    EXPECT_EQ(Picture(canvas.get()),
              (std::vector<std::string>{"kkrr....", "brrr....", ".rrr....", "........"}));
}

TEST_F(TextTest, DrawingAPartCopiesOnlyTheGlyphsItCrosses) {
    VLText* text = Text("ABA", 0, 0); // 7 x 3
    text->Show();
    auto canvas = Canvas();
    // The area from (2, 1), 3 by 2, goes to (0, 0): A's last column, B, A's first column.
    text->Draw(canvas.get(), 0, 0, TRect(2, 1, 3, 2), fStage.fKey);
    EXPECT_EQ(Picture(canvas.get()),
              (std::vector<std::string>{"rbr.....", "r.r.....", "........", "........"}));

    // A hot rectangle keeps the glyphs where they stand and draws only inside it.
    text->SetHotRect(TRect(3, 0, 4, 2));
    canvas = Canvas();
    DrawAll(text, canvas.get());
    EXPECT_EQ(Picture(canvas.get()),
              (std::vector<std::string>{".....rr.", "...brrr.", "........", "........"}));
    canvas = Canvas();
    text->Draw(canvas.get(), 1, 0, TRect(2, 1, 3, 2), fStage.fKey);
    EXPECT_EQ(Picture(canvas.get()),
              (std::vector<std::string>{"..br....", "........", "........", "........"}));
    // An area outside the hot rectangle draws nothing.
    canvas = Canvas();
    text->Draw(canvas.get(), 0, 0, TRect(0, 0, 3, 3), fStage.fKey);
    EXPECT_EQ(Picture(canvas.get())[1], "........");
}

TEST_F(TextTest, CentredTextStandsOnItsCentreThroughNewTextAndMoves) {
    // 'A' is 3 wide, 'B' 1, 'C' 2: 33 A and a C make 101, 13 A and a B make 40.
    const std::string wide = std::string(33, 'A') + "C", narrow = std::string(13, 'A') + "B";
    VLText* text = Text(wide.c_str(), 200, 10, true);
    EXPECT_TRUE(text->IsCentred());
    text->Show();
    EXPECT_EQ(Bounds(text), TRect(150, 10, 101, 3));
    text->SetText(narrow.c_str(), -1);
    EXPECT_EQ(Bounds(text), TRect(180, 10, 40, 3));
    EXPECT_EQ(text->GetCentreX(), 200);
    text->MoveTo(300, 20);
    EXPECT_EQ(Bounds(text), TRect(280, 20, 40, 3));
    EXPECT_EQ(text->GetCentreX(), 300);
    // Half a width truncates toward zero, also left of the stage.
    text->SetText(wide.c_str(), -1);
    text->MoveTo(-3, 0);
    EXPECT_EQ(Bounds(text).x, -53);
}

TEST_F(TextTest, SetTextKeepsAtMostLengthCharactersAndNeverReadsPastTheText) {
    VLText* text = Text("AB", 0, 0);
    struct Case {
        const char* text;
        long length;
        const char* kept; // null: no text
        int32_t width;
    };
    const Case cases[] = {
        {"ABCAB", 3, "ABC", 6},   {"ABCAB", -1, "ABCAB", 10}, {"AB", 0, nullptr, 0}, {"", -1, nullptr, 0},
        {nullptr, 4, nullptr, 0}, {"AB", 1000, "AB", 4},      {"", 5, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " " + std::to_string(c.length));
        text->SetText(c.text, c.length);
        if (!c.kept) {
            EXPECT_EQ(text->GetText(), nullptr);
            EXPECT_EQ(text->GetTextLength(), 0);
        } else {
            EXPECT_STREQ(text->GetText(), c.kept);
            EXPECT_EQ(text->GetTextLength(), long(std::strlen(c.kept)));
        }
        EXPECT_EQ(Bounds(text).width, c.width);
    }
    // A length longer than a text without zero byte stops at the end of the block it is given:
    // "AB" then a zero byte that SetText must find, not the bytes after it.
    auto block = std::make_unique<char[]>(3);
    block[0] = 'A';
    block[1] = 'B';
    block[2] = 0;
    text->SetText(block.get(), 50);
    EXPECT_EQ(text->GetTextLength(), 2);
    // The element's own text can be given back to it.
    text->SetText(text->GetText(), 1);
    EXPECT_STREQ(text->GetText(), "A");
}

TEST_F(TextTest, HitsFollowTheGlyphPixelsUnlessOpaqueHit) {
    VLText* text = Text("AB", 10, 20); // A 3 x 3 at 10..12, B 1 x 2 at 13
    text->Show();
    const TPixel key = fStage.fKey;
    struct Case {
        long x, y;
        bool hit;
    };
    const Case cases[] = {
        {10, 20, false},                                                   // A's key pixel
        {11, 20, true},  {12, 22, true}, {13, 21, true},  {13, 20, false}, // B's key pixel
        {13, 22, false}, // below the shorter B, inside the bounds
        {14, 20, false}, {9, 21, false}, {11, 23, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text->HitTest(c.x, c.y, key), c.hit) << c.x << "," << c.y;

    VLText* opaque = Text("AB", 10, 20, false, k_OpaqueHit);
    opaque->Show();
    EXPECT_TRUE(opaque->HitTest(10, 20, key));
    EXPECT_TRUE(opaque->HitTest(13, 22, key));
    EXPECT_FALSE(opaque->HitTest(14, 20, key));
    // A hot rectangle narrows the sensitive area.
    opaque->SetHotRect(TRect(1, 0, 2, 3));
    EXPECT_FALSE(opaque->HitTest(10, 20, key));
    EXPECT_TRUE(opaque->HitTest(12, 22, key));
    EXPECT_FALSE(opaque->HitTest(13, 21, key));

    // The scene finds the text by its pixels.
    opaque->Hide();
    MoveMouse(11, 20);
    EXPECT_EQ(gMouseOverGraphic, text);
    text->SetText(nullptr, -1);
    EXPECT_FALSE(text->HitTest(11, 20, key));
}

TEST_F(TextTest, ShowHideAndKillRedrawTheBoundsAndHideUnloads) {
    VLText* text = Text("AB", 5, 6);
    fStage.fInvalid.clear();
    text->Show();
    EXPECT_TRUE(text->IsVisible());
    EXPECT_TRUE(text->IsLoaded());
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(5, 6, 4, 3)}));
    EXPECT_EQ(TakeLog(), (Strings{"text show"})); // loading runs no script

    fStage.fInvalid.clear();
    text->SetText("A", -1);
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(5, 6, 4, 3), TRect(5, 6, 3, 3)}));

    text->Hide();
    EXPECT_FALSE(text->IsVisible());
    EXPECT_FALSE(text->IsLoaded());
    EXPECT_EQ(TakeLog(), (Strings{"text hide"}));

    VLText* kept = Text("A", 0, 0, false, k_DontDispose);
    kept->Show();
    kept->Hide();
    EXPECT_TRUE(kept->IsLoaded());
    kept->Show();
    fStage.fInvalid.clear();
    TakeLog();
    kept->Kill();
    EXPECT_FALSE(kept->IsVisible());
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(0, 0, 3, 3)}));
    EXPECT_EQ(TakeLog(), (Strings{"text kill"}));
    kept->Kill();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TextTest, ActionsSetTextAndFontButNotTheCursor) {
    VLText* text = Text(nullptr, 0, 0);
    EXPECT_EQ(text->DoAction("set text", nullptr), 0);
    EXPECT_EQ(text->DoAction("set font", nullptr), 0);
    const char* words = "BAB";
    uintptr_t params[] = {reinterpret_cast<uintptr_t>(words)};
    EXPECT_EQ(text->DoAction("set text", params), 1);
    EXPECT_STREQ(text->GetText(), "BAB");
    EXPECT_EQ(Bounds(text).width, 5);
    EXPECT_EQ(text->DoAction("Set Text", params), 0);

    const char* cursor = "hand";
    uintptr_t cursorParams[] = {reinterpret_cast<uintptr_t>(cursor)};
    EXPECT_EQ(text->DoAction("set cursor", cursorParams), 0);
    EXPECT_EQ(text->GetCursor(), nullptr);

    // Another font, or none: the text measures by it.
    fFolder->Write("Media/Fonts/Bits.spr",
                   BitmapFont(std::vector<Glyph>(95, Glyph{4, 5, [](int32_t, int32_t) { return kRed16; }})));
    auto* bits = new VLPictFont("Fonts\\Bits.spr", 0, fScene);
    uintptr_t fontParams[] = {reinterpret_cast<uintptr_t>(bits)};
    EXPECT_EQ(text->DoAction("set font", fontParams), 1);
    EXPECT_EQ(text->GetFont(), bits);
    EXPECT_EQ(Bounds(text), TRect(0, 0, 12, 5));
    text->SetFont(nullptr);
    EXPECT_EQ(Bounds(text), TRect(0, 0, 0, 0));

    EXPECT_EQ(text->DoAction("show", nullptr), 1);
    EXPECT_TRUE(text->IsVisible());
    EXPECT_EQ(text->DoAction("kill", nullptr), 1);
    EXPECT_FALSE(text->IsVisible());
}

TEST_F(TextTest, TwoTextsShareOneFontThatLoadsOnTheFirstCharacter) {
    VLText* a = Text("AB", 0, 0);
    VLText* b = Text("BA", 0, 10, true);
    EXPECT_FALSE(fFont->IsLoaded());
    a->Show();
    EXPECT_TRUE(fFont->IsLoaded());
    TBuffer* glyph = fFont->GetCharacter('A');
    b->Show();
    EXPECT_EQ(fFont->GetCharacter('A'), glyph);
    EXPECT_EQ(Bounds(b), TRect(-2, 10, 4, 3));
}

TEST_F(TextTest, AMissingFontMeasuresNothingAndDrawsNothing) {
    auto* missing = new VLPictFont("Fonts\\Missing.spx", 0, fScene);
    auto* text = new VLText("AB", missing, 4, 4, 0, fScene, true, 0);
    text->Show();
    EXPECT_EQ(Bounds(text), TRect(4, 4, 0, 0));
    auto canvas = Canvas();
    text->Draw(canvas.get(), 0, 0, TRect(0, 0, 8, 4), fStage.fKey);
    EXPECT_EQ(Picture(canvas.get())[0], "........");
    EXPECT_FALSE(text->HitTest(4, 4, fStage.fKey));
    EXPECT_FALSE(missing->IsLoaded());
}

} // namespace

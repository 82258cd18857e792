/*
 * Checks the shortening and the wrapping of text against a font whose glyph widths each test
 * chooses, so that an expected line or size can be added up by hand. The fixture sets a screen
 * format, then makes a scene and a default font in it, and the tests create their elements in that
 * scene. Tables of exact results cover the chosen edge cases, while two randomized tests with
 * fixed seeds check rules that must hold for whatever text comes up. The last tests follow a
 * wrapped element through new text, new fonts and drawing into a buffer.
 */
#include "app/text_widgets.h"

#include "engine/display/buffer.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/font.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

using namespace elementtest;
using testsupport::LastDiagnostic;

// Glyph pixels carry this value, and the drawing test looks for it again in the canvas. In 5-6-5
// it is full red with no green or blue.
constexpr uint16_t kInk = 0xF800;

// A font made in memory: every character is 2 wide and 5 tall unless told otherwise, and the
// characters of `missing` have no glyph at all.
class SizedFont : public VLFont {
public:
    // The base gets no file name and no size, since the glyphs are built on demand from the two
    // tables.
    SizedFont(TScene* owner, std::map<char, int32_t> widths = {}, std::set<char> missing = {})
        : VLFont(nullptr, 0, owner, 0), fWidths(std::move(widths)), fMissing(std::move(missing)) {}
    // The font owns the glyph buffers it has made. GetCharacter hands out borrowed pointers, which
    // end with the font.
    ~SizedFont() override {
        for (auto& [c, glyph] : fGlyphs)
            delete glyph;
    }
    void Load() override { SetState(kMediumLoaded); }
    void Unload() override { ClearState(kMediumLoaded); }
    // Makes a glyph at its first use and returns the same buffer afterwards. A character in
    // fMissing gives null before the cache is touched, so it never gets an entry.
    TBuffer* GetCharacter(char c) override {
        if (fMissing.count(c))
            return nullptr;
        // The reference points into the map, so assigning the new buffer below also stores it in
        // the cache. A first lookup inserts null, which is what triggers the creation.
        TBuffer*& glyph = fGlyphs[c];
        if (!glyph) {
            auto it = fWidths.find(c);
            const int32_t w = it == fWidths.end() ? 2 : it->second;
            glyph = new TBuffer;
            glyph->Create(w, 5);
            // Pixel by pixel: the word fill passes over buffers this narrow.
            const TPixel ink = TPixel::From16(kInk);
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < w; ++x)
                    glyph->SetPixel(x, y, ink);
        }
        return glyph;
    }
    // Adds up glyph widths and takes the tallest glyph as the height. It stops at the terminator
    // or after length characters, and a negative length means up to the terminator. Null text
    // leaves both results as they were, while a text without any glyph gives 0 by 0. With the
    // default font "a.~" measures 2 + 1 + 0 = 3.
    void MeasureString(const char* text, long* width, long* height, long length) override {
        if (!text)
            return;
        long w = 0, h = 0;
        for (long i = 0; text[i] && (length < 0 || i < length); ++i) {
            if (TBuffer* g = GetCharacter(text[i])) {
                w += g->GetWidth();
                h = std::max<long>(h, g->GetHeight());
            }
        }
        *width = w;
        *height = h;
    }

private:
    std::map<char, int32_t> fWidths;
    std::set<char> fMissing;
    std::map<char, TBuffer*> fGlyphs;
};

class TextWidgetsTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        // The format is in force before the scene and the font exist, and TearDown drops the
        // scenes before it resets the format.
        fScreen = std::make_unique<ScopedScreenFormat>(2, true);
        fScene = NewScene();
        // Dots are 1 wide, so "..." measures 3.
        fFont = new SizedFont(fScene, {{'.', 1}}, {'~'});
    }
    void TearDown() override {
        fScenes.clear();
        fScreen.reset();
        ElementTest::TearDown();
    }
    // Runs one text through a shown element. The result is copied into a string before the element
    // is deleted, and a null text comes back as an empty string.
    std::string Truncated(VLFont* font, const char* text, long maxWidth, long mode) {
        auto* t = new GMTruncText(text, font, 0, 0, maxWidth, 0, fScene, mode, false, 0);
        t->Show();
        std::string out = t->GetText() ? t->GetText() : "";
        delete t;
        return out;
    }
    static TRect Bounds(VLGraphic* g) {
        TRect r;
        g->GetBounds(r);
        return r;
    }

    std::unique_ptr<ScopedScreenFormat> fScreen;
    TScene* fScene = nullptr;
    SizedFont* fFont = nullptr;
};

struct TruncCase {
    long mode;
    const char* text;
    long maxWidth;
    const char* want;
};

TEST_F(TextWidgetsTest, TruncationKeepsThePartOfItsMode) {
    // Widths follow from 2 per letter and 3 for the dots. The second case keeps six letters, 12 +
    // 3 = 15, because a seventh would make 17 against a limit of 16. In the "...fgh" case three
    // letters give 9 and a fourth would give 11, over the limit of 10. "a..." is exactly 5 wide,
    // so a result may fill the limit completely.
    const TruncCase cases[] = {
        {2, "abc", 100, "abc"},                   // fits
        {2, "abcdefghijklmnop", 16, "abc...nop"}, // twice too wide: both ends, evenly
        {2, "abcdef", 12, "a...ef"},              // fits alone, not with the dots
        {2, "a", 0, "a"},                         // one character stays
        {2, "ab", 3, "ab"},                       // no shorter form with dots
        {0, "abcdefgh", 10, "...fgh"},            // the end survives
        {0, "abcd", 4, "..."},                    // at least three characters go
        {0, "ab", 1, "ab"},                       // shorter than three: unchanged
        {1, "abcdefgh", 10, "abc..."},            // the start survives
        {1, "abcd", 5, "a..."},                   // never longer than before
        {1, "ab", 1, "ab"},
        {7, "abcdefgh", 4, "abcdefgh"},                                 // no such mode
        {2, "a~~~~~~~~~~~~~~~~~~~~~~b", 7, "a~~~~~~~~~~~~~~~~~~~~~~b"}, // no glyph counts 0
    };
    for (const TruncCase& c : cases)
        EXPECT_EQ(Truncated(fFont, c.text, c.maxWidth, c.mode), c.want)
            << "mode " << c.mode << " '" << c.text << "' in " << c.maxWidth;
}

TEST_F(TextWidgetsTest, TheElementTakesTheMeasureOfTheShortenedTextAndSaysWhenItIsStillTooWide) {
    auto* t = new GMTruncText("abcdefghijklmnop", fFont, 4, 5, 16, 0, fScene, 2, false, 0);
    EXPECT_TRUE(t->IsType(FourCC("TTxt")));
    EXPECT_TRUE(t->IsType(FourCC("TEXT")));
    t->Show();
    // The position stays as given. The width is that of "abc...nop", 6 * 2 + 3 = 15, and not the
    // limit of 16; the height is one glyph, 5.
    EXPECT_EQ(Bounds(t), TRect(4, 5, 15, 5));
    EXPECT_EQ(LastDiagnostic(), "Width is 15");
    // Odd length, too wide only by the middle character, which neither scan reaches.
    auto* zeroDots = new SizedFont(fScene, {{'.', 0}});
    EXPECT_EQ(Truncated(zeroDots, "abcde", 8, 2), "abcde");
    EXPECT_EQ(LastDiagnostic(), "** Text is too wide **");
    // Without a font there is nothing to measure with, and the element must still survive being
    // shown, with empty bounds.
    auto* none = new GMTruncText("abc", nullptr, 0, 0, 16, 0, fScene, 2, false, 0);
    none->Show();
    EXPECT_EQ(Bounds(none), TRect(0, 0, 0, 0));
}

TEST_F(TextWidgetsTest, RandomTextsAreNeverLengthened) {
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(11);
    std::map<char, int32_t> widths;
    // Widths run from 0 to 6, so letters that take no room are covered along with characters that
    // have no glyph.
    for (char c = 'a'; c <= 'z'; ++c)
        widths[c] = int32_t(random() % 7);
    widths['.'] = 1;
    auto* font = new SizedFont(fScene, widths, {'~'});
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = int(random() % 20);
        for (int i = 0; i < length; ++i)
            text += random() % 10 == 0 ? '~' : char('a' + random() % 26);
        const long maxWidth = long(random() % 40);
        const long mode = long(random() % 3);
        const std::string out = Truncated(font, text.c_str(), maxWidth, mode);
        EXPECT_LE(out.size(), text.size()) << "mode " << mode << " '" << text << "' in " << maxWidth;
        // The generated texts contain no dots, so dots found in a changed result can only have
        // come from the shortening.
        if (out != text) {
            EXPECT_NE(out.find("..."), std::string::npos) << text;
        }
    }
}

struct WrapCase {
    const char* text;
    long width;
    std::vector<std::string> lines;
};

TEST_F(TextWidgetsTest, WrappingBreaksAtBlanksCutsLongWordsAndStopsAtWhatTheFontLacks) {
    // The default font applies, so a blank is as wide as a letter. "aa bb" takes 5 * 2 = 10 and
    // fills the first width exactly. At 13 the next blank would still fit with 12, but the
    // following letter would need 14, so the break stays where it was. A blank before an
    // undrawable character is kept, as in "cc ".
    const WrapCase cases[] = {
        {"aa bb cc", 10, {"aa bb", "cc"}}, // the first two words fit exactly, the blank goes
        {"aa bb cc", 13, {"aa bb", "cc"}},
        {"aa bb cc", 100, {"aa bb cc"}},
        {"abcdefgh", 6, {"abc", "def", "gh"}}, // a word wider than the line is cut
        {"aa abcdefgh", 6, {"aa", "abc", "def", "gh"}},
        {"   aa  \t bb", 4, {"aa", "bb"}}, // leading blanks and blanks at the break are skipped
        {"  \t ", 10, {}},                 // blanks only
        {"aa bb ~cc dd", 100, {"aa bb "}}, // the lines end before what the font cannot draw
        {"aa bb cc ~dd", 10, {"aa bb", "cc "}},
        {"a", 1, {}}, // one glyph wider than the line
    };
    for (const WrapCase& c : cases) {
        // The elements are never shown here; lines and bounds must be right as soon as the
        // constructor returns.
        auto* t = new GMWrapText(c.text, fFont, 3, 0, 0, c.width, 0, fScene, 0);
        EXPECT_EQ(t->GetLines(), c.lines) << "'" << c.text << "' in " << c.width;
        // Each line takes 5 for the glyphs plus 3 for the spacing, hence 8 per line and a height
        // of 0 without lines. The width is the wrap width even when the lines are shorter.
        EXPECT_EQ(Bounds(t), TRect(0, 0, int32_t(c.width), int32_t(8 * c.lines.size()))) << c.text;
        delete t;
    }
}

TEST_F(TextWidgetsTest, RandomWrappedLinesStayWithinTheirWidth) {
    std::mt19937 random(5);
    std::map<char, int32_t> widths;
    // Letters are at least 1 wide here, and up to 6, so with widths from 1 to 30 a single letter
    // can exceed the whole line.
    for (char c = 'a'; c <= 'z'; ++c)
        widths[c] = int32_t(1 + random() % 6);
    widths[' '] = 2;
    auto* font = new SizedFont(fScene, widths);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = int(random() % 60);
        for (int i = 0; i < length; ++i)
            text += random() % 5 == 0 ? ' ' : char('a' + random() % 26);
        const long width = long(1 + random() % 30);
        auto* t = new GMWrapText(text.c_str(), font, 0, 0, 0, width, 0, fScene, 0);
        for (const std::string& line : t->GetLines()) {
            long w = 0, h = 0;
            font->MeasureString(line.c_str(), &w, &h, -1);
            // A line of one character is accepted at whatever width it has; a longer one must fit.
            // Lines must also be non-empty and must not start with a blank.
            EXPECT_TRUE(w <= width || line.size() == 1)
                << "'" << line << "' of '" << text << "' in " << width;
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line[0], ' ');
        }
        delete t;
    }
}

TEST_F(TextWidgetsTest, WrappedTextFollowsNewTextAndFontAndKeepsItsWidthWhenShown) {
    auto* t = new GMWrapText("aa bb", fFont, 1, 2, 3, 6, 0, fScene, 0);
    EXPECT_TRUE(t->IsType(FourCC("WTxt")));
    EXPECT_EQ(t->GetLines(), (std::vector<std::string>{"aa", "bb"}));
    t->Show();
    // Two lines of 5 + 1 give the height of 12. The width stays 6 although each line measures 4,
    // so showing the element must not replace the wrap width by the measured one.
    EXPECT_EQ(Bounds(t), TRect(2, 3, 6, 12));
    t->SetText("aa bb cc dd", -1);
    EXPECT_EQ(t->GetLines(), (std::vector<std::string>{"aa", "bb", "cc", "dd"}));
    EXPECT_EQ(Bounds(t), TRect(2, 3, 6, 24));
    // At 3 per letter "aa" is exactly 6 wide and still fits, so the lines stay the same.
    auto* wide = new SizedFont(fScene, {{'a', 3}, {'b', 3}, {'c', 3}, {'d', 3}});
    t->SetFont(wide);
    EXPECT_EQ(t->GetLines(), (std::vector<std::string>{"aa", "bb", "cc", "dd"}));
    // At 1 per character "aa bb" takes 5 of the 6, and two words share a line. The new lines
    // appear without a call to Layout from here.
    auto* narrow = new SizedFont(fScene, {{'a', 1}, {'b', 1}, {'c', 1}, {'d', 1}, {' ', 1}});
    t->SetFont(narrow);
    EXPECT_EQ(t->GetLines(), (std::vector<std::string>{"aa bb", "cc dd"}));
}

TEST_F(TextWidgetsTest, WrappedLinesAreDrawnOneUnderTheOtherAndCutToTheArea) {
    // Glyphs one pixel wide make each canvas column stand for one character of a line.
    auto* font = new SizedFont(fScene, {{'a', 1}, {'b', 1}, {' ', 1}});
    auto* t = new GMWrapText("ab ba", font, 1, 0, 0, 2, k_Opaque, fScene, 0);
    ASSERT_EQ(t->GetLines(), (std::vector<std::string>{"ab", "ba"}));
    auto canvas = std::make_unique<TBuffer>();
    canvas->Create(3, 13);
    // Drawing at 1 across leaves canvas column 0 empty. The first line covers rows 0 to 4, row 5
    // is spacing, and the second line covers rows 6 to 10.
    t->Draw(canvas.get(), 1, 0, TRect(0, 0, 2, 12), fStage.fKey);
    // Turns a canvas row into text, with '#' for the ink and '.' for any other value, so the check
    // does not depend on the background colour.
    auto row = [&](int32_t y) {
        std::string s;
        for (int32_t x = 0; x < 3; ++x)
            s += canvas->GetValue(x, y).Value16() == kInk ? '#' : '.';
        return s;
    };
    EXPECT_EQ(row(0), ".##");
    EXPECT_EQ(row(4), ".##");
    EXPECT_EQ(row(5), "..."); // the line spacing
    EXPECT_EQ(row(6), ".##");
    EXPECT_EQ(row(10), ".##");
    EXPECT_EQ(row(11), "...");
    // Only the part asked for: the right column of the second line.
    canvas->Create(3, 13);
    // The source rectangle starts at column 1, row 6 of the element, and that corner lands on the
    // canvas origin. One column by five rows is therefore expected at rows 0 to 4 of column 0.
    t->Draw(canvas.get(), 0, 0, TRect(1, 6, 1, 5), fStage.fKey);
    EXPECT_EQ(row(0), "#..");
    EXPECT_EQ(row(4), "#..");
    EXPECT_EQ(row(5), "...");
}

} // namespace

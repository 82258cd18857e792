/*
 * Checks picture fonts against files built in memory and written to a scratch media folder. A test
 * writes a file, makes a font on its name and then asks for characters, which triggers the load.
 * Glyphs are told apart mainly by size, because the test font derives width and height from the
 * character code, and an unreadable glyph shows as 0x0. Failed reads are also checked through the
 * last diagnostic. The closing test writes fuzz seeds and expects nothing.
 */
#include "engine/elements/font.h"

#include "engine/core/test_support.h"
#include "engine/display/buffer.h"
#include "engine/elements/font_test_support.h"
#include "picturekit/picture_files_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace fonttest;

// Gives each test its own folder, media paths and 16-bit screen.
class FontTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fFolder = std::make_unique<FontFolder>();
        // Without a scratch folder the fatal failure here keeps the test body from running.
        ASSERT_TRUE(fFolder->Ready());
    }
    void TearDown() override {
        // The folder goes first, so the paths and the screen are put back before the engine is
        // torn down.
        fFolder.reset();
        EngineTest::TearDown();
    }
    // The font gets no owning scene; the returned pointer alone decides how long it lives.
    std::unique_ptr<VLPictFont> Font(const char* file, long flags = 0) {
        return std::make_unique<VLPictFont>(file, flags, nullptr);
    }
    // The glyph's size as width x height, "-" for none.
    static std::string SizeOf(TBuffer* glyph) {
        return glyph ? std::to_string(glyph->GetWidth()) + "x" + std::to_string(glyph->GetHeight()) : "-";
    }

    std::unique_ptr<FontFolder> fFolder;
};

TEST_F(FontTest, ASpriteFontHoldsOneGlyphPerFrameFromTheBlankOn) {
    fFolder->Write("Media/Fonts/Test.spx", SpriteFont(TestGlyphs()));
    // The name differs from the written one in case and separator, so the path lookup has to
    // bridge both.
    auto font = Font("Fonts\\test.SPX");
    EXPECT_TRUE(font->IsType(FourCC("PFNT")));
    EXPECT_TRUE(font->IsType(FourCC("FONT")));
    EXPECT_TRUE(font->IsType(FourCC("MEDM")));
    EXPECT_EQ(font->GetTypeTag(), FourCC("PFNT"));
    EXPECT_FALSE(font->IsLoaded());
    // 95 is only the default here, as nothing has been read yet.
    EXPECT_EQ(font->GetGlyphCount(), 95);

    // The first character asked for loads the font.
    TBuffer* a = font->GetCharacter('A');
    ASSERT_TRUE(font->IsLoaded());
    // 'A' is 65: 65 % 3 + 1 = 3 wide, and odd, so 3 tall and red apart from the key pixel at its
    // top left.
    EXPECT_EQ(SizeOf(a), "3x3");
    EXPECT_EQ(a->GetValue(0, 0).Value16(), kKey16);
    EXPECT_EQ(a->GetValue(1, 0).Value16(), kRed16);
    EXPECT_EQ(SizeOf(font->GetCharacter('B')), "1x2");
    EXPECT_EQ(font->GetCharacter('B')->GetValue(0, 1).Value16(), kBlue16);
    EXPECT_EQ(SizeOf(font->GetCharacter('~')), "1x2");
    // The same pointer again shows that a loaded font is not read a second time.
    EXPECT_EQ(font->GetCharacter('A'), a);

    long width = -1, height = -1;
    font->MeasureString("AB A", &width, &height, -1);
    EXPECT_EQ(width, 3 + 1 + 2 + 3);
    EXPECT_EQ(height, 3);
    // Two characters are "AB", so 3 + 1 = 4.
    font->MeasureString("AB A", &width, &height, 2);
    EXPECT_EQ(width, 4);
    // Length 0 is a valid measure that writes zeros, unlike the null text below, which leaves the
    // -1 values alone.
    font->MeasureString("B", &width, &height, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    width = height = -1;
    font->MeasureString(nullptr, &width, &height, -1);
    EXPECT_EQ(width, -1);

    font->Unload();
    EXPECT_FALSE(font->IsLoaded());
    // The earlier pointer a died with Unload; this call reads the file again.
    EXPECT_EQ(SizeOf(font->GetCharacter('A')), "3x3");
}

TEST_F(FontTest, ACharacterOutsideTheFontIsReportedAndDrawnAsTheBlank) {
    fFolder->Write("Media/f.spx", SpriteFont(TestGlyphs()));
    auto font = Font("f.spx");
    TBuffer* blank = font->GetCharacter(' ');
    ASSERT_EQ(SizeOf(blank), "2x2");
    // Above 126 (an accented letter is negative as a signed byte), and below the blank.
    for (char c : {char(0xE9), char(127), char(31), '\n'}) {
        EXPECT_EQ(font->GetCharacter(c), blank) << int(c);
        EXPECT_EQ(testsupport::LastDiagnostic(),
                  std::string("VLPictFont::GetCharacter() - unknown character '") + c + "'");
    }
    long width = 0, height = 0;
    // The literal is split because the B would otherwise be read as a further digit of the hex
    // escape. The unknown byte counts with the blank's width, 2.
    font->MeasureString("A\xE9"
                        "B",
                        &width, &height, -1);
    EXPECT_EQ(width, 3 + 2 + 1);

    // A font of three frames knows only the blank, '!' and '"'.
    fFolder->Write("Media/three.spx", SpriteFont(TestGlyphs(3)));
    auto three = Font("three.spx");
    EXPECT_EQ(SizeOf(three->GetCharacter('"')), "2x2");
    EXPECT_EQ(three->GetGlyphCount(), 3);
    // '#' is 35, the first code past the three glyphs 32 to 34.
    EXPECT_EQ(three->GetCharacter('#'), three->GetCharacter(' '));
}

TEST_F(FontTest, TheGlyphCountIsTheFrameCountTakenWholeAndKeptToNinetySix) {
    struct Case {
        int frames;       // pictures stored
        // Wide enough to keep 0xFFFFFFFF positive; SpriteFont takes a negative value as "use the
        // number of glyphs".
        int64_t declared; // frame count of the info chunk
        bool loads;
        // Glyphs expected after Load. A refused file keeps the default of 95.
        int count;
    };
    // 0 frames is refused by the reader; 128, 200 and 259 would be -128, -56 and 3 as a signed byte.
    const Case cases[] = {
        {1, 1, true, 1},      {2, 0, false, 95},   {96, 96, true, 96}, {100, 100, true, 96},
        {130, 128, true, 96}, {96, 200, true, 96}, {3, 259, true, 96}, {2, 0xFFFFFFFF, true, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.declared) + " declared");
        fFolder->Write("Media/count.spx", SpriteFont(TestGlyphs(c.frames), c.declared));
        auto font = Font("count.spx");
        font->Load();
        ASSERT_EQ(font->IsLoaded(), c.loads);
        // A glyph the file lacks is reported by its character; the last one comes last.
        if (c.loads && c.frames < c.count) {
            // With 96 glyphs the last one reported is 32 + 96 - 1 = 127.
            EXPECT_EQ(testsupport::LastDiagnostic(), std::string("VLPictFont: could not load '") +
                                                         char(32 + c.count - 1) + "' from 'count.spx'");
        }
        EXPECT_EQ(font->GetGlyphCount(), c.count);
        if (!c.loads) {
            // The request tries the load once more and fails again.
            EXPECT_EQ(font->GetCharacter('A'), nullptr);
            continue;
        }
        // Every glyph up to the count is there; those the file does not hold are empty.
        for (int i = 0; i < c.count; ++i) {
            const char ch = char(32 + i);
            const Glyph g = TestGlyph(32 + i);
            // A picture must be both present and declared: 3 frames with 259 declared fill slots 0
            // to 2 and leave 93 empty.
            const bool stored = i < std::min<int64_t>(c.frames, c.declared);
            EXPECT_EQ(SizeOf(font->GetCharacter(ch)),
                      stored ? std::to_string(g.width) + "x" + std::to_string(g.height) : "0x0")
                << i;
        }
        if (c.count == 96) {
            // In a full table 127 has a glyph of its own instead of falling back to the blank.
            EXPECT_NE(font->GetCharacter(char(127)), font->GetCharacter(' '));
        }
    }
}

// Cuts one four-glyph file at chosen lengths. A whole first frame header is enough for the font to
// load; pictures after the cut become empty glyphs.
TEST_F(FontTest, ATruncatedSpriteFontKeepsTheGlyphsBeforeTheCut) {
    const Bytes whole = SpriteFont(TestGlyphs(4));
    // The frames are the last part of the file, so their start is found by subtracting their size.
    const size_t framesAt = whole.size() - Frames(TestGlyphs(4)).size();
    // The blank's pixels take 16 bytes after the header: two rows of 2 * 3 = 6 bytes, each padded
    // to 8.
    const size_t firstFrame = Frame(TestGlyph(32)).size();
    struct Case {
        size_t keep;
        bool loads;
        int glyphs; // glyphs read whole
    };
    const Case cases[] = {
        {0, false, 0},
        {20, false, 0},                        // inside the chunks
        {framesAt, false, 0},                  // no first frame header
        {framesAt + 10, false, 0},             // in the first header
        {framesAt + firstFrame - 1, true, 0},  // the first frame's pixels cut
        {framesAt + firstFrame, true, 1},      // the file ends after the first frame
        {framesAt + firstFrame + 41, true, 1}, // the second frame's pixels cut
        {whole.size() - 1, true, 3},
        {whole.size(), true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first " + std::to_string(c.keep) + " bytes of " + std::to_string(whole.size()));
        fFolder->Write("Media/cut.spx", Bytes(whole.begin(), whole.begin() + ptrdiff_t(c.keep)));
        auto font = Font("cut.spx");
        font->Load();
        ASSERT_EQ(font->IsLoaded(), c.loads);
        if (!c.loads) {
            long width = -1, height = -1;
            font->MeasureString("!", &width, &height, -1);
            // The untouched -1 shows that a font that cannot load writes no measure.
            EXPECT_EQ(width, -1);
            EXPECT_EQ(font->GetCharacter('!'), nullptr);
            continue;
        }
        // Compares two truths, so glyphs before the cut must have a size and those after it must
        // not. The declared count stays 4, which keeps the blank fallback out of the result.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(SizeOf(font->GetCharacter(char(32 + i))) == "0x0", i >= c.glyphs) << i;
    }
}

// Consecutive bitmaps carry no count that the font uses, so the table has 95 slots whatever the
// file holds.
TEST_F(FontTest, ABitmapFontAlwaysHoldsNinetyFiveGlyphs) {
    fFolder->Write("Media/Fonts/bits.SPR", BitmapFont(TestGlyphs()));
    auto font = Font("Fonts\\bits.spr");
    EXPECT_EQ(SizeOf(font->GetCharacter('A')), "3x3");
    // The bottom right pixel is red, while the key sits only at the top left; rows left upside
    // down would still pass here, but not a shifted row.
    EXPECT_EQ(font->GetCharacter('A')->GetValue(2, 2).Value16(), kRed16);
    EXPECT_EQ(font->GetGlyphCount(), 95);

    // A short file leaves the rest empty, each reported.
    fFolder->Write("Media/short.spr", BitmapFont(TestGlyphs(2)));
    auto shortFont = Font("short.spr");
    shortFont->Load();
    // Reading goes on after the first failure, so the last report names 126, the final slot.
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLPictFont: could not load '~' from 'short.spr'");
    EXPECT_EQ(SizeOf(shortFont->GetCharacter('!')), "1x3");
    EXPECT_EQ(SizeOf(shortFont->GetCharacter('"')), "0x0");
    EXPECT_EQ(SizeOf(shortFont->GetCharacter('~')), "0x0");
}

TEST_F(FontTest, AMissingFontStaysUnloadedAndTriesAgainOnEveryCharacter) {
    auto bits = Font("gone.spr");
    EXPECT_EQ(bits->GetCharacter('A'), nullptr);
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLPictFont: could not load frames");
    long width = -1, height = -1;
    bits->MeasureString("A", &width, &height, -1);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    fFolder->Write("Media/gone.spr", BitmapFont(TestGlyphs()));
    // The same object finds the file written meanwhile, because a failed load leaves no loaded
    // state behind.
    EXPECT_EQ(SizeOf(bits->GetCharacter('A')), "3x3");

    auto sprite = Font("gone.spx");
    EXPECT_EQ(sprite->GetCharacter('A'), nullptr);
    EXPECT_FALSE(sprite->IsLoaded());

    // k_FastMedia looks in the fast folder only.
    fFolder->Write("Fast/fast.spx", SpriteFont(TestGlyphs(2)));
    // The temporary font lives to the end of the statement, so the pointer is only compared with
    // null.
    EXPECT_NE(Font("fast.spx", k_FastMedia)->GetCharacter('!'), nullptr);
    EXPECT_EQ(Font("fast.spx")->GetCharacter('!'), nullptr);
}

// Covers both file kinds, both screen depths, a full table and a declared count above the stored
// pictures.
TEST_F(FontTest, WriteFuzzSeeds) {
    // The harness takes a byte for the screen (1: 16 bits, 3: 32 bits) and one for the file kind
    // (0: sprite file, 1: consecutive bitmaps).
    auto seed = [](uint8_t screen, uint8_t kind, Bytes b) {
        // The two choice bytes go in front of the font file, screen first.
        b.insert(b.begin(), {screen, kind});
        return b;
    };
    kittest::WriteSeed("pict_font", "seed_sprite_16.bin", seed(1, 0, SpriteFont(TestGlyphs(6))));
    kittest::WriteSeed("pict_font", "seed_sprite_96_32.bin", seed(3, 0, SpriteFont(TestGlyphs(96))));
    kittest::WriteSeed("pict_font", "seed_sprite_count_200.bin", seed(1, 0, SpriteFont(TestGlyphs(3), 200)));
    kittest::WriteSeed("pict_font", "seed_bitmaps_16.bin", seed(1, 1, BitmapFont(TestGlyphs(5))));
}

} // namespace

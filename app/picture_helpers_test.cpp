/*
 * Checks the helpers against small pictures, scenes and files whose results can be worked out by
 * hand. The alpha tests need no fixture, while the layer tests share a picture with one known
 * layer. Centring runs on a real stage window, which means swapping global display settings and
 * putting them back. The number pairs go through real files in a temporary directory that is
 * removed afterwards. Rectangles and arrays are often filled with marker values first, so that an
 * untouched result can be told from a written one.
 */
#include "app/picture_helpers.h"

#include "engine/core/file.h"
#include "engine/core/test_graphic.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage_window.h"
#include "engine/elements/element_test_support.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/picture.h"
#include "picturekit/test_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using elementtest::BoxGraphic;

// Each source pixel has its own alpha, 0x10 times its running number from 1, so a shifted or
// swapped copy would show. The last check reads the source back to prove that it was not changed.
TEST(CopyAlpha, TakesTheSourcesAlphaAndKeepsTheTargetsColour) {
    GBuffer source(TRect(0, 0, 4, 4), 32), target(TRect(0, 0, 4, 4), 32);
    kittest::Paint(source,
                   [](int32_t x, int32_t y) { return uint32_t(0x10 * (y * 4 + x + 1)) << 24 | 0x00ABCDEF; });
    kittest::Paint(target, [](int32_t, int32_t) { return 0x11223344u; });
    EXPECT_TRUE(CopyAlpha(&source, &target, 0, 0, 0, 0, 4, 4));
    EXPECT_EQ(kittest::Get(target, 0, 0), 0x10223344u);
    EXPECT_EQ(kittest::Get(target, 3, 3), 0x00223344u); // 0x100 wrapped: alpha 0
    EXPECT_EQ(kittest::Get(source, 1, 0), 0x20ABCDEFu);
}

// Opaque source over clear white target: a pixel that took the alpha reads 0xFFFFFFFF, any other
// stays 0x00FFFFFF. In the second case the source start (-2, -1) is cut to (0, 0), which pushes
// the target start to (2, 1) and leaves 2 by 3 pixels.
TEST(CopyAlpha, ARectangleThatSticksOutChangesOnlyTheOverlapMovingBothInStep) {
    struct Case {
        long sx, sy, dx, dy, w, h;
        std::vector<std::string> want; // target rows: # took the alpha, . kept its own
    };
    const Case cases[] = {
        {0, 0, 2, 2, 4, 4, {"....", "....", "..##", "..##"}},   // out of the target
        {-2, -1, 0, 0, 4, 4, {"....", "..##", "..##", "..##"}}, // out of the source
        {3, 3, 0, 0, 4, 4, {"#...", "....", "....", "...."}},
        {0, 0, 5, 0, 2, 2, {"....", "....", "....", "...."}}, // beside the target
    };
    for (const Case& c : cases) {
        GBuffer source(TRect(0, 0, 4, 4), 32), target(TRect(0, 0, 4, 4), 32);
        kittest::Paint(source, [](int32_t, int32_t) { return 0xFF000000u; });
        kittest::Paint(target, [](int32_t, int32_t) { return 0x00FFFFFFu; });
        // True is expected even where nothing overlaps, as in the last case.
        EXPECT_TRUE(CopyAlpha(&source, &target, c.sx, c.sy, c.dx, c.dy, c.w, c.h));
        std::vector<std::string> rows;
        for (int32_t y = 0; y < 4; ++y) {
            std::string row;
            for (int32_t x = 0; x < 4; ++x)
                row += kittest::Get(target, x, y) == 0xFFFFFFFFu ? '#' : '.';
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.want) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
    }
}

// The 8-bit picture is tried on both sides because each depth is tested separately. The buffer on
// a null implementation is the one without pixels.
TEST(CopyAlpha, RefusesPicturesThatAreNot32BitOrHaveNoPixels) {
    GBuffer deep(TRect(0, 0, 2, 2), 32), shallow(TRect(0, 0, 2, 2), 8);
    GBuffer empty(static_cast<GBufferImp*>(nullptr));
    EXPECT_FALSE(CopyAlpha(&shallow, &deep, 0, 0, 0, 0, 2, 2));
    EXPECT_FALSE(CopyAlpha(&deep, &shallow, 0, 0, 0, 0, 2, 2));
    EXPECT_FALSE(CopyAlpha(&empty, &deep, 0, 0, 0, 0, 2, 2));
    EXPECT_FALSE(CopyAlpha(nullptr, &deep, 0, 0, 0, 0, 2, 2));
}

// A picture with one buffer layer (id 13) of 100 x 50 at (-20, 10).
class LayerHelpersTest : public elementtest::ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        fPicture = std::make_unique<GMPicture>(TRect(0, 0, 200, 100));
        auto* layer = new GMBufferLayer(&fPicture->GetLayerManager(), "hair", 13, kBlendOver, true);
        // This buffer dies when SetUp returns, yet the tests read the pattern back through the
        // layer, so the layer must not depend on this object living on.
        GBuffer pixels(TRect(0, 0, 100, 50), 32);
        kittest::Paint(pixels, kittest::Pattern);
        layer->SetBuffer(&pixels);
        layer->SetPosition(TPoint{-20, 10});
        fPicture->GetLayerManager().AddLayer(layer);
    }
    void TearDown() override {
        fPicture.reset();
        fScenes.clear();
        ElementTest::TearDown();
    }
    std::unique_ptr<GMPicture> fPicture;
};

// The copy is tested with and without drawBuffer, and for this plain layer both give the painted
// pattern. Three things refuse: an unknown id, a null picture, and a layer that exists but was
// never given a buffer (id 15).
TEST_F(LayerHelpersTest, ALayersBufferAndBoundsAreCopiedOnlyWhenTheLayerExists) {
    GBuffer copy;
    EXPECT_TRUE(CopyLayerBuffer(&copy, fPicture.get(), 13, false));
    EXPECT_EQ(copy.GetBounds(), TRect(0, 0, 100, 50));
    EXPECT_EQ(copy.GetDepth(), 32);
    EXPECT_EQ(kittest::Get(copy, 7, 9), kittest::Pattern(7, 9));
    GBuffer drawn;
    EXPECT_TRUE(CopyLayerBuffer(&drawn, fPicture.get(), 13, true));
    EXPECT_EQ(kittest::Get(drawn, 99, 49), kittest::Pattern(99, 49));
    EXPECT_FALSE(CopyLayerBuffer(&copy, fPicture.get(), 14, false));
    EXPECT_FALSE(CopyLayerBuffer(&copy, nullptr, 13, false));
    auto* bare = new GMBufferLayer(&fPicture->GetLayerManager(), "bare", 15, kBlendOver, true);
    fPicture->GetLayerManager().AddLayer(bare);
    EXPECT_FALSE(CopyLayerBuffer(&copy, fPicture.get(), 15, false));

    // Marker values show that a failed call leaves the rectangle alone, and that the successful
    // one replaces all four numbers. The origin reported is the layer's position, not the buffer's
    // 0, 0.
    TRect bounds(1, 2, 3, 4);
    EXPECT_FALSE(GetLayerBounds(&bounds, fPicture.get(), 14));
    EXPECT_EQ(bounds, TRect(1, 2, 3, 4));
    EXPECT_TRUE(GetLayerBounds(&bounds, fPicture.get(), 13));
    EXPECT_EQ(bounds, TRect(-20, 10, 100, 50));
}

// The view stands at (300, 200), but only its size of 60 by 40 counts. The layer begins 20 to the
// left of the picture, so its first 20 columns are cut off; it begins 10 down, so 30 of the view's
// 40 rows are left for it.
TEST_F(LayerHelpersTest, TheClippedLayerRectIsThePartAViewFromTheOriginCovers) {
    TScene* scene = NewScene();
    auto* view = new BoxGraphic(scene, TRect(300, 200, 60, 40));
    GMPictureController controller(fPicture.get(), nullptr);
    TRect out(9, 9, 9, 9);
    ClippedLayerRect(fPicture.get(), view, &controller, 13, &out);
    EXPECT_EQ(out, TRect(20, 0, 60, 30));
    // Refilling with nines before each failing call proves that out is cleared and not merely left
    // empty from before.
    out = TRect(9, 9, 9, 9);
    ClippedLayerRect(fPicture.get(), nullptr, &controller, 13, &out);
    EXPECT_EQ(out, TRect());
    out = TRect(9, 9, 9, 9);
    ClippedLayerRect(fPicture.get(), view, &controller, 99, &out);
    EXPECT_EQ(out, TRect());
}

// The stage, for its size; graphics of a scene to centre.
class CentreTest : public elementtest::ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        // The globals are saved before they are changed, so that TearDown can give later tests the
        // values they had.
        fDepth = gScreenDepth;
        fUseDD = gUseDirectDraw;
        gScreenDepth = 2;
        gUseDirectDraw = true;
        fRealStage = new TWinStage("Stage", 0);
        gStage = fRealStage;
        fRealStage->CreateDirectDraw(fRealStage->GetWindow());
        fRealStage->ShowWindow();
    }
    // The scenes go while the stage still exists, then the stage itself. gStage is cleared at
    // once, because CentreOnStage tests it for null and must not meet a deleted stage.
    void TearDown() override {
        fScenes.clear();
        delete fRealStage;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
        gScreenDepth = fDepth;
        gUseDirectDraw = fUseDD;
        ElementTest::TearDown();
    }
    static TRect Bounds(TScene* s) {
        TRect r;
        s->GetBounds(r);
        return r;
    }
    TWinStage* fRealStage = nullptr;

private:
    int32_t fDepth = 2;
    bool fUseDD = false;
};

// On the 640 by 480 stage a 320 by 240 graphic puts the scene at ((640 - 320) / 2, (480 - 240) /
// 2) = (160, 120).
TEST_F(CentreTest, TheSceneMovesSoThatItsContentStandsInTheMiddle) {
    TScene* scene = NewScene();
    auto* picture = new BoxGraphic(scene, TRect(30, 40, 320, 240), k_Graphical);
    CentreOnStage(scene, picture);
    EXPECT_EQ(Bounds(scene), TRect(160, 120, 320, 240));
    EXPECT_TRUE(picture->IsLoaded());
    TRect own;
    picture->GetBounds(own);
    EXPECT_EQ(own, TRect(30, 40, 320, 240)); // the media keep their places

    // Two boxes reach from 0 to 539 across and 0 to 110 down. The odd remainder is cut off: (640 -
    // 539) / 2 = 50, and (480 - 110) / 2 = 185. Were the empty box at (900, 900) counted, the
    // union would be far larger.
    TScene* odd = NewScene();
    new BoxGraphic(odd, TRect(0, 0, 500, 10), k_Graphical);
    new BoxGraphic(odd, TRect(39, 100, 500, 10), k_Graphical); // together 539 by 110
    new BoxGraphic(odd, TRect(900, 900, 0, 0), k_Graphical);   // empty: not counted
    CentreOnStage(odd, nullptr);
    EXPECT_EQ(Bounds(odd), TRect(50, 185, 539, 110));
}

TEST_F(CentreTest, EmptyContentAMissingSceneOrAMissingStageMoveNothing) {
    TScene* scene = NewScene();
    new BoxGraphic(scene, TRect(5, 5, 0, 0), k_Graphical);
    CentreOnStage(scene, nullptr);
    EXPECT_EQ(Bounds(scene), TRect(0, 0, 640, 480));
    CentreOnStage(nullptr, nullptr);
    auto* picture = new BoxGraphic(scene, TRect(0, 0, 320, 240), k_Graphical);
    TStage* stage = gStage;
    // The global is taken away just for this call and restored before the check, so the stage
    // remains in place for the teardown.
    gStage = nullptr;
    CentreOnStage(scene, picture);
    gStage = stage;
    EXPECT_EQ(Bounds(scene), TRect(0, 0, 640, 480));
}

class LongPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and writes the real name over them in place, so
        // pattern holds the directory's path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-pairs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern + "/";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    std::string Bytes(const std::string& name) {
        std::ifstream in(fRoot + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string fRoot;
};

// The inner block closes the file before its bytes are compared. -2 covers the sign: it must be
// stored as FE FF FF FF and come back negative.
TEST_F(LongPairTest, PairsAreFourLittleEndianBytesEachAndReadBack) {
    const std::string path = fRoot + "pair.bin";
    {
        TFile file(path.c_str(), kLocationAsGiven, 1, 0, 0);
        const long pair[2] = {0x01020304, -2};
        EXPECT_TRUE(WriteLongPair(&file, pair));
    }
    EXPECT_EQ(Bytes("pair.bin"), std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    long pair[2] = {0, 0};
    EXPECT_TRUE(ReadLongPair(&file, pair));
    EXPECT_EQ(pair[0], 0x01020304);
    EXPECT_EQ(pair[1], -2);
    // At the end of the file nothing more is read.
    EXPECT_FALSE(ReadLongPair(&file, pair));
    EXPECT_EQ(pair[0], 0x01020304);
}

TEST_F(LongPairTest, AValueCountsOnlyWhenAllFourBytesAreThere) {
    // Six bytes are one whole value and half of another. The length is given explicitly because
    // the string holds zero bytes, which would otherwise end it early.
    std::ofstream(fRoot + "short.bin", std::ios::binary) << std::string("\x07\x00\x00\x00\x09\x00", 6);
    TFile file((fRoot + "short.bin").c_str(), kLocationAsGiven, 0, 0, 0);
    long pair[2] = {-1, -1};
    EXPECT_FALSE(ReadLongPair(&file, pair));
    // The first value has already been stored when the second read fails, while pair[1] keeps its
    // marker.
    EXPECT_EQ(pair[0], 7);
    EXPECT_EQ(pair[1], -1);
    TFile readOnly((fRoot + "short.bin").c_str(), kLocationAsGiven, 0, 0, 0);
    const long values[2] = {1, 2};
    EXPECT_FALSE(WriteLongPair(&readOnly, values));
}

} // namespace

/*
 * Checks a picture element that mixes 32-bit pixels by their alpha into a 16-bit screen, from
 * single rows up to drawing into a stage. The first two tests call the row functions directly; the
 * rest use a fixture that writes one 4 x 3 sample file, builds elements on it and compares pixels,
 * bounds, hits and diagnostics. Expected values follow from the sample's rows and columns, so a
 * change to the sample changes them too. The pixel layout flag, the stage pointer and the source
 * registry are global, and a test that changes one of these restores or clears it before it ends.
 */
#include "app/translucent_picture.h"

#include "engine/display/buffer.h"
#include "engine/display/stage.h"
#include "engine/display/stage_window.h"
#include "engine/elements/element_test_support.h"

#include "picturekit/acquire_source.h"
#include "picturekit/gbuffer.h"
#include "picturekit/source_registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include <memory>
#include <random>

namespace {

using namespace elementtest;
using testsupport::LastDiagnostic;

// 4 x 3: a clear column 0, a half-covered column 1, an opaque red rest; row 2 is opaque blue.
uint32_t Sample(int32_t x, int32_t y) {
    // The row is tested before the column, so row 2 is blue even in columns 0 and 1.
    if (y == 2)
        return 0xFF0000FF;
    return x == 0 ? 0x00FFFFFF : x == 1 ? 0x80FF0000 : 0xFFFF0000;
}

class TranslucentTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        WritePlanar("Media/Frames/sample.plr", 4, 3, Sample);
        fScene = NewScene();
    }
    // Builds the element without loading its file; a test calls Load or Show, or goes straight to
    // Draw. The name is relative and written with a backslash, yet stands for the
    // Media/Frames/sample.plr that SetUp wrote.
    GMTranslucentPicture* Picture(long x, long y, uint32_t flags = 0,
                                  const char* file = "Frames\\sample.plr") {
        auto* p = new GMTranslucentPicture(file, x, y, long(flags), fScene, 0);
        fScripts.Bind(p, "tp");
        return p;
    }
    // A w x h memory buffer of one 16-bit value.
    static std::unique_ptr<TBuffer> Screen16(int32_t w, int32_t h, uint16_t value) {
        auto b = std::make_unique<TBuffer>();
        b->Create(w, h);
        TPixel p = TPixel::From16(value);
        b->Fill(&p);
        return b;
    }
    static uint16_t At(TBuffer* b, int32_t x, int32_t y) { return b->GetValue(x, y).Value16(); }

    TScene* fScene = nullptr;
};

// One source pixel laid over one destination pixel, stated once for each layout in that layout's
// own packing: 0xFFFF in 5-6-5 and 0x7FFF in 5-5-5 are the same white.
struct BlendCase {
    uint32_t src;
    uint16_t dst565, want565;
    uint16_t dst555, want555;
};

TEST(TranslucentBlend, MixesInBothLayoutsAtClearOpaqueAndBetween) {
    // First row worked out: alpha 0x80 takes red 255 to 128, and 128 >> 3 is 16; blue keeps
    // 127/255 of its 31, which is 15. In 5-6-5 that packs to 16 << 11 | 15 = 0x800F, in 5-5-5 to
    // 16 << 10 | 15 = 0x400F.
    const BlendCase cases[] = {
        {0x80FF0000, 0x001F, 0x800F, 0x001F, 0x400F}, // half red over blue
        {0x80FFFFFF, 0x0000, 0x8410, 0x0000, 0x4210}, // half white over black
        {0xFF808080, 0x1234, 0x8410, 0x1234, 0x4210}, // opaque grey, whatever lies beneath
        {0x00FFFFFF, 0x1234, 0x1234, 0x1234, 0x1234}, // clear: left alone
        {0x01FFFFFF, 0x0000, 0x0000, 0x0000, 0x0000}, // alpha 1 of white over black floors to 0
        {0xFE000000, 0xFFFF, 0x0000, 0x7FFF, 0x0000}, // alpha 254 black over white
    };
    for (const BlendCase& c : cases) {
        for (bool is565 : {true, false}) {
            // Both copies are taken before any mixing, because a row function reads the
            // destination and writes its result over it.
            uint16_t fast = is565 ? c.dst565 : c.dst555, reference = fast;
            BlendRow32To16(&c.src, &fast, 1, is565);
            BlendRow32To16Reference(&c.src, &reference, 1, is565);
            EXPECT_EQ(fast, is565 ? c.want565 : c.want555) << std::hex << c.src << " 565 " << is565;
            EXPECT_EQ(reference, fast) << std::hex << c.src;
        }
    }
}

TEST(TranslucentBlend, TheFastRowMatchesTheTableRowOnRandomPixels) {
    // The fixed seed gives the same pixels on each run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    // 4099 is 3 more than a multiple of 8, so a row that works in blocks of 2, 4 or 8 pixels also
    // has a remainder to get right.
    std::vector<uint32_t> src(4099);
    std::vector<uint16_t> dst(src.size());
    for (bool is565 : {true, false}) {
        for (auto& s : src) {
            s = uint32_t(random());
            // Clear and opaque pixels as often as the rest, as in real frames.
            const uint32_t pick = random() % 4;
            s = pick == 0 ? s & 0x00FFFFFF : pick == 1 ? s | 0xFF000000 : s;
        }
        // Any 16-bit value may come up, so in 5-5-5 the unused top bit is often set and both rows
        // must treat it alike.
        for (auto& d : dst)
            d = uint16_t(random());
        std::vector<uint16_t> fast = dst, reference = dst;
        BlendRow32To16(src.data(), fast.data(), int32_t(src.size()), is565);
        BlendRow32To16Reference(src.data(), reference.data(), int32_t(src.size()), is565);
        EXPECT_EQ(fast, reference) << "565 " << is565;
    }
}

TEST_F(TranslucentTest, LoadsA32BitPictureAndDrawsItThroughItsAlpha) {
    auto* p = Picture(1, 1);
    p->Show();
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_TRUE(p->IsVisible());
    EXPECT_TRUE(p->IsType(FourCC("tPCT")));
    EXPECT_TRUE(p->IsType(FourCC("MEDM")));
    TRect bounds;
    p->GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(1, 1, 4, 3));
    auto screen = Screen16(4, 3, 0x001F);
    // The rectangle counts from the picture's own corner: the element sits at (1, 1), yet screen
    // pixel (1, 0) shows picture pixel (1, 0). The position matters for the bounds, not for this
    // destination.
    p->Draw(screen.get(), 0, 0, TRect(0, 0, 4, 3), fStage.fKey);
    EXPECT_EQ(At(screen.get(), 0, 0), 0x001F);
    EXPECT_EQ(At(screen.get(), 1, 0), 0x800F);
    EXPECT_EQ(At(screen.get(), 2, 1), 0xF800);
    EXPECT_EQ(At(screen.get(), 3, 2), 0x001F);
}

TEST_F(TranslucentTest, AnOpaqueElementConvertsWholeRowsIgnoringAlpha) {
    auto* p = Picture(0, 0, k_Opaque);
    auto screen = Screen16(4, 3, 0x07E0);
    // Neither Load nor Show comes first, so the expected colours also require that Draw finds or
    // loads the picture by itself.
    p->Draw(screen.get(), 0, 0, TRect(0, 0, 4, 3), fStage.fKey);
    EXPECT_EQ(At(screen.get(), 0, 0), 0xFFFF); // the clear white pixel shows as white
    EXPECT_EQ(At(screen.get(), 1, 0), 0xF800);
}

TEST_F(TranslucentTest, TheLayoutOfTheScreenDecidesThePacking) {
    auto* p = Picture(0, 0);
    auto screen = Screen16(4, 3, 0x001F);
    // The flag is global and is read when drawing. It goes back to true right after the draw, so
    // the tests that follow see 5-6-5 again.
    gScreen565 = false;
    p->Draw(screen.get(), 0, 0, TRect(0, 0, 4, 3), fStage.fKey);
    gScreen565 = true;
    EXPECT_EQ(At(screen.get(), 1, 0), 0x400F);
    EXPECT_EQ(At(screen.get(), 2, 0), 0x7C00);
}

TEST_F(TranslucentTest, APartOutsideThePictureOrTheDestinationIsCutToBoth) {
    auto* p = Picture(0, 0, k_Opaque);
    p->Load();
    struct Case {
        long dx, dy, sx, sy, w, h;
        std::vector<std::string> want; // o: untouched, r: red, b: blue, w: white
    };
    // A cut on one side must move the other side by the same amount. At destination (-2, -1) two
    // columns and one row fall away, so picture pixel (2, 1), a red one, lands on (0, 0). With the
    // part starting at (-1, -1), the first picture pixel lands on (1, 1) and only 2 x 2 pixels
    // remain.
    const Case cases[] = {
        {0, 0, 0, 0, 100, 100, {"wrrro", "wrrro", "bbbbo", "ooooo"}}, // larger than the picture
        {3, 2, 0, 0, 4, 3, {"ooooo", "ooooo", "ooowr", "ooowr"}},     // sticks out of the destination
        {-2, -1, 0, 0, 4, 3, {"rrooo", "bbooo", "ooooo", "ooooo"}},   // starts left of and above it
        {0, 0, -1, -1, 3, 3, {"ooooo", "owroo", "owroo", "ooooo"}},   // starts outside the picture
        {0, 0, 4, 0, 2, 2, {"ooooo", "ooooo", "ooooo", "ooooo"}},     // beside the picture
        {5, 0, 0, 0, 4, 3, {"ooooo", "ooooo", "ooooo", "ooooo"}},     // beside the destination
    };
    for (const Case& c : cases) {
        // 0x0001 is a value no sample pixel converts to, so an untouched pixel can't be mistaken
        // for a drawn one. A fresh screen for each case keeps earlier results out.
        auto screen = Screen16(5, 4, 0x0001);
        p->Blend(screen.get(), c.dx, c.dy, c.sx, c.sy, c.w, c.h);
        std::vector<std::string> got;
        for (int32_t y = 0; y < 4; ++y) {
            std::string row;
            for (int32_t x = 0; x < 5; ++x) {
                const uint16_t v = At(screen.get(), x, y);
                row += v == 0x0001 ? 'o' : v == 0xF800 ? 'r' : v == 0x001F ? 'b' : v == 0xFFFF ? 'w' : '?';
            }
            got.push_back(row);
        }
        EXPECT_EQ(got, c.want) << c.dx << "," << c.dy << " " << c.sx << "," << c.sy;
    }
}

TEST_F(TranslucentTest, AHotRectangleLimitsDrawingAndHitting) {
    auto* p = Picture(10, 20);
    p->Show();
    // The hot rectangle is in picture coordinates while hits are in scene coordinates: 11 - 10 is
    // column 1, left of the rectangle, and 12 - 10 is column 2, its first column. Column 1 is half
    // covered and would be hit without the rectangle.
    p->SetHotRect(TRect(2, 0, 2, 3));
    auto screen = Screen16(4, 3, 0x0001);
    p->Draw(screen.get(), 0, 0, TRect(0, 0, 4, 3), fStage.fKey);
    EXPECT_EQ(At(screen.get(), 1, 0), 0x0001); // the half-covered column lies outside
    EXPECT_EQ(At(screen.get(), 2, 0), 0xF800);
    EXPECT_FALSE(p->HitTest(11, 20, fStage.fKey));
    EXPECT_TRUE(p->HitTest(12, 20, fStage.fKey));
}

TEST_F(TranslucentTest, HitsFollowAlphaUnlessTheElementIsOpaque) {
    struct Case {
        uint32_t flags;
        long x, y;
        bool hit;
    };
    // Bounds exclude their far edge: the picture covers x from 10 to 13, so 14 misses. The opaque
    // flags waive only the alpha test, not the bounds, which is why x = 9 misses even with
    // k_OpaqueHit.
    const Case cases[] = {
        {0, 10, 20, false},          // clear pixel
        {0, 11, 20, true},           // half covered
        {0, 13, 22, true},           // opaque
        {0, 14, 20, false},          // outside the bounds
        {k_OpaqueHit, 10, 20, true}, // clear pixel of an opaque-hit element
        {k_Opaque, 10, 20, true},    {k_OpaqueHit, 9, 20, false},
    };
    for (const Case& c : cases) {
        auto* p = Picture(10, 20, c.flags);
        p->Load();
        EXPECT_EQ(p->HitTest(c.x, c.y, fStage.fKey), c.hit) << c.flags << " " << c.x << "," << c.y;
        delete p;
    }
    // Never loaded, so even an opaque-hit element has nothing to hit at a point inside its
    // would-be area.
    auto* unloaded = Picture(10, 20, k_OpaqueHit);
    EXPECT_FALSE(unloaded->HitTest(11, 20, fStage.fKey));
}

TEST_F(TranslucentTest, AMissingFileStaysUnloadedAndHidden) {
    auto* p = Picture(0, 0, 0, "Frames\\none.plr");
    p->Show();
    EXPECT_FALSE(p->IsLoaded());
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(LastDiagnostic(), "'Frames\\none.plr' GMTranslucentPicture: could not load picture");
    auto screen = Screen16(8, 2, 0x0001);
    // Drawing after a failed load must leave the destination as it was.
    p->Draw(screen.get(), 0, 0, TRect(0, 0, 2, 2), fStage.fKey);
    EXPECT_EQ(At(screen.get(), 0, 0), 0x0001);
}

// Hands out an 8-bit picture for any ".grey" file.
class GreySource : public AcquireSource {
public:
    // Ignores the file's content and reports success, so the load gets as far as the depth check.
    bool Acquire(GBufferImp** out, TFile*, long) override {
        *out = GBuffer::CreateImp(TRect(0, 0, 4, 3), 8);
        return *out != nullptr;
    }
    uint32_t GetType() override { return FourCC("GREY"); }
    std::vector<SourceFileType> GetFileTypes() override {
        return {{FourCC("GREY"), "grey", nullptr, false, false}};
    }
    bool CanRead(TFile*) override { return false; }
};

TEST_F(TranslucentTest, APictureThatIsNot32BitNeverShows) {
    GreySource grey;
    AcquireRegistry::Instance()->Register(FourCC("GREY"), &grey);
    // The temporary stream closes at the end of this statement, so the file exists in full before
    // Show looks for it.
    std::ofstream(fRoot + "Media/Frames/flat.grey") << "grey";
    auto* p = Picture(0, 0, 0, "Frames\\flat.grey");
    p->Show();
    EXPECT_FALSE(p->IsLoaded());
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(p->GetPicture(), nullptr);
    EXPECT_EQ(LastDiagnostic(), "'Frames\\flat.grey' GMTranslucentPicture: picture not 32 bit");
    // The registry was given the address of a local, so it is deleted before grey leaves scope.
    AcquireRegistry::DeleteInstance();
}

TEST_F(TranslucentTest, CopiesShareOnePictureUntilTheLastOfThemUnloads) {
    auto* first = Picture(0, 0);
    // Made from another element instead of a file name; it shares the picture but has its own
    // position and flags.
    auto* copy = new GMTranslucentPicture(first, 5, 5, 0, fScene, 0);
    first->Load();
    // The file is gone: the copy can only have its picture from the first.
    std::filesystem::remove(fRoot + "Media/Frames/sample.plr");
    copy->Load();
    ASSERT_TRUE(copy->IsLoaded());
    EXPECT_EQ(copy->GetPicture(), first->GetPicture());
    TRect bounds;
    copy->GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(5, 5, 4, 3));
    // The first element loses its picture at once, while the copy must still be able to draw.
    first->Unload();
    EXPECT_EQ(first->GetPicture(), nullptr);
    ASSERT_NE(copy->GetPicture(), nullptr);
    auto screen = Screen16(4, 3, 0x001F);
    copy->Draw(screen.get(), 0, 0, TRect(0, 0, 4, 3), fStage.fKey);
    EXPECT_EQ(At(screen.get(), 2, 0), 0xF800);
    copy->Unload();
    EXPECT_EQ(LastDiagnostic(), "Unloading translucent picture Frames\\sample.plr");
}

TEST_F(TranslucentTest, HideUnloadsUnlessDontDisposeAndActionsReachTheLifeCycle) {
    auto* p = Picture(0, 0);
    EXPECT_EQ(p->DoAction("show", nullptr), 1);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_EQ(p->DoAction("hide", nullptr), 1);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_FALSE(p->IsLoaded());
    // With k_DontDispose both Hide and the "kill" action hide the element but leave it loaded,
    // where a plain element is unloaded by hiding.
    auto* kept = Picture(0, 0, k_DontDispose);
    kept->Show();
    kept->Hide();
    EXPECT_TRUE(kept->IsLoaded());
    kept->Show();
    EXPECT_EQ(kept->DoAction("kill", nullptr), 1);
    EXPECT_FALSE(kept->IsVisible());
    EXPECT_TRUE(kept->IsLoaded());
}

TEST_F(TranslucentTest, DrawingIntoTheStageMovesByItsOriginAndRecordsTheUpdate) {
    gUseDirectDraw = true;
    auto* stage = new TWinStage("Stage", 0);
    gStage = stage;
    stage->CreateDirectDraw(stage->GetWindow());
    stage->ShowWindow();
    stage->SetOrigin(8, 4);
    TPixel black = TPixel::From16(0);
    // Black beneath makes the half-covered red exactly 0x8000, with no blue mixed in.
    stage->GetCompositionBuffer()->Fill(&black);
    auto* p = Picture(0, 0);
    p->Load();
    const size_t before = stage->GetUpdateList()->GetCount();
    // The part starts at column 1, so the half-covered pixel comes first. The origin (8, 4) moves
    // (10, 20) to (18, 24), and the recorded rectangle must be the moved one.
    p->Blend(stage, 10, 20, 1, 0, 3, 2);
    TBuffer* composition = stage->GetCompositionBuffer();
    EXPECT_EQ(composition->GetValue(18, 24).Value16(), 0x8000);
    EXPECT_EQ(composition->GetValue(19, 24).Value16(), 0xF800);
    EXPECT_EQ(composition->GetValue(10, 20).Value16(), 0);
    ASSERT_EQ(stage->GetUpdateList()->GetCount(), before + 1);
    // New rectangles are expected at the end of the list, so the walk runs through to the last
    // node.
    TListIteratorForward<TRect> it(stage->GetUpdateList());
    TRect last;
    while (auto* node = it.Next())
        last = node->data;
    EXPECT_EQ(last, TRect(18, 24, 3, 2));
    // The stage goes first, then the pointer to it is cleared, and only then is DirectDraw
    // released.
    delete stage;
    gStage = nullptr;
    TDDBuffer display;
    display.ReleaseDirectDraw();
}

} // namespace

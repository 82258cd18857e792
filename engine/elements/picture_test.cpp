/*
 * Checks pictures from file to screen: small files are written to a temporary media folder, loaded
 * into 16-bit buffers and compared pixel by pixel. The tests cover loading and its failures,
 * sharing between copies, hit tests, drawing, overlap and creation from descriptions. Script logs
 * and the stage's invalidated rectangles show the order and extent of side effects. Most tests use
 * the same 4 by 3 sample, whose pixels tell left from right and top from bottom, so a wrong mirror
 * or offset shows up.
 */
#include "engine/elements/picture.h"

#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/element_test_support.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"
#include "picturekit/test_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace elementtest;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
// The same colours as the buffers hold them, in 5-6-5 format: 0xFFFF0000 is read back as 0xF800.
// Green is the colour key, so a green pixel counts as transparent.
constexpr uint16_t kRed16 = 0xF800, kKey16 = 0x07E0, kBlue16 = 0x001F, kBlack16 = 0;

// A 4 x 3 picture: its left column is the key colour, its bottom-right pixel blue, the rest red.
uint32_t Sample(int32_t x, int32_t y) {
    // Tested first, so the key column runs the full height: rows 0 and 1 are key, red, red, red,
    // and row 2 is key, red, red, blue.
    if (x == 0)
        return kGreen;
    return (x == 3 && y == 2) ? kBlue : kRed;
}

// Gives each test a freshly written sample and one scene, with helpers that make named pictures
// whose scripts are logged.
class PictureTest : public MediaElementTest {
protected:
    PictureTest() : MediaElementTest(true) {}
    void SetUp() override {
        MediaElementTest::SetUp();
        // Written again before each test, so a test may remove the file without disturbing the
        // others.
        Write("Media/Pics/sample.plr", 4, 3, Sample);
        fScene = NewScene();
    }
    void Write(const std::string& relative, int32_t w, int32_t h,
               std::function<uint32_t(int32_t, int32_t)> at) {
        WritePlanar(relative, w, h, std::move(at));
    }
    // Taking the file away proves that a later successful load came from shared pixels.
    void Remove(const std::string& relative) { std::filesystem::remove(fRoot + relative); }
    VLPicture* Picture(const std::string& name, long x, long y, uint32_t flags = 0,
                       const char* file = "Pics\\sample.plr") {
        // Neither loaded nor shown yet, so the log stays empty until the test acts.
        auto* picture = new VLPicture(file, x, y, long(flags), fScene, 0);
        picture->SetScriptName(name.c_str());
        fScripts.Bind(picture, name);
        return picture;
    }
    VLPicture* Copy(VLPicture* source, const std::string& name, long x, long y, uint32_t flags = 0) {
        // The copy gets file name and group from source, but its own position, flags and script
        // name.
        auto* picture = new VLPicture(source, x, y, long(flags), fScene, 0);
        fScripts.Bind(picture, name);
        return picture;
    }
    TPixel Key() const { return fStage.fKey; }
    static uint16_t PixelOf(VLPicture* p, int32_t x, int32_t y) {
        // Reads the buffer directly, so coordinates are the source's: position and mirror flags
        // play no part. The picture must be loaded, since GetBuffer is null otherwise.
        return p->GetBuffer()->GetValue(x, y).Value16();
    }
    // An 8 x 4 memory buffer of black to draw into.
    static std::unique_ptr<TBuffer> Canvas() {
        auto canvas = std::make_unique<TBuffer>();
        canvas->Create(8, 4);
        // Black occurs nowhere in the sample, so an untouched canvas pixel cannot be mistaken for
        // a drawn one, not even for a key pixel copied opaquely.
        TPixel black = TPixel::From16(kBlack16);
        canvas->Fill(&black);
        return canvas;
    }
    static std::vector<uint16_t> Row(TBuffer* b, int32_t y, int32_t from, int32_t count) {
        std::vector<uint16_t> out;
        for (int32_t x = from; x < from + count; ++x)
            out.push_back(b->GetValue(x, y).Value16());
        return out;
    }
    static bool Has(const Strings& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TScene* fScene = nullptr;
};

TEST_F(PictureTest, LoadReadsThePictureFromTheMediaFolderIntoAScreenBuffer) {
    VLPicture* picture = Picture("pic", 10, 20);
    // Construction reads nothing; the buffer appears with Load.
    EXPECT_EQ(picture->GetBuffer(), nullptr);
    EXPECT_TRUE(picture->IsType(FourCC("PICT")));
    EXPECT_TRUE(picture->IsType(FourCC("GRPC")));
    EXPECT_EQ(picture->GetTypeTag(), FourCC("PICT"));
    picture->Load();
    ASSERT_TRUE(picture->IsLoaded());
    ASSERT_NE(picture->GetBuffer(), nullptr);
    EXPECT_TRUE(picture->GetBuffer()->IsType(FourCC("CMBF")));
    TRect bounds;
    picture->GetBounds(bounds);
    // The position comes from the constructor, the size from the file.
    EXPECT_EQ(bounds, TRect(10, 20, 4, 3));
    EXPECT_EQ(picture->GetPosition().x, 10);
    EXPECT_EQ(PixelOf(picture, 0, 0), kKey16);
    EXPECT_EQ(PixelOf(picture, 1, 0), kRed16);
    EXPECT_EQ(PixelOf(picture, 3, 2), kBlue16);
    // A second Load returns at once, which is why the log holds a single "pic load".
    picture->Load();
    EXPECT_EQ(TakeLog(), (Strings{"pic load"}));

    // k_FastMedia looks in the fast folder.
    Write("Fast/Pics/fast.plr", 2, 2, [](int32_t, int32_t) { return kRed; });
    VLPicture* fast = Picture("fast", 0, 0, k_FastMedia, "Pics\\fast.plr");
    fast->Load();
    EXPECT_TRUE(fast->IsLoaded());
    // Has the same file name as the loaded picture but no k_FastMedia. The load fails, which shows
    // that the media path does not fall back to the fast folder and that pixels are shared by copy
    // group, not by file name.
    VLPicture* slow = Picture("slow", 0, 0, 0, "Pics\\fast.plr");
    slow->Load();
    EXPECT_FALSE(slow->IsLoaded());
}

TEST_F(PictureTest, AMissingPictureStaysUnloadedAndEveryRoadTriesAgain) {
    VLPicture* missing = Picture("missing", 0, 0, 0, "Pics\\none.plr");
    // Show gives up when its Load fails, so the picture is neither filed as visible nor given a
    // "show" script.
    missing->Show();
    EXPECT_FALSE(missing->IsLoaded());
    EXPECT_FALSE(missing->IsVisible());
    EXPECT_EQ(missing->GetBuffer(), nullptr);
    EXPECT_EQ(testsupport::LastDiagnostic(), "'Pics\\none.plr' VLPicture: could not load picture");
    EXPECT_FALSE(missing->HitTest(0, 0, Key()));
    auto canvas = Canvas();
    // Draw and Clear each try the file again and then return without touching a buffer; the empty
    // log confirms that a failed load runs no script.
    missing->Draw(canvas.get(), 0, 0, TRect(0, 0, 1, 1), Key());
    missing->Clear();
    EXPECT_EQ(TakeLog(), Strings{});

    VLPicture nameless;
    nameless.Load();
    EXPECT_FALSE(nameless.IsLoaded());
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLPicture: could not load picture");
}

// Hit tests by pixel against the key, by rectangle with k_Opaque or k_OpaqueHit, mirrored with
// k_FlipX and k_FlipY, and only inside the hot rectangle when one is set.
TEST_F(PictureTest, HitTestsFollowPixelsKeyMirroringAndHotRectangle) {
    // The picture stands at (10, 20) and covers columns 10 to 13 and rows 20 to 22. With both
    // mirrors, (13, 22) is local (3, 2) and reads source (0, 0), a key pixel.
    struct Case {
        uint32_t flags;
        long x, y;
        bool hit;
    } cases[] = {
        {0, 11, 20, true},           // red
        {0, 10, 20, false},          // key
        {0, 14, 20, false},          // right of the bounds
        {0, 10, 23, false},          // below the bounds
        {k_Opaque, 10, 20, true},    // key, opaque copy
        {k_OpaqueHit, 10, 21, true}, // key, whole rectangle hit
        {k_FlipX, 13, 20, false},    // right-most column shows source column 0
        {k_FlipX, 10, 20, true},     // left-most column shows source column 3
        {k_FlipY, 10, 20, false},    // the key column stays on the left
        {k_FlipX | k_FlipY, 13, 22, false},
        {k_OpaqueHit, 14, 20, false}, // outside stays outside
    };
    for (const Case& c : cases) {
        VLPicture* picture = Picture("pic", 10, 20, c.flags);
        picture->Load();
        EXPECT_EQ(picture->HitTest(c.x, c.y, Key()), c.hit)
            << std::hex << c.flags << " " << c.x << "," << c.y;
        delete picture;
    }

    VLPicture* hot = Picture("hot", 10, 20);
    // (11, 20) is a red pixel, yet an unloaded picture is never hit, and testing does not load it.
    EXPECT_FALSE(hot->HitTest(11, 20, Key()));
    hot->Load();
    // In the picture's own coordinates and larger than what is left of it: of columns 2 to 6 only
    // 2 and 3 exist. The sensitive area is therefore scene columns 12 to 13 and rows 21 to 22, and
    // (14, 22) misses although the hot rectangle reaches it.
    hot->SetHotRect(TRect(2, 1, 5, 5));
    EXPECT_FALSE(hot->HitTest(11, 21, Key()));
    EXPECT_TRUE(hot->HitTest(12, 21, Key()));
    EXPECT_TRUE(hot->HitTest(13, 22, Key()));
    EXPECT_FALSE(hot->HitTest(12, 20, Key()));
    EXPECT_FALSE(hot->HitTest(14, 22, Key()));
    hot->ClearHotRect();
    EXPECT_TRUE(hot->HitTest(11, 20, Key()));
}

TEST_F(PictureTest, DrawCopiesKeyedOrOpaqueMirroredAndInsideTheHotRectangle) {
    // Drawing at column 1 leaves column 0 black as a check on the left edge. The last case asks
    // for the top row of a picture mirrored vertically: 3 - 0 - 1 = 2, so source row 2 with its
    // blue pixel appears.
    struct Case {
        uint32_t flags;
        TRect src;
        std::vector<uint16_t> row0; // canvas columns 0..5 of row 0 after drawing at (1, 0)
    } cases[] = {
        {0, TRect(0, 0, 4, 3), {kBlack16, kBlack16, kRed16, kRed16, kRed16, kBlack16}},
        {k_Opaque, TRect(0, 0, 4, 3), {kBlack16, kKey16, kRed16, kRed16, kRed16, kBlack16}},
        {k_Opaque | k_FlipX, TRect(0, 0, 4, 3), {kBlack16, kRed16, kRed16, kRed16, kKey16, kBlack16}},
        // The left half of a mirrored picture is the right half of its source, mirrored.
        {k_Opaque | k_FlipX, TRect(0, 0, 2, 3), {kBlack16, kRed16, kRed16, kBlack16, kBlack16, kBlack16}},
        {k_Opaque | k_FlipY, TRect(0, 0, 4, 1), {kBlack16, kKey16, kRed16, kRed16, kBlue16, kBlack16}},
    };
    for (const Case& c : cases) {
        VLPicture* picture = Picture("pic", 0, 0, c.flags);
        auto canvas = Canvas();
        // The picture has not been loaded; Draw does it on demand.
        picture->Draw(canvas.get(), 1, 0, c.src, Key());
        EXPECT_TRUE(picture->IsLoaded());
        EXPECT_EQ(Row(canvas.get(), 0, 0, 6), c.row0) << std::hex << c.flags;
        delete picture;
    }

    // With a hot rectangle only its part of the source is drawn, where it lies.
    VLPicture* hot = Picture("hot", 0, 0, k_Opaque);
    // Meets the source in (2, 1, 2, 2). Drawn at (1, 0), that part lands on canvas columns 3 and 4
    // from row 1 down, so row 0 stays black.
    hot->SetHotRect(TRect(2, 1, 9, 9));
    auto canvas = Canvas();
    hot->Draw(canvas.get(), 1, 0, TRect(0, 0, 4, 3), Key());
    EXPECT_EQ(Row(canvas.get(), 0, 0, 6), (std::vector<uint16_t>(6, kBlack16)));
    EXPECT_EQ(Row(canvas.get(), 2, 0, 6),
              (std::vector<uint16_t>{kBlack16, kBlack16, kBlack16, kRed16, kBlue16, kBlack16}));
    canvas = Canvas();
    // Source columns 0 and 1 do not reach the hot rectangle, which starts at column 2, so nothing
    // is drawn.
    hot->Draw(canvas.get(), 1, 0, TRect(0, 0, 2, 3), Key());
    EXPECT_EQ(Row(canvas.get(), 2, 0, 6), (std::vector<uint16_t>(6, kBlack16)));
}

// Copies share one buffer: loading a copy reads nothing, the pixels stay while any copy holds
// them and go with the last.
TEST_F(PictureTest, CopyGroupsShareThePixelsAndTheLastLoadedCopyFreesThem) {
    VLPicture* first = Picture("first", 0, 0);
    VLPicture* second = Copy(first, "second", 30, 40);
    EXPECT_STREQ(second->GetFileName(), "Pics\\sample.plr");
    EXPECT_EQ(second->GetPosition().x, 30);
    first->Load();
    Remove("Media/Pics/sample.plr");
    // Can only succeed by sharing, because the file is gone.
    second->Load();
    ASSERT_TRUE(second->IsLoaded());
    EXPECT_EQ(second->GetBuffer(), first->GetBuffer());
    TRect bounds;
    second->GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(30, 40, 4, 3));

    // The holders go from two to one; first loses its pointer while second keeps the pixels.
    first->Unload();
    EXPECT_EQ(first->GetBuffer(), nullptr);
    EXPECT_EQ(PixelOf(second, 1, 0), kRed16);
    EXPECT_EQ(testsupport::LastDiagnostic(), "Unloading picture Pics\\sample.plr");

    // A third copy, made later, still shares what the group holds.
    VLPicture* third = Copy(first, "third", 0, 0);
    third->Load();
    EXPECT_EQ(third->GetBuffer(), second->GetBuffer());
    // Deleting a holder counts as letting go, but runs no "unload" script, so the log below has no
    // such line for second.
    delete second;
    EXPECT_EQ(PixelOf(third, 3, 2), kBlue16);
    third->Unload();
    EXPECT_EQ(third->GetBuffer(), nullptr);

    // Nothing holds the pixels now, and the file is gone: loading reads again and fails.
    first->Load();
    EXPECT_FALSE(first->IsLoaded());
    EXPECT_EQ(TakeLog(),
              (Strings{"first load", "second load", "first unload", "third load", "third unload"}));
}

TEST_F(PictureTest, TheLastCopyGivesBackTheEngineMemoryOfThePixels) {
    unsigned long before = GetMemoryInUse();
    {
        VLPicture first("Pics\\sample.plr", 0, 0, 0, nullptr, 0);
        VLPicture second(&first, 0, 0, 0, nullptr, 0);
        first.Load();
        second.Load();
        unsigned long loaded = GetMemoryInUse();
        EXPECT_GT(loaded, before);
        first.Unload();
        // Unloading one of two holders frees nothing, so the figure must not move at all.
        EXPECT_EQ(GetMemoryInUse(), loaded);
    }
    EXPECT_EQ(GetMemoryInUse(), before);
}

TEST_F(PictureTest, ClearingASharedBufferClearsEveryCopy) {
    VLPicture* first = Picture("first", 0, 0);
    VLPicture* second = Copy(first, "second", 10, 0);
    first->Show();
    second->Show();
    fStage.fInvalid.clear();
    second->Clear();
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLPicture::Clear");
    EXPECT_EQ(PixelOf(first, 1, 0), kKey16);
    EXPECT_EQ(PixelOf(first, 3, 2), kKey16);
    // Every pixel now equals the key, so a spot that was red no longer hits.
    EXPECT_FALSE(first->HitTest(1, 0, Key()));
    // Only the copy that was cleared asks for a redraw, though first shares the changed pixels.
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(10, 0, 4, 3)}));
}

TEST_F(PictureTest, ShowHideAndKillFollowTheLifeCycle) {
    VLPicture* picture = Picture("pic", 5, 5);
    // Kill on a picture that was never shown does nothing, not even run the "kill" script.
    picture->Kill();
    EXPECT_EQ(TakeLog(), Strings{});
    fStage.fInvalid.clear();
    picture->Show();
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_TRUE(fScene->GetVisibleList()->FindNode(picture));
    // One rectangle, already with the loaded size, because Show loads before it invalidates.
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(5, 5, 4, 3)}));
    picture->Show();
    picture->Hide();
    EXPECT_FALSE(picture->IsLoaded());
    EXPECT_EQ(picture->GetBuffer(), nullptr);
    EXPECT_FALSE(fScene->GetVisibleList()->FindNode(picture));
    // The second Show adds no line. "hide" runs before "unload", so the hide script runs before
    // the pixels are released.
    EXPECT_EQ(TakeLog(), (Strings{"pic load", "pic show", "pic hide", "pic unload"}));

    // k_DontDispose keeps the pixels over a hide.
    VLPicture* kept = Picture("kept", 5, 5, k_DontDispose);
    EXPECT_EQ(kept->DoAction("show", nullptr), 1);
    EXPECT_EQ(kept->DoAction("hide", nullptr), 1);
    EXPECT_TRUE(kept->IsLoaded());
    EXPECT_NE(kept->GetBuffer(), nullptr);
    // Unloading a visible picture kills it first.
    kept->Show();
    EXPECT_EQ(kept->DoAction("unload", nullptr), 1);
    EXPECT_FALSE(kept->IsVisible());
    // Unloading a visible picture runs "kill" in place of "hide", and before "unload".
    EXPECT_EQ(TakeLog(),
              (Strings{"kept load", "kept show", "kept hide", "kept show", "kept kill", "kept unload"}));
}

TEST_F(PictureTest, KillingThePictureUnderTheMouseHandsTheHoverOn) {
    VLPicture* back = Picture("back", 0, 0, k_OpaqueHit);
    VLPicture* front = Picture("front", 0, 0);
    back->Show();
    front->Show();
    // (1, 1) is red in front, so front is hit first; back lies under it and hits with its whole
    // rectangle.
    MoveMouse(1, 1);
    EXPECT_EQ(gMouseOverGraphic, front);
    TakeLog();
    front->Kill();
    EXPECT_EQ(gMouseOverGraphic, back);
    EXPECT_EQ(TakeLog(), (Strings{"front mouse leave", "front kill"}));
    // A picture deleted while shown leaves the VISIBLE list and the hover.
    MoveMouse(0, 0);
    delete back;
    EXPECT_EQ(gMouseOverGraphic, nullptr);
    EXPECT_EQ(fScene->GetVisibleList()->GetCount(), 0);
}

TEST_F(PictureTest, MirrorSettersRedrawOnlyAShownPictureThatChanges) {
    VLPicture* picture = Picture("pic", 0, 0);
    fStage.fInvalid.clear();
    picture->SetFlipX();
    EXPECT_TRUE(picture->GetFlags() & k_FlipX);
    EXPECT_TRUE(fStage.fInvalid.empty());
    picture->Show();
    fStage.fInvalid.clear();
    // The flag is already set, so nothing changes and nothing is redrawn.
    picture->SetFlipX();
    EXPECT_TRUE(fStage.fInvalid.empty());
    picture->SetFlipY();
    EXPECT_TRUE(picture->GetFlags() & k_FlipY);
    picture->ClearFlipY();
    EXPECT_FALSE(picture->GetFlags() & k_FlipY);
    picture->ClearFlipX();
    EXPECT_FALSE(picture->GetFlags() & k_FlipX);
    // One redraw each for setting the vertical mirror, clearing it and clearing the horizontal
    // one.
    EXPECT_EQ(fStage.fInvalid.size(), 3u);
}

TEST_F(PictureTest, OverlapsTestsPixelsThatAreNotTheKeyInBoth) {
    VLPicture* a = Picture("a", 0, 0);
    // Needed here, since Overlaps loads only its argument and answers false when its own picture
    // has no buffer.
    a->Load();
    struct Case {
        long x, y;
        bool overlaps;
    } cases[] = {
        {4, 0, false},  // side by side
        {3, 0, false},  // a's red column 3 meets b's key column
        {2, 0, true},   // a's column 3 meets b's red column 1
        {-3, 0, false}, // a's key column meets b's column 3
        {1, 2, true},   // one row: a's red (1..3, 2) meets b's red (1..2, 0)
        {0, 3, false},  // below
    };
    for (const Case& c : cases) {
        VLPicture* b = Picture("b", c.x, c.y);
        EXPECT_EQ(a->Overlaps(b, Key()), c.overlaps) << c.x << "," << c.y;
        // True even for pairs that merely touch, because the load comes before the comparison of
        // bounds.
        EXPECT_TRUE(b->IsLoaded());
        delete b;
    }
    EXPECT_FALSE(a->Overlaps(nullptr, Key()));
    VLPicture* missing = Picture("missing", 0, 0, 0, "Pics\\none.plr");
    // The load fails and leaves no buffer, which counts as no overlap.
    EXPECT_FALSE(a->Overlaps(missing, Key()));

    // Red then key: a mirrored copy over it shows key over red and red over key.
    Write("Media/Pics/bar.plr", 2, 1, [](int32_t x, int32_t) { return x == 0 ? kRed : kGreen; });
    VLPicture* bar = Picture("bar", 0, 0, 0, "Pics\\bar.plr");
    bar->Load();
    VLPicture* same = Picture("same", 0, 0, 0, "Pics\\bar.plr");
    VLPicture* mirrored = Picture("mirrored", 0, 0, k_FlipX, "Pics\\bar.plr");
    EXPECT_TRUE(bar->Overlaps(same, Key()));
    // bar is red, key and the mirrored one shows key, red, so in neither column do two red pixels
    // meet.
    EXPECT_FALSE(bar->Overlaps(mirrored, Key()));
    // With both mirrored the red pixels share a column again.
    bar->SetFlipX();
    EXPECT_TRUE(bar->Overlaps(mirrored, Key()));
}

TEST_F(PictureTest, ObjectDescriptionsMakePicturesOfTheirKind) {
    VLPicture exemplar;
    TObjectDesc desc;
    desc.type = FourCC("pict");
    EXPECT_TRUE(exemplar.IsTypeOf(desc));
    desc.params = {{TObjectParam::kString, 0, "Pics\\sample.plr"},
                   {TObjectParam::kNumber, 7, nullptr},
                   {TObjectParam::kNumber, 8, nullptr},
                   {TObjectParam::kString, 0, "k_Opaque | k_DontDispose"}};
    auto* made = dynamic_cast<VLPicture*>(exemplar.CreateCopy(desc, fScene));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetFileName(), "Pics\\sample.plr");
    EXPECT_EQ(made->GetPosition().y, 8);
    // The flags text is parsed into bits, and the constructor adds k_Graphical.
    EXPECT_EQ(made->GetFlags(), uint32_t(k_Opaque | k_DontDispose | k_Graphical));
    EXPECT_TRUE(fScene->GetMediaList()->FindNode(made));

    // Three parameters no longer fit the expected file, x, y and flags, so the result is an empty
    // picture rather than null.
    desc.params.pop_back();
    VLExemplar* empty = exemplar.CreateCopy(desc, fScene);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLPicture::CreateCopy didn't get any Parameters");
    EXPECT_EQ(dynamic_cast<VLPicture*>(empty)->GetFileName(), nullptr);
    // The empty picture was made without owner, so the test has to delete it.
    delete empty;

    desc.type = FourCC("medm");
    EXPECT_FALSE(exemplar.IsTypeOf(desc));
    // Null is kept for a foreign type, so a caller can tell "not mine" from "mine, but badly
    // described".
    EXPECT_EQ(exemplar.CreateCopy(desc, fScene), nullptr);
}

} // namespace

namespace {

// The scene computes the source part of each visible picture from the area it redraws.
TEST_F(PictureTest, TheSceneDrawsItsShownPicturesThroughTheirKey) {
    VLPicture* picture = Picture("pic", 2, 1);
    VLPicture* mirrored = Picture("mirrored", 2, 1, k_FlipX);
    // mirrored stays hidden for now and must leave no trace in the first two drawings.
    picture->Show();
    auto canvas = Canvas();
    fScene->Draw(canvas.get(), TRect(0, 0, 8, 4), Key());
    // Canvas row 1 is the picture's row 0. Its key pixel falls on column 2 and leaves the black
    // there; red fills columns 3 to 5.
    EXPECT_EQ(Row(canvas.get(), 1, 0, 8), (std::vector<uint16_t>{kBlack16, kBlack16, kBlack16, kRed16, kRed16,
                                                                 kRed16, kBlack16, kBlack16}));
    // Only the part inside the area is drawn.
    canvas = Canvas();
    // The area starts at column 4, so only picture columns 2 and 3 are drawn, and they keep their
    // place on the canvas instead of moving to column 0.
    fScene->Draw(canvas.get(), TRect(4, 0, 4, 4), Key());
    EXPECT_EQ(Row(canvas.get(), 1, 0, 8), (std::vector<uint16_t>{kBlack16, kBlack16, kBlack16, kBlack16,
                                                                 kRed16, kRed16, kBlack16, kBlack16}));
    picture->Hide();
    mirrored->Show();
    canvas = Canvas();
    fScene->Draw(canvas.get(), TRect(0, 0, 8, 4), Key());
    // Canvas row 3 is the picture's row 2, mirrored to blue, red, red, key from column 2 on; the
    // key pixel leaves column 5 black.
    EXPECT_EQ(Row(canvas.get(), 3, 0, 8), (std::vector<uint16_t>{kBlack16, kBlack16, kBlue16, kRed16, kRed16,
                                                                 kBlack16, kBlack16, kBlack16}));
}

} // namespace

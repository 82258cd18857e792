/*
 * Builds the beauty menu on a tiny media folder written for each test, and checks its rules for
 * controls, layers, undo, pending definitions and rebuilding. The fixture writes pictures and
 * catalogs; Menu() then creates the menu, plays it and runs one idle pass. From there the tests
 * act through the radio buttons, the strips and the command handlers, and read the outcome from
 * the layers of the face picture. Layer() goes through the menu, so Menu() has to be called first.
 * The tool set is created before the menu and released after it, because the brush is found
 * through the shared type manager.
 */
#include "app/head_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/color_swatch.h"
#include "app/dpad.h"
#include "app/text_widgets.h"
#include "engine/elements/button.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/radio.h"
#include "picturekit/brush_tool.h"
#include "picturekit/effect_layers.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/standard_tools.h"
#include "picturekit/test_pixels.h"
#include "picturekit/type_manager.h"

using elementtest::MediaElementTest;

namespace {

// Gives the same opaque colour for all positions. The tests tell these pictures apart by their
// size, not by their content.
uint32_t Solid(int32_t, int32_t) {
    return 0xFF8040C0u;
}

// A small media folder of the beauty menu: every picture it shows, the seven catalogs with
// thumbnails, item pictures and nameplates. Buttons keep their missing pictures: they load empty.
class HeadMenuTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        fTools = std::make_unique<StandardToolSet>();
        for (const char* name : {"beauty", "playmovie", "hatbanner", "hairbanner", "glassbanner", "eyebanner",
                                 "blushbanner", "lipbanner", "jewelbanner", "brush_plate", "color_mask",
                                 "small", "medium", "large", "move", "custom_np"})
            Picture(std::string("FaceMenu/") + name + ".plr", 20, 10);
        WritePlanar("Media/FaceMenu/selectf.plr", 70, 8, [](int32_t, int32_t) { return 0x80FFFFFFu; });
        // Stuff lines: id, thumbnail, picture, x, y, nameplate.
        Catalog("Hats", "hats",
                {"1,Hats\\t1.plr,Hats\\p1.plr,30,40,Hats\\n1.plr",
                 "2,Hats\\t2.plr,Hats\\p2.plr,5,6,Hats\\n2.plr",
                 "3,Hats\\t3.plr,Hats\\gone.plr,0,0,Hats\\n3.plr"});
        Catalog("Glasses", "glasses", {"1,Glasses\\t1.plr,Glasses\\p1.plr,1,2,Glasses\\n1.plr"});
        Catalog("Jewelry", "jewelry", {"1,Jewelry\\t1.plr,Jewelry\\p1.plr,1,2,Jewelry\\n1.plr"});
        // A hair line has one field more than a stuff line, between the picture and the position;
        // it is left empty here.
        Catalog("Hairstyles", "hair", {"1,Hairstyles\\t1.plr,Hairstyles\\p1.plr,,3,4,Hairstyles\\n1.plr"});
        // The first eye shadow has no nameplate, so it cannot be chosen and the strip starts on
        // the second. The three numbers are the colour: 90, 140, 220 is 0x5A8CDC, and 10, 20, 30
        // is 0x0A141E.
        Catalog("EyeShadow", "eyeshadow",
                {"1,EyeShadow\\t1.plr,,10,20,30,", "2,EyeShadow\\t2.plr,,90,140,220,EyeShadow\\n2.plr",
                 "3,EyeShadow\\t3.plr,,10,20,30,EyeShadow\\n2.plr"});
        Catalog("Blush", "blush", {"1,Blush\\t1.plr,230,120,130,Blush\\n1.plr"});
        // The colour 200, 20, 40 is 0xC81428. The 40 after it is the opacity in percent, which
        // arrives at the layer as 0.4.
        Catalog("Lipstick", "lipstick", {"4,Lipstick\\t4.plr,200,20,40,40,Lipstick\\n4.plr"});
        // The two hats differ in width, 50 and 40, so a test can tell from the buffer which one is
        // on. The third hat's picture, gone.plr, is left unwritten for the test of unreadable
        // pictures.
        Picture("Hats/p1.plr", 50, 20);
        Picture("Hats/p2.plr", 40, 10);
        Picture("Hats/n1.plr", 120, 30);
        Picture("Hats/n2.plr", 60, 20);
        Picture("Hairstyles/p1.plr", 90, 100);
    }
    void TearDown() override {
        // The menu goes before the tools it uses, and both go before the base fixture takes its
        // own setup down.
        fMenu.reset();
        fTools.reset();
        MediaElementTest::TearDown();
    }
    void Picture(const std::string& relative, int32_t w, int32_t h) {
        WritePlanar("Media/" + relative, w, h, Solid);
    }
    // Writes the catalog's .idx file and a 64 by 51 thumbnail for each line, so a line added to a
    // catalog brings its thumbnail with it.
    void Catalog(const std::string& folder, const std::string& file, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
            // Cuts out the text between the first and second comma. In "1,Hats\t1.plr,..." the
            // commas stand at 1 and 13, so 11 characters from position 2 give "Hats\t1.plr".
            const std::string thumb =
                line.substr(line.find(',') + 1, line.find(',', line.find(',') + 1) - line.find(',') - 1);
            std::string path = thumb;
            // The catalog keeps its backslashes, but the file is created on the host's disk, where
            // the path needs forward slashes.
            std::replace(path.begin(), path.end(), '\\', '/');
            Picture(path, 64, 51);
        }
        // Binary mode keeps the line ends exactly as composed above, on whatever system the test
        // runs.
        std::ofstream(fRoot + "Media/" + folder + "/" + file + ".idx", std::ios::binary) << text;
    }
    // The fixture owns the menu. A second call replaces it, and pointers obtained from the first
    // are then no longer valid.
    GMHeadMenu* Menu() {
        fMenu = std::make_unique<GMHeadMenu>(0);
        fMenu->Play();
        fMenu->Idle();
        return fMenu.get();
    }
    // Looks the layer up each time it is called. After an undo or redo, call it again instead of
    // keeping an earlier pointer.
    LayerImp* Layer(long id) { return fMenu->facePicture->GetLayerManager().FindLayerById(id); }
    static TRect Bounds(VLGraphic* g) {
        TRect r;
        g->GetBounds(r);
        return r;
    }
    // A control that has not been created counts as not shown, so the tests need not distinguish a
    // missing one from a hidden one.
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }

    std::unique_ptr<StandardToolSet> fTools;
    std::unique_ptr<GMHeadMenu> fMenu;
};

TEST_F(HeadMenuTest, FirstVisitShowsTheHairStripAndTheMoveControls) {
    GMHeadMenu* menu = Menu();
    EXPECT_EQ(menu->currentView, menu->hairView);
    EXPECT_TRUE(menu->hairView->GetState() & kScenePlaying);
    EXPECT_FALSE(menu->hatsView->GetState() & kScenePlaying);
    EXPECT_TRUE(Shown(menu->dpad));
    EXPECT_TRUE(Shown(menu->moveLabel));
    EXPECT_FALSE(Shown(menu->customButton));
    EXPECT_FALSE(Shown(menu->swatchMask));
    EXPECT_FALSE(Shown(menu->swatch));
    EXPECT_FALSE(Shown(menu->brushPlate));
    EXPECT_FALSE(Shown(menu->mediumBrushRadio));
    EXPECT_FALSE(Shown(menu->mediumLabel));
    for (VLPicture* banner : {menu->hatsBanner, menu->glassesBanner, menu->eyesBanner, menu->blushBanner,
                              menu->lipsBanner, menu->jewelryBanner})
        EXPECT_FALSE(Shown(banner));
    EXPECT_TRUE(Shown(menu->hairBanner));
    EXPECT_STREQ(menu->pictureView->GetCursor(), "hand");
    EXPECT_TRUE(menu->introOffered);
    EXPECT_FALSE(Shown(menu->undoButton));
    EXPECT_FALSE(Shown(menu->redoButton));
    // The backdrop is white and shown, and nothing of it is an undo step.
    EXPECT_TRUE(Layer(kFaceBackdropLayer)->IsVisible());
    EXPECT_EQ(kittest::Get(*Layer(kFaceBackdropLayer)->GetBuffer(), 5, 5), 0xFFFFFFFFu);
    EXPECT_FALSE(menu->controller->CanUndo());
    // The eye shadow and blush strips start on their first item with a nameplate.
    EXPECT_EQ(menu->eyeshadowView->GetSelectedId(), 2);
    EXPECT_EQ(menu->blushView->GetSelectedId(), 1);
}

// One menu goes through the categories in turn, so each step also proves that the controls of the
// category before it have been put away.
TEST_F(HeadMenuTest, EachCategorySetsItsControlsToolAndBanner) {
    GMHeadMenu* menu = Menu();
    menu->eyesRadio->SetOn(true);
    EXPECT_EQ(menu->currentView, menu->eyeshadowView);
    EXPECT_TRUE(Shown(menu->customButton));
    EXPECT_TRUE(Shown(menu->swatch));
    EXPECT_TRUE(Shown(menu->swatchMask));
    EXPECT_TRUE(Shown(menu->brushPlate));
    EXPECT_TRUE(Shown(menu->smallBrushRadio) && Shown(menu->mediumBrushRadio) &&
                Shown(menu->largeBrushRadio));
    EXPECT_FALSE(Shown(menu->dpad));
    EXPECT_FALSE(Shown(menu->moveLabel));
    // The brush starts at medium, and of the three size labels just the chosen one is on show.
    EXPECT_TRUE(Shown(menu->mediumLabel));
    EXPECT_FALSE(Shown(menu->smallLabel));
    EXPECT_FALSE(Shown(menu->largeLabel));
    EXPECT_TRUE(Shown(menu->eyesBanner));
    EXPECT_FALSE(Shown(menu->hairBanner));
    EXPECT_STREQ(menu->pictureView->GetCursor(), "brushmu_m");
    auto* brush = dynamic_cast<BrushTool*>(
        TypeManager<long, ToolInterface>::Instance()->Lookup(BrushTool::GetClassType()));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetLayerId(), kFaceEyeShadowLayer);
    EXPECT_EQ(brush->GetBrush(), long(FourCC("MmuB")));
    // The selected eye shadow's colour came back with the category.
    EXPECT_EQ(menu->eyeshadowColor, 0x5A8CDCu);
    EXPECT_EQ(brush->GetColor(), 0x5A8CDCu);
    EXPECT_EQ(menu->swatch->GetColor(), 0x5A8CDCu);
    // The strip that was left is marked to stop and finishes in a later pass. No idle pass has run
    // since the switch, so the mark is still there.
    EXPECT_TRUE(menu->hairView->GetState() & kSceneStopPending);

    menu->smallBrushRadio->SetOn(true);
    EXPECT_STREQ(menu->pictureView->GetCursor(), "brushmu_s");
    EXPECT_TRUE(Shown(menu->smallLabel));
    EXPECT_FALSE(Shown(menu->mediumLabel));

    menu->lipsRadio->SetOn(true);
    EXPECT_TRUE(Shown(menu->customButton));
    EXPECT_FALSE(Shown(menu->brushPlate));
    // The small brush is still the last one chosen, but its label has to disappear along with the
    // brushes.
    EXPECT_FALSE(Shown(menu->smallLabel));
    EXPECT_STREQ(menu->pictureView->GetCursor(), "pointer");
    EXPECT_TRUE(Shown(menu->lipsBanner));
    EXPECT_EQ(menu->swatch->GetColor(), 0xFF1010u); // the lipstick layer's colour

    menu->hatsRadio->SetOn(true);
    EXPECT_TRUE(Shown(menu->dpad));
    EXPECT_STREQ(menu->pictureView->GetCursor(), "hand");
    EXPECT_EQ(menu->currentView, menu->hatsView);
    long layer = 0;
    // The id comes back through the argument, and the return value tells whether there is a
    // current layer at all.
    ASSERT_TRUE(menu->GetCurrentLayerId(layer));
    EXPECT_EQ(layer, kFaceHatLayer);
    TScene* view = nullptr;
    menu->GetCurrentView(&view);
    EXPECT_EQ(view, menu->hatsView);
}

// Layers without a strip of items give null, so callers have to test the result. The casts bring
// the strips to the interface type, whose address within the object may differ from the strip's
// own.
TEST_F(HeadMenuTest, ViewsForLayers) {
    GMHeadMenu* menu = Menu();
    EXPECT_EQ(menu->GetViewForLayer(17), static_cast<GMItemViewInterface*>(menu->blushView));
    EXPECT_EQ(menu->GetViewForLayer(13), static_cast<GMItemViewInterface*>(menu->hairView));
    EXPECT_EQ(menu->GetViewForLayer(18), nullptr);
    EXPECT_EQ(menu->GetViewForLayer(21), nullptr);
}

// Follows two hats through select, undo and redo, checking that layer, strip and nameplate tell
// the same story after each step.
TEST_F(HeadMenuTest, AnItemGoesOnItsLayerAndUndoResyncsTheStrip) {
    GMHeadMenu* menu = Menu();
    menu->hatsRadio->SetOn(true);
    menu->hatsView->SelectItem(1, true);
    LayerImp* hat = Layer(kFaceHatLayer);
    EXPECT_TRUE(hat->IsVisible());
    EXPECT_EQ(hat->GetBuffer()->GetWidth(), 50);
    TPoint at;
    hat->GetPosition(at);
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    // The item's id is stored on the layer as user data. It is what links the layer back to the
    // strip when the strip has to be brought in line.
    EXPECT_EQ(hat->GetUserData(), 1);
    // A nameplate of 120 x 30 ends at (170, 417).
    ASSERT_NE(menu->nameplate, nullptr);
    // The plate is placed from its lower right corner: 170 - 120 = 50 and 417 - 30 = 387.
    EXPECT_EQ(Bounds(menu->nameplate).x, 50);
    EXPECT_EQ(Bounds(menu->nameplate).y, 387);
    menu->Idle();
    EXPECT_TRUE(Shown(menu->undoButton));
    EXPECT_FALSE(Shown(menu->redoButton));

    menu->hatsView->SelectItem(2, true);
    EXPECT_EQ(Layer(kFaceHatLayer)->GetBuffer()->GetWidth(), 40);
    menu->OnUndo(0);
    // Fetched again, because the earlier pointer may no longer be the layer in use after an undo.
    hat = Layer(kFaceHatLayer);
    EXPECT_EQ(hat->GetBuffer()->GetWidth(), 50);
    EXPECT_EQ(hat->GetUserData(), 1);
    // The strip is back on the first hat, without putting it on again.
    EXPECT_EQ(menu->hatsView->GetSelectedId(), 1);
    // Two hats were put on, yet one undo uses up what can be undone: a single step back is kept.
    EXPECT_FALSE(menu->controller->CanUndo());
    EXPECT_TRUE(menu->controller->CanRedo());
    menu->Idle();
    EXPECT_FALSE(Shown(menu->undoButton));
    EXPECT_TRUE(Shown(menu->redoButton));
    menu->OnRedo(0);
    EXPECT_EQ(Layer(kFaceHatLayer)->GetBuffer()->GetWidth(), 40);
    EXPECT_EQ(menu->hatsView->GetSelectedId(), 2);
    // The second hat's plate is 60 wide and ends at the same right edge: 170 - 60 = 110.
    EXPECT_EQ(Bounds(menu->nameplate).x, 110);
}

// A picture that cannot be loaded must leave the layer's visibility, buffer and item id as they
// were, and record no undo step.
TEST_F(HeadMenuTest, AnUnreadableItemPictureChangesNothing) {
    GMHeadMenu* menu = Menu();
    menu->hatsRadio->SetOn(true);
    EXPECT_FALSE(menu->controller->CanUndo());
    menu->showHideToggle->SetToggleState(1); // only the current layer shows
    menu->OnShowHide(0);
    // The hat layer is hidden on purpose beforehand, so that a failed item that still made its
    // layer visible would be noticed.
    menu->controller->HideLayer(kFaceHatLayer);
    menu->hatsView->SelectItem(3, true);
    LayerImp* hat = Layer(kFaceHatLayer);
    EXPECT_FALSE(hat->IsVisible());
    // A width of 1 and an item id of 0 are the values of a layer that has nothing on it.
    EXPECT_EQ(hat->GetBuffer()->GetWidth(), 1);
    EXPECT_EQ(hat->GetUserData(), 0);
    EXPECT_FALSE(menu->controller->CanUndo());
    GMStuffItem outside;
    outside.picture = "..\\Hats\\p1.plr";
    // A name that climbs out of the media folder with ".." is turned down, and so is a missing
    // item in the next line; both give false.
    EXPECT_FALSE(menu->PutItemOnFace(&outside, kFaceHatLayer, nullptr));
    EXPECT_FALSE(menu->PutItemOnFace(static_cast<GMStuffItem*>(nullptr), kFaceHatLayer, nullptr));
}

// An eye shadow is a colour for the brush, so selecting one changes what will be painted next and
// not what is already on the face.
TEST_F(HeadMenuTest, AnEyeShadowColourChangesNoPixels) {
    GMHeadMenu* menu = Menu();
    menu->eyesRadio->SetOn(true);
    GBuffer* before = Layer(kFaceEyeShadowLayer)->GetBuffer();
    const uint32_t pixel = kittest::Get(*before, 3, 3);
    menu->eyeshadowView->SelectItem(3, true);
    EXPECT_EQ(menu->eyeshadowColor, 0x0A141Eu);
    // Compares the buffer's address and then one of its pixels, which rules out both an exchanged
    // buffer and one painted over in place.
    EXPECT_EQ(Layer(kFaceEyeShadowLayer)->GetBuffer(), before);
    EXPECT_EQ(kittest::Get(*before, 3, 3), pixel);
    EXPECT_FALSE(menu->controller->CanUndo());
    // A colour without a nameplate cannot be chosen.
    menu->eyeshadowView->SelectItem(1, true);
    // The refused choice leaves the earlier selection standing and does not clear it.
    EXPECT_EQ(menu->eyeshadowView->GetSelectedId(), 3);
}

// A lipstick sets colour, opacity, visibility and the lipsColored mark as one change, and a single
// undo has to take all of them back.
TEST_F(HeadMenuTest, LipsticksSetOpacityAndColour) {
    GMHeadMenu* menu = Menu();
    menu->lipsRadio->SetOn(true);
    menu->lipstickView->SelectItem(4, true);
    auto* lipstick = dynamic_cast<TintLayer*>(Layer(kFaceLipstickLayer));
    ASSERT_NE(lipstick, nullptr);
    EXPECT_DOUBLE_EQ(lipstick->GetIntensity(), 0.4);
    EXPECT_EQ(lipstick->GetTintColor(), 0xC81428u);
    EXPECT_TRUE(lipstick->IsVisible());
    EXPECT_TRUE(menu->lipsColored);
    // Undone on a face without lipstick: hidden again, no selection, no nameplate.
    menu->OnUndo(0);
    EXPECT_FALSE(Layer(kFaceLipstickLayer)->IsVisible());
    EXPECT_FALSE(menu->lipsColored);
    EXPECT_EQ(menu->lipstickView->GetSelectedId(), -1);
    EXPECT_EQ(menu->nameplate, nullptr);
    // Without apply the layer never changes.
    menu->ApplyColorToLayer(0x123456, false);
    // This is the layer's colour from before the lipstick was chosen, so the undo has restored the
    // tint as well as hidden the layer.
    EXPECT_EQ(dynamic_cast<TintLayer*>(Layer(kFaceLipstickLayer))->GetTintColor(), 0xFF1010u);
}

// Needs no fixture, because the rule is a static function of the colour. The greys show its slope:
// up to 128 the opacity is 0.85, then it falls by 0.35 over 128 levels. Level 192 gives 0.85 -
// 0.175 = 0.675, and 255 gives 0.85 - 0.35 * 127 / 128 = 0.502734375. The pure red and green stay
// at 0.85.
TEST(HeadMenuRules, LipOpacityForFreeColours) {
    struct Case {
        unsigned long rgb;
        double opacity;
    } cases[] = {{0x000000, 0.85}, {0xFF0000, 0.85},        {0x00FF00, 0.85},
                 {0x808080, 0.85}, {0xFFFFFF, 0.502734375}, {0xC0C0C0, 0.675}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GMHeadMenu::LipOpacityForColor(c.rgb), c.opacity) << std::hex << c.rgb;
}

// Both kinds of slash count as separators. A path without one gives an empty name, even when it is
// a plain file name such as "face.cvb".
TEST_F(HeadMenuTest, DocumentNameIsTheTextAfterTheLastSeparator) {
    GMHeadMenu* menu = Menu();
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {{"C:\\Scrapbook\\My look.cvb", "My look.cvb"},
                 {"scrap/book/face.cvb", "face.cvb"},
                 {"face.cvb", ""},
                 {"", ""}};
    for (const Case& c : cases) {
        menu->SetDocumentName(c.path);
        // The name may be a null pointer, which is treated here as an empty text.
        EXPECT_STREQ(menu->GetDocumentName() ? menu->GetDocumentName() : "", c.shown) << c.path;
    }
}

// Captures the face into the menu's pending fields, changes all that was captured, and applies the
// note to get it back. The second half shows what is left once the note has been cleared.
TEST_F(HeadMenuTest, PendingDefinitionsAreCapturedAppliedAndCleared) {
    GMHeadMenu* menu = Menu();
    GMFacePictureController* c = menu->controller;
    GBuffer photo(TRect(0, 0, 100, 120), 32);
    kittest::Paint(photo, kittest::Pattern);
    c->SetLayer11Buffer(&photo);
    c->SetLayer12Buffer(&photo);
    Layer(kFacePhotoLayer)->SetPosition(TPoint(7, 8));
    Layer(kFaceLipAreaLayer)->SetPosition(TPoint(20, 30));
    menu->faceScale = 0.75;
    // The menu holds this photo through a plain pointer, so replacing it means deleting the old
    // one and setting the pointer, as is done further down.
    menu->importedPhoto = new GBuffer(TRect(0, 0, 10, 10), 32);
    c->SetModified(true);
    menu->CapturePendingDefines();
    ASSERT_NE(menu->pendingFace, nullptr);
    EXPECT_EQ(menu->pendingFace->GetWidth(), 100);
    EXPECT_EQ(menu->pendingFacePosition.x, 7);
    EXPECT_EQ(menu->pendingLipsPosition.y, 30);
    EXPECT_TRUE(menu->pendingModified);
    ASSERT_NE(menu->pendingPhotograph, nullptr);

    // The panels change the face; the note puts it back.
    GBuffer other(TRect(0, 0, 30, 30), 32);
    c->SetLayer11Buffer(&other);
    c->SetLayer12Buffer(&other);
    Layer(kFacePhotoLayer)->SetPosition(TPoint(0, 0));
    menu->faceScale = 2.0;
    c->SetModified(false);
    // The original photo is destroyed before the note is applied. The note must therefore hold a
    // copy of its own, or the width read back at the end would come from freed memory.
    delete menu->importedPhoto;
    menu->importedPhoto = nullptr;
    menu->ApplyPendingDefines();
    EXPECT_EQ(Layer(kFacePhotoLayer)->GetBuffer()->GetWidth(), 100);
    // A matching pixel shows that the content came back, where the width alone would only show the
    // size.
    EXPECT_EQ(kittest::Get(*Layer(kFacePhotoLayer)->GetBuffer(), 4, 9), kittest::Pattern(4, 9));
    EXPECT_EQ(Layer(kFaceNeckLayer)->GetBuffer()->GetWidth(), 100);
    TPoint at;
    Layer(kFacePhotoLayer)->GetPosition(at);
    EXPECT_EQ(at.x, 7);
    Layer(kFaceLipstickLayer)->GetPosition(at);
    // The position was captured from the lip area layer, where x was 20. Applying the note puts
    // the lipstick layer in the same place, since the tint has to lie on the lips.
    EXPECT_EQ(at.x, 20);
    EXPECT_DOUBLE_EQ(menu->faceScale, 0.75);
    EXPECT_TRUE(c->IsModified());
    ASSERT_NE(menu->importedPhoto, nullptr);
    EXPECT_EQ(menu->importedPhoto->GetWidth(), 10);

    menu->ClearPendingDefines();
    // The second call meets pointers that are already null, so clearing has to be harmless when
    // there is nothing to clear.
    menu->ClearPendingDefines();
    EXPECT_EQ(menu->pendingFace, nullptr);
    EXPECT_EQ(menu->pendingLips, nullptr);
    // Without a note only the modified mark is put back.
    c->SetModified(false);
    menu->ApplyPendingDefines();
    // The mark captured earlier was true, and clearing does not reset it. The photo layer keeps
    // its width of 100 because there is no longer a buffer to put back.
    EXPECT_TRUE(c->IsModified());
    EXPECT_EQ(Layer(kFacePhotoLayer)->GetBuffer()->GetWidth(), 100);
}

// The menu, its current strip and the face controller are switched off and on together. If one
// were left behind, the face could still be changed under a panel or would stay dead after it
// closed.
TEST_F(HeadMenuTest, PanelsDisableAndReenableTheFace) {
    GMHeadMenu* menu = Menu();
    menu->DeactivateNotify();
    EXPECT_FALSE(menu->IsNotifyActive());
    EXPECT_FALSE(menu->hairView->IsNotifyActive());
    EXPECT_FALSE(menu->controller->IsEnabled());
    menu->ActivateNotify();
    EXPECT_TRUE(menu->IsNotifyActive());
    EXPECT_TRUE(menu->hairView->IsNotifyActive());
    EXPECT_TRUE(menu->controller->IsEnabled());
}

// Uninit destroys the media, so pointers into them have to become null, or the next use would
// reach freed objects. The same menu object is then played again and must build a complete new
// set.
TEST_F(HeadMenuTest, UninitClearsEveryMediaPointerAndAPlayRebuilds) {
    GMHeadMenu* menu = Menu();
    menu->hatsRadio->SetOn(true);
    menu->hatsView->SelectItem(1, true);
    ASSERT_NE(menu->nameplate, nullptr);
    menu->Stop();
    // The idle pass between Stop and Uninit lets the stop finish before the media are taken apart.
    menu->Idle();
    menu->Uninit();
    EXPECT_EQ(menu->nameplate, nullptr);
    EXPECT_EQ(menu->pictureView, nullptr);
    EXPECT_EQ(menu->dpad, nullptr);
    EXPECT_EQ(menu->controller, nullptr);
    EXPECT_EQ(menu->documentNameText, nullptr);
    menu->Play();
    ASSERT_NE(menu->controller, nullptr);
    // The new controller must be tied to the newly built picture and not to the one that was
    // destroyed.
    EXPECT_EQ(menu->controller->GetPicture(), menu->facePicture);
    // A new build starts on the first category again, on a blank face.
    EXPECT_EQ(menu->currentView, menu->hairView);
    EXPECT_EQ(Layer(kFaceHatLayer)->GetBuffer()->GetWidth(), 1);
}

} // namespace

// The beauty menu's commands on the sample media: shortcuts, the save offer and the quit answers,
// clearing, show and hide, the pad, scrolling, custom colours and the feature panel.
#include "app/color_swatch.h"
#include "app/dpad.h"
#include "app/feature_scene.h"
#include "app/head_menu_test_support.h"
#include "app/main_menu.h"
#include "app/preload_scene.h"
#include "engine/core/application.h"
#include "engine/media/movie.h"
#include "host/headless/headless.h"
#include "host/input.h"
#include "picturekit/effect_layers.h"

namespace {

using namespace roadtest;
namespace hh = host::headless;

// Copies the scene pointers out of the application's list in list order, so that a test can ask
// which scene stands last. The vector is a snapshot: it has to be taken again after a scene is
// raised, and the scenes still belong to the application.
std::vector<TScene*> SceneList(TApplication* app) {
    std::vector<TScene*> out;
    TListIteratorForward<TScene*> it(app->GetSceneList());
    while (auto* node = it.Next())
        out.push_back(node->data);
    return out;
}

// One key serves both directions. The buttons change visibility in an idle pass and the key goes
// by the button on show, so the idle pass between the two presses is what turns the second one
// into a redo.
TEST_F(BeautyRoadTest, CtrlZUndoesAndThenRedoesWhicheverIsOnOffer) {
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    // The undo button appears in an idle pass after the change, not inside SelectItem. Without
    // this pass the assertion below would fail.
    Idle();
    ASSERT_TRUE(fMenu->undoButton->IsVisible());
    EXPECT_EQ(Key('Z', kModCtrl), 1);
    // The second click fell on the redo button, still hidden until the next idle pass.
    EXPECT_EQ(Layer(kFaceHatLayer)->GetBuffer()->GetWidth(), 1);
    EXPECT_TRUE(fMenu->controller->CanRedo());
    // The strip follows the undo at once: -1 means that no hat is selected, matching the layer's
    // buffer, which is one pixel wide when it is empty.
    EXPECT_EQ(fMenu->hatsView->GetSelectedId(), -1);
    Idle();
    EXPECT_FALSE(fMenu->undoButton->IsVisible());
    EXPECT_TRUE(fMenu->redoButton->IsVisible());
    EXPECT_EQ(Key('Z', kModCtrl), 1);
    EXPECT_GT(Layer(kFaceHatLayer)->GetBuffer()->GetWidth(), 1);
    EXPECT_EQ(fMenu->hatsView->GetSelectedId(), 1);
    // Ctrl shortcuts count as taken even while their button is hidden; plain keys go on.
    EXPECT_EQ(Key('S', kModCtrl), 1);
    // Reported as taken does not mean acted upon: the save button is hidden, so no file dialog may
    // have been opened.
    EXPECT_TRUE(hh::FileDialogCalls().empty());
    EXPECT_EQ(Key('S'), 0);
}

// DeactivateNotify puts the menu in the state it has under a panel. Undo and Backspace (8) must
// then come back as not taken, which is 0, and leave the hat and its undo step alone.
TEST_F(BeautyRoadTest, ShortcutsRestWhileAPanelCoversTheMenu) {
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    fMenu->DeactivateNotify();
    EXPECT_EQ(Key('Z', kModCtrl), 0);
    EXPECT_EQ(Key(8), 0);
    // The layer's user data holds the id of the item lying on it, so 1 shows that the hat was
    // neither undone nor cleared.
    EXPECT_EQ(Layer(kFaceHatLayer)->GetUserData(), 1);
    EXPECT_TRUE(fMenu->controller->CanUndo());
    fMenu->ActivateNotify();
}

// One row for each category. The category is matched against the radio button's tag, and the layer
// is the one inspected after clearing. The selection survives for eye shadow and blush, because
// there the strip chooses a colour to paint with, not an item that lies on the layer.
struct ClearCase {
    const char* name;
    long category;
    long layer;
    bool keepsSelection;
};

class ClearTest : public BeautyRoadTest, public ::testing::WithParamInterface<ClearCase> {};

// Puts something on the category's layer, clears it by key, then asks a single OnUndo to restore
// both the layer and the strip's selection. If clearing recorded the two separately, the checks
// after the undo would fail.
TEST_P(ClearTest, BackspaceClearsTheCurrentLayerAsOneUndoStep) {
    const ClearCase& c = GetParam();
    MakeFace();
    // The radio button is found by its tag because the parameter rows are built before a menu
    // exists and so cannot hold its pointers. The casts reduce the tag to a signed 32-bit number
    // before it is compared with the long in the row.
    for (VLRadioButton* radio : {fMenu->hatsRadio, fMenu->hairRadio, fMenu->glassesRadio, fMenu->jewelryRadio,
                                 fMenu->eyesRadio, fMenu->blushRadio, fMenu->lipsRadio})
        if (long(int32_t(radio->GetTag())) == c.category)
            radio->SetOn(true);
    // The strip's static type is a scroll scene, so the selection interface of the same object is
    // reached by a checked cast. Both pointers are used below: one to select a medium, the other
    // to read the selected id.
    auto* view = dynamic_cast<GMItemViewInterface*>(fMenu->currentView);
    ASSERT_NE(view, nullptr);
    TMedium* first = nullptr;
    {
        // Looks for the first real item of the strip: a positive tag, selectable, and not the
        // marker, which lives in the same media list. The loop runs on to the end, and the test on
        // first keeps the earliest match.
        TListIteratorForward<TMedium*> it(fMenu->currentView->GetMediaList());
        while (auto* node = it.Next())
            if (!first && long(int32_t(node->data->GetTag())) > 0 &&
                !(node->data->GetFlags() & k_NotSelectable) && node->data != fMenu->currentView->GetMarker())
                first = node->data;
    }
    ASSERT_NE(first, nullptr);
    fMenu->currentView->Select(first, true);
    const long chosen = view->GetSelectedId();
    ASSERT_GE(chosen, 0);
    // Choosing an eye shadow or a blush changes no pixels, so these two layers get a
    // half-transparent red block here. Without it there would be nothing to clear, and the check
    // after the undo could not tell restored from empty.
    if (c.layer == kFaceEyeShadowLayer || c.layer == kFaceBlushLayer) {
        GBuffer painted(TRect(0, 0, 264, 314), 32);
        kittest::Paint(painted, [](int32_t, int32_t) { return 0x80FF0000u; });
        fMenu->controller->SetLayerBuffer(c.layer, &painted);
    }
    EXPECT_EQ(Key(46), 0); // Delete: passed on to the scene's media as well
    LayerImp* layer = Layer(c.layer);
    // A lipstick is a tint that is shown or hidden, so clearing it is seen in the layer's
    // visibility and in lipsColored. The other layers are checked by a corner pixel, where
    // 0x00FFFFFF is white with zero alpha, fully transparent.
    if (c.layer == kFaceLipstickLayer) {
        EXPECT_FALSE(layer->IsVisible());
        EXPECT_FALSE(fMenu->lipsColored);
    } else {
        EXPECT_EQ(kittest::Get(*layer->GetBuffer(), 0, 0), 0x00FFFFFFu);
    }
    EXPECT_EQ(view->GetSelectedId(), c.keepsSelection ? chosen : -1) << c.name;
    EXPECT_TRUE(fMenu->controller->CanUndo());
    // The layer is looked up again after this call and not read through the pointer taken before,
    // so the checks don't depend on undo keeping the same layer object.
    fMenu->OnUndo(0);
    if (c.layer == kFaceLipstickLayer) {
        EXPECT_TRUE(Layer(c.layer)->IsVisible());
        EXPECT_TRUE(fMenu->lipsColored);
    } else {
        // The restored corner just has to differ from the cleared value, because what it holds
        // depends on the category's own picture.
        EXPECT_NE(kittest::Get(*Layer(c.layer)->GetBuffer(), 0, 0), 0x00FFFFFFu) << c.name;
    }
    EXPECT_EQ(view->GetSelectedId(), chosen) << c.name;
}

// The last argument names each test after its row. GoogleTest requires these names to be unique
// and made of letters, digits and underscores, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(EachCategory, ClearTest,
                         ::testing::Values(ClearCase{"hats", kCategoryHats, kFaceHatLayer, false},
                                           ClearCase{"hair", kCategoryHair, kFaceHairLayer, false},
                                           ClearCase{"glasses", kCategoryGlasses, kFaceGlassesLayer, false},
                                           ClearCase{"jewelry", kCategoryJewelry, kFaceJewelryLayer, false},
                                           ClearCase{"eyes", kCategoryEyes, kFaceEyeShadowLayer, true},
                                           ClearCase{"blush", kCategoryBlush, kFaceBlushLayer, true},
                                           ClearCase{"lips", kCategoryLips, kFaceLipstickLayer, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuitCase {
    const char* name;
    bool modified;
    std::vector<int> answers; // to the boxes, in order
    size_t boxes;             // how many were put
    bool quits;
};

class QuitTest : public BeautyRoadTest, public ::testing::WithParamInterface<QuitCase> {};

// Exactly one box is expected in each row: a changed document gets the save question and no second
// confirmation, an unchanged one gets the plain confirmation. Quitting is read from the
// application's closing flag.
TEST_P(QuitTest, TheSaveQuestionDecidesAloneOtherwiseTheQuitIsConfirmed) {
    const QuitCase& c = GetParam();
    MakeFace();
    if (c.modified) {
        fMenu->hatsRadio->SetOn(true);
        fMenu->hatsView->SelectItem(1, true);
    }
    // The answers and the cancelled file dialog must be scripted before the key is sent, since the
    // boxes that the quit puts up take their replies from the script.
    hh::ScriptMessageBoxAnswers(c.answers);
    ScriptCancel(); // a save is cancelled in its dialog
    EXPECT_EQ(Key('Q', kModCtrl), 1);
    // Dispatches what the key left in the message queue before the boxes and the closing flag are
    // read.
    testsupport::PumpMessages();
    // This has to be an assertion that stops the test, because the lines below index the first
    // recorded box.
    ASSERT_EQ(hh::MessageBoxCalls().size(), c.boxes);
    if (c.modified)
        EXPECT_EQ(hh::MessageBoxCalls()[0].text,
                  "Do you want to save changes to the document \"your document\" before quitting?");
    else
        EXPECT_EQ(hh::MessageBoxCalls()[0].text, "Are you sure you want to quit Corvella?");
    EXPECT_EQ((fApp->GetFlags() & kApplicationClosing) != 0, c.quits);
}

// In the row that answers yes the save dialog opens and is cancelled by the script. Nothing has
// been saved then, so the application must stay open, just as it does after a plain cancel.
INSTANTIATE_TEST_SUITE_P(Answers, QuitTest,
                         ::testing::Values(QuitCase{"DiscardQuits", true, {host::kIDNO}, 1, true},
                                           QuitCase{"CancelStays", true, {host::kIDCANCEL}, 1, false},
                                           QuitCase{"AFailedSaveStays", true, {host::kIDYES}, 1, false},
                                           QuitCase{"UnchangedOkQuits", false, {host::kIDOK}, 1, true},
                                           QuitCase{
                                               "UnchangedCancelStays", false, {host::kIDCANCEL}, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the same command twice on the same changed face: first refused by Cancel, then let through
// by No. The first half proves that a refused exit leaves the menu ready for the second.
TEST_F(BeautyRoadTest, LeavingForTheMainMenuOffersToSaveAndACancelStays) {
    MakeFace();
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    hh::ScriptMessageBoxAnswers({host::kIDCANCEL});
    fMenu->OnMainMenu(0);
    // After a cancel three things must hold together: the menu still plays, no stop is waiting for
    // a later pass, and the main menu has not been started.
    EXPECT_TRUE(fMenu->GetState() & kScenePlaying);
    EXPECT_FALSE(fMenu->GetState() & kSceneStopPending);
    EXPECT_FALSE(fApp->mainMenu->GetState() & kScenePlaying);
    hh::ScriptMessageBoxAnswers({host::kIDNO});
    fMenu->OnMainMenu(0);
    // Leaving is not immediate: the beauty menu is marked to stop while the main menu already
    // plays, so for a while both scenes are active.
    EXPECT_TRUE(fMenu->GetState() & kSceneStopPending);
    EXPECT_TRUE(fApp->mainMenu->GetState() & kScenePlaying);
    // The recorded boxes add up over the test, so the second question is at index 1. Its ending
    // also tells it apart from the question asked on quitting.
    ASSERT_GE(hh::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(hh::MessageBoxCalls()[1].text,
              "Do you want to save changes to the document \"your document\" before closing it?");
}

// Checks the toggle with two layers in use and the hat current. Switched on, it leaves the hat
// alone among the makeup and item layers; switched off, it brings all seven back.
TEST_F(BeautyRoadTest, ShowHideShowsOnlyTheCurrentLayerOrAllOfThem) {
    MakeFace();
    fMenu->lipsRadio->SetOn(true);
    fMenu->lipstickView->SelectItem(1, true);
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    fMenu->showHideToggle->Click();
    ASSERT_TRUE(fMenu->showHideToggle->GetToggleState());
    EXPECT_TRUE(Layer(kFaceHatLayer)->IsVisible());
    for (long id : {kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer, kFaceBlushLayer,
                    kFaceLipstickLayer, kFaceJewelryLayer})
        EXPECT_FALSE(Layer(id)->IsVisible()) << id;
    // The photo is not one of the switched layers: the face itself stays in sight in both states.
    EXPECT_TRUE(Layer(kFacePhotoLayer)->IsVisible());
    fMenu->showHideToggle->Click();
    for (long id : {kFaceHatLayer, kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer, kFaceBlushLayer,
                    kFaceLipstickLayer, kFaceJewelryLayer})
        EXPECT_TRUE(Layer(id)->IsVisible()) << id;
    // Without a lipstick the lipstick layer stays hidden.
    fMenu->lipsColored = false;
    // The toggle is off at this point, which means show all. The handler is called directly, so
    // the lipstick layer can stay hidden for one reason, the cleared lipsColored.
    fMenu->OnShowHide(0);
    EXPECT_FALSE(Layer(kFaceLipstickLayer)->IsVisible());
}

// Drives the pad by a held key and the headless clock, so the repeats depend on the time the test
// grants and not on the speed of the machine.
TEST_F(BeautyRoadTest, HoldingThePadMovesOnePixelPerRepeatAndUndoTakesBackOne) {
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    const TPoint start = Position(kFaceHatLayer);
    hh::PressKey(host::kVK_RIGHT);
    Idle(); // the first step
    // The first wait is 250 ms and the next two are 50 ms, which allows for a longer pause before
    // repeating starts. Each wait needs its own idle pass for the pad to act on it.
    for (int i = 0; i < 3; ++i) {
        hh::AdvanceClock(i == 0 ? 250 : 50);
        Idle();
    }
    // The key is let go and one more pass is run before measuring, so that the pad has seen the
    // release and the distance no longer changes.
    hh::ReleaseKey(host::kVK_RIGHT);
    hh::AdvanceClock(50);
    Idle();
    const int32_t moved = Position(kFaceHatLayer).x - start.x;
    // A lower bound is enough, because the later checks count from the measured distance and not
    // from a fixed number of repeats.
    EXPECT_GE(moved, 3);
    EXPECT_EQ(Position(kFaceHatLayer).y, start.y);
    fMenu->OnUndo(0);
    // Each repeat is its own undo step, so one undo gives back one pixel and not the whole
    // movement of the held key.
    EXPECT_EQ(Position(kFaceHatLayer).x - start.x, moved - 1);
    // The diagonals.
    fMenu->OnDPadUpLeft(0);
    fMenu->OnDPadDownRight(0);
    fMenu->OnDPadUpRight(0);
    // From (moved - 1, 0), up-left gives (moved - 2, -1), down-right gives (moved - 1, 0) and
    // up-right gives (moved, -1).
    EXPECT_EQ(Position(kFaceHatLayer).x - start.x, moved);
    EXPECT_EQ(Position(kFaceHatLayer).y - start.y, -1);
}

// Walks the categories until one strip has more than it can show. Each strip met on the way must
// start at its top, so the up button is hidden and the down button agrees with CanScrollVertical.
TEST_F(BeautyRoadTest, TheScrollButtonsFollowWhatTheStripCanShow) {
    GMMarkerScrollScene* scrolling = nullptr;
    for (VLRadioButton* radio : {fMenu->hatsRadio, fMenu->hairRadio, fMenu->glassesRadio, fMenu->jewelryRadio,
                                 fMenu->eyesRadio, fMenu->blushRadio, fMenu->lipsRadio}) {
        radio->SetOn(true);
        EXPECT_FALSE(fMenu->scrollUpButton->IsVisible());
        EXPECT_EQ(fMenu->scrollDownButton->IsVisible(), fMenu->currentView->CanScrollVertical(1));
        if (fMenu->currentView->CanScrollVertical(1)) {
            scrolling = fMenu->currentView;
            // Leaving the loop here keeps this category current, which matters because the scroll
            // commands below work on the current strip.
            break;
        }
    }
    ASSERT_NE(scrolling, nullptr) << "some sample catalog has more than one row";
    // The buttons are checked straight after each command, with no idle pass between. One step
    // down and one up end at the top again, where up is hidden and down is offered.
    fMenu->OnScrollDown(0);
    EXPECT_TRUE(fMenu->scrollUpButton->IsVisible());
    fMenu->OnScrollUp(0);
    EXPECT_FALSE(fMenu->scrollUpButton->IsVisible());
    EXPECT_TRUE(fMenu->scrollDownButton->IsVisible());
}

// A colour from the dialog belongs to no catalog item, so it has to reach the category's colour
// and the swatch while the strip loses its selection. For lipstick it also sets the tint and its
// intensity.
TEST_F(BeautyRoadTest, ACustomColourReplacesTheCatalogColourOfItsCategory) {
    MakeFace();
    fMenu->eyesRadio->SetOn(true);
    // The strip has to start with a selection, otherwise the -1 expected later would prove
    // nothing.
    ASSERT_GE(fMenu->eyeshadowView->GetSelectedId(), 0);
    hh::ScriptColorDialog({host::DialogOutcome::kConfirmed, 0x123456});
    fMenu->swatch->RunScript(kUserAction); // the swatch clicks the custom button
    EXPECT_EQ(fMenu->eyeshadowColor, 0x123456u);
    EXPECT_EQ(fMenu->swatch->GetColor(), 0x123456u);
    EXPECT_EQ(fMenu->eyeshadowView->GetSelectedId(), -1);
    // Though no item is selected, a nameplate is still on show for the custom colour.
    ASSERT_NE(fMenu->nameplate, nullptr);

    fMenu->lipsRadio->SetOn(true);
    hh::ScriptColorDialog({host::DialogOutcome::kConfirmed, 0xFFFFFF});
    fMenu->OnCustomColor(0);
    auto* lipstick = dynamic_cast<TintLayer*>(Layer(kFaceLipstickLayer));
    ASSERT_NE(lipstick, nullptr);
    // For a free colour the intensity is worked out from the colour itself; white gives the lowest
    // value in the table of LipOpacityForFreeColours.
    EXPECT_DOUBLE_EQ(lipstick->GetIntensity(), 0.502734375);
    EXPECT_EQ(lipstick->GetTintColor(), 0xFFFFFFu);
    EXPECT_TRUE(fMenu->lipsColored);
    // Cancel changes nothing.
    hh::ScriptColorDialog({host::DialogOutcome::kCancelled, 0});
    fMenu->OnCustomColor(0);
    EXPECT_EQ(lipstick->GetTintColor(), 0xFFFFFFu);
}

// Follows the panel through its states on one menu: opened from the button, shown a second
// picture, closed by Enter, called without a picture, and called with one that cannot be read.
TEST_F(BeautyRoadTest, TheFeaturePanelShowsTheItemsSecondPictureOverTheRestingMenu) {
    GMItemFeatureScene* panel = fApp->itemFeatureScene;
    // The hair styles with a back view.
    std::vector<long> withBack;
    // Probes the ids from 0 to 99. GetItem returns null for an id that the catalog does not have,
    // hence the test on item before its picture name is read.
    for (long id = 0; id < 100; ++id)
        if (const GMHairItem* item = fMenu->hairView->GetItem(id); item && !item->backPicture.empty())
            withBack.push_back(id);
    ASSERT_GE(withBack.size(), 2u);
    fMenu->hairRadio->SetOn(true);
    fMenu->hairView->SelectItem(withBack[0], true);
    ASSERT_TRUE(fMenu->viewBackButton->IsVisible());
    EXPECT_FALSE(fMenu->viewColorButton->IsVisible());
    // The setting is a static member shared by the scenes, so its old value is kept and written
    // back at the end to leave later tests unaffected.
    const bool progress = GMScene::progressEnabled;
    GMScene::progressEnabled = true;
    fMenu->viewBackButton->SimulateClick(true);
    EXPECT_TRUE(panel->GetState() & kScenePlaying);
    // With progress switched on the loading scene may come up meanwhile, but it must be gone again
    // by the time the click returns.
    EXPECT_FALSE(fApp->preloadScene->GetState() & kScenePlaying);
    EXPECT_EQ(SceneList(fApp).back(), panel);
    // While the panel is up the menu takes no events; this is what keeps its shortcuts at rest.
    EXPECT_FALSE(fMenu->IsNotifyActive());
    ASSERT_NE(panel->featurePicture, nullptr);
    EXPECT_TRUE(panel->featurePicture->IsVisible());
    TRect bounds;
    panel->GetBounds(bounds);
    EXPECT_EQ(bounds.x, 445);
    EXPECT_EQ(bounds.y, 65);

    // A second item's picture replaces the first.
    const std::string second = fMenu->hairView->GetItem(withBack[1])->backPicture;
    panel->ShowFeature(second);
    EXPECT_STREQ(panel->featurePicture->GetFileName(), second.c_str());
    // Counts how often the current picture stands in the panel's media list. Exactly once means
    // that replacing it neither left it out nor entered it twice.
    long pictures = 0;
    TListIteratorForward<TMedium*> it(panel->GetMediaList());
    while (auto* node = it.Next())
        pictures += node->data == panel->featurePicture;
    EXPECT_EQ(pictures, 1);

    // Enter closes it and gives the events back.
    TEvent enter;
    enter.Set(kEventKeyDown, 13, 0, 0, 0);
    // The panel reports Enter as taken. An idle pass follows before its state is read, so that a
    // pending stop can finish.
    EXPECT_EQ(panel->HandleEvent(&enter), 1);
    Idle();
    EXPECT_FALSE(panel->GetState() & kScenePlaying);
    EXPECT_EQ(panel->featurePicture, nullptr);
    EXPECT_TRUE(fMenu->IsNotifyActive());

    // Without a picture the panel only rises.
    fApp->RaiseScene(fApp->preloadScene);
    // The loading scene was raised just before, so the panel is not already last in the list, and
    // finding it there proves that this call raised it.
    panel->ShowFeature("");
    EXPECT_EQ(SceneList(fApp).back(), panel);
    EXPECT_FALSE(panel->GetState() & kScenePlaying);
    // A picture that cannot be read leaves the plate and the close button, without a word.
    panel->ShowFeature("Feature\\gone.plr");
    // The panel plays even so, and it keeps a picture object that stays hidden, so featurePicture
    // can still be read here.
    EXPECT_TRUE(panel->GetState() & kScenePlaying);
    EXPECT_FALSE(panel->featurePicture->IsVisible());
    EXPECT_TRUE(panel->closeButton->IsVisible());
    EXPECT_TRUE(hh::MessageBoxCalls().empty());
    panel->OnClose(0);
    GMScene::progressEnabled = progress;
}

// The counterpart for eye shadows: opened by the command itself, closed by the panel's own button.
TEST_F(BeautyRoadTest, TheColourViewOpensFromTheEyeShadowStrip) {
    std::vector<long> withView;
    // The item needs a nameplate as well as a colour picture, since an eye shadow without a
    // nameplate cannot be selected and the view button would then not follow it.
    for (long id = 0; id < 100; ++id)
        if (const GMEyeshadowItem* item = fMenu->eyeshadowView->GetItem(id);
            item && !item->colourPicture.empty() && !item->nameplate.empty())
            withView.push_back(id);
    ASSERT_FALSE(withView.empty());
    fMenu->eyesRadio->SetOn(true);
    fMenu->eyeshadowView->SelectItem(withView[0], true);
    ASSERT_TRUE(fMenu->viewColorButton->IsVisible());
    EXPECT_FALSE(fMenu->viewBackButton->IsVisible());
    fMenu->OnViewColor(0);
    EXPECT_TRUE(fApp->itemFeatureScene->GetState() & kScenePlaying);
    EXPECT_FALSE(fMenu->IsNotifyActive());
    fApp->itemFeatureScene->closeButton->SimulateClick(true);
    // The click on the close button is followed by an idle pass, after which the menu must be
    // taking events again.
    Idle();
    EXPECT_TRUE(fMenu->IsNotifyActive());
}

} // namespace

/*
 * Drives a fashion menu through its handlers, sliders, buttons and key events, with message boxes
 * and file dialogs answered from scripts, and checks the outcome in the layers, sliders,
 * nameplate, undo state and saved files. The fixture writes the sample media once for the suite,
 * then gives each of its tests a new stage, application, tool set and two face documents. A test
 * starts from Menu() for an empty menu or MenuWithFace() for one with a face on the first scene.
 * Answers have to be scripted before the call that raises the dialog, because the menu asks and
 * acts within that same call. Undo buttons follow the history in Idle, so tests call Idle before
 * looking at them.
 */
#include "app/body_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/body_document.h"
#include "app/face_document.h"
#include "app/text_widgets.h"
#include "engine/display/stage_window.h"
#include "engine/elements/button.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/picture.h"
#include "engine/elements/slider.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "picturekit/dropper_tool.h"
#include "picturekit/effect_layers.h"
#include "picturekit/filters.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/standard_tools.h"
#include "picturekit/test_pixels.h"
#include "tools/samplemedia/samplemedia.h"

using elementtest::MediaElementTest;
using host::DialogOutcome;
using host::headless::FileDialogCalls;
using host::headless::MessageBoxCalls;
using host::headless::ScriptFileDialog;
using host::headless::ScriptMessageBoxAnswers;

namespace {

// The sample media of the fashion menu, written once for every test.
std::string& SampleFolder() {
    // A function-local static is built on first use, so the suite's setup, each SetUp and the
    // suite's teardown share one string.
    static std::string folder;
    return folder;
}

// The application as far as quitting goes: it notes the quit instead of closing a window.
class QuitApp : public ::TestApp {
public:
    // Returns 1 for a quit, as handled, without passing it on. Other actions go to TApplication's
    // own handler.
    long DoAction(TAction action, void* params) override {
        if (action.Is("quit")) {
            ++quits;
            return 1;
        }
        return TApplication::DoAction(action, params);
    }
    int quits = 0;
};

// Holds one menu at a time in fMenu, which stays null until Menu() makes it. Layer, SceneLayer and
// Key go through fMenu, so a test has to call Menu() or MenuWithFace() before using them.
class BodyMenuTest : public MediaElementTest {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-fashion-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, so it needs the writable
        // buffer and the finished name is read from pattern afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        SampleFolder() = pattern + "/";
        std::string error;
        for (const char* folder : {"SceneMenu", "scenes", "Sounds", "Fonts"})
            ASSERT_TRUE(samplemedia::WriteFolder(SampleFolder(), folder, &error)) << error;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(SampleFolder(), ec);
    }
    // The base class goes first, since fRoot is used below. The dialog scripts live outside the
    // fixture, so they are cleared here and again in TearDown; an answer left by one test would
    // otherwise reply to a question in the next.
    void SetUp() override {
        MediaElementTest::SetUp();
        SetMediaPath((SampleFolder() + "Media\\").c_str());
        host::headless::ResetMessageBoxes();
        host::headless::ResetFileDialogs();
        fTools = std::make_unique<StandardToolSet>();
        fQuitApp = std::make_unique<QuitApp>();
        gApplication = fQuitApp.get();
        // A stage, so the questions are asked and the buttons' presses drawn.
        fWinStage = new TWinStage("Stage", 0);
        gStage = fWinStage;
        fWinStage->ShowWindow();
        fWinStage->SetCursorLevel(1);
        // Two solid colours, so that one pixel of the face layer tells which document is open.
        WriteFace(fRoot + "look.cvb", 0xFF20A040u);
        WriteFace(fRoot + "other.cvb", 0xFFC03020u);
    }
    // Takes things down in dependency order: the menu while its stage, application and tools still
    // exist, then the stage, then the application. gStage and gApplication are redirected before
    // anything could reach a deleted object through them.
    void TearDown() override {
        fMenu.reset();
        delete fWinStage;
        gStage = nullptr;
        gApplication = fApp;
        fQuitApp.reset();
        fTools.reset();
        host::headless::ResetMessageBoxes();
        host::headless::ResetFileDialogs();
        MediaElementTest::TearDown();
    }

    // A face document whose face (264 x 314, as the beauty menu writes it) is one colour.
    void WriteFace(const std::string& path, uint32_t colour) {
        GBuffer face(TRect(0, 0, 264, 314), 32);
        kittest::Paint(face, [colour](int32_t, int32_t) { return colour; });
        GBuffer small(TRect(0, 0, 4, 4), 32);
        kittest::Paint(small, kittest::Pattern);
        GMFaceDocument doc;
        doc.thumbnail = doc.faceLayer = doc.neckLayer = doc.lipsLayer = doc.photograph = doc.eyeshadowLayer =
            doc.blushLayer = &small;
        doc.fashionFace = &face;
        TFile file(path.c_str(), kLocationAsGiven, 1, FourCC("ZqbF"), FourCC("????"));
        // An ASSERT in a helper returns from the helper alone; the test that called it continues,
        // marked as failed.
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(GMFaceExport().Export(nullptr, &file, &doc));
    }

    // Replaces the menu of an earlier call, which makes older pointers invalid. The fixture keeps
    // ownership of the returned menu. The Idle after Play lets the menu settle before a test looks
    // at it.
    GMBodyMenu* Menu() {
        fMenu = std::make_unique<GMBodyMenu>(0);
        fMenu->Play();
        fMenu->Idle();
        return fMenu.get();
    }
    // The open dialog confirms path.
    static void ChooseFile(const std::string& path) {
        ScriptFileDialog({{}, DialogOutcome::kConfirmed, {path}});
    }
    // A menu with the face of look.cvb open, on the first scene.
    GMBodyMenu* MenuWithFace() {
        // A new menu has no unsaved work, so opening the face raises no save question and a file
        // dialog answer is enough. The first scene is chosen by the open itself.
        GMBodyMenu* menu = Menu();
        ChooseFile(fRoot + "look.cvb");
        menu->OnOpenFace(0);
        menu->Idle();
        return menu;
    }
    LayerImp* Layer(long id) { return fMenu->picture->GetLayerManager().FindLayerById(id); }
    // Gives null if the layer is missing or is not an HSLLayer; the tests dereference it directly,
    // relying on the menu having built it.
    HSLLayer* SceneLayer() { return dynamic_cast<HSLLayer*>(Layer(kBodySceneLayer)); }
    static TRect Bounds(VLGraphic* g) {
        TRect r;
        g->GetBounds(r);
        return r;
    }
    // A graphic that does not exist counts as not shown, so tests can pass members that may be
    // null.
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }
    // The value a slider shows once set to value: its thumb stops on whole pixels.
    static long Shows(VLSliderControl* slider, long value) {
        // Repeats the slider's rounding: value to whole thumb pixel, then back to a value, cutting
        // off the fraction both times. With a range of -175 to 175 and a travel of 100 pixels, 50
        // would sit at 225 / 350 * 100 = 64.28, so pixel 64, and read back as 49. Values outside
        // the range are clamped first. Expected values go through this function because the value
        // set and the value shown can differ.
        const long range = slider->GetMax() - slider->GetMin();
        const long travel = slider->GetTravelEnd() - slider->GetTravelStart();
        value = std::clamp(value, slider->GetMin(), slider->GetMax());
        const auto thumb = int32_t(double(value - slider->GetMin()) / double(range) * double(travel));
        return long(double(thumb) / double(travel) * double(range) + double(slider->GetMin()));
    }
    void Key(long code, uint32_t modifiers) {
        // Sends a key press with no release. The codes used below are those of the capital
        // letters: 81 is Q, 83 is S and 90 is Z.
        TEvent event;
        event.Set(kEventKeyDown, code, 0, 0, modifiers);
        fMenu->HandleEvent(&event);
    }

    std::unique_ptr<StandardToolSet> fTools;
    std::unique_ptr<QuitApp> fQuitApp;
    // The same object as gStage, deleted by hand in TearDown because the menu has to go first.
    TWinStage* fWinStage = nullptr;
    std::unique_ptr<GMBodyMenu> fMenu;
};

// One set of checks runs after the first Play and again after a Play on a menu that was in use, so
// Play has to clear the earlier visit and not rely on a new object.
TEST_F(BodyMenuTest, EveryStartIsEmpty) {
    GMBodyMenu* menu = Menu();
    auto empty = [&] {
        // -1 is the selected id when no scene is chosen.
        EXPECT_EQ(menu->sceneView->GetSelectedId(), -1);
        EXPECT_EQ(menu->sceneView->GetSelection(), nullptr);
        EXPECT_FALSE(Layer(kBodySceneLayer)->IsVisible());
        EXPECT_FALSE(Layer(kBodyFaceLayer)->IsVisible());
        EXPECT_TRUE(Layer(kBodyBackdropLayer)->IsVisible());
        EXPECT_FALSE(Shown(menu->saveButton));
        // The name may be null or empty when there is no document; both are accepted.
        EXPECT_STREQ(menu->GetDocumentName() ? menu->GetDocumentName() : "", "");
        EXPECT_EQ(menu->nameplate, nullptr);
        EXPECT_FALSE(menu->controller->CanUndo());
        EXPECT_FALSE(menu->controller->IsModified());
        EXPECT_EQ(menu->colorSlider->GetValue(), 0);
        EXPECT_EQ(SceneLayer()->GetSaturation(), 0);
        EXPECT_FALSE(menu->colorAdjusted);
    };
    empty();
    EXPECT_TRUE(menu->introPlayed);
    // Ctrl+S before a face is open: the save button is hidden, nothing is asked.
    Key(83, kModCtrl);
    EXPECT_TRUE(FileDialogCalls().empty());
    EXPECT_EQ(kittest::Get(*Layer(kBodyBackdropLayer)->GetBuffer(), 10, 10), 0xFFFFFFFFu);
    // The view shows the whole picture at its own size.
    EXPECT_EQ(Bounds(menu->pictureView).width, 483);
    EXPECT_FLOAT_EQ(menu->pictureView->GetZoom(), 1.0f);

    // Gives the second Play something to clear: an open face, a chosen scene, a moved slider and
    // undo history.
    ChooseFile(fRoot + "look.cvb");
    menu->OnOpenFace(0);
    menu->colorSlider->SetValue(50, true);
    // An ASSERT, because if the face had not opened, the second round of checks would pass without
    // proving anything.
    ASSERT_TRUE(Shown(menu->saveButton));
    menu->Play(); // another visit
    empty();
    TScene* view = nullptr;
    menu->GetCurrentView(&view);
    EXPECT_EQ(view, menu->sceneView);
}

// Follows the three ways through the question: refused, accepted without choosing a file, and
// accepted with a face. In the first two the selection has to be taken back to -1, or the list
// would mark a scene that the picture does not show.
TEST_F(BodyMenuTest, ASceneBeforeAFaceAsksToOpenOne) {
    GMBodyMenu* menu = Menu();
    ScriptMessageBoxAnswers({host::kIDCANCEL});
    menu->sceneView->SelectItem(2, true);
    ASSERT_EQ(MessageBoxCalls().size(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text,
              "You must open a face file before you can view a scene.  Would you like "
              "to open a face file now?");
    EXPECT_EQ(menu->sceneView->GetSelectedId(), -1);
    EXPECT_EQ(menu->sceneView->GetSelection(), nullptr);
    EXPECT_TRUE(FileDialogCalls().empty());
    EXPECT_FALSE(Layer(kBodySceneLayer)->IsVisible());

    // OK, and the open dialog cancelled: still nothing.
    ScriptMessageBoxAnswers({host::kIDOK});
    menu->sceneView->SelectItem(2, true);
    // No file answer is scripted here, so the dialog opens and comes back without a file.
    EXPECT_EQ(FileDialogCalls().size(), 1u);
    EXPECT_EQ(menu->sceneView->GetSelectedId(), -1);
    EXPECT_FALSE(Shown(menu->saveButton));

    // OK and a face chosen: the scene goes on with it, and cannot be undone.
    ScriptMessageBoxAnswers({host::kIDOK});
    ChooseFile(fRoot + "look.cvb");
    menu->sceneView->SelectItem(2, true);
    EXPECT_TRUE(Shown(menu->saveButton));
    // Opening a face by itself chooses scene 1; here the scene the user clicked has to win, so 2
    // is expected.
    EXPECT_EQ(menu->sceneView->GetSelectedId(), 2);
    // The scene layer carries the id of its scene as user data, which lets a test tell which scene
    // is painted, apart from which one is marked in the list.
    EXPECT_EQ(Layer(kBodySceneLayer)->GetUserData(), 2);
    EXPECT_TRUE(Layer(kBodySceneLayer)->IsVisible());
    EXPECT_TRUE(Layer(kBodyFaceLayer)->IsVisible());
    EXPECT_FALSE(menu->controller->CanUndo());
    EXPECT_STREQ(menu->GetDocumentName(), "look.cvb");
}

// A percentage becomes a value from 0 to 255 with the fraction cut off: 50 gives 127.5 and so 127,
// and 37 gives 94.35 and so 94. It needs no menu, so the plain TEST macro is enough.
TEST(BodyMenuRules, BaseValuesFromPercents) {
    const std::pair<long, long> cases[] = {{0, 0}, {37, 94}, {50, 127}, {60, 153}, {100, 255}};
    for (auto [percent, base] : cases)
        EXPECT_EQ(GMBodyMenu::BaseFromPercent(percent), base) << percent;
}

TEST_F(BodyMenuTest, OpeningAFacePutsItOnTheFirstSceneWithoutAnUndoStep) {
    GMBodyMenu* menu = MenuWithFace();
    // "Beach Day": anchor (150, 80), base values 50 % and 50 %.
    EXPECT_EQ(menu->sceneView->GetSelectedId(), 1);
    EXPECT_EQ(menu->faceAnchor.x, 150);
    EXPECT_EQ(menu->faceAnchor.y, 80);
    EXPECT_EQ(menu->baseSaturation, 127);
    EXPECT_EQ(menu->baseLightness, 127);
    // Opening leaves no undo step but does count as unsaved work, so the two states are tracked
    // apart and the modified flag cannot be derived from the history.
    EXPECT_FALSE(menu->controller->CanUndo());
    EXPECT_FALSE(Shown(menu->undoButton));
    EXPECT_TRUE(menu->controller->IsModified());
    // The face at 0.4 of its size, its point (53, 60) on the anchor.
    LayerImp* face = Layer(kBodyFaceLayer);
    // 264 * 0.4 is 105.6 and 314 * 0.4 is 125.6; both sizes are cut to whole pixels.
    EXPECT_EQ(face->GetBuffer()->GetWidth(), 105);
    EXPECT_EQ(face->GetBuffer()->GetHeight(), 125);
    TPoint at;
    face->GetPosition(at);
    // The layer's position is the anchor minus the face's own point: 150 - 53 = 97 and 80 - 60 =
    // 20.
    EXPECT_EQ(at.x, 97);
    EXPECT_EQ(at.y, 20);
    EXPECT_EQ(kittest::Get(*face->GetBuffer(), 50, 60), 0xFF20A040u);
    // The scene's picture on layer 1, its nameplate's bottom-right corner at (170, 417).
    EXPECT_EQ(SceneLayer()->GetBuffer()->GetWidth(), 483);
    EXPECT_EQ(SceneLayer()->GetUserData(), 1);
    ASSERT_NE(menu->nameplate, nullptr);
    const TRect plate = Bounds(menu->nameplate);
    EXPECT_GT(plate.width, 0);
    // The corner is fixed and the size comes from the nameplate's picture, so the sum is checked
    // and not x or y alone.
    EXPECT_EQ(plate.x + plate.width, 170);
    EXPECT_EQ(plate.y + plate.height, 417);
    EXPECT_TRUE(Shown(menu->nameplate));

    // Scene 2, "City Lights": anchor (330, 80); the face follows it.
    menu->sceneView->SelectItem(2, true);
    Layer(kBodyFaceLayer)->GetPosition(at);
    // 330 - 53 = 277. The base values below are 60 % and 40 % of 255, that is 153 and 102.
    EXPECT_EQ(at.x, 277);
    EXPECT_EQ(menu->baseSaturation, 153);
    EXPECT_EQ(menu->baseLightness, 102);
    // The button appears in Idle and not at the moment of the selection.
    menu->Idle();
    EXPECT_TRUE(Shown(menu->undoButton));
}

// The scene's number, saturation and a pixel are noted before the second face is opened and must
// be unchanged after it, while the face layer, the document name and the undo history do change.
TEST_F(BodyMenuTest, ASecondFaceReplacesOnlyTheFace) {
    GMBodyMenu* menu = MenuWithFace();
    menu->sceneView->SelectItem(3, true);
    menu->colorSlider->SetValue(60, true);
    // Read from the layer and not assumed to be 60, since the slider may have settled on a nearby
    // value.
    const long saturation = SceneLayer()->GetSaturation();
    const uint32_t scenePixel = kittest::Get(*SceneLayer()->GetBuffer(), 20, 20);
    // The work is not saved: No to the question, then the second face.
    ScriptMessageBoxAnswers({host::kIDNO});
    ChooseFile(fRoot + "other.cvb");
    menu->OnOpenFace(0);
    EXPECT_EQ(menu->sceneView->GetSelectedId(), 3);
    EXPECT_EQ(SceneLayer()->GetSaturation(), saturation);
    EXPECT_EQ(kittest::Get(*SceneLayer()->GetBuffer(), 20, 20), scenePixel);
    EXPECT_EQ(kittest::Get(*Layer(kBodyFaceLayer)->GetBuffer(), 50, 60), 0xFFC03020u);
    EXPECT_STREQ(menu->GetDocumentName(), "other.cvb");
    EXPECT_FALSE(menu->controller->CanUndo());

    // A file that is not a face document: the dialog says so, the face stays.
    std::ofstream(fRoot + "bad.cvb", std::ios::binary) << "ZqbFnot a face";
    // Forgets the question from the first open, so the count of two below covers this attempt
    // alone.
    host::headless::ResetMessageBoxes();
    ScriptMessageBoxAnswers({host::kIDNO});
    // The file starts with the four letters that WriteFace gives as its file type, so it has to be
    // refused for what follows them. The failed open must leave the face and the name as they
    // were.
    ChooseFile(fRoot + "bad.cvb");
    menu->OnOpenFace(0);
    EXPECT_EQ(MessageBoxCalls().size(), 2u); // the question, then the dialog's message
    EXPECT_EQ(kittest::Get(*Layer(kBodyFaceLayer)->GetBuffer(), 50, 60), 0xFFC03020u);
    EXPECT_STREQ(menu->GetDocumentName(), "other.cvb");
}

// A slider holds a difference from the scene's base value, and what carries over is the sum of
// both. Without that sum, the same slider position would give a different colour on each scene.
// The colorAdjusted flag decides whether a new scene takes over the sum or starts at 0.
TEST_F(BodyMenuTest, TheColourCarriesAcrossScenesOnlyAfterTheUserSetOne) {
    GMBodyMenu* menu = MenuWithFace();
    // Untouched sliders: each scene starts at 0.
    menu->sceneView->SelectItem(2, true);
    EXPECT_EQ(menu->colorSlider->GetValue(), 0);
    EXPECT_EQ(menu->lightSlider->GetValue(), 0);
    EXPECT_FALSE(menu->colorAdjusted);

    menu->colorSlider->SetValue(40, true);
    EXPECT_TRUE(menu->colorAdjusted);
    // Leaving pixel rounding aside, 40 + 153 = 193 in saturation and 0 + 102 = 102 in lightness.
    // On a scene with bases of 127 the sliders then go to 66 and -25, so the lightness slider
    // moves although the user never touched it.
    const long colour = menu->colorSlider->GetValue() + menu->baseSaturation;
    const long light = menu->lightSlider->GetValue() + menu->baseLightness;
    // To "Beach Day" (127, 127) from "City Lights" (153, 102).
    menu->sceneView->SelectItem(1, true);
    EXPECT_EQ(menu->colorSlider->GetValue(), Shows(menu->colorSlider, colour - 127));
    EXPECT_EQ(menu->lightSlider->GetValue(), Shows(menu->lightSlider, light - 127));
    EXPECT_EQ(SceneLayer()->GetSaturation(), menu->colorSlider->GetValue());
    EXPECT_EQ(SceneLayer()->GetLightness(), menu->lightSlider->GetValue());

    // After a reset the next scene starts at 0 again.
    menu->OnReset(0);
    // The reset clears colorAdjusted, which is why nothing is carried to scene 4.
    menu->sceneView->SelectItem(4, true);
    EXPECT_EQ(menu->colorSlider->GetValue(), 0);
    EXPECT_EQ(SceneLayer()->GetSaturation(), 0);
}

// Undoing a scene change has to restore the whole set together: the mark in the list, the scene
// layer, the nameplate and the face's position.
TEST_F(BodyMenuTest, UndoAndRedoFollowTheButtonsAndCtrlZ) {
    GMBodyMenu* menu = MenuWithFace();
    menu->sceneView->SelectItem(2, true);
    menu->Idle();
    ASSERT_TRUE(Shown(menu->undoButton));
    EXPECT_FALSE(Shown(menu->redoButton));

    Key(90, kModCtrl);
    // Back on "Beach Day": the strip, its nameplate and the face's place.
    EXPECT_EQ(menu->sceneView->GetSelectedId(), 1);
    EXPECT_EQ(SceneLayer()->GetUserData(), 1);
    TPoint at;
    Layer(kBodyFaceLayer)->GetPosition(at);
    // Back to the first scene's anchor: 150 - 53 = 97.
    EXPECT_EQ(at.x, 97);
    ASSERT_NE(menu->nameplate, nullptr);
    // Idle swaps the two buttons; the history changed with the key press.
    menu->Idle();
    EXPECT_FALSE(Shown(menu->undoButton));
    EXPECT_TRUE(Shown(menu->redoButton));

    // The same shortcut now redoes, because there is nothing left to undo and one step to redo.
    // Ctrl+Z therefore switches back and forth between the last two states.
    Key(90, kModCtrl);
    EXPECT_EQ(menu->sceneView->GetSelectedId(), 2);
    Layer(kBodyFaceLayer)->GetPosition(at);
    EXPECT_EQ(at.x, 277);
    menu->Idle();
    EXPECT_TRUE(Shown(menu->undoButton));

    // Without Ctrl, Z is not a shortcut.
    Key(90, 0);
    EXPECT_EQ(menu->sceneView->GetSelectedId(), 2);
}

// Covers two rules of the sliders: changes that follow one press are merged into a single step,
// and undo moves the thumb without running the slider's action.
TEST_F(BodyMenuTest, OneDragIsOneUndoStepAndUndoIsSilent) {
    GMBodyMenu* menu = MenuWithFace();
    elementtest::Recorder slider("colour");
    menu->colorSlider->AddAction("slider", &slider, "slider");
    // A press, then the thumb dragged through several values.
    menu->colorSlider->RunScript(kMouseDownAction);
    for (long v : {20, 55, 90})
        menu->colorSlider->SetValue(v, true);
    EXPECT_EQ(SceneLayer()->GetSaturation(), menu->colorSlider->GetValue());
    EXPECT_NE(SceneLayer()->GetSaturation(), 0);
    // Empties the log of what the drag recorded, so that what is read after the undo comes from
    // the undo.
    TakeLog();
    menu->OnUndo(0);
    EXPECT_EQ(SceneLayer()->GetSaturation(), 0);
    EXPECT_EQ(menu->colorSlider->GetValue(), 0);
    EXPECT_TRUE(TakeLog().empty()); // no "slider" from the undo
    menu->OnRedo(0);
    // The step holds the value the slider reported during the drag, so 90 is passed through the
    // rounding first.
    EXPECT_EQ(SceneLayer()->GetSaturation(), Shows(menu->colorSlider, 90));
    // The thumb stops on a whole pixel: the slider shows the nearest value it can.
    EXPECT_NEAR(menu->colorSlider->GetValue(), SceneLayer()->GetSaturation(), 2);
}

// Goes through the dropper's whole cycle: the button switches the tool and the cursor, a report
// that is not final changes nothing, and the final one sets both sliders and puts the tool away.
TEST_F(BodyMenuTest, TheDropperSetsBothSlidersInOneUndoStep) {
    GMBodyMenu* menu = MenuWithFace();
    menu->autoButton->Click(); // on
    EXPECT_STREQ(menu->pictureView->GetCursor(), "dropper");
    EXPECT_EQ(menu->controller->GetTool()->GetType(), DropperTool::GetClassType());

    // Reports while the button is held are not final.
    GMBodyMenu::OnDropperColor(0xFF000000u, false);
    // OnDropperColor is static, so it takes no menu from the caller. With false as its second
    // argument the sliders must stay where they are, even for black.
    EXPECT_EQ(menu->colorSlider->GetValue(), 0);

    const unsigned long picked = 0xFFD04080;
    const long rgb[3] = {0xD0, 0x40, 0x80};
    long hls[3];
    // The result is ordered hue, lightness, saturation, so index 2 is compared with the colour
    // slider and index 1 with the light slider. The 127 taken off below is the first scene's base
    // for both.
    RGBToHLS(rgb, hls);
    GMBodyMenu::OnDropperColor(picked, true);
    EXPECT_FALSE(menu->autoButton->GetToggleState());
    EXPECT_NE(menu->controller->GetTool()->GetType(), DropperTool::GetClassType());
    EXPECT_EQ(menu->colorSlider->GetValue(), Shows(menu->colorSlider, hls[2] - 127));
    EXPECT_EQ(menu->lightSlider->GetValue(), Shows(menu->lightSlider, hls[1] - 127));
    EXPECT_EQ(SceneLayer()->GetSaturation(), menu->colorSlider->GetValue());
    EXPECT_TRUE(menu->colorAdjusted);
    // A single undo has to bring back both sliders; two separate steps would leave one of them
    // moved.
    menu->OnUndo(0);
    EXPECT_EQ(menu->colorSlider->GetValue(), 0);
    EXPECT_EQ(menu->lightSlider->GetValue(), 0);
    EXPECT_EQ(SceneLayer()->GetLightness(), 0);

    // The sliders keep their range: a difference of 230 gives 175.
    struct Case {
        long base;
        long expected;
    } cases[] = {{25, 175}, {100, Shows(menu->colorSlider, 155)}};
    for (const Case& c : cases) {
        // The base is written straight into the menu to reach the limit without needing a special
        // scene. 255 - 25 = 230 is beyond the slider's end and stops at 175, while 255 - 100 = 155
        // is within range and is only rounded to a pixel.
        menu->baseSaturation = c.base;
        menu->ApplyPickedColor(0xFFFF0000u); // saturation 255
        EXPECT_EQ(menu->colorSlider->GetValue(), c.expected) << c.base;
    }
}

// A reset clears the colorAdjusted flag as well as the sliders, and goes into the history so that
// an accidental click can be taken back.
TEST_F(BodyMenuTest, ResetIsUndoableAndTheSceneChangesIsNot) {
    GMBodyMenu* menu = MenuWithFace();
    menu->lightSlider->SetValue(-70, true);
    // The value is read back because the thumb may not stop exactly at -70; the undo is compared
    // with what was really shown.
    const long light = menu->lightSlider->GetValue();
    menu->resetButton->Click();
    EXPECT_EQ(menu->lightSlider->GetValue(), 0);
    EXPECT_EQ(SceneLayer()->GetLightness(), 0);
    EXPECT_FALSE(menu->colorAdjusted);
    ASSERT_TRUE(menu->controller->CanUndo());
    // No Idle runs here to bring up the undo button, so it is shown by hand before it is clicked.
    menu->undoButton->Show();
    menu->undoButton->Click();
    EXPECT_EQ(menu->lightSlider->GetValue(), light);
    EXPECT_EQ(SceneLayer()->GetLightness(), light);
}

// Two rows with one in view means that a single scroll goes from one end to the other. The buttons
// are checked without an Idle between, so the scroll handlers themselves have to update both. No
// face is needed for scrolling.
TEST_F(BodyMenuTest, TheScrollButtonsHideAtTheEnds) {
    GMBodyMenu* menu = Menu();
    // Ten scenes in rows of nine: two rows, one in view.
    EXPECT_FALSE(Shown(menu->scrollUpButton));
    EXPECT_TRUE(Shown(menu->scrollDownButton));
    menu->OnScrollDown(0);
    EXPECT_TRUE(Shown(menu->scrollUpButton));
    EXPECT_FALSE(Shown(menu->scrollDownButton));
    menu->OnScrollUp(0);
    EXPECT_FALSE(Shown(menu->scrollUpButton));
    EXPECT_TRUE(Shown(menu->scrollDownButton));
}

// Each row pairs an answer with whether the open dialog may follow. Yes is tested with the save
// cancelled, which has to stop the open too, or the unsaved work would be lost.
TEST_F(BodyMenuTest, TheUnsavedWorkQuestionDecidesWhetherAnOpenGoesOn) {
    GMBodyMenu* menu = MenuWithFace();
    ASSERT_TRUE(menu->controller->IsModified());
    const std::string question =
        "Do you want to save changes to the document \"your document\" before closing it?";
    struct Case {
        int answer;
        bool saveCancelled; // Yes, then the save dialog cancelled
        bool opens;
    } cases[] = {{host::kIDCANCEL, false, false}, {host::kIDNO, false, true}, {host::kIDYES, true, false}};
    for (const Case& c : cases) {
        host::headless::ResetMessageBoxes();
        host::headless::ResetFileDialogs();
        // Set again for each case, so that the result does not depend on what the previous answer
        // left behind.
        menu->controller->SetModified(true);
        ScriptMessageBoxAnswers({c.answer});
        if (c.saveCancelled)
            ScriptFileDialog({{}, DialogOutcome::kCancelled, {}});
        // Scripted even where no open is expected, so that a menu that wrongly goes on would find
        // a file to open and the check below would catch it.
        ChooseFile(fRoot + "other.cvb");
        menu->OnOpenFace(0);
        ASSERT_EQ(MessageBoxCalls().size(), 1u) << c.answer;
        EXPECT_EQ(MessageBoxCalls()[0].text, question);
        // The save dialog is logged in the same list, so the last entry's save flag tells an open
        // from a save. With Yes, the list holds the cancelled save and counts as not opened.
        const bool opened = !FileDialogCalls().empty() && !FileDialogCalls().back().save;
        EXPECT_EQ(opened, c.opens) << c.answer;
    }
    // Nothing to save: no question.
    host::headless::ResetMessageBoxes();
    menu->controller->SetModified(false);
    // With no unsaved work the open dialog comes up directly; cancelling it ends the call without
    // touching the face.
    ScriptFileDialog({{}, DialogOutcome::kCancelled, {}});
    menu->OnOpenFace(0);
    EXPECT_TRUE(MessageBoxCalls().empty());
}

// The plain confirmation and the save question exclude each other: whichever applies, the user
// sees one message box for each attempt to quit.
TEST_F(BodyMenuTest, QuitAsksOneQuestion) {
    GMBodyMenu* menu = Menu();
    // Nothing to save: "Are you sure", and OK quits.
    ScriptMessageBoxAnswers({host::kIDCANCEL, host::kIDOK});
    menu->OnQuit(0);
    EXPECT_EQ(fQuitApp->quits, 0);
    menu->OnQuit(0);
    EXPECT_EQ(fQuitApp->quits, 1);
    ASSERT_EQ(MessageBoxCalls().size(), 2u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "Are you sure you want to quit Corvella?");

    // Unsaved work: the save question alone decides.
    ChooseFile(fRoot + "look.cvb");
    // Opening a face marks the work as modified, which turns the next quit into the save question.
    // The menu stays modified through the loop, since none of the answers completes a save.
    menu->OnOpenFace(0);
    struct Case {
        int answer;
        int quits;
    } cases[] = {{host::kIDCANCEL, 0}, {host::kIDNO, 1}, {host::kIDYES, 0}};
    for (const Case& c : cases) {
        host::headless::ResetMessageBoxes();
        // The count is cleared for each case, so 1 means that this answer caused the quit.
        fQuitApp->quits = 0;
        ScriptMessageBoxAnswers({c.answer});
        if (c.answer == host::kIDYES)
            ScriptFileDialog({{}, DialogOutcome::kCancelled, {}}); // the save cancelled
        menu->OnQuit(0);
        EXPECT_EQ(fQuitApp->quits, c.quits) << c.answer;
        ASSERT_EQ(MessageBoxCalls().size(), 1u) << c.answer;
        EXPECT_EQ(MessageBoxCalls()[0].text,
                  "Do you want to save changes to the document \"your document\" before quitting?");
    }
    // Ctrl+Q presses the quit button.
    host::headless::ResetMessageBoxes();
    fQuitApp->quits = 0;
    ScriptMessageBoxAnswers({host::kIDNO});
    Key(81, kModCtrl);
    EXPECT_EQ(fQuitApp->quits, 1);
}

// Saves through the keyboard shortcut, reads the file with the document's own reader and compares
// it with the picture on the screen, so the scene, its colour change and the face all have to be
// in the file.
TEST_F(BodyMenuTest, ASavedDocumentReadsBackAsTheComposition) {
    GMBodyMenu* menu = MenuWithFace();
    menu->sceneView->SelectItem(2, true);
    menu->colorSlider->SetValue(-80, true);
    const std::string path = fRoot + "look.cvf";
    ScriptFileDialog({{}, DialogOutcome::kConfirmed, {path}});
    Key(83, kModCtrl);
    ASSERT_FALSE(FileDialogCalls().empty());
    const auto& options = FileDialogCalls().back().options;
    EXPECT_TRUE(FileDialogCalls().back().save);
    EXPECT_EQ(options.initialName, "untitled.cvf");
    ASSERT_EQ(options.filters.size(), 1u);
    // A completed save clears the modified flag, but the menu goes on showing the name of the face
    // document, not that of the file just written.
    EXPECT_FALSE(menu->controller->IsModified());
    EXPECT_STREQ(menu->GetDocumentName(), "look.cvb");

    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    GMBodySource reader;
    GBufferImp* read = nullptr;
    ASSERT_TRUE(reader.Acquire(&read, &file, 0));
    GBuffer saved(read);
    GBuffer* composite = menu->picture->GetBuffer();
    ASSERT_EQ(saved.GetWidth(), 483);
    ASSERT_EQ(saved.GetHeight(), 311);
    // Samples a grid of 45 rows by 97 columns, 4365 points, and not each of the roughly 150,000
    // pixels. The ASSERT stops at the first difference, so one fault does not flood the output.
    for (int32_t y = 0; y < 311; y += 7)
        for (int32_t x = 0; x < 483; x += 5)
            ASSERT_EQ(kittest::Get(saved, x, y), kittest::Get(*composite, x, y)) << x << "," << y;
    // The face is in it, over the scene.
    EXPECT_EQ(kittest::Get(saved, 277 + 50, 20 + 60), 0xFF20A040u);
}

// A failed save has to leave the earlier file byte for byte as it was and report false, so the
// menu must not damage the old document before the new one is written.
TEST_F(BodyMenuTest, ASaveOnAFullDiskKeepsTheOldFileAndTheWork) {
    GMBodyMenu* menu = MenuWithFace();
    const std::string path = fRoot + "old.cvf";
    std::ofstream(path, std::ios::binary) << "the old document";
    // Makes the next file write fail as if the disk had no space left.
    host::FailNextFileWrite(ENOSPC);
    ScriptFileDialog({{}, DialogOutcome::kConfirmed, {path}});
    EXPECT_FALSE(menu->SaveFashionDocument());
    // Turns the failure off again before the file is read back, so it cannot reach a later write.
    host::FailNextFileWrite(0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "the old document");
    // The work must still count as unsaved; otherwise a later quit or open would drop it without
    // asking.
    EXPECT_TRUE(menu->controller->IsModified());
    ASSERT_EQ(MessageBoxCalls().size(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "The disk may be full");
}

// A scene whose picture cannot be read is still applied: base values, face position and nameplate
// follow the item, and no message box appears. An empty scene layer then lets the backdrop show
// through.
TEST_F(BodyMenuTest, AnUnreadableScenePictureLeavesLayerOneBlank) {
    GMBodyMenu* menu = MenuWithFace();
    // The item is built by hand and sent as the action's parameter, as a pointer to a pointer, so
    // no list of scenes on disk has to contain a broken entry.
    GMBodyItem item;
    item.picture = "scenes\\missing.plr";
    item.faceX = 200;
    item.faceY = 90;
    item.saturation = 37;
    item.lightness = 100;
    item.nameplate = "scenes\\scene03_n.plr";
    GMBodyItem* pointer = &item;
    EXPECT_EQ(menu->DoAction(kBodyChangedAction, &pointer), 1);
    EXPECT_TRUE(MessageBoxCalls().empty());
    // 37 % of 255 is 94.35, cut to 94, and 100 % is 255.
    EXPECT_EQ(menu->baseSaturation, 94);
    EXPECT_EQ(menu->baseLightness, 255);
    TPoint at;
    Layer(kBodyFaceLayer)->GetPosition(at);
    // 200 - 53 = 147, and 90 - 60 = 30 below.
    EXPECT_EQ(at.x, 147);
    EXPECT_EQ(at.y, 30);
    ASSERT_NE(menu->nameplate, nullptr);
    // The blank shows the white backdrop.
    menu->controller->Redraw(TRect(0, 0, 483, 311));
    EXPECT_EQ(kittest::Get(*menu->picture->GetBuffer(), 5, 5), 0xFFFFFFFFu);
    // A nameplate that is missing: none, and still nothing shown.
    item.nameplate = "scenes\\gone_n.plr";
    EXPECT_EQ(menu->DoAction(kBodyChangedAction, &pointer), 1);
    EXPECT_TRUE(MessageBoxCalls().empty());
    // The plate of the previous item has to be removed too; keeping it would label the picture
    // with another scene's name.
    EXPECT_EQ(menu->nameplate, nullptr);
    // A name that leaves the media folder is never read.
    item.picture = "..\\scenes\\scene01.plr";
    EXPECT_EQ(menu->DoAction(kBodyChangedAction, &pointer), 1);
    menu->controller->Redraw(TRect(0, 0, 483, 311));
    EXPECT_EQ(kittest::Get(*menu->picture->GetBuffer(), 5, 5), 0xFFFFFFFFu);
}

// Both kinds of slash separate folders, and a path with neither gives an empty name, not the whole
// path. That case comes last, after a name has been set, so it also shows that the old name does
// not remain.
TEST_F(BodyMenuTest, DocumentNameIsTheTextAfterTheLastSeparator) {
    GMBodyMenu* menu = Menu();
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Scrapbook\\My look.cvb", "My look.cvb"}, {"scrap/book/face.cvb", "face.cvb"}, {"face.cvb", ""}};
    for (auto [path, shown] : cases) {
        menu->SetDocumentName(path);
        EXPECT_STREQ(menu->GetDocumentName() ? menu->GetDocumentName() : "", shown) << path;
    }
}

TEST_F(BodyMenuTest, UninitForgetsTheMediaAndAPlayRebuilds) {
    GMBodyMenu* menu = MenuWithFace();
    ASSERT_NE(menu->nameplate, nullptr);
    // The menu is stopped and given one more Idle before Uninit takes its media away. The menu
    // object itself survives, so its pointers have to be null and not left dangling.
    menu->Stop();
    menu->Idle();
    menu->Uninit();
    EXPECT_EQ(menu->nameplate, nullptr);
    EXPECT_EQ(menu->pictureView, nullptr);
    EXPECT_EQ(menu->controller, nullptr);
    EXPECT_EQ(menu->colorSlider, nullptr);
    // The same object is played again and has to build its controller and picture anew, attached
    // to each other, without the face of the earlier visit.
    menu->Play();
    ASSERT_NE(menu->controller, nullptr);
    EXPECT_EQ(menu->controller->GetPicture(), menu->picture);
    EXPECT_FALSE(Layer(kBodyFaceLayer)->IsVisible());
    EXPECT_FALSE(Shown(menu->saveButton));
}

} // namespace

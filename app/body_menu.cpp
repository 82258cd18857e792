/*
 * Runs a menu that composes a picture from a white backdrop, a scene layer and a face layer, and
 * keeps its buttons, sliders and strip in step with them. BuildMedia makes the elements,
 * ConnectActions ties them to the On... commands, and OnStart empties the composition. Opening a
 * face shows the save button, and that button's visibility then serves as the mark that a face is
 * present. A choice in the strip comes back through DoAction, which loads the scene, sets the base
 * colour values and places the face. The sliders hold offsets from those bases, and undo and redo
 * bring the strip and sliders back in line with the layer.
 */
#include "app/body_menu.h"

#include "app/body_document.h"
#include "app/dialog_helpers.h"
#include "app/extras/file_view.h"
#include "app/extras/preferences.h"
#include "app/face_document.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/picture_helpers.h"
#include "app/text_widgets.h"
#include "app/translucent_picture.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/file_maker.h"
#include "engine/core/media_path.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/font.h"
#include "engine/elements/picture.h"
#include "engine/elements/slider.h"
#include "engine/media/movie.h"
#include "engine/media/sound.h"
#include "picturekit/dropper_tool.h"
#include "picturekit/effect_layers.h"
#include "picturekit/export_dialog.h"
#include "picturekit/filters.h"
#include "picturekit/import_dialog.h"
#include "picturekit/layer.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/type_manager.h"

// BuildMedia hands this action to the strip, and DoAction picks it out when the strip reports a
// choice.
const TAction kBodyChangedAction("body changed");

const TRect GMBodyMenu::kPictureBounds(0, 0, 483, 311);
// The view is as large as the picture and shown at zoom 1, so the whole picture fits without
// scaling. Changing one size means changing the other.
const TRect GMBodyMenu::kViewBounds(124, 76, 483, 311);
// The height, 51, is also the distance of one scroll step.
const TRect GMBodyMenu::kStripBounds(32, 429, 576, 51);

GMBodyMenu* GMBodyMenu::instance = nullptr;

namespace {

const TAction kSliderAction("slider");

// The texts of the could-not-load questions go here: such failures are silent.
void IgnoreLoadQuestion(const std::string&) {}

} // namespace

GMBodyMenu::GMBodyMenu(long flags) : GMScene(flags) {
    instance = this;
}

// The order matters: the strip goes first, then the scene is stopped and uninitialised, and the
// picture goes after the controller that was built on it. Uninit nulls the controller, so the
// later delete does nothing when Uninit has done its work.
GMBodyMenu::~GMBodyMenu() {
    // The strip is a scene of its own, made by this menu alone.
    delete sceneView;
    // Stop and GetCurrentView test this pointer, so it must not keep the address of the deleted
    // strip.
    sceneView = nullptr;
    // Stopping comes before Uninit, which returns without doing anything while the scene is
    // playing.
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
    delete controller;
    delete picture;
    // Cleared only when it still points here, so a menu made later keeps its place as the
    // dropper's target.
    if (instance == this)
        instance = nullptr;
}

// Adding 0.5 before the cast cuts off the fraction rounds percents from 0 up to the nearest whole
// value: 25 gives 63.75 + 0.5, so 64, and 100 gives 255.
long GMBodyMenu::BaseFromPercent(long percent) {
    return long(double(percent) * 2.55 + 0.5);
}

// ---------------------------------------------------------------------------------------------
// Building

void GMBodyMenu::BuildMedia() {
    // The stem takes the place of %s, so "quit" becomes quit_btn_up.plr in the SceneMenu folder.
    // The same makers are used again for each button.
    VLFileMakerEx up("SceneMenu\\%s_btn_up.plr");
    VLFileMakerEx down("SceneMenu\\%s_btn_dn.plr");
    // Made as the other menus make it; no picture is read from it.
    VLFileMakerEx in("SceneMenu\\%s_btn_in.plr");
    auto button = [&](const char* stem, long x, long flags) {
        up.Make(1, stem);
        down.Make(1, stem);
        in.Make(1, stem);
        return new VLButton(up.GetName(), down.GetName(), x, 0, flags, this, 0);
    };

    background = new VLPicture("SceneMenu\\scene.plr", 0, 0, long(k_Autoshow | k_Opaque), this, 0);
    moviePrompt = new VLPicture("SceneMenu\\playmovie.plr", 0, 169, long(k_Autoshow), this, 0);
    introMovie = new VLMovie("SceneMenu\\fashion.mov", 0, 169,
                             long(k_Preload | k_Opaque | k_Preroll | k_LoadAll), this);
    movieFrame = new GMTranslucentPicture("SceneMenu\\cv_mask.plr", 0, 169, long(k_Autoshow), this, 0);

    // A purge uninitialised the scene: the old picture and controller give way to new ones.
    delete controller;
    controller = nullptr;
    // Uninit leaves the picture alive, so a rebuild has to free the old one here, after the
    // controller that worked on it.
    delete picture;
    picture = new GMPicture(kPictureBounds);
    pictureView = new GMMutablePicture(kViewBounds, long(k_Autoshow | k_WantsNotify | k_Opaque), this, 0);
    pictureView->SetZoom(1.0f);
    controller = new GMBodyPictureController(picture, pictureView);
    // The backdrop is opaque white, with an alpha of FF. The buffer stays this method's own and is
    // deleted once the controller has been given it.
    if (GBuffer* white = GMBodyPictureController::MakeFilledBuffer(kPictureBounds, 0xFFFFFFFF)) {
        controller->SetLayer0Buffer(white);
        delete white;
    }
    ShowLayer(kBodyBackdropLayer);
    // Laying down the backdrop is set-up and not the user's work, so it must leave neither an undo
    // step nor a modified mark.
    controller->ClearUndo();
    controller->SetModified(false);

    scrapbookButton = button("scrap", 248, k_Autoshow);
    mainMenuButton = button("main", 205, k_Autoshow);
    quitButton = button("quit", 602, k_Autoshow);
    auto slider = [&](const char* track, long x) {
        return new VLSliderControl(track, "SceneMenu\\scene_slider_up.plr", "SceneMenu\\scene_slider_dn.plr",
                                   x, 26, kSliderMin, kSliderMax, 0, 0, 0, true, 10, long(k_Autoshow), this,
                                   0);
    };
    colorSlider = slider("SceneMenu\\color_track.plr", 265);
    lightSlider = slider("SceneMenu\\light_track.plr", 495);
    up.Make(1, "auto");
    down.Make(1, "auto");
    autoButton = new VLToggleButton(up.GetName(), down.GetName(), 454, 0, long(k_Autoshow), this, 0);
    // Undo and redo share one place and start without k_Autoshow; Idle decides which of them is
    // seen.
    undoButton = button("undo", 564, 0);
    redoButton = button("redo", 564, 0);
    resetButton = button("reset", 527, k_Autoshow);
    openButton = button("open", 315, k_Autoshow);
    // Starts without k_Autoshow because there is nothing to save yet. OnOpenFace shows it after a
    // face has been read.
    saveButton = button("save", 418, 0);
    up.Make(1, "scrollup");
    down.Make(1, "scrollup");
    scrollUpButton =
        new VLRepeaterButton(up.GetName(), down.GetName(), 0, 429, long(k_Autoshow), this, 250, 50, 0);
    scrollUpButton->SetKeys({33});
    up.Make(1, "scrolldn");
    down.Make(1, "scrolldn");
    scrollDownButton =
        new VLRepeaterButton(up.GetName(), down.GetName(), 0, 455, long(k_Autoshow), this, 250, 50, 0);
    scrollDownButton->SetKeys({34});
    clickSound = new VLSound("Sounds\\click_1.wav", long(k_Preload), this);
    textFont = new VLPictFont("Fonts\\Geneva10Black.spx", 0, this);

    // ForgetMedia does not touch this pointer, so after a purge the old strip still exists and has
    // to go before a new one takes its place.
    delete sceneView;
    sceneView = new GMBodyView("scenes\\scenes.idx", 0, kStripColumns, this, kBodyChangedAction,
                               "SceneMenu\\selector.plr", 0, kStripBounds, 0);
    documentNameText = new GMTruncText(textFont, 365, 402, 387, long(k_Autoshow | k_OpaqueHit), this,
                                       GMTruncText::kKeepBothEnds, true, 0);
}

void GMBodyMenu::ConnectActions() {
    // These five open a dialog or leave the scene. OnAnyButton is added ahead of each button's own
    // command, so that the movie stops and the screen is redrawn first.
    for (VLButton* b : {scrapbookButton, mainMenuButton, quitButton, openButton, saveButton})
        if (b)
            b->AddCallback(kUserAction, this, &GMBodyMenu::OnAnyButton);
    // The prompt hides while the movie plays and returns when it is done. Further down, a click on
    // the prompt starts the movie and a click on the movie stops it.
    if (introMovie && moviePrompt) {
        introMovie->AddAction(kPlayAction, moviePrompt, kHideAction);
        introMovie->AddAction(kDoneAction, moviePrompt, kShowAction);
    }
    // A missing element is skipped, so it costs its own command and leaves the other bindings
    // intact.
    auto bind = [this](TScriptable* element, const TAction& trigger, long (GMBodyMenu::*command)(uintptr_t)) {
        if (element)
            element->AddCallback(trigger, this, command);
    };
    bind(openButton, kUserAction, &GMBodyMenu::OnOpenFace);
    bind(saveButton, kUserAction, &GMBodyMenu::OnSave);
    bind(scrapbookButton, kUserAction, &GMBodyMenu::OnScrapbook);
    bind(mainMenuButton, kUserAction, &GMBodyMenu::OnMainMenu);
    bind(quitButton, kUserAction, &GMBodyMenu::OnQuit);
    bind(colorSlider, kMouseDownAction, &GMBodyMenu::OnSliderPressed);
    bind(colorSlider, kSliderAction, &GMBodyMenu::OnColorSlider);
    bind(lightSlider, kMouseDownAction, &GMBodyMenu::OnSliderPressed);
    bind(lightSlider, kSliderAction, &GMBodyMenu::OnLightSlider);
    bind(autoButton, kUserUpAction, &GMBodyMenu::OnAutoUp);
    bind(autoButton, kUserDownAction, &GMBodyMenu::OnAutoDown);
    bind(undoButton, kUserAction, &GMBodyMenu::OnUndo);
    bind(redoButton, kUserAction, &GMBodyMenu::OnRedo);
    bind(resetButton, kUserAction, &GMBodyMenu::OnReset);
    bind(scrollUpButton, kUserAction, &GMBodyMenu::OnScrollUp);
    bind(scrollDownButton, kUserAction, &GMBodyMenu::OnScrollDown);
    if (moviePrompt && introMovie)
        moviePrompt->AddAction(kUserAction, introMovie, kPlayAction);
    if (introMovie)
        introMovie->AddAction(kUserAction, introMovie, kStopAction);
}

// Only forgets the pointers, since the base class has dealt with the media by then. The guards in
// the commands rely on these nulls. The picture and the strip are not in the list: this menu owns
// them, and they last until BuildMedia replaces them or the destructor runs.
void GMBodyMenu::ForgetMedia() {
    background = moviePrompt = nullptr;
    introMovie = nullptr;
    movieFrame = nullptr;
    pictureView = nullptr;
    scrapbookButton = mainMenuButton = quitButton = nullptr;
    colorSlider = lightSlider = nullptr;
    autoButton = nullptr;
    undoButton = redoButton = resetButton = openButton = saveButton = nullptr;
    scrollUpButton = scrollDownButton = nullptr;
    clickSound = nullptr;
    textFont = nullptr;
    documentNameText = nullptr;
    nameplate = nullptr;
}

void GMBodyMenu::Uninit() {
    if (GetState() & kScenePlaying)
        return; // refused while playing
    // The controller lets go of the view before the view goes with the media.
    delete controller;
    controller = nullptr;
    // The pointers are cleared after the base class is done, and not before, so that they do not
    // outlive the media they name.
    GMScene::Uninit();
    ForgetMedia();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void GMBodyMenu::OnStart() {
    // Each start begins empty: a face, scene or undo step from an earlier play does not carry
    // over.
    ClearScene();
    if (sceneView)
        sceneView->Play();
    // Asked after the strip has started, because the buttons follow what the strip says about its
    // scroll position.
    UpdateScrollButtons();
    OfferMovieOnce(introMovie, introPlayed);
}

// Takes layers, controls and colour state back to the point where no face is open. The layers and
// sliders are emptied first and the history afterwards, so the clearing itself cannot be undone
// and does not count as unsaved work.
void GMBodyMenu::ClearScene() {
    if (controller) {
        for (long id : {kBodySceneLayer, kBodyFaceLayer}) {
            HideLayer(id);
            GMBufferLayer* layer = controller->GetBufferLayer(id);
            if (layer && !layer->GetBuffer())
                controller->ResetLayer(id);
            // The layer is looked up again because the reset may have put another object in its
            // place; the earlier pointer must not be used after it.
            if ((layer = controller->GetBufferLayer(id)))
                layer->Clear();
            controller->Refresh();
        }
        // The sliders go to 0 silently, so the scene layer follows them here.
        controller->SetSaturation(0);
        controller->SetLightness(0);
    }
    if (sceneView)
        sceneView->SelectItem(-1, false);
    if (colorSlider)
        colorSlider->SetValue(0, false);
    if (lightSlider)
        lightSlider->SetValue(0, false);
    if (controller) {
        controller->ClearUndo();
        controller->SetModified(false);
    }
    // Hiding the button also withdraws the mark that a face is open, so DoAction will ask for a
    // face file before it accepts a scene.
    ShowIf(saveButton, false);
    SetNameplate(nullptr);
    SetDocumentName("");
    // With the bases at 0 and no adjustment noted, the next scene starts with its own colours.
    baseSaturation = baseLightness = 0;
    colorAdjusted = false;
}

void GMBodyMenu::GetCurrentView(TScene** view) {
    // The strip outlives Uninit, so the scene's state is tested here; the pointer alone would
    // still give out a strip after the media has gone.
    if (view)
        *view = (GetState() & kSceneInitialised) ? sceneView : nullptr;
}

// Polls the history, so no command has to update the two buttons itself. Undo has priority: after
// two steps and one undo the undo button stays, and redo appears only when the second step has
// been undone as well.
void GMBodyMenu::Idle() {
    TScene::Idle();
    if (!undoButton || !redoButton || !controller || !IsNotifyActive())
        return;
    if (controller->CanUndo()) {
        undoButton->Show();
        redoButton->Hide();
    } else {
        undoButton->Hide();
        ShowIf(redoButton, controller->CanRedo());
    }
}

void GMBodyMenu::Stop() {
    // OnStart plays the strip separately, so it is stopped here along with the menu.
    if (sceneView)
        sceneView->Stop();
    TScene::Stop();
}

// Takes key presses only while the menu is active. The Ctrl shortcuts return 1 and end here;
// everything else goes on to the base class.
long GMBodyMenu::HandleEvent(TEvent* event) {
    if (!event || !IsNotifyActive() || event->GetType() != kEventKeyDown)
        return TScene::HandleEvent(event);
    const intptr_t key = event->GetX();
    // This key switches the movie on or off but is not used up: it still reaches the base class at
    // the end.
    if (key == 32 && introMovie) {
        if (introMovie->IsPlaying())
            introMovie->Stop();
        else
            introMovie->Play();
    }
    if (event->GetModifiers() & kModCtrl) {
        // A shortcut goes through the button itself, so it runs the same bound commands as a mouse
        // click, including the question about unsaved work.
        auto click = [](VLButton* b) {
            if (b)
                b->SimulateClick(true);
        };
        switch (key) {
        case 81:
            click(quitButton);
            return 1;
        case 90:
            // Only one of the two is shown; a hidden button ignores the click.
            click(undoButton);
            click(redoButton);
            return 1;
        case 79:
            click(openButton);
            return 1;
        case 83:
            click(saveButton);
            return 1;
        default:
            break;
        }
    }
    return TScene::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The picture

void GMBodyMenu::ShowLayer(long id) {
    if (!controller || !picture)
        return;
    GMUndoGuard guard(picture->GetLayerManager());
    LayerImp* layer = picture->GetLayerManager().FindLayerById(id);
    if (!layer)
        return;
    // A buffer layer without pixels gets a blank one before it is shown. The fill 0x00FFFFFF is
    // white with an alpha of 0, so the layers below stay visible through it.
    if (layer->IsKindOf(GMBufferLayer::kClassType) && !layer->GetBuffer()) {
        if (GBuffer* blank = GMBodyPictureController::MakeFilledBuffer(kPictureBounds, 0x00FFFFFF)) {
            controller->SetLayerBuffer(id, blank);
            delete blank;
        }
        // Giving the layer a buffer may replace the layer object, so Show is called on a freshly
        // found one.
        layer = picture->GetLayerManager().FindLayerById(id);
    }
    if (layer)
        layer->Show();
    controller->Refresh();
}

void GMBodyMenu::HideLayer(long id) {
    if (!controller || !picture)
        return;
    if (LayerImp* layer = picture->GetLayerManager().FindLayerById(id))
        layer->Hide();
    controller->Refresh();
}

// Handles a choice in the strip: makes sure that a face is open, takes the item's anchor and base
// colours, loads its picture into the scene layer, then adjusts the sliders and the face. It
// returns 0 when no face gets opened or there is no item. Other actions go to the base class
// unchanged.
long GMBodyMenu::DoAction(TAction action, void* params) {
    if (!(action == kBodyChangedAction))
        return GMScene::DoAction(action, params);
    if (!params || !controller)
        return 1;
    bool openedNow = false;
    // A hidden save button means that no face has been opened yet. If the user declines to open
    // one, the strip's selection is taken back so that it does not show a scene the picture lacks.
    if (saveButton && !saveButton->IsVisible()) {
        if (!Alert("You must open a face file before you can view a scene.  Would you like to open a face "
                   "file now?",
                   0)) {
            if (sceneView)
                sceneView->Select(nullptr, false);
            return 0;
        }
        if (openButton)
            openButton->SimulateClick(false);
        // Tested again after the click because the user may have cancelled the dialog. OnOpenFace
        // shows the save button after a successful read, so its visibility gives the answer.
        if (!saveButton || !saveButton->IsVisible() || !controller) {
            if (sceneView)
                sceneView->Select(nullptr, false);
            return 0;
        }
        openedNow = true;
    }
    // The strip passes the address of its item pointer, so one dereference gives the item, which
    // may be null.
    const GMBodyItem* item = *static_cast<GMBodyItem**>(params);
    if (!item)
        return 0;

    faceAnchor = TPoint{item->faceX, item->faceY};
    // The old bases are kept before they are overwritten, because the slider correction below
    // needs the difference between old and new.
    const long oldSaturation = baseSaturation;
    const long oldLightness = baseLightness;
    baseSaturation = BaseFromPercent(item->saturation);
    baseLightness = BaseFromPercent(item->lightness);
    SetNameplate(item->nameplate.c_str());

    // Catalog names stay inside the media folder; an unreadable scene leaves layer 1 blank (the
    // white backdrop shows) and the rest of the change goes on.
    GBuffer scene(static_cast<GBufferImp*>(nullptr));
    bool read = false;
    // A missing file is looked for first: the file layer would tell the user.
    if (IsContainedMediaName(item->picture.c_str()) &&
        FindMediaFile(item->picture.c_str(), kLocationMedia, true)) {
        TFile source(item->picture.c_str(), kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
        read = scene.Load(&source) && scene.HasStorage();
    }
    if (read) {
        controller->SetLayer1Buffer(&scene);
    } else {
        IgnoreLoadQuestion("Could not load body file \"" + item->picture + "\".  Do you want to continue?");
        controller->ResetLayer(kBodySceneLayer);
    }
    // The layer remembers the id of the strip item its pixels belong to. OnUndo and OnRedo compare
    // it with the strip's selection to tell a scene change from a mere colour change.
    if (sceneView) {
        if (LayerImp* layer = picture->GetLayerManager().FindLayerById(kBodySceneLayer))
            layer->SetUserData(sceneView->GetSelectedId());
        controller->Refresh();
    }

    // With an old base of 100 and a slider at 20 the sum is 120; a new base of 64 moves the slider
    // to 56, which again makes 120. When the user has not adjusted anything, the sliders go to 0
    // and the new scene keeps its own colours.
    if (colorAdjusted) {
        // The user's colour stays: each slider keeps the sum of its value and the base value.
        if (colorSlider)
            colorSlider->SetValue(colorSlider->GetValue() + oldSaturation - baseSaturation, true);
        if (lightSlider)
            lightSlider->SetValue(lightSlider->GetValue() + oldLightness - baseLightness, true);
    } else {
        OnReset(1);
    }
    // Needs the new faceAnchor set above, since each scene has its own place for the face.
    PlaceFace();
    ShowLayer(kBodySceneLayer);
    // When the face was opened in the middle of this choice, face and scene together form the
    // starting point, so no undo step may lead back to before it.
    if (openedNow && controller)
        controller->ClearUndo();
    return 1;
}

// Moves the face layer so that its fixed point (53, 60) lands on the scene's anchor. An anchor of
// (200, 150) gives the layer the position (147, 90).
void GMBodyMenu::PlaceFace() {
    if (!controller || !picture)
        return;
    TRect bounds;
    // Without bounds for the face layer there is nothing to move. The anchor stays in faceAnchor,
    // and OnOpenFace calls this method again once a face is there.
    if (!GetLayerBounds(&bounds, picture, kBodyFaceLayer))
        return;
    GMBufferLayer* face = controller->GetBufferLayer(kBodyFaceLayer);
    if (face && !face->GetBuffer())
        controller->ResetLayer(kBodyFaceLayer);
    // Looked up again, as in ClearScene, since the reset may have changed the layer object.
    if ((face = controller->GetBufferLayer(kBodyFaceLayer)))
        face->SetPosition(TPoint{int32_t(faceAnchor.x - kFaceAnchorX), int32_t(faceAnchor.y - kFaceAnchorY)});
    controller->Refresh();
}

void GMBodyMenu::SetNameplate(const char* fileName) {
    // The old nameplate goes first, so both early returns below leave the menu without one.
    delete nameplate;
    nameplate = nullptr;
    if (!fileName || !*fileName)
        return;
    // A catalog name stays inside the media folder; a missing file is looked for first, since the
    // file layer would tell the user and such failures are silent.
    if (!IsContainedMediaName(fileName) || !FindMediaFile(fileName, kLocationMedia, true)) {
        IgnoreLoadQuestion(std::string("Could not load nameplate file \"") + fileName +
                           "\".  Do you want to continue?");
        return;
    }
    // Made without k_Autoshow, because it starts with its top-left corner at (170, 417) and has to
    // be moved before it is seen. A picture of 100 by 40 ends up at (70, 377). The size is known
    // only after Load.
    nameplate = new VLPicture(fileName, kNameplateRight, kNameplateBottom, long(k_OpaqueHit), this, 0);
    nameplate->Load();
    if (!nameplate->IsLoaded())
        IgnoreLoadQuestion(std::string("Could not load nameplate file \"") + fileName +
                           "\".  Do you want to continue?");
    TRect b;
    nameplate->GetBounds(b);
    // Its bottom-right corner sits on the same point whatever its size.
    nameplate->MoveBy(-b.width, -b.height);
    nameplate->Show();
}

// Shows what follows the last slash of either kind, so "faces/one.abc" gives "one.abc". A path
// without a slash gives an empty text, which is how ClearScene blanks the name.
void GMBodyMenu::SetDocumentName(const std::string& path) {
    if (!documentNameText)
        return;
    const size_t cut = path.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    documentNameText->SetText(name.c_str(), -1);
}

// Null while there is no text element, so callers have to test the result.
const char* GMBodyMenu::GetDocumentName() {
    return documentNameText ? documentNameText->GetText() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Documents and leaving

bool GMBodyMenu::SaveShown() const {
    return saveButton && saveButton->IsVisible();
}

// Goes on without a question when nothing has changed or no face is open. Choosing to save gives
// permission only if the save succeeds, so a cancelled save dialog keeps the user and the work in
// this menu. An answer other than save or discard also stops the command.
bool GMBodyMenu::MayDiscardWork(long situation) {
    if (!controller || !controller->IsModified() || !SaveShown())
        return true;
    switch (AskSaveChanges(nullptr, situation)) {
    case kDiscardChanges:
        return true;
    case kSaveChanges:
        return SaveFashionDocument();
    default:
        return false;
    }
}

long GMBodyMenu::OnAnyButton(uintptr_t) {
    if (!introMovie)
        return 0;
    introMovie->Stop();
    // The screen is current before any question or dialog of the button's own command.
    if (gStage) {
        gStage->RenderDirty();
        gStage->Flip();
    }
    return 0;
}

// Asks about unsaved work, lets the user pick a face document and puts its face on the scene. The
// record's eight buffers are working space for the reader: fashionFace alone goes into the
// composition, and all eight are freed whether or not the read succeeded.
long GMBodyMenu::OnOpenFace(uintptr_t) {
    if (!MayDiscardWork(0))
        return 0;
    ImportDialog dialog;
    std::string folder;
    if (GetScrapbookFolder(folder))
        dialog.SetInitialDirectory(folder.c_str());
    GMFaceSource source;
    GMFaceDocument record;
    // Holding the addresses of the record's pointers lets one loop allocate the buffers and
    // another free and null them. A picture added to the record for reading needs an entry here
    // too.
    GBuffer** pictures[] = {&record.thumbnail,      &record.fashionFace, &record.faceLayer,
                            &record.neckLayer,      &record.lipsLayer,   &record.photograph,
                            &record.eyeshadowLayer, &record.blushLayer};
    for (GBuffer** p : pictures)
        *p = new GBuffer;
    GBufferImp* none = nullptr;
    const bool read = dialog.Run(&none, &source, long(reinterpret_cast<intptr_t>(&record)));
    delete none; // the face reader fills the record and hands back no picture
    if (read && controller && picture) {
        if (TFile* file = dialog.GetFile())
            SetDocumentName(file->GetName() ? file->GetName() : "");
        // The face has to be in its layer before PlaceFace runs, which otherwise finds no bounds
        // and returns.
        controller->SetScaledFace(record.fashionFace, kFaceScale);
        PlaceFace();
        ShowLayer(kBodyFaceLayer);
        // This must come before the strip selects its first scene: that choice arrives in
        // DoAction, which would ask for a face file again if the button were still hidden.
        ShowIf(saveButton, true);
        if (sceneView && !sceneView->GetSelection())
            sceneView->SelectFirst(true);
    }
    // The pointers are nulled as well, so the record holds no addresses of freed buffers when it
    // goes out of scope.
    for (GBuffer** p : pictures) {
        delete *p;
        *p = nullptr;
    }
    if (controller)
        controller->ClearUndo();
    return 0;
}

long GMBodyMenu::OnSave(uintptr_t) {
    SaveFashionDocument();
    return 0;
}

// Returns true only when the export dialog reports success. A missing picture, an empty scene
// layer or a dialog that cannot be made gives false, which MayDiscardWork and OnQuit take as a
// reason to stay.
bool GMBodyMenu::SaveFashionDocument() {
    if (!controller || !picture || !picture->GetBuffer())
        return false;
    // A scene layer without pixels ends the save before the user sees a dialog.
    if (GMBufferLayer* scene = controller->GetBufferLayer(kBodySceneLayer)) {
        GBuffer* pixels = scene->GetBuffer();
        if (!pixels || pixels->GetWidth() <= 0 || pixels->GetHeight() <= 0)
            return false;
    }
    ExportDialog* dialog = ExportDialog::Create();
    if (!dialog)
        return false;
    dialog->SetOfferRegisteredFormats(false);
    dialog->SetDefaultFileName(std::string("untitled") + "." + "cvf");
    std::string folder;
    if (GetScrapbookFolder(folder)) {
        dialog->SetUseInitialDirectory(true);
        dialog->SetInitialDirectory(folder);
    }
    // The dialog is given the address of this local object, so the writer has to live until the
    // dialog has been destroyed, as it does here.
    GMBodyExport writer;
    writer.SetListed(true);
    dialog->AddExporter(&writer);
    // The composite is redrawn over its full bounds before the export, so that the file gets the
    // present state of the layers.
    GBuffer* composite = picture->GetBuffer();
    TRect all;
    composite->GetBounds(all);
    controller->Redraw(all);
    const bool saved = dialog->Run(composite, nullptr, nullptr);
    // The modified mark stays after a failed or cancelled save, so the next attempt to leave asks
    // again.
    if (saved)
        controller->SetModified(false);
    // No return lies between the null test of the dialog and this call, so a dialog that was made
    // is also given back. An early return added above would have to do the same.
    ExportDialog::Destroy(dialog);
    return saved;
}

// The target starts before this menu stops. A missing target changes nothing, so the user is not
// left without a playing scene.
void GMBodyMenu::SwitchTo(TScene* target) {
    if (!target)
        return;
    target->DoAction(kPlayAction, nullptr);
    DoAction(kStopAction, nullptr);
}

long GMBodyMenu::OnScrapbook(uintptr_t) {
    if (!MayDiscardWork(0))
        return 0;
    GlimoraApp* app = GlimoraApp::Current();
    if (!app || !app->scrapbook)
        return 0;
    // Set before the switch, so the scrapbook already knows where to return to when it starts.
    app->scrapbook->SetReturnScene(this);
    SwitchTo(app->scrapbook);
    return 0;
}

long GMBodyMenu::OnMainMenu(uintptr_t) {
    if (!MayDiscardWork(0))
        return 0;
    GlimoraApp* app = GlimoraApp::Current();
    if (app)
        SwitchTo(app->mainMenu);
    return 0;
}

long GMBodyMenu::OnQuit(uintptr_t) {
    // The user gets one question, not two: the save question when a face is open and there are
    // changes, otherwise the plain confirmation.
    bool quit;
    if (controller && controller->IsModified() && SaveShown()) {
        // The save question alone decides.
        switch (AskSaveChanges(nullptr, 1)) {
        case kDiscardChanges:
            quit = true;
            break;
        case kSaveChanges:
            quit = SaveFashionDocument();
            break;
        default:
            quit = false;
            break;
        }
    } else {
        quit = Alert("Are you sure you want to quit Corvella?", 0);
    }
    if (quit && gApplication)
        gApplication->DoAction(kQuitAction, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Colours

long GMBodyMenu::OnSliderPressed(uintptr_t) {
    // One drag is one undo step; the step holds the layer's two adjustments too.
    if (controller && picture)
        if (GMBufferLayer* scene = controller->GetBufferLayer(kBodySceneLayer))
            picture->GetLayerManager().SaveUndo(scene);
    return 0;
}

long GMBodyMenu::OnColorSlider(uintptr_t) {
    // The layer is given the slider's own value, an offset; the scene's base is not added to it.
    if (colorSlider && controller)
        controller->SetSaturation(colorSlider->GetValue());
    // Set for every change the slider reports, whether made by hand or by a picked colour, so the
    // next scene keeps the user's colour. OnReset turns it off again.
    colorAdjusted = true;
    return 0;
}

long GMBodyMenu::OnLightSlider(uintptr_t) {
    if (lightSlider && controller)
        controller->SetLightness(lightSlider->GetValue());
    colorAdjusted = true;
    return 0;
}

// Starts the picking; OnAutoDown ends it. The undo step is saved now because the picked colour
// will later move both sliders without anyone pressing them.
long GMBodyMenu::OnAutoUp(uintptr_t) {
    OnSliderPressed(0);
    if (pictureView)
        pictureView->SetCursor("dropper");
    StartDropper();
    return 0;
}

bool GMBodyMenu::StartDropper() {
    if (!picture || !pictureView || !controller)
        return false;
    auto* tools = TypeManager<long, ToolInterface>::Instance();
    // The lookup gives a general tool, so the cast checks that it is a dropper. If it is missing
    // or of another type, the method returns false before anything has been set up.
    auto* dropper = tools ? dynamic_cast<DropperTool*>(tools->Lookup(DropperTool::GetClassType())) : nullptr;
    if (!dropper)
        return false;
    controller->SetTool(dropper);
    pictureView->SetToolEventHandler(&picture->GetToolEventHandler());
    // The handler gets the view's top-left corner in global coordinates, so that mouse positions
    // can be related to the picture. The bounds are local to the menu, hence the conversion.
    if (ToolEventHandlerInterface* handler = picture->GetToolEventHandler().GetHandler()) {
        TRect b;
        pictureView->GetBounds(b);
        TPoint origin{b.x, b.y};
        LocalToGlobal(origin);
        handler->SetOrigin(origin);
    }
    dropper->SetCallback(&GMBodyMenu::OnDropperColor);
    dropper->SetPicture(picture);
    return true;
}

// Calls with final false are dropped, so the sliders do not follow the mouse while it is still
// looking for a colour. With no menu left, instance is null and a late call does nothing.
void GMBodyMenu::OnDropperColor(unsigned long argb, bool final) {
    if (final && instance)
        instance->ApplyPickedColor(argb);
}

void GMBodyMenu::ApplyPickedColor(unsigned long argb) {
    // The toggle turns off first, so the picking ends before the sliders move.
    if (autoButton)
        autoButton->DoAction(kToggleAction, nullptr);
    // The alpha byte is ignored. 0xFF804020 gives 128, 64 and 32 for red, green and blue.
    const long rgb[3] = {long((argb >> 16) & 0xFF), long((argb >> 8) & 0xFF), long(argb & 0xFF)};
    DebugPrintf("R:0x%.2lX G:0x%.2lX B:0x%.2lX", rgb[0], rgb[1], rgb[2]);
    // The result comes in the order hue, lightness, saturation. Hue is only logged; index 2 goes
    // to the colour slider and index 1 to the light slider.
    long hls[3] = {};
    RGBToHLS(rgb, hls);
    DebugPrintf("H:%ld L:%ld S:%ld", hls[0], hls[1], hls[2]);
    // The base is subtracted so that base plus slider equals the picked value: a saturation of 150
    // over a base of 102 sets the slider to 48. Passing true makes the slider report the change,
    // which carries it on to the layer.
    if (colorSlider)
        colorSlider->SetValue(hls[2] - baseSaturation, true);
    if (lightSlider)
        lightSlider->SetValue(hls[1] - baseLightness, true);
}

// Undoes what OnAutoUp set, the cursor and the tool, whether the user or ApplyPickedColor turned
// the toggle off.
long GMBodyMenu::OnAutoDown(uintptr_t) {
    if (pictureView)
        pictureView->SetCursor(nullptr);
    if (controller)
        controller->SetTool(nullptr);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Undo, redo, reset

void GMBodyMenu::SetSlidersFromLayer() {
    if (!controller)
        return;
    // The sliders are set silently here: the layer already has these values, and a report would
    // run the slider commands and mark the colour as adjusted.
    if (colorSlider)
        colorSlider->SetValue(controller->GetSaturation(), false);
    if (lightSlider)
        lightSlider->SetValue(controller->GetLightness(), false);
}

// The controller restores the layers, and the strip and sliders are then brought in line with
// them. Equal ids mean that the step changed the colours alone, so the strip, nameplate and face
// position stay as they are.
long GMBodyMenu::OnUndo(uintptr_t) {
    if (!controller || !sceneView || !picture)
        return 0;
    controller->Undo();
    LayerImp* scene = picture->GetLayerManager().FindLayerById(kBodySceneLayer);
    if (scene && scene->GetUserData() != sceneView->GetSelectedId())
        SyncViewWithLayer();
    SetSlidersFromLayer();
    return 0;
}

// Follows the same path as OnUndo in the other direction; a change to one of them usually belongs
// in both.
long GMBodyMenu::OnRedo(uintptr_t) {
    if (!controller || !sceneView || !picture)
        return 0;
    controller->Redo();
    LayerImp* scene = picture->GetLayerManager().FindLayerById(kBodySceneLayer);
    if (scene && scene->GetUserData() != sceneView->GetSelectedId())
        SyncViewWithLayer();
    SetSlidersFromLayer();
    return 0;
}

void GMBodyMenu::SyncViewWithLayer() {
    if (!sceneView) {
        SetNameplate(nullptr);
        return;
    }
    // The selection is changed silently, since a report would make DoAction load the scene again
    // over the layer that has just been restored.
    sceneView->SelectItem(sceneView->GetPreviousId(), false);
    TMedium* selected = sceneView->GetSelection();
    // The selected element's tag is the item's id. Going through int32_t keeps a negative id
    // negative when it is widened to long.
    const GMBodyItem* item = selected ? sceneView->GetItem(long(int32_t(selected->GetTag()))) : nullptr;
    if (!item) {
        SetNameplate(nullptr);
        return;
    }
    // The anchor belongs to the item, so it is taken over before PlaceFace uses it, just as in a
    // normal scene change.
    faceAnchor = TPoint{item->faceX, item->faceY};
    PlaceFace();
    SetNameplate(item->nameplate.c_str());
}

long GMBodyMenu::OnReset(uintptr_t value) {
    if (value == 0)
        OnSliderPressed(0);
    // Passing true lets the sliders report their new value; this is how 0 reaches the layer,
    // through OnColorSlider and OnLightSlider.
    if (colorSlider)
        colorSlider->SetValue(0, true);
    if (lightSlider)
        lightSlider->SetValue(0, true);
    // Comes last because those two commands set the flag to true while the sliders are being
    // reset.
    colorAdjusted = false;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

long GMBodyMenu::OnScrollUp(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    // A negative distance scrolls up. Each call moves by the full height of the strip, 51.
    if (sceneView)
        sceneView->ScrollVertical(-kStripBounds.height);
    // The scroll may have reached an end of the strip, so both buttons are checked again.
    UpdateScrollButtons();
    return 0;
}

long GMBodyMenu::OnScrollDown(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    if (sceneView)
        sceneView->ScrollVertical(kStripBounds.height);
    UpdateScrollButtons();
    return 0;
}

// Shows each button only while the strip can still move its way; 1 stands for down and -1 for up,
// the same signs as in ScrollVertical. Without a strip both are hidden.
void GMBodyMenu::UpdateScrollButtons() {
    if (!scrollUpButton || !scrollDownButton)
        return;
    if (!sceneView) {
        scrollUpButton->Hide();
        scrollDownButton->Hide();
        return;
    }
    ShowIf(scrollDownButton, sceneView->CanScrollVertical(1));
    ShowIf(scrollUpButton, sceneView->CanScrollVertical(-1));
}

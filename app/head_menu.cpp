/*
 * Runs the makeover screen, where items and colours from seven scrolling strips go onto layers of
 * a face picture. BuildMedia creates the controls, the picture, its controller and the strips; the
 * selected category radio then decides, through the kCategories table, which strip, layer, tool
 * and banner are in use. UpdateControls brings tool, strip and controls in step with that radio,
 * and the nameplate, scroll and view buttons follow currentView. Pictures reach a layer through
 * PutPictureOnFace, colours through ApplyColorToLayer. The controller works on facePicture and
 * pictureView, so it is deleted before either. A second set of buffers holds face, neck, lips and
 * photo so that ApplyPendingDefines can put them back.
 */
#include "app/head_menu.h"

#include "app/color_swatch.h"
#include "app/dpad.h"
#include "app/extras/preferences.h"
#include "app/glimora_app.h"
#include "app/head_menu_helpers.h"
#include "app/mask_frame.h"
#include "app/picture_helpers.h"
#include "app/text_widgets.h"
#include "app/translucent_picture.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/file_maker.h"
#include "engine/core/media_path.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/font.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "engine/media/movie.h"
#include "engine/media/sound.h"
#include "picturekit/brush_tool.h"
#include "picturekit/filters.h"
#include "picturekit/layer.h"
#include "picturekit/move_tool.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/type_manager.h"

// CreateItemViews hands these to the strips as their change events. Hats, glasses and jewelry
// share kItemChangedAction, so a handler for it has to find out which strip is current; the other
// four strips have an action of their own.
const TAction kColorChangedAction("color changed");
const TAction kItemChangedAction("item changed");
const TAction kHairChangedAction("hair changed");
const TAction kEyeshadowChangedAction("eyeshadow changed");
const TAction kLipstickChangedAction("lipstick changed");

const TRect GMHeadMenu::kImportLimit(0, 0, 640, 640);

namespace {

// Rectangles here are x, y, width, height. The strip spans x 32 to 608, and 576 pixels over nine
// columns comes to 64 per column, so width and kStripColumns should change together.
const TRect kStripBounds(32, 429, 576, 51);

// Sizes both the face picture and its white backdrop. The view in BuildMedia repeats 264 by 314 at
// its place on the stage, so a change here must be made there too.
const TRect kFaceBounds(0, 0, 264, 314);
constexpr long kStripColumns = 9;
// The point where a nameplate's bottom-right corner ends up, not its top-left; SetNameplate shifts
// the plate back by its own size.
constexpr uint32_t kNameplateX = 170;
constexpr uint32_t kNameplateY = 417;

// Ties a category's radio tag to the face layer it edits, the stem of its button pictures and its
// banner. Banners sit at x 0, so a row stores just their y.
struct Category {
    long tag;
    const char* stem;
    long x, y;
    long layer;
    const char* banner;
    long bannerY;
};

// Creation order of the buttons: hair first, so the group selects it on the first build.
const Category kCategories[] = {
    {kCategoryHair, "hair", 204, 20, kFaceHairLayer, "FaceMenu\\hairbanner.plr", 93},
    {kCategoryHats, "hats", 277, 20, kFaceHatLayer, "FaceMenu\\hatbanner.plr", 85},
    {kCategoryGlasses, "glasses", 315, 20, kFaceGlassesLayer, "FaceMenu\\glassbanner.plr", 103},
    {kCategoryEyes, "eye", 399, 20, kFaceEyeShadowLayer, "FaceMenu\\eyebanner.plr", 63},
    {kCategoryBlush, "blush", 474, 20, kFaceBlushLayer, "FaceMenu\\blushbanner.plr", 83},
    {kCategoryLips, "lip", 523, 20, kFaceLipstickLayer, "FaceMenu\\lipbanner.plr", 86},
    {kCategoryJewelry, "jewel", 581, 20, kFaceJewelryLayer, "FaceMenu\\jewelbanner.plr", 115},
};

// Returns nullptr for a tag without a row, which callers use as the test for "no usable category".
// The pointer refers to the static table and must not be freed.
const Category* FindCategory(long tag) {
    for (const Category& c : kCategories)
        if (c.tag == tag)
            return &c;
    return nullptr;
}

} // namespace

using headmenu::ToolOf;

GMHeadMenu::GMHeadMenu(long flags) : GMScene(flags) {}

GMHeadMenu::~GMHeadMenu() {
    // The mask panels borrow the face picture: a panel still open at shut-down lets go of it first.
    if (GlimoraApp* app = GlimoraApp::Current()) {
        // A panel counts as open while it plays or while its stop is still pending; both states
        // are killed here, before the face picture is deleted further down.
        TScene* panels[] = {app->positionFaceScene, app->defineFaceScene, app->maskNeckScene,
                            app->defineLipsScene};
        for (TScene* panel : panels)
            if (panel && panel != this && (panel->GetState() & (kScenePlaying | kSceneStopPending)))
                panel->Kill();
    }
    // The strips are scenes of their own, made by this menu alone.
    delete hatsView;
    delete hairView;
    delete glassesView;
    delete eyeshadowView;
    delete blushView;
    delete lipstickView;
    delete jewelryView;
    // Kill has to come before Uninit, because Uninit returns at once while the scene is playing
    // and the media would stay behind.
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
    // The groups, the face picture and the pending buffers survive Uninit, so they are released by
    // hand. Uninit has already nulled the controller if it ran; otherwise it is deleted here,
    // still ahead of the picture it works on.
    delete categoryGroup;
    delete brushGroup;
    delete controller;
    delete facePicture;
    ClearPendingDefines();
    delete importedPhoto;
}

// Gives 0 when no group exists or nothing is selected. The tag passes through int32_t so that a
// negative one keeps its sign whatever the width of long.
long GMHeadMenu::CurrentCategory() const {
    VLRadioButton* selected = categoryGroup ? categoryGroup->GetSelected() : nullptr;
    return selected ? long(int32_t(selected->GetTag())) : 0;
}

// The result can be nullptr even for a known category, as long as CreateItemViews has not yet made
// the strips.
GMMarkerScrollScene* GMHeadMenu::ViewForCategory(long tag) const {
    switch (tag) {
    case kCategoryHats:
        return hatsView;
    case kCategoryHair:
        return hairView;
    case kCategoryGlasses:
        return glassesView;
    case kCategoryEyes:
        return eyeshadowView;
    case kCategoryBlush:
        return blushView;
    case kCategoryLips:
        return lipstickView;
    case kCategoryJewelry:
        return jewelryView;
    default:
        return nullptr;
    }
}

// A null strip gives a null interface, so UpdateNameplate can convert currentView first and test
// afterwards.
GMItemViewInterface* GMHeadMenu::InterfaceOf(GMMarkerScrollScene* view) const {
    return dynamic_cast<GMItemViewInterface*>(view);
}

// ---------------------------------------------------------------------------------------------
// Building

void GMHeadMenu::BuildMedia() {
    // The stem replaces %s, so "quit" gives FaceMenu\\quit_btn_up.plr and its _dn partner. The two
    // makers are shared by the buttons and radios below, so both names must be made again just
    // before each constructor reads them.
    VLFileMakerEx up("FaceMenu\\%s_btn_up.plr");
    VLFileMakerEx down("FaceMenu\\%s_btn_dn.plr");
    auto button = [&](const char* stem, long x, long y, long flags) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLButton(up.GetName(), down.GetName(), x, y, flags, this, 0);
    };

    background = new VLPicture("FaceMenu\\beauty.plr", 0, 0, long(k_Autoshow | k_Opaque), this, 0);
    // The still, the movie and the mask share the origin 491, 321 and have to move together.
    playMovieButton = new VLPicture("FaceMenu\\playmovie.plr", 491, 321, long(k_Autoshow), this, 0);
    introMovie = new VLMovie("FaceMenu\\beauty.mov", 491, 321,
                             long(k_Preload | k_Opaque | k_Preroll | k_LoadAll), this);
    movieMask = new GMTranslucentPicture("FaceMenu\\bs_mask.plr", 491, 321, long(k_Autoshow), this, 0);

    // A purge uninitialised the scene: the old picture and controller give way to new ones.
    delete controller;
    controller = nullptr;
    // Deleted after the controller, which was constructed on this picture and would otherwise
    // outlive it. Deleting null on the first build does nothing.
    delete facePicture;
    facePicture = new GMPicture(kFaceBounds);
    pictureView =
        new GMMutablePicture(TRect(194, 67, 264, 314), long(k_Autoshow | k_WantsNotify | k_Opaque), this, 0);
    controller = new GMFacePictureController(facePicture, pictureView);
    // MakeFilledBuffer may return nullptr, and the layer is then shown without a new white fill.
    // Otherwise the buffer belongs to this method and is deleted right after the hand-over, which
    // relies on the layer not holding on to the pointer.
    if (GBuffer* white = GMFacePictureController::MakeFilledBuffer(kFaceBounds, 0xFFFFFFFF)) {
        controller->SetLayer10Buffer(white);
        delete white;
    }
    controller->ShowLayer(kFaceBackdropLayer);

    scrapbookButton = button("scrap", 250, 0, k_Autoshow);
    mainMenuButton = button("main", 204, 0, k_Autoshow);
    quitButton = button("quit", 599, 0, k_Autoshow);
    showHideToggle = new VLToggleButton("FaceMenu\\hide_btn.plr", "FaceMenu\\show_btn.plr", 515, 239,
                                        long(k_Autoshow), this, 0);

    delete categoryGroup;
    categoryGroup = new VLRadioButtonGroup;
    // Paired by index with kCategories: radios[0] is hairRadio and row 0 is "hair". Reordering or
    // adding a row there requires the same change here, or a radio field ends up with another
    // category's tag.
    VLRadioButton** radios[] = {&hairRadio,  &hatsRadio, &glassesRadio, &eyesRadio,
                                &blushRadio, &lipsRadio, &jewelryRadio};
    for (size_t i = 0; i < std::size(kCategories); ++i) {
        const Category& c = kCategories[i];
        up.Make(1, c.stem);
        down.Make(1, c.stem);
        *radios[i] = new VLRadioButton(up.GetName(), down.GetName(), nullptr, nullptr, categoryGroup, c.x,
                                       c.y, long(k_Autoshow), this, c.tag);
    }
    // Paired by index with bannerOrder, which differs from the table's order. The lookup result is
    // used unchecked because the seven tags listed there each have a row. The banners lack
    // k_Autoshow and wait for ShowCategoryBanner.
    VLPicture** banners[] = {&hatsBanner,  &hairBanner, &glassesBanner, &eyesBanner,
                             &blushBanner, &lipsBanner, &jewelryBanner};
    const long bannerOrder[] = {kCategoryHats,  kCategoryHair, kCategoryGlasses, kCategoryEyes,
                                kCategoryBlush, kCategoryLips, kCategoryJewelry};
    for (size_t i = 0; i < std::size(bannerOrder); ++i) {
        const Category* c = FindCategory(bannerOrder[i]);
        *banners[i] = new VLPicture(c->banner, 0, c->bannerY, long(k_Opaque), this, 0);
    }

    brushPlate = new VLPicture("FaceMenu\\brush_plate.plr", 483, 69, 0, this, 0);
    delete brushGroup;
    brushGroup = new VLRadioButtonGroup;
    // Brush radios are built with flags 0, without k_Autoshow, since they belong to the eyes and
    // blush categories alone; ShowBrushControls brings them up.
    auto brush = [&](const char* stem, long x, long y, long tag) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLRadioButton(up.GetName(), down.GetName(), nullptr, nullptr, brushGroup, x, y, 0, this,
                                 tag);
    };
    // Medium is created first and so becomes the group's initial selection, in the same way as
    // hair among the categories.
    mediumBrushRadio = brush("brushm", 501, 109, kBrushMedium);
    smallBrushRadio = brush("brushs", 525, 99, kBrushSmall);
    largeBrushRadio = brush("brushl", 497, 75, kBrushLarge);
    // The three labels occupy the same spot; UpdateBrushLabel hides them all before it shows one.
    smallLabel = new VLPicture("FaceMenu\\small.plr", 551, 90, 0, this, 0);
    mediumLabel = new VLPicture("FaceMenu\\medium.plr", 551, 90, 0, this, 0);
    largeLabel = new VLPicture("FaceMenu\\large.plr", 551, 90, 0, this, 0);

    dpad = new GMDPad("FaceMenu\\dpad_rest.plr", "FaceMenu\\dpad_lft.plr", "FaceMenu\\dpad_up.plr",
                      "FaceMenu\\dpad_rght.plr", "FaceMenu\\dpad_dn.plr", "FaceMenu\\dpad_uplft.plr",
                      "FaceMenu\\dpad_uprght.plr", "FaceMenu\\dpad_dnlft.plr", "FaceMenu\\dpad_dnrght.plr",
                      510, 136, 0, this, 250, 50, 0);
    // These are the Windows virtual-key codes of the arrow keys: 38 up, 40 down, 37 left, 39
    // right.
    dpad->SetUpKeys({38});
    dpad->SetDownKeys({40});
    dpad->SetLeftKeys({37});
    dpad->SetRightKeys({39});
    moveLabel = new VLPicture("FaceMenu\\move.plr", 568, 157, 0, this, 0);

    importButton = button("import", 319, 0, k_Autoshow);
    openButton = button("open", 368, 0, k_Autoshow);
    saveButton = button("save", 409, 0, 0);
    remaskButton = button("re", 491, 0, 0);
    // Undo and redo share one place on the stage, and Idle decides which of them is visible.
    undoButton = button("undo", 559, 0, 0);
    redoButton = button("redo", 559, 0, 0);
    clearButton = button("clear", 449, 0, k_Autoshow);
    // These two also share a place. UpdateViewButtons allows the first for hair and the second for
    // eyeshadow, so they do not appear together.
    viewBackButton = button("viewback", 504, 280, 0);
    viewColorButton = button("viewcolor", 504, 280, 0);
    customButton = button("custom", 516, 191, 0);
    swatch = new GMColorSwatch(43, 45, 516, 191, 0, this, 0);
    swatchMask = new GMTranslucentPicture("FaceMenu\\color_mask.plr", 516, 191, 0, this, 0);
    up.Make(1, "scrollup");
    down.Make(1, "scrollup");
    scrollUpButton =
        new VLRepeaterButton(up.GetName(), down.GetName(), 0, 429, long(k_Autoshow), this, 250, 50, 0);
    // 33 is the Windows virtual-key code of Page Up; 34, below, is Page Down.
    scrollUpButton->SetKeys({33});
    up.Make(1, "scrolldn");
    down.Make(1, "scrolldn");
    scrollDownButton =
        new VLRepeaterButton(up.GetName(), down.GetName(), 0, 455, long(k_Autoshow), this, 250, 50, 0);
    scrollDownButton->SetKeys({34});
    clickSound = new VLSound("Sounds\\click_1.wav", long(k_Preload), this);
    nameFont = new VLPictFont("Fonts\\Geneva10Black.spx", 0, this);
    documentNameText = new GMTruncText(nameFont, 329, 403, 283, long(k_Autoshow | k_OpaqueHit), this,
                                       GMTruncText::kKeepBothEnds, true, 0);

    CreateItemViews();
}

// Replaces the seven strips on each build. They are not part of the media that ForgetMedia drops,
// so the ones from an earlier build are still there to be deleted.
void GMHeadMenu::CreateItemViews() {
    // Cleared first, since it may point at a strip that is about to be deleted.
    currentView = nullptr;
    // The class to create is taken from the type of the pointer passed in, so the one lambda
    // builds hair, lipstick and other strips alike. On the first build the delete acts on null and
    // does nothing.
    auto remake = [&](auto*& view, const char* index, const TAction& event) {
        using View = std::remove_reference_t<decltype(*view)>;
        delete view;
        view = new View(index, 0, kStripColumns, this, event, kMarkerFile, 0, kStripBounds, 0);
    };
    remake(hatsView, "Hats\\hats.idx", kItemChangedAction);
    remake(hairView, "Hairstyles\\hair.idx", kHairChangedAction);
    remake(glassesView, "Glasses\\glasses.idx", kItemChangedAction);
    remake(eyeshadowView, "EyeShadow\\eyeshadow.idx", kEyeshadowChangedAction);
    remake(blushView, "Blush\\blush.idx", kColorChangedAction);
    remake(lipstickView, "Lipstick\\lipstick.idx", kLipstickChangedAction);
    remake(jewelryView, "Jewelry\\jewelry.idx", kItemChangedAction);
    // Only the two strips whose categories paint with the brush get an initial selection; the
    // others start without one.
    eyeshadowView->SelectFirst(false);
    blushView->SelectFirst(false);
}

// Nulls pointers without deleting, because GMScene::Uninit has already disposed of the media. A
// medium added to BuildMedia must be added here as well, or the null checks in methods such as
// Idle and UpdateBrushLabel would let a dead pointer through. The strips, radio groups and face
// picture are left out on purpose: they live on, and the next build deletes them.
void GMHeadMenu::ForgetMedia() {
    background = playMovieButton = nullptr;
    introMovie = nullptr;
    movieMask = swatchMask = nullptr;
    pictureView = nullptr;
    scrapbookButton = mainMenuButton = quitButton = nullptr;
    hatsRadio = hairRadio = glassesRadio = eyesRadio = blushRadio = lipsRadio = jewelryRadio = nullptr;
    brushPlate = smallLabel = mediumLabel = largeLabel = moveLabel = nullptr;
    smallBrushRadio = mediumBrushRadio = largeBrushRadio = nullptr;
    showHideToggle = nullptr;
    dpad = nullptr;
    importButton = openButton = saveButton = remaskButton = undoButton = redoButton = clearButton = nullptr;
    viewBackButton = viewColorButton = customButton = nullptr;
    swatch = nullptr;
    scrollUpButton = scrollDownButton = nullptr;
    clickSound = nullptr;
    nameFont = nullptr;
    documentNameText = nullptr;
    nameplate = nullptr;
    hatsBanner = hairBanner = glassesBanner = eyesBanner = blushBanner = lipsBanner = jewelryBanner = nullptr;
    currentView = nullptr;
}

// Afterwards the controller is null, and methods that test for it, such as UpdateControls and
// PutPictureOnFace, do nothing until the next build.
void GMHeadMenu::Uninit() {
    if (GetState() & kScenePlaying)
        return; // refused while playing
    // The controller lets go of the view before the view goes with the media; the picture and
    // its layers stay until BuildMedia makes new ones.
    delete controller;
    controller = nullptr;
    GMScene::Uninit();
    ForgetMedia();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void GMHeadMenu::OnStart() {
    ResetMakeover(true);
    OnCategoryChanged(1);
    // Set after the reset and the category change so that it holds whatever they did. It lasts
    // until ApplyLipColor derives an opacity from a chosen colour.
    if (controller)
        controller->SetLipstickIntensity(0.5);
    OfferMovieOnce(introMovie, introOffered);
}

// Polls the undo state, so edits need not update the buttons themselves. Undo takes precedence:
// redo is offered only when nothing is left to undo. With notifications off the buttons stay as
// they are.
void GMHeadMenu::Idle() {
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

// The strips are separate scenes, so they are stopped explicitly before the base class stops this
// one. With currentView cleared, UpdateScrollButtons hides both arrows until UpdateControls picks
// a strip again.
void GMHeadMenu::Stop() {
    StopItemViews(nullptr);
    currentView = nullptr;
    TScene::Stop();
}

// Goes in the reverse order of ActivateNotify: the strip and the controller go quiet first and the
// base class last.
void GMHeadMenu::DeactivateNotify() {
    // What the buttons do first: the movie stops and the stage shows everything now.
    OnAnyButton(0);
    if (currentView)
        currentView->DeactivateNotify();
    if (controller)
        controller->SetEnabled(false);
    TScene::DeactivateNotify();
}

void GMHeadMenu::ActivateNotify() {
    TScene::ActivateNotify();
    if (currentView)
        currentView->ActivateNotify();
    if (pictureView && controller) {
        controller->SetEnabled(true);
        controller->Invalidate(true, TRect());
    }
    // Binds the category's tool afresh on each activation, so a tool or active layer left over
    // from before does not carry on.
    if (controller && CurrentCategory())
        SelectToolForCategory(CurrentCategory());
    OnShowHide(0);
}

// Asks the selected radio rather than currentView, so it can still name a strip after Stop has
// cleared that field. The output is set to nullptr first, which is what a caller sees before
// initialisation or without a selection.
void GMHeadMenu::GetCurrentView(TScene** view) {
    if (!view)
        return;
    *view = nullptr;
    if ((GetState() & kSceneInitialised) && categoryGroup && categoryGroup->GetSelected())
        *view = ViewForCategory(CurrentCategory());
}

// On false the id is left untouched, so callers set it beforehand.
bool GMHeadMenu::GetCurrentLayerId(long& id) {
    if (!controller)
        return false;
    const Category* c = FindCategory(CurrentCategory());
    if (!c)
        return false;
    id = c->layer;
    return true;
}

// The way back from a layer to its strip. It repeats the pairing held by kCategories and
// ViewForCategory, so a new category needs a case here too.
GMItemViewInterface* GMHeadMenu::GetViewForLayer(long id) {
    switch (id) {
    case kFaceHairLayer:
        return hairView;
    case kFaceHatLayer:
        return hatsView;
    case kFaceGlassesLayer:
        return glassesView;
    case kFaceJewelryLayer:
        return jewelryView;
    case kFaceBlushLayer:
        return blushView;
    case kFaceLipstickLayer:
        return lipstickView;
    case kFaceEyeShadowLayer:
        return eyeshadowView;
    default:
        return nullptr;
    }
}

// Passing nullptr stops every strip; passing a strip leaves that one running. Null entries are
// skipped, so it can run before the first build.
void GMHeadMenu::StopItemViews(TScene* except) {
    TScene* views[] = {hatsView, hairView, glassesView, eyeshadowView, blushView, lipstickView, jewelryView};
    for (TScene* view : views)
        if (view && view != except)
            view->Stop();
}

// ---------------------------------------------------------------------------------------------
// Controls

void GMHeadMenu::BindTool(ToolInterface* tool, long layerId) {
    ActivateMaskTool(controller, tool, layerId);
}

// Eyes and blush are painted with the brush, lips are coloured as a whole and get no tool, and
// hair, hats, glasses and jewelry are dragged with the move tool. The tool is bound to the
// category's own layer, so edits land there.
void GMHeadMenu::SelectToolForCategory(long tag) {
    if (!controller || !pictureView)
        return;
    const Category* c = FindCategory(tag);
    if (!c)
        return;
    switch (tag) {
    case kCategoryEyes:
    case kCategoryBlush:
        BindTool(ToolOf<BrushTool>(BrushTool::GetClassType()), c->layer);
        OnBrushSizeChanged(0);
        break;
    case kCategoryLips:
        BindTool(nullptr, c->layer);
        pictureView->SetCursor("pointer");
        break;
    default:
        BindTool(ToolOf<MoveTool>(MoveTool::GetClassType()), c->layer);
        pictureView->SetCursor("hand");
        break;
    }
}

// Without a valid category nothing changes, currentView included. The nameplate, banner, scroll
// and view buttons are not refreshed here; they depend on the category or on currentView, so they
// must be updated after this call, not before it.
void GMHeadMenu::UpdateControls() {
    if (!categoryGroup || !controller)
        return;
    const long tag = CurrentCategory();
    if (!FindCategory(tag))
        return;
    SelectToolForCategory(tag);
    currentView = ViewForCategory(tag);
    switch (tag) {
    case kCategoryEyes:
    case kCategoryBlush:
        ShowColorControls();
        ShowBrushControls();
        break;
    case kCategoryLips:
        ShowColorControls();
        HideBrushControls();
        break;
    default:
        ShowMoveControls();
        HideBrushControls();
        break;
    }
}

// This and ShowColorControls set the same five controls to opposite states. A control added to one
// needs its counterpart in the other, or it stays on stage when the category changes.
void GMHeadMenu::ShowMoveControls() {
    ShowIf(customButton, false);
    ShowIf(swatch, false);
    ShowIf(swatchMask, false);
    ShowIf(dpad, true);
    ShowIf(moveLabel, true);
}

void GMHeadMenu::ShowColorControls() {
    ShowIf(customButton, true);
    ShowIf(swatch, true);
    ShowIf(swatchMask, true);
    ShowIf(dpad, false);
    ShowIf(moveLabel, false);
}

void GMHeadMenu::ShowBrushControls() {
    ShowIf(brushPlate, true);
    ShowIf(smallBrushRadio, true);
    ShowIf(mediumBrushRadio, true);
    ShowIf(largeBrushRadio, true);
    // Must come after the radios are shown, because UpdateBrushLabel gives no label to a selected
    // radio that is hidden.
    UpdateBrushLabel();
}

void GMHeadMenu::HideBrushControls() {
    ShowIf(brushPlate, false);
    ShowIf(smallBrushRadio, false);
    ShowIf(mediumBrushRadio, false);
    ShowIf(largeBrushRadio, false);
    // With the radios now hidden, this call removes the label as well.
    UpdateBrushLabel();
}

void GMHeadMenu::UpdateBrushLabel() {
    if (!smallLabel || !mediumLabel || !largeLabel || !brushGroup || !smallBrushRadio || !mediumBrushRadio ||
        !largeBrushRadio)
        return;
    smallLabel->Hide();
    mediumLabel->Hide();
    largeLabel->Hide();
    VLRadioButton* selected = brushGroup->GetSelected();
    if (!selected || !selected->IsVisible())
        return;
    if (selected == smallBrushRadio)
        smallLabel->Show();
    else if (selected == mediumBrushRadio)
        mediumLabel->Show();
    else if (selected == largeBrushRadio)
        largeLabel->Show();
}

// An arrow shows only while the strip can still move that way: 1 asks about scrolling down, -1
// about up. At the top of a long strip just the down arrow is visible.
void GMHeadMenu::UpdateScrollButtons() {
    if (!scrollUpButton || !scrollDownButton)
        return;
    if (!currentView) {
        scrollUpButton->Hide();
        scrollDownButton->Hide();
        return;
    }
    ShowIf(scrollDownButton, currentView->CanScrollVertical(1));
    ShowIf(scrollUpButton, currentView->CanScrollVertical(-1));
}

void GMHeadMenu::UpdateViewButtons() {
    if (!viewBackButton || !viewColorButton)
        return;
    // Both start out false, so a category other than hair or eyeshadow hides both buttons.
    bool back = false, colour = false;
    // Testing currentView first keeps two null pointers from counting as a match before the strips
    // exist. The button then needs an item, a live selection and a back picture; a hairstyle
    // without one leaves it hidden.
    if (currentView && currentView == hairView)
        if (const GMHairItem* item = hairView->GetItem(hairView->GetSelectedId()))
            back = hairView->GetSelection() && !item->backPicture.empty();
    if (currentView && currentView == eyeshadowView)
        if (const GMEyeshadowItem* item = eyeshadowView->GetItem(eyeshadowView->GetSelectedId()))
            colour = eyeshadowView->GetSelection() && !item->colourPicture.empty();
    ShowIf(viewBackButton, back);
    ShowIf(viewColorButton, colour);
}

void GMHeadMenu::ShowCategoryBanner() {
    // The first loop returns before any banner is touched if one is missing, so the set is never
    // half updated. Without a category the second loop still hides them all and none comes back.
    VLPicture* banners[] = {hatsBanner,  hairBanner, glassesBanner, eyesBanner,
                            blushBanner, lipsBanner, jewelryBanner};
    for (VLPicture* banner : banners)
        if (!banner)
            return;
    for (VLPicture* banner : banners)
        banner->Hide();
    long layer = 0;
    if (!GetCurrentLayerId(layer))
        return;
    switch (layer) {
    case kFaceHatLayer:
        hatsBanner->Show();
        break;
    case kFaceHairLayer:
        hairBanner->Show();
        break;
    case kFaceGlassesLayer:
        glassesBanner->Show();
        break;
    case kFaceEyeShadowLayer:
        eyesBanner->Show();
        break;
    case kFaceBlushLayer:
        blushBanner->Show();
        break;
    case kFaceLipstickLayer:
        lipsBanner->Show();
        break;
    case kFaceJewelryLayer:
        jewelryBanner->Show();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Items and colours

bool GMHeadMenu::PutItemOnFace(const GMStuffItem* item, long layerId, const TPoint* position) {
    // A null item reports false and leaves the face alone. Both overloads pass just the item's
    // picture name on, so hair and other items share the loading and undo steps of
    // PutPictureOnFace.
    return item && PutPictureOnFace(item->picture, layerId, position);
}

bool GMHeadMenu::PutItemOnFace(const GMHairItem* item, long layerId, const TPoint* position) {
    return item && PutPictureOnFace(item->picture, layerId, position);
}

// Replaces one layer's picture and reports whether it did. Whatever can fail comes before
// SaveUndo, so a missing layer, a refused name or a failed load changes neither the layer nor the
// undo state. A null position leaves the layer where it is.
bool GMHeadMenu::PutPictureOnFace(const std::string& file, long layerId, const TPoint* position) {
    if (!controller || !facePicture)
        return false;
    GMBufferLayer* layer = controller->GetBufferLayer(layerId);
    if (!layer)
        return false;
    // Catalog names stay inside the media folder.
    if (!IsContainedMediaName(file.c_str()))
        return false;
    // The cast selects the constructor that takes a GBufferImp pointer. The buffer starts without
    // pixels, which is why HasStorage is checked after loading.
    GBuffer picture(static_cast<GBufferImp*>(nullptr));
    {
        TFile source(file.c_str(), kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
        if (!picture.Load(&source) || !picture.HasStorage())
            return false;
    }
    // The undo state has to be saved while the layer still holds its old picture.
    facePicture->GetLayerManager().SaveUndo(layer);
    layer->SetBuffer(&picture);
    controller->Refresh();
    if (position)
        layer->SetPosition(*position);
    // The position was set after the first refresh, so this one brings it to the screen.
    controller->Refresh();
    return true;
}

// The brush and the swatch take the colour in any category. Eyeshadow and blush also remember it,
// whatever apply says, while lipstick on the face changes only when apply is true.
void GMHeadMenu::ApplyColorToLayer(unsigned long rgb, bool apply) {
    if (auto* brush = ToolOf<BrushTool>(BrushTool::GetClassType()))
        brush->SetColor(rgb);
    if (swatch)
        swatch->SetColor(rgb);
    long layer = 0;
    if (!GetCurrentLayerId(layer))
        return;
    if (layer == kFaceEyeShadowLayer)
        eyeshadowColor = rgb;
    else if (layer == kFaceBlushLayer)
        blushColor = rgb;
    if (apply && layer == kFaceLipstickLayer) {
        // Tells UpdateNameplate to show the custom plate when the lipstick strip has no selection.
        lipsColored = true;
        if (controller) {
            controller->SetLipstickColor(uint32_t(rgb));
            controller->ShowLayer(kFaceLipstickLayer);
        }
    }
}

// The opacity is set before the colour, so the lipstick layer is shown with both in place. Without
// apply the colour still goes through, to keep the brush and swatch current.
void GMHeadMenu::ApplyLipColor(unsigned long rgb, bool apply) {
    long layer = 0;
    if (apply && GetCurrentLayerId(layer) && layer == kFaceLipstickLayer && controller)
        controller->SetLipstickIntensity(LipOpacityForColor(rgb));
    ApplyColorToLayer(rgb, apply);
}

// Lighter colours get a lower opacity. Below a lightness of 128 it is a flat 0.85; from there it
// falls evenly, as 0.0078125 is 1/128. Lightness 128 gives 0.85, so there is no jump; 192 gives
// 0.5 * 0.35 + 0.5 = 0.675, and 255 about 0.503.
double GMHeadMenu::LipOpacityForColor(unsigned long rgb) {
    const long colour[3] = {long((rgb >> 16) & 0xFF), long((rgb >> 8) & 0xFF), long(rgb & 0xFF)};
    long hls[3] = {};
    RGBToHLS(colour, hls);
    const long lightness = hls[1];
    if (lightness < 128)
        return 0.85;
    return (1.0 - (lightness - 128) * 0.0078125) * 0.35 + 0.5;
}

// Replaces the current plate; nullptr just removes it.
void GMHeadMenu::SetNameplate(const char* fileName) {
    delete nameplate;
    nameplate = nullptr;
    if (fileName) {
        nameplate = new VLPicture(fileName, kNameplateX, kNameplateY, long(k_OpaqueHit), this, 0);
        // Loaded before the bounds are read, since the shift below depends on the picture's size.
        // A plate of 120 by 24 moves from 170, 417 to 50, 393, which puts its bottom-right corner
        // on 170, 417.
        nameplate->Load();
        TRect b;
        nameplate->GetBounds(b);
        // Its bottom-right corner sits on the same point whatever its size.
        nameplate->MoveBy(-b.width, -b.height);
        nameplate->Show();
    }
    // The view buttons depend on the same selection as the plate, so they are refreshed even when
    // the plate is only removed.
    UpdateViewButtons();
}

void GMHeadMenu::UpdateNameplate() {
    GMItemViewInterface* view = InterfaceOf(currentView);
    if (!currentView || !view) {
        SetNameplate(nullptr);
        return;
    }
    if (TMedium* selected = currentView->GetSelection()) {
        GMIndexItem* item = view->GetItem(long(int32_t(selected->GetTag())));
        if (!item) {
            SetNameplate(nullptr);
            return;
        }
        std::string plate;
        // GetItem returns the base type, so the strip's identity tells which item type the cast
        // may use. A new strip needs a branch with its own type; a wrong pairing would read the
        // nameplate from an unrelated structure.
        if (currentView == hatsView || currentView == glassesView || currentView == jewelryView)
            plate = static_cast<GMStuffItem*>(item)->nameplate;
        else if (currentView == hairView)
            plate = static_cast<GMHairItem*>(item)->nameplate;
        else if (currentView == eyeshadowView)
            plate = static_cast<GMEyeshadowItem*>(item)->nameplate;
        else if (currentView == blushView)
            plate = static_cast<GMColorItem*>(item)->nameplate;
        else if (currentView == lipstickView)
            plate = static_cast<GMLipstickItem*>(item)->nameplate;
        SetNameplate(plate.c_str());
        return;
    }
    // Nothing is selected here. Eyeshadow and blush then count as using a custom colour, lipstick
    // only once the lips have been coloured, and the other strips show no plate.
    if (currentView == eyeshadowView || currentView == blushView ||
        (currentView == lipstickView && lipsColored))
        SetNameplate(kCustomNameplate);
    else
        SetNameplate(nullptr);
}

// Shows the part after the last slash or backslash: "C:\\pics\\face.plr" gives "face.plr". A path
// without a separator clears the text.
void GMHeadMenu::SetDocumentName(const std::string& path) {
    if (!documentNameText)
        return;
    const size_t cut = path.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    documentNameText->SetText(name.c_str(), -1);
}

const char* GMHeadMenu::GetDocumentName() {
    return documentNameText ? documentNameText->GetText() : nullptr;
}

// Moves a strip's selection back to its previous item after an undo, so that it matches the layer.
// Layer 0 means nothing to do; eyeshadow and blush have no case and only get their nameplate
// refreshed.
void GMHeadMenu::SyncViewWithLayer(long layerId) {
    if (layerId == 0)
        return;
    auto previous = [](auto* view) {
        if (view)
            view->SelectItem(view->GetPreviousId(), false);
    };
    switch (layerId) {
    case kFaceHairLayer:
        previous(hairView);
        break;
    case kFaceHatLayer:
        previous(hatsView);
        break;
    case kFaceGlassesLayer:
        previous(glassesView);
        break;
    case kFaceJewelryLayer:
        previous(jewelryView);
        break;
    case kFaceLipstickLayer: {
        previous(lipstickView);
        if (controller) {
            LayerImp* lipstick =
                facePicture ? facePicture->GetLayerManager().FindLayerById(kFaceLipstickLayer) : nullptr;
            const bool visible = lipstick && lipstick->IsVisible();
            // Passing false updates the brush and swatch alone. With true, and lips as the current
            // category, it would show the lipstick layer again and mark the lips as coloured.
            ApplyColorToLayer(controller->GetLipstickColor(), false);
            // The undo may also bring a coloured lipstick back.
            lipsColored = visible;
            if (!visible) {
                controller->HideLayer(kFaceLipstickLayer);
                controller->Refresh();
            }
        }
        break;
    }
    default:
        break;
    }
    UpdateNameplate();
}

// ---------------------------------------------------------------------------------------------
// Pending definitions

void GMHeadMenu::CapturePendingDefines() {
    // Takes a snapshot of the face, neck and lip area, their positions, the scale, the modified
    // flag and the imported photo, for ApplyPendingDefines to restore. The three layer buffers are
    // reused if they exist from an earlier snapshot.
    pendingScale = faceScale;
    if (!pendingFace)
        pendingFace = new GBuffer;
    if (!pendingNeck)
        pendingNeck = new GBuffer;
    if (!pendingLips)
        pendingLips = new GBuffer;
    if (controller && facePicture) {
        // A layer that does not exist is noted at 0, 0.
        auto position = [&](long id) {
            TPoint p{0, 0};
            if (LayerImp* layer = facePicture->GetLayerManager().FindLayerById(id))
                layer->GetPosition(p);
            return p;
        };
        pendingFacePosition = position(kFacePhotoLayer);
        pendingNeckPosition = position(kFaceNeckLayer);
        pendingLipsPosition = position(kFaceLipAreaLayer);
        pendingModified = controller->IsModified();
    }
    CopyLayerBuffer(pendingFace, facePicture, kFacePhotoLayer, true);
    // Dropped before the test, so that having no imported photo leaves nothing pending rather than
    // the photo of an earlier snapshot.
    delete pendingPhotograph;
    pendingPhotograph = nullptr;
    if (importedPhoto && importedPhoto->HasStorage()) {
        pendingPhotograph = new GBuffer(importedPhoto->GetBounds(), importedPhoto->GetDepth());
        pendingPhotograph->CopyFrom(*importedPhoto, importedPhoto->GetBounds(), importedPhoto->GetBounds(),
                                    0);
    }
    CopyLayerBuffer(pendingNeck, facePicture, kFaceNeckLayer, true);
    // A failed copy removes the lip buffer altogether, so ApplyPendingDefines skips the lips
    // instead of restoring old ones.
    if (!CopyLayerBuffer(pendingLips, facePicture, kFaceLipAreaLayer, true)) {
        delete pendingLips;
        pendingLips = nullptr;
    }
}

// The controller must exist; ApplyPendingDefines checks it before calling. A layer without a
// buffer is reset first and positioned afterwards, so the reset cannot undo the position.
void GMHeadMenu::SetLayerPosition(long id, const TPoint& position) {
    GMBufferLayer* layer = controller->GetBufferLayer(id);
    if (!layer)
        return;
    if (!layer->GetBuffer())
        controller->ResetLayer(id);
    layer->SetPosition(position);
    controller->Refresh();
}

void GMHeadMenu::ApplyPendingDefines() {
    if (controller) {
        // A noted picture is put back only when it has pixels.
        if (pendingFace && pendingFace->HasStorage()) {
            controller->SetLayer11Buffer(pendingFace);
            // The scale belongs to the face picture, so it is restored only along with it.
            faceScale = pendingScale;
            SetLayerPosition(kFacePhotoLayer, pendingFacePosition);
        }
        if (pendingNeck && pendingNeck->HasStorage()) {
            controller->SetLayer12Buffer(pendingNeck);
            SetLayerPosition(kFaceNeckLayer, pendingNeckPosition);
        }
        if (pendingLips && pendingLips->HasStorage()) {
            controller->SetLayer18Buffer(pendingLips);
            SetLayerPosition(kFaceLipAreaLayer, pendingLipsPosition);
            // The lipstick layer takes the lip area's position so that the colour stays lined up
            // with the lips.
            SetLayerPosition(kFaceLipstickLayer, pendingLipsPosition);
        }
        // Comes after the buffers and positions, so the noted flag wins over any change those
        // calls make to it.
        controller->SetModified(pendingModified);
    }
    if (pendingPhotograph && pendingPhotograph->HasStorage()) {
        delete importedPhoto;
        // Copied rather than handed over, so the snapshot stays whole and can be applied again
        // until ClearPendingDefines. With no photo pending, the current one is kept.
        importedPhoto = new GBuffer(pendingPhotograph->GetBounds(), pendingPhotograph->GetDepth());
        importedPhoto->CopyFrom(*pendingPhotograph, pendingPhotograph->GetBounds(),
                                pendingPhotograph->GetBounds(), 0);
    }
}

// Nulling the pointers makes a repeated call harmless and has the next snapshot allocate new
// buffers. Positions, scale and modified flag keep their values; the first two are used only
// together with a buffer.
void GMHeadMenu::ClearPendingDefines() {
    delete pendingFace;
    pendingFace = nullptr;
    delete pendingPhotograph;
    pendingPhotograph = nullptr;
    delete pendingNeck;
    pendingNeck = nullptr;
    delete pendingLips;
    pendingLips = nullptr;
}

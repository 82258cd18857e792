// The beauty menu's commands: its bindings, keyboard shortcuts, the catalog events of its strips
// and the handlers of its buttons, pad, toggle, radio groups and movie.
#include "app/head_menu.h"

#include <vector>

#include "app/color_swatch.h"
#include "app/dialog_helpers.h"
#include "app/dpad.h"
#include "app/feature_scene.h"
#include "app/glimora_app.h"
#include "app/head_menu_helpers.h"
#include "app/picture_helpers.h"
#include "app/preload_scene.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "engine/media/movie.h"
#include "engine/media/sound.h"
#include "picturekit/brush_tool.h"
#include "picturekit/layer.h"
#include "picturekit/mutable_picture.h"

using headmenu::ColourOf;
using headmenu::ToolOf;

namespace {

// Put by OnQuit only when the offer to save asked nothing, so the user never answers two boxes for
// one quit.
constexpr char kQuitQuestion[] = "Are you sure you want to quit Corvella?";
// Put before OnRemask touches anything; a refusal leaves the face, the captured state and the menu
// as they are.
constexpr char kRemaskQuestion[] =
    "Any changes to masks will remove subsequent masks.  Are you sure you wish to continue?";

// Virtual-key codes of the shortcuts.
constexpr long kKeyBackspace = 8;
constexpr long kKeySpace = 32;
constexpr long kKeyDelete = 46;

// The strip's media that its load reads, in list order.
std::vector<TMedium*> PreloadedMedia(TScene* strip) {
    // One of the two flags is enough to get a medium into the result. The pointers are borrowed
    // from the strip's list, so the vector must not outlive the strip's media. Collecting them
    // first also gives the caller the total for its progress display before the first load.
    std::vector<TMedium*> media;
    TListIteratorForward<TMedium*> it(strip->GetMediaList());
    while (auto* node = it.Next())
        if (node->data->GetFlags() & (k_Preload | k_Autoshow))
            media.push_back(node->data);
    return media;
}

// Lets a shortcut or another control act through a button, so that every callback bound to the
// button runs, including OnAnyButton where that is bound. A button that does not exist is passed
// over.
void Click(VLButton* button) {
    if (button)
        button->SimulateClick(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Bindings and shortcuts

void GMHeadMenu::ConnectActions() {
    // Every button first stops the intro movie and brings the stage up to date.
    for (VLButton* button : {scrapbookButton, mainMenuButton, quitButton, importButton, openButton,
                             saveButton, viewBackButton, viewColorButton, remaskButton, customButton})
        if (button)
            button->AddCallback(kUserAction, this, &GMHeadMenu::OnAnyButton);
    // The movie drives the play button through actions: playing hides it and finishing shows it
    // again. That is why OnPlayMovie and OnMovieClicked do not touch the button.
    if (introMovie && playMovieButton) {
        introMovie->AddAction(kPlayAction, playMovieButton, kHideAction);
        introMovie->AddAction(kDoneAction, playMovieButton, kShowAction);
    }
    // One row of the table below. The trigger is held by address, which is sound because the
    // actions are globals that outlive this call.
    struct Binding {
        TScriptable* element;
        const TAction* trigger;
        long (GMHeadMenu::*callback)(uintptr_t);
    };
    // The rows copy the member pointers as they are now, so the elements must already exist; one
    // created later would stay unbound. The buttons also listed in the loop above get their second
    // callback here, after OnAnyButton. Undo, redo and clear are not in that loop, so pressing
    // them leaves the movie playing.
    const Binding bindings[] = {
        {scrapbookButton, &kUserAction, &GMHeadMenu::OnScrapbook},
        {mainMenuButton, &kUserAction, &GMHeadMenu::OnMainMenu},
        {quitButton, &kUserAction, &GMHeadMenu::OnQuit},
        {importButton, &kUserAction, &GMHeadMenu::OnImport},
        {openButton, &kUserAction, &GMHeadMenu::OnOpen},
        {saveButton, &kUserAction, &GMHeadMenu::OnSave},
        {dpad, &kDLeftAction, &GMHeadMenu::OnDPadLeft},
        {dpad, &kDUpAction, &GMHeadMenu::OnDPadUp},
        {dpad, &kDRightAction, &GMHeadMenu::OnDPadRight},
        {dpad, &kDDownAction, &GMHeadMenu::OnDPadDown},
        {dpad, &kDUpLeftAction, &GMHeadMenu::OnDPadUpLeft},
        {dpad, &kDUpRightAction, &GMHeadMenu::OnDPadUpRight},
        {dpad, &kDDownLeftAction, &GMHeadMenu::OnDPadDownLeft},
        {dpad, &kDDownRightAction, &GMHeadMenu::OnDPadDownRight},
        {showHideToggle, &kUserAction, &GMHeadMenu::OnShowHide},
        {undoButton, &kUserAction, &GMHeadMenu::OnUndo},
        {redoButton, &kUserAction, &GMHeadMenu::OnRedo},
        {clearButton, &kUserAction, &GMHeadMenu::OnClear},
        {viewBackButton, &kUserAction, &GMHeadMenu::OnViewBack},
        {viewColorButton, &kUserAction, &GMHeadMenu::OnViewColor},
        {remaskButton, &kUserAction, &GMHeadMenu::OnRemask},
        {categoryGroup, &kRadioChangedAction, &GMHeadMenu::OnCategoryChanged},
        {brushGroup, &kRadioChangedAction, &GMHeadMenu::OnBrushSizeChanged},
        {customButton, &kUserAction, &GMHeadMenu::OnCustomColor},
        {swatch, &kUserAction, &GMHeadMenu::OnSwatchClicked},
        {scrollUpButton, &kUserAction, &GMHeadMenu::OnScrollUp},
        {scrollDownButton, &kUserAction, &GMHeadMenu::OnScrollDown},
        {playMovieButton, &kUserAction, &GMHeadMenu::OnPlayMovie},
        {introMovie, &kUserAction, &GMHeadMenu::OnMovieClicked},
    };
    // A missing element is skipped, so an incomplete set of media costs only its own commands.
    for (const Binding& b : bindings)
        if (b.element)
            b.element->AddCallback(*b.trigger, this, b.callback);
}

// Shortcuts work only while the menu is notify-active. A recognised Ctrl combination ends here
// with 1, whereas Backspace, Delete and Space do their work and the event still goes on to the
// scene, as does everything unrecognised, a null event included.
long GMHeadMenu::HandleEvent(TEvent* event) {
    if (event && event->GetType() == kEventKeyDown && IsNotifyActive()) {
        // For a key-down event the X value carries the virtual-key code, not a coordinate.
        const long key = long(event->GetX());
        if ((event->GetModifiers() & kModCtrl) != 0) {
            // Virtual-key codes of letters equal their capitals, so these cases match whatever the
            // state of Shift or Caps Lock.
            switch (key) {
            case 'Q':
                Click(quitButton);
                return 1;
            case 'Z':
                // Idle offers one of the two at a time, so this is undo or redo, never both.
                Click(undoButton);
                Click(redoButton);
                return 1;
            case 'O':
                Click(openButton);
                return 1;
            case 'S':
                Click(saveButton);
                return 1;
            case 'I':
                Click(importButton);
                return 1;
            // An unlisted Ctrl combination falls through to the plain keys below, so Ctrl+Delete
            // clears just as Delete does.
            default:
                break;
            }
        }
        if (key == kKeyBackspace || key == kKeyDelete) {
            Click(clearButton);
        } else if (key == kKeySpace && introMovie) {
            // Space is a toggle: it stops a running movie and starts one that is not running.
            if (introMovie->IsPlaying())
                introMovie->Stop();
            else
                introMovie->Play();
        }
    }
    return TScene::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Catalog events

long GMHeadMenu::DoAction(TAction action, void* params) {
    // Only named actions can be catalog events; one without a name goes straight to the scene.
    const char* name = action.IsNamed() ? action.GetName() : nullptr;
    if (!name)
        return GMScene::DoAction(action, params);
    // Events are matched by the text of their name, so these strings must stay the same as the
    // names the strips send. A recognised event answers 1 even when it carries nothing usable,
    // which keeps it from the scene.
    const std::string n(name);
    if (n == "item changed" || n == "hair changed") {
        if (!params)
            return 1;
        // The item goes on the layer of the selected category, so without a controller or a
        // current layer there is nowhere to put it.
        long layer = 0;
        if (!controller || !GetCurrentLayerId(layer))
            return 1;
        bool put = false;
        if (n == "item changed") {
            // The parameter is the address of an item pointer, not the item itself, hence the
            // double indirection. The same holds for every catalog event below.
            const GMStuffItem* item = *static_cast<GMStuffItem**>(params);
            if (!item)
                return 1;
            SetNameplate(item->nameplate.c_str());
            const TPoint at{item->x, item->y};
            put = PutItemOnFace(item, layer, &at);
        } else {
            const GMHairItem* item = *static_cast<GMHairItem**>(params);
            if (!item)
                return 1;
            SetNameplate(item->nameplate.c_str());
            const TPoint at{item->x, item->y};
            put = PutItemOnFace(item, layer, &at);
        }
        // An item whose picture cannot be read changed nothing: no user data, nothing shown.
        if (!put)
            return 1;
        // The layer remembers which catalog item it carries. OnUndo and OnRedo compare this number
        // with the strip's selection to find out whether the strip has fallen behind the face.
        if (GMItemViewInterface* view = InterfaceOf(currentView)) {
            if (LayerImp* l = facePicture->GetLayerManager().FindLayerById(layer))
                l->SetUserData(view->GetSelectedId());
            controller->Refresh();
        }
        // Shown explicitly, because the layer may have been hidden before the item was put on it.
        controller->ShowLayer(layer);
        return 1;
    }
    if (n == "color changed") {
        const GMColorItem* item = params ? *static_cast<GMColorItem**>(params) : nullptr;
        if (item) {
            SetNameplate(item->nameplate.c_str());
            ApplyColorToLayer(ColourOf(item->red, item->green, item->blue), true);
        }
        return 1;
    }
    if (n == "eyeshadow changed") {
        const GMEyeshadowItem* item = params ? *static_cast<GMEyeshadowItem**>(params) : nullptr;
        if (item) {
            SetNameplate(item->nameplate.c_str());
            ApplyColorToLayer(ColourOf(item->red, item->green, item->blue), true);
        }
        return 1;
    }
    if (n == "lipstick changed") {
        const GMLipstickItem* item = params ? *static_cast<GMLipstickItem**>(params) : nullptr;
        if (item) {
            SetNameplate(item->nameplate.c_str());
            // The catalog gives opacity in percent and the controller takes a fraction: 75 becomes
            // 0.75. The intensity is set before the colour is applied, so both belong to the same
            // item by then.
            if (controller)
                controller->SetLipstickIntensity(item->opacity * 0.01);
            ApplyColorToLayer(ColourOf(item->red, item->green, item->blue), true);
        }
        return 1;
    }
    return GMScene::DoAction(action, params);
}

// ---------------------------------------------------------------------------------------------
// Categories, brushes, show and hide, undo and redo

long GMHeadMenu::OnCategoryChanged(uintptr_t param) {
    // Must come first: everything below works on currentView and expects the controls to match the
    // new category.
    UpdateControls();
    if (currentView) {
        // Only a parameter of 0 loads the strip behind the progress overlay; any other value goes
        // straight to Play.
        if (param == 0)
            LoadStripWithProgress(currentView);
        currentView->Play();
        StopItemViews(currentView);
    }
    UpdateScrollButtons();
    // On entering eye shadow or blush the colour is applied again: that of the selected catalog
    // item, or the remembered one when nothing is selected, as after a custom colour. Lipstick
    // only has its present colour copied to the swatch, and the face is left alone.
    if (currentView && currentView == eyeshadowView) {
        const GMEyeshadowItem* item =
            eyeshadowView->GetSelection() ? eyeshadowView->GetItem(eyeshadowView->GetSelectedId()) : nullptr;
        ApplyColorToLayer(item ? ColourOf(item->red, item->green, item->blue) : eyeshadowColor, true);
    } else if (currentView && currentView == blushView) {
        const GMColorItem* item =
            blushView->GetSelection() ? blushView->GetItem(blushView->GetSelectedId()) : nullptr;
        ApplyColorToLayer(item ? ColourOf(item->red, item->green, item->blue) : blushColor, true);
    } else if (currentView && currentView == lipstickView && swatch && controller) {
        swatch->SetColor(controller->GetLipstickColor());
    }
    UpdateNameplate();
    // Called directly so that the toggle takes in the new category: with it on, the previous
    // category's layer has to give way to this one. The parameter is ignored.
    OnShowHide(0);
    ShowCategoryBanner();
    return 0;
}

// With the toggle on, only the current category's layer stays visible: for hats, the hat layer is
// shown and the other six are hidden. With it off, all seven are shown, except that the lipstick
// layer stays hidden until the lips have been coloured.
long GMHeadMenu::OnShowHide(uintptr_t) {
    if (!controller || !showHideToggle)
        return 0;
    auto show = [&](long id) { controller->ShowLayer(id); };
    // Hiding is followed by a refresh here, while showing relies on ShowLayer alone.
    auto hide = [&](long id) {
        controller->HideLayer(id);
        controller->Refresh();
    };
    const long layers[] = {kFaceHatLayer,   kFaceHairLayer,     kFaceGlassesLayer, kFaceEyeShadowLayer,
                           kFaceBlushLayer, kFaceLipstickLayer, kFaceJewelryLayer};
    if (showHideToggle->GetToggleState()) {
        // With the toggle on but no current layer, nothing is hidden; otherwise the whole look
        // would vanish.
        long current = 0;
        if (!GetCurrentLayerId(current))
            return 0;
        // The lipstick layer can exist without a colour, so being current is not enough to show
        // it. OnClear resets lipsColored, and this test then keeps cleared lipstick from coming
        // back.
        if (current != kFaceLipstickLayer || lipsColored)
            show(current);
        else
            hide(current);
        for (long id : layers)
            if (id != current)
                hide(id);
    } else {
        for (long id : layers) {
            if (id == kFaceLipstickLayer && !lipsColored)
                hide(id);
            else
                show(id);
        }
    }
    return 0;
}

long GMHeadMenu::OnBrushSizeChanged(uintptr_t) {
    VLRadioButton* selected = brushGroup ? brushGroup->GetSelected() : nullptr;
    if (selected) {
        // The tag is one of the three brush codes. An unknown tag leaves brush and cursor null, so
        // the tool keeps its size and the view its cursor, and just the label is updated.
        const long tag = long(int32_t(selected->GetTag()));
        const char* brush = nullptr;
        const char* cursor = nullptr;
        if (tag == kBrushSmall) {
            brush = "SmuB";
            cursor = "brushmu_s";
        } else if (tag == kBrushMedium) {
            brush = "MmuB";
            cursor = "brushmu_m";
        } else if (tag == kBrushLarge) {
            brush = "LmuB";
            cursor = "brushmu_l";
        }
        if (brush) {
            // FourCC takes an array of five characters, four letters and the terminator, so the
            // pointer is cast back to that shape. Each brush name above must therefore be exactly
            // four letters long.
            if (auto* tool = ToolOf<BrushTool>(BrushTool::GetClassType()))
                tool->SetBrush(long(FourCC(*reinterpret_cast<const char(*)[5]>(brush))));
            if (pictureView)
                pictureView->SetCursor(cursor);
        }
    }
    UpdateBrushLabel();
    return 0;
}

long GMHeadMenu::OnUndo(uintptr_t) {
    if (!controller)
        return 0;
    // Undo answers the id of the layer it changed, and 0 is taken as none. If the layer comes back
    // carrying item 3 while its strip still has 5 selected, the strip is synchronised; when the
    // two agree it is left alone.
    const long id = controller->Undo();
    GMItemViewInterface* view = id ? GetViewForLayer(id) : nullptr;
    LayerImp* layer = facePicture ? facePicture->GetLayerManager().FindLayerById(id) : nullptr;
    if (view && layer && view->GetSelectedId() != layer->GetUserData())
        SyncViewWithLayer(id);
    return 0;
}

long GMHeadMenu::OnRedo(uintptr_t) {
    if (!controller)
        return 0;
    // The mirror of OnUndo: the strip follows the layer only when their item numbers differ.
    const long id = controller->Redo();
    GMItemViewInterface* view = id ? GetViewForLayer(id) : nullptr;
    LayerImp* layer = facePicture ? facePicture->GetLayerManager().FindLayerById(id) : nullptr;
    if (view && layer && view->GetSelectedId() != layer->GetUserData())
        SyncViewWithLayer(id);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Leaving, quitting and the offer to save

bool GMHeadMenu::OfferToSave(bool quitting, bool* asked, long* answer) {
    // Cleared at once, so a caller can tell "nothing to ask" from "asked and agreed", both of
    // which return true. The answer is written only when the question was put, so the caller
    // should preset it.
    if (asked)
        *asked = false;
    // No question for an unmodified face, nor while the save button is missing or hidden, since
    // saving is not on offer then.
    if (!controller || !controller->IsModified() || !saveButton || !saveButton->IsVisible())
        return true;
    const long reply = AskSaveChanges(GetDocumentName(), quitting ? 1 : 0);
    if (asked)
        *asked = true;
    if (answer)
        *answer = reply;
    if (reply == kDiscardChanges)
        return true;
    // Choosing to save lets the caller go on only if a document was really written; a save that
    // did not happen keeps the user on the face. Any reply other than save or discard also means
    // stay.
    if (reply == kSaveChanges)
        return SaveFaceDocument();
    return false;
}

long GMHeadMenu::OnAnyButton(uintptr_t) {
    if (introMovie)
        introMovie->Stop();
    // Changed areas are drawn first and then flipped to the screen, so stopping the movie is
    // visible before the button's own handler runs.
    if (gStage) {
        gStage->RenderDirty();
        gStage->Flip();
    }
    return 0;
}

long GMHeadMenu::OnScrapbook(uintptr_t) {
    if (!OfferToSave(false))
        return 0;
    GoToScrapbook();
    return 0;
}

long GMHeadMenu::OnMainMenu(uintptr_t) {
    if (!OfferToSave(false))
        return 0;
    GlimoraApp* app = GlimoraApp::Current();
    // The main menu is started before this scene is stopped.
    if (app && app->mainMenu)
        app->mainMenu->DoAction(kPlayAction, nullptr);
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMHeadMenu::OnQuit(uintptr_t) {
    bool asked = false;
    long answer = kKeepWorking;
    // With an unmodified face nothing is asked and goOn is true, so the alert below decides. If
    // the user was asked and chose to discard, goOn alone lets the quit through without a second
    // question.
    const bool goOn = OfferToSave(true, &asked, &answer);
    // A question that was put decides alone; otherwise the quit itself is confirmed.
    const bool quit = asked ? goOn : Alert(kQuitQuestion, 0);
    if (quit && gApplication)
        gApplication->DoAction(kQuitAction, nullptr);
    return 0;
}

long GMHeadMenu::OnSave(uintptr_t) {
    SaveFaceDocument();
    return 0;
}

long GMHeadMenu::OnRemask(uintptr_t) {
    if (!Alert(kRemaskQuestion, 0))
        return 0;
    // The order matters: the face is captured while it is still untouched, then the menu is
    // deactivated, and only then does the panel open over it.
    CapturePendingDefines();
    DeactivateNotify();
    EnterPositionPanel(true, false, false);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Moving the current item

void GMHeadMenu::MoveCurrentItem(long dx, long dy) {
    // Shared by the eight pad directions. Nothing happens without a category or its layer.
    long id = 0;
    if (!controller || !facePicture || !GetCurrentLayerId(id))
        return;
    LayerImp* layer = facePicture->GetLayerManager().FindLayerById(id);
    if (!layer)
        return;
    // Each step is its own undo step: undo takes back one pixel.
    facePicture->GetLayerManager().SaveUndo(layer);
    // A layer without a picture is reset before it is moved. This comes after SaveUndo, so the
    // undo step holds the state from before the reset as well as the old position.
    if (!layer->GetBuffer())
        controller->ResetLayer(id);
    // Offsets are in pixels, with x growing to the right and y downward: (120, 80) moved by (-1,
    // 1) becomes (119, 81). No limit is applied here, so the item is not held inside the picture
    // by this method.
    TPoint at{0, 0};
    layer->GetPosition(at);
    at.x += int32_t(dx);
    at.y += int32_t(dy);
    layer->SetPosition(at);
    controller->Refresh();
}

long GMHeadMenu::OnDPadUp(uintptr_t) {
    MoveCurrentItem(0, -1);
    return 0;
}

long GMHeadMenu::OnDPadDown(uintptr_t) {
    MoveCurrentItem(0, 1);
    return 0;
}

long GMHeadMenu::OnDPadLeft(uintptr_t) {
    MoveCurrentItem(-1, 0);
    return 0;
}

long GMHeadMenu::OnDPadRight(uintptr_t) {
    MoveCurrentItem(1, 0);
    return 0;
}

// A diagonal passes both offsets in one call, so a single undo takes back both.
long GMHeadMenu::OnDPadUpLeft(uintptr_t) {
    MoveCurrentItem(-1, -1);
    return 0;
}

long GMHeadMenu::OnDPadUpRight(uintptr_t) {
    MoveCurrentItem(1, -1);
    return 0;
}

long GMHeadMenu::OnDPadDownLeft(uintptr_t) {
    MoveCurrentItem(-1, 1);
    return 0;
}

long GMHeadMenu::OnDPadDownRight(uintptr_t) {
    MoveCurrentItem(1, 1);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Clearing, colours, scrolling, the feature views and the movie

long GMHeadMenu::OnClear(uintptr_t) {
    long id = 0;
    if (!GetCurrentLayerId(id))
        return 0;
    // Lipstick is hidden rather than cleared like the other layers. The undo step is saved before
    // the layer is hidden, and lipsColored goes false so that OnShowHide does not show the layer
    // again.
    if (id == kFaceLipstickLayer) {
        if (LayerImp* layer = facePicture->GetLayerManager().FindLayerById(id))
            facePicture->GetLayerManager().SaveUndo(layer);
        lipsColored = false;
        controller->HideLayer(id);
        controller->Refresh();
    } else {
        controller->ClearLayer(id);
    }
    // Eye shadow and blush keep their colour chosen.
    if (id != kFaceEyeShadowLayer && id != kFaceBlushLayer) {
        // The item is gone from the face, so the strip must stop marking it; the nameplate is
        // updated after the selection is dropped.
        if (currentView)
            currentView->Select(nullptr, false);
        UpdateNameplate();
    }
    return 0;
}

long GMHeadMenu::OnCustomColor(uintptr_t) {
    long id = 0;
    if (!swatch || !GetCurrentLayerId(id))
        return 0;
    // Only the low 24 bits are the colour; the mask drops anything above them before the dialog
    // gets the value as its starting colour. PickColor writes the choice back into the same
    // variable.
    long colour = long(swatch->GetColor() & 0xFFFFFF);
    // When no colour is picked, the face, the strip and the nameplate stay as they are.
    if (!PickColor(&colour))
        return 0;
    // A free lip colour goes through ApplyLipColor, unlike a catalog lipstick, whose own opacity
    // is set in DoAction before ApplyColorToLayer.
    if (id == kFaceLipstickLayer)
        ApplyLipColor((unsigned long)colour, true);
    else
        ApplyColorToLayer((unsigned long)colour, true);
    // A free colour is no catalog colour: its strip lets go of the selection.
    if (id == kFaceEyeShadowLayer && eyeshadowView)
        eyeshadowView->Select(nullptr, false);
    else if (id == kFaceBlushLayer && blushView)
        blushView->Select(nullptr, false);
    else if (id == kFaceLipstickLayer && lipstickView)
        lipstickView->Select(nullptr, false);
    SetNameplate(kCustomNameplate);
    return 0;
}

// Goes through the button instead of calling OnCustomColor, so the movie is stopped first as for a
// press on the button itself.
long GMHeadMenu::OnSwatchClicked(uintptr_t) {
    Click(customButton);
    return 0;
}

long GMHeadMenu::OnScrollUp(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    if (currentView) {
        // One click scrolls by a full page, the strip's own height: a strip 300 high moves by
        // -300, and OnScrollDown moves it by +300. The scroll buttons are updated afterwards
        // because they depend on the new position.
        TRect b;
        currentView->GetBounds(b);
        currentView->ScrollVertical(-long(b.height));
    }
    UpdateScrollButtons();
    return 0;
}

long GMHeadMenu::OnScrollDown(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    if (currentView) {
        TRect b;
        currentView->GetBounds(b);
        currentView->ScrollVertical(long(b.height));
    }
    UpdateScrollButtons();
    return 0;
}

long GMHeadMenu::OnViewBack(uintptr_t) {
    // Only hair items have a back view. The strip must be the current one with an item selected,
    // and an item without a back picture opens nothing.
    if (!currentView || currentView != hairView || !hairView->GetSelection())
        return 0;
    const GMHairItem* item = hairView->GetItem(hairView->GetSelectedId());
    if (item && !item->backPicture.empty())
        ShowItemFeature(item->backPicture);
    return 0;
}

long GMHeadMenu::OnViewColor(uintptr_t) {
    // The counterpart of OnViewBack for eye shadow, using the item's colour picture.
    if (!currentView || currentView != eyeshadowView || !eyeshadowView->GetSelection())
        return 0;
    const GMEyeshadowItem* item = eyeshadowView->GetItem(eyeshadowView->GetSelectedId());
    if (item && !item->colourPicture.empty())
        ShowItemFeature(item->colourPicture);
    return 0;
}

void GMHeadMenu::ShowItemFeature(const std::string& pictureFile) {
    GlimoraApp* app = GlimoraApp::Current();
    // Leaving here, before DeactivateNotify, matters: otherwise the menu would be put to rest with
    // no panel open over it.
    if (!app || !app->itemFeatureScene)
        return;
    app->itemFeatureScene->ShowFeature(pictureFile);
    // The whole menu rests while the panel is open: its strip and face take no events either.
    DeactivateNotify();
}

long GMHeadMenu::OnPlayMovie(uintptr_t) {
    if (introMovie)
        introMovie->Play();
    return 0;
}

long GMHeadMenu::OnMovieClicked(uintptr_t) {
    if (introMovie)
        introMovie->Stop();
    return 0;
}

void GMHeadMenu::LoadStripWithProgress(GMMarkerScrollScene* strip) {
    GlimoraApp* app = GlimoraApp::Current();
    GMPreloadScene* preload = app ? app->preloadScene : nullptr;
    // Nothing is loaded here without the overlay or a strip; the Play in OnCategoryChanged follows
    // in either case.
    if (!preload || !strip)
        return;
    // A strip that has not been initialised is set up before its media list is read, so that media
    // created by Init are counted too.
    if (!(strip->GetState() & kSceneInitialised))
        strip->Init();
    const std::vector<TMedium*> media = PreloadedMedia(strip);
    // With nothing to load the overlay is not shown, which also avoids a total of 0.
    if (media.empty())
        return;
    preload->SetTotal(long(media.size()));
    preload->Play();
    long done = 0;
    // Progress is reported after each load returns: with four media it runs 1, 2, 3, 4 and reaches
    // the total only when the last one is in.
    for (TMedium* medium : media) {
        medium->Load();
        preload->SetProgress(++done);
    }
    preload->Stop();
}

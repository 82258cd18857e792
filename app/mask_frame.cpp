/*
 * Runs what the mask panels have in common: it builds their elements, turns keys and radio choices
 * into tool settings, and ties a controller to the face picture while a panel is up. EnterFrame
 * plays the scene and makes the controller; later choices pass through OnToolChanged and
 * OnBrushSizeChanged into ActivateMaskTool. The mask and fill tools are shared objects looked up
 * by type, so a choice sets their fields again. Two static lists record which change listener came
 * with which controller, and DeleteRoadController uses them to hand the picture back. The
 * controller must go before the scene's media.
 */
#include "app/mask_frame.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/picture_helpers.h"
#include "app/translucent_picture.h"
#include "engine/core/event.h"
#include "engine/core/file_maker.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "picturekit/fill_tool.h"
#include "picturekit/layer.h"
#include "picturekit/mask_tool.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/type_manager.h"

namespace {

constexpr long kToolPaint = long(FourCC("Pain"));
constexpr long kToolErase = long(FourCC("Eras"));
constexpr long kToolFill = long(FourCC("Fill"));

// Null when there is no tool table, or when the entry under this type is not a T; callers pass
// that null on or skip their settings.
template <class T> T* SharedTool(long type) {
    auto* tools = TypeManager<long, ToolInterface>::Instance();
    return tools ? dynamic_cast<T*>(tools->Lookup(type)) : nullptr;
}

// Reads the pointer as an array of five characters, so name must point to exactly four characters
// and a terminator. "Pain" then gives the same value as kToolPaint.
long CodeOf(const char* name) {
    return long(FourCC(*reinterpret_cast<const char(*)[5]>(name)));
}

// Keeps the low 32 bits of the tag and widens them again, so that it can be compared with the long
// codes. No button gives 0.
long TagOf(VLRadioButton* button) {
    return button ? long(int32_t(button->GetTag())) : 0;
}

// The listeners of the road: each live panel controller with its own, and for each picture the one
// that stood before the first panel controller came.
using Listener = LayerManager::UpdatedCallback;
// own is the listener the picture had right after this controller was built. It serves as an
// identity to compare with and is not owned here.
struct RoadLink {
    GMFacePictureController* controller;
    GMPicture* picture;
    Listener* own;
};
// Created on first use and shared by all panels, because a controller being deleted must know
// whether another panel still holds the same picture.
std::vector<RoadLink>& RoadLinks() {
    static std::vector<RoadLink> links;
    return links;
}
std::vector<std::pair<GMPicture*, Listener*>>& Outsiders() {
    static std::vector<std::pair<GMPicture*, Listener*>> outsiders;
    return outsiders;
}
// Compares pointers across the live links, whichever picture they belong to.
bool IsRoadListener(Listener* listener) {
    for (const RoadLink& link : RoadLinks())
        if (link.own == listener)
            return true;
    return false;
}

} // namespace

void ActivateMaskTool(GMFacePictureController* controller, ToolInterface* tool, long layerId) {
    if (!controller)
        return;
    // Null for no tool or for a tool that is not a layer tool. The controller and view are still
    // set up then; just the layer binding at the end is skipped.
    auto* layerTool = dynamic_cast<LayerTool*>(tool);
    controller->SetTool(tool);
    GMPicture* picture = controller->GetPicture();
    auto* view = dynamic_cast<GMMutablePicture*>(controller->GetView());
    if (!view || !picture)
        return;
    view->SetToolEventHandler(&picture->GetToolEventHandler());
    if (ToolEventHandlerInterface* handler = picture->GetToolEventHandler().GetHandler()) {
        // The view is loaded before its bounds are read for the origin.
        if (!view->IsLoaded())
            view->Load();
        TRect bounds;
        view->GetBounds(bounds);
        TPoint origin{bounds.x, bounds.y};
        // Without a scene the origin stays at the view's own bounds.
        if (TScene* scene = view->GetScene())
            scene->LocalToGlobal(origin);
        handler->SetOrigin(origin);
    }
    if (layerTool) {
        LayerManager& manager = picture->GetLayerManager();
        LayerImp* layer = manager.FindLayerById(layerId);
        // An id that finds no layer is still given to the tool as it stands.
        layerTool->SetLayerId(layer ? layer->GetId() : layerId);
        layerTool->SetLayerManager(&manager);
    }
}

GMHeadMenu* RoadHeadMenu() {
    GlimoraApp* app = GlimoraApp::Current();
    // Also null when the app's headMenu is a scene of another type.
    return app ? dynamic_cast<GMHeadMenu*>(app->headMenu) : nullptr;
}

GMFacePictureController* MakeRoadController(GMPicture* picture, GMMutablePicture* view) {
    if (!picture)
        return nullptr;
    // The setter returns the listener it replaces, so putting in null and then the old one back
    // reads the current listener without changing it.
    Listener* before = picture->GetLayerManager().SetUpdatedCallback(nullptr);
    picture->GetLayerManager().SetUpdatedCallback(before);
    // If the listener belongs to a live panel, the outsider noted earlier stays. Noting the
    // panel's listener instead would later restore one whose controller is gone.
    if (!IsRoadListener(before)) {
        auto& outsiders = Outsiders();
        // Keeps one entry per picture, the newest.
        std::erase_if(outsiders, [&](const auto& o) { return o.first == picture; });
        outsiders.emplace_back(picture, before);
    }
    auto* controller = new GMFacePictureController(picture, view);
    // Read after construction, so what the picture holds now counts as this controller's own.
    Listener* own = picture->GetLayerManager().SetUpdatedCallback(nullptr);
    picture->GetLayerManager().SetUpdatedCallback(own);
    RoadLinks().push_back({controller, picture, own});
    return controller;
}

// Say the menu's listener M stands and panel A enters: M is noted and A's listener is own. B
// enters while A lives, so M stays noted. Deleting A finds B listening and puts B back; deleting B
// finds its own listener, no other link for the picture, and restores M.
void DeleteRoadController(GMFacePictureController*& controller) {
    if (!controller)
        return;
    auto& links = RoadLinks();
    auto it = std::find_if(links.begin(), links.end(),
                           [&](const RoadLink& l) { return l.controller == controller; });
    // A controller that MakeRoadController did not register is deleted without touching any
    // listener.
    if (it == links.end()) {
        delete controller;
        controller = nullptr;
        return;
    }
    // Copied because erase makes the iterator invalid, and the link is needed below.
    const RoadLink link = *it;
    links.erase(it);
    // Taken off before the delete, while it can still be compared with the controller's own
    // listener.
    Listener* current = link.picture->GetLayerManager().SetUpdatedCallback(nullptr);
    delete controller;
    controller = nullptr;
    if (current != link.own) {
        // A later panel listens now; it keeps the picture.
        link.picture->GetLayerManager().SetUpdatedCallback(current);
        return;
    }
    // The noted outsider waits until the last controller over this picture is gone.
    const bool roadGoesOn =
        std::any_of(links.begin(), links.end(), [&](const RoadLink& l) { return l.picture == link.picture; });
    if (roadGoesOn)
        return;
    auto& outsiders = Outsiders();
    auto outside = std::find_if(outsiders.begin(), outsiders.end(),
                                [&](const auto& o) { return o.first == link.picture; });
    if (outside != outsiders.end()) {
        link.picture->GetLayerManager().SetUpdatedCallback(outside->second);
        outsiders.erase(outside);
    }
}

// The set-aside face must be applied before the pending copies are cleared. The stop comes last
// because GMMaskFrame::Stop deletes the controller that was passed in here. Without a menu the
// undo is still cleared and the scene still stops.
void CancelMaskRoad(TScene* scene, GMFacePictureController* controller) {
    GMHeadMenu* menu = RoadHeadMenu();
    if (menu) {
        menu->ApplyPendingDefines();
        menu->ClearPendingDefines();
    }
    if (controller)
        controller->ClearUndo();
    if (menu)
        menu->ActivateNotify();
    if (scene)
        scene->DoAction(kStopAction, nullptr);
}

void SetRoadBackdrop(GMFacePictureController* controller, uint32_t argb) {
    GMPicture* picture = controller ? controller->GetPicture() : nullptr;
    if (!picture)
        return;
    const TRect& pb = picture->GetBounds();
    // The rectangle starts at 0, 0 and takes just the size of the picture's bounds. If no buffer
    // is made, the layer stays as it was; otherwise the buffer is deleted here after the call.
    if (GBuffer* buffer = GMFacePictureController::MakeFilledBuffer(TRect(0, 0, pb.width, pb.height), argb)) {
        controller->SetLayer10Buffer(buffer);
        delete buffer;
    }
}

// ---------------------------------------------------------------------------------------------

GMMaskFrame::GMMaskFrame(long flags, const GMMaskPanelSettings& s) : GMScene(flags), settings(s) {}

// Kill comes first because Uninit refuses to run while the scene plays. The radio groups are
// deleted here since ForgetMedia leaves them alone.
GMMaskFrame::~GMMaskFrame() {
    if (GetState() & kScenePlaying)
        Kill();
    DeleteRoadController(controller);
    if (GetState() & kSceneInitialised)
        Uninit();
    delete brushGroup;
    delete toolGroup;
}

// The controller goes before the base class stops the scene, so none outlives the panel's time on
// stage.
void GMMaskFrame::Stop() {
    DeleteRoadController(controller);
    TScene::Stop();
}

// Kill can end the scene without Stop, so it drops the controller itself. A second delete does
// nothing, as the pointer is already null.
void GMMaskFrame::Kill() {
    DeleteRoadController(controller);
    TScene::Kill();
}

// Backspace (8) and Delete (46) press clear, Escape (27) cancel and Enter (13) forward. Other
// keys, other events and keys that arrive while notify is off go to the base class.
long GMMaskFrame::HandleEvent(TEvent* event) {
    if (event && event->GetType() == kEventKeyDown && IsNotifyActive()) {
        VLButton* button = nullptr;
        switch (event->GetX()) {
        case 8:
        case 46:
            button = clearButton;
            break;
        case 27:
            button = cancelButton;
            break;
        case 13:
            button = forwardButton;
            break;
        default:
            return TScene::HandleEvent(event);
        }
        // The key counts as handled even if its button does not exist.
        if (button)
            button->SimulateClick(true);
        return 1;
    }
    return TScene::HandleEvent(event);
}

void GMMaskFrame::Uninit() {
    if (GetState() & kScenePlaying)
        return; // refused while playing
    // The controller was built over the view, so it goes before the base class takes the media
    // down.
    DeleteRoadController(controller);
    GMScene::Uninit();
    ForgetMedia();
}

// Clears the pointers without deleting, so the null checks elsewhere hold after Uninit. The radio
// groups keep their pointers because the frame deletes them itself.
void GMMaskFrame::ForgetMedia() {
    background = nullptr;
    rightShadow = bottomShadow = nullptr;
    view = nullptr;
    forwardButton = backButton = cancelButton = clearButton = nullptr;
    smallBrush = mediumBrush = largeBrush = nullptr;
    paintButton = eraseButton = fillButton = nullptr;
}

// settings is a reference, so the panel's settings object must outlive the frame.
void GMMaskFrame::BuildMedia() {
    const std::string folder = std::string(settings.folder) + "\\";
    VLFileMakerEx file((folder + "%s.plr").c_str());
    VLFileMakerEx up((folder + "%s_btn_up.plr").c_str());
    VLFileMakerEx down((folder + "%s_btn_dn.plr").c_str());
    // The two name makers are reused for every button, so the names are made just before the
    // button is constructed. Stem "cancel" gives cancel_btn_up.plr and cancel_btn_dn.plr in the
    // panel's folder.
    auto button = [&](const char* stem, long x, long y) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLButton(up.GetName(), down.GetName(), x, y, long(k_Autoshow), this, 0);
    };
    auto radio = [&](VLRadioButtonGroup* group, const char* stem, long x, long y, long flags,
                     const char* tag) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLRadioButton(up.GetName(), down.GetName(), nullptr, nullptr, group, x, y, flags, this,
                                 CodeOf(tag));
    };

    file.Make(1, settings.background);
    background = new VLPicture(file.GetName(), 0, 0, long(k_Autoshow | k_Opaque), this, 0);
    file.Make(1, "mask_shadowr");
    rightShadow = new GMTranslucentPicture(file.GetName(), 465, 0, long(k_Autoshow), this, 0);
    file.Make(1, "mask_shadowb");
    bottomShadow = new GMTranslucentPicture(file.GetName(), 0, 442, long(k_Autoshow), this, 0);
    // The rectangle is x, y, width and height: the view ends at 311 across and 384 down, left of
    // the clear button at 326 and above the button row at 397.
    view = new GMMutablePicture(TRect(47, 70, 264, 314), long(k_WantsNotify | k_Opaque), this, 0);
    view->SetZoom(1.0f);
    forwardButton = button(settings.forward, 259, 397);
    backButton = button("prev", 204, 397);
    cancelButton = button("cancel", 61, 397);
    clearButton = button("clear", 326, 313);

    // A rebuilt scene starts its choices afresh.
    delete brushGroup;
    brushGroup = new VLRadioButtonGroup;
    // The brush buttons have no autoshow flag; OnToolChanged shows or hides them with the tool.
    // Their tags just name the size, while the brush itself comes from settings.brushes.
    mediumBrush = radio(brushGroup, "brushm", 347, 152, 0, "mBru");
    smallBrush = radio(brushGroup, "brushs", 372, 143, 0, "sBru");
    largeBrush = radio(brushGroup, "brushl", 345, 121, 0, "lBru");
    delete toolGroup;
    toolGroup = new VLRadioButtonGroup;
    // These tags must match the kTool codes that OnToolChanged compares with.
    paintButton = radio(toolGroup, "paint", 354, 182, long(k_Autoshow), "Pain");
    eraseButton = radio(toolGroup, "erase", 353, 226, long(k_Autoshow), "Eras");
    fillButton = radio(toolGroup, "fill", 345, 271, long(k_Autoshow), "Fill");
}

// Callbacks hang on the group objects, which BuildMedia replaces, so the binding has to be made
// after a build.
void GMMaskFrame::ConnectFrame() {
    if (toolGroup)
        toolGroup->AddCallback(kRadioChangedAction, this, &GMMaskFrame::OnToolChanged);
    if (brushGroup)
        brushGroup->AddCallback(kRadioChangedAction, this, &GMMaskFrame::OnBrushSizeChanged);
}

// The view is tested after the play action, by which time the media must exist. On false the scene
// has therefore already been raised and played, but no new controller was made.
bool GMMaskFrame::EnterFrame(GMPicture* picture, bool isNewFace, bool isMaskNew) {
    if (GlimoraApp* app = GlimoraApp::Current())
        app->RaiseScene(this);
    newFace = isNewFace;
    maskIsNew = isMaskNew;
    DoAction(kPlayAction, nullptr);
    facePicture = picture;
    if (!facePicture || !view)
        return false;
    // Entered again without a stop in between: a fresh controller takes the picture and the view.
    DeleteRoadController(controller);
    controller = MakeRoadController(facePicture, view);
    CentreOnStage(this, nullptr);
    return true;
}

void GMMaskFrame::ShowView() {
    if (view)
        view->Show();
}

LayerImp* GMMaskFrame::Layer(long id) const {
    return facePicture ? facePicture->GetLayerManager().FindLayerById(id) : nullptr;
}

long GMMaskFrame::OnToolChanged(uintptr_t) {
    VLRadioButton* selected = toolGroup ? toolGroup->GetSelected() : nullptr;
    if (!selected)
        return 0;
    const long tag = TagOf(selected);
    if (tag == kToolPaint || tag == kToolErase) {
        // With paintErases true, paint sets fInvert and erase clears it; with false, erase sets it
        // and paint clears it.
        if (auto* mask = SharedTool<MaskTool>(MaskTool::GetClassType()))
            mask->fInvert = (tag == kToolPaint) == settings.paintErases;
        if (brushGroup)
            brushGroup->ShowAll();
        // Puts the mask tool and cursor back for the brush still selected in the group, which
        // matters after a fill. The argument is not used.
        OnBrushSizeChanged(0);
    } else if (tag == kToolFill) {
        auto* fill = SharedTool<FillTool>(FillTool::GetClassType());
        if (fill) {
            fill->fFillValue = settings.fillValue;
            // Limits the fill to the top byte of a pixel, its alpha, so the colours stay.
            fill->fChannelMask = 0xFF000000u;
            if (settings.clipFill)
                ClippedLayerRect(facePicture, view, controller, settings.layerId, &fill->fClip);
            else
                fill->fClip =
                    TRect(); // the whole layer: another panel's rectangle is in another layer's terms
        }
        ActivateMaskTool(controller, fill, settings.layerId);
        // The fill has no brush size. Hiding the buttons leaves the group's selection for the next
        // paint or erase.
        if (brushGroup)
            brushGroup->HideAll();
        if (view)
            view->SetCursor("fill");
    }
    return 0;
}

// Picks the index 0, 1 or 2 from the selected button's tag and uses it for both the brush and the
// cursor, so medium takes brushes[1] and cursors[1]. fInvert stays as the last tool choice left
// it.
long GMMaskFrame::OnBrushSizeChanged(uintptr_t) {
    if (!facePicture || !view || !controller || !brushGroup)
        return 0;
    const long tag = TagOf(brushGroup->GetSelected());
    int size = -1;
    if (tag == kBrushSmall)
        size = 0;
    else if (tag == kBrushMedium)
        size = 1;
    else if (tag == kBrushLarge)
        size = 2;
    // No selection or an unknown tag leaves the current tool and cursor in place.
    if (size < 0)
        return 0;
    auto* mask = SharedTool<MaskTool>(MaskTool::GetClassType());
    ActivateMaskTool(controller, mask, settings.layerId);
    if (mask)
        mask->SetBrush(CodeOf(settings.brushes[size]));
    view->SetCursor(settings.cursors[size]);
    return 0;
}

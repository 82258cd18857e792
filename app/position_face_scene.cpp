/*
 * Lets the user fit a face photograph to a guide by dragging, nudging, scaling and turning it,
 * then passes the picture on. EnterWithFace must come first: it plays the scene, stores the
 * picture and makes the controller through which the handlers change layers. Scaling and turning
 * start from the imported photograph kept in the head menu, while moving changes only the layer's
 * position. OnNext takes the guide out, cuts the photograph with a mask or moves the neck, and
 * enters the next scene; OnCancel blanks the guide and leaves. The controller lasts no longer than
 * one visit and is dropped on every way out.
 */
#include "app/position_face_scene.h"

#include "app/define_face_scene.h"
#include "app/dialog_helpers.h"
#include "app/dpad.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/mask_frame.h"
#include "app/picture_helpers.h"
#include "app/translucent_picture.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/file_maker.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "picturekit/layer.h"
#include "picturekit/move_tool.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/type_manager.h"

namespace {

// The step is also the smallest scale, so scaling down cannot reach zero.
constexpr double kScaleStep = 0.05;
constexpr double kScaleMin = 0.05;
constexpr double kScaleMax = 3.0;

// The pad's directions as one-pixel moves, by GMDPad's cell numbers.
const TPoint kMoves[] = {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// A picture of the media folder, or null when it cannot be read or holds no pixels.
GBuffer* ReadMediaPicture(const char* name) {
    auto* picture = new GBuffer;
    bool read;
    {
        TFile source(name, kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
        read = picture->Load(&source) && picture->HasStorage();
    }
    if (!read) {
        delete picture;
        return nullptr;
    }
    return picture;
}

// False for a missing layer, a layer without a buffer and a buffer without storage alike, so
// callers can pass a lookup result straight in.
bool HasPixels(GMBufferLayer* layer) {
    return layer && layer->GetBuffer() && layer->GetBuffer()->HasStorage();
}

} // namespace

GMPositionFaceScene::GMPositionFaceScene(long flags) : GMScene(flags) {}

// Kill comes before Uninit, which refuses to work while the scene is playing. The controller can
// be handed to DeleteRoadController several times on this path, so that helper has to cope with
// one already dropped.
GMPositionFaceScene::~GMPositionFaceScene() {
    if (GetState() & kScenePlaying)
        Kill();
    DeleteRoadController(controller);
    if (GetState() & kSceneInitialised)
        Uninit();
}

void GMPositionFaceScene::Stop() {
    DeleteRoadController(controller);
    TScene::Stop();
}

void GMPositionFaceScene::Kill() {
    DeleteRoadController(controller);
    TScene::Kill();
}

void GMPositionFaceScene::Uninit() {
    if (GetState() & kScenePlaying)
        return; // refused while playing
    DeleteRoadController(controller);
    GMScene::Uninit();
    ForgetMedia();
}

// Only the pointers are dropped; nothing is deleted here. Clearing them lets the null checks in
// HandleEvent, ConnectActions and EnterWithFace hold after Uninit.
void GMPositionFaceScene::ForgetMedia() {
    background = nullptr;
    rightShadow = bottomShadow = nullptr;
    view = nullptr;
    nextButton = cancelButton = rotateLeftButton = rotateRightButton = nullptr;
    scaleRocker = nullptr;
    movePad = nullptr;
}

long GMPositionFaceScene::HandleEvent(TEvent* event) {
    if (event && event->GetType() == kEventKeyDown && IsNotifyActive()) {
        // Escape (27) clicks cancel and Enter (13) clicks next, so the keys take the same path as
        // the mouse. The key counts as handled even without a button.
        if (event->GetX() == 27 || event->GetX() == 13) {
            if (VLButton* button = event->GetX() == 27 ? cancelButton : nextButton)
                button->SimulateClick(true);
            return 1;
        }
    }
    return TScene::HandleEvent(event);
}

void GMPositionFaceScene::BuildMedia() {
    // Two makers are used so that the up and down names exist side by side when the button is
    // built. The stem fills the %s: "next" gives PositionFace\next_btn_up.plr.
    VLFileMakerEx up("PositionFace\\%s_btn_up.plr");
    VLFileMakerEx down("PositionFace\\%s_btn_dn.plr");
    auto button = [&](const char* stem, long x, long y) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLButton(up.GetName(), down.GetName(), x, y, long(k_Autoshow), this, 0);
    };
    background = new VLPicture("PositionFace\\position.plr", 0, 0, long(k_Autoshow | k_Opaque), this, 0);
    rightShadow =
        new GMTranslucentPicture("PositionFace\\mask_shadowr.plr", 465, 0, long(k_Autoshow), this, 0);
    bottomShadow =
        new GMTranslucentPicture("PositionFace\\mask_shadowb.plr", 0, 442, long(k_Autoshow), this, 0);
    view = new GMMutablePicture(TRect(47, 70, 264, 314), long(k_WantsNotify | k_Opaque), this, 0);
    view->SetZoom(1.0f);
    nextButton = button("next", 259, 397);
    cancelButton = button("cancel", 61, 397);
    rotateLeftButton = button("rotateccw", 330, 305);
    rotateRightButton = button("rotatecw", 346, 262);
    scaleRocker =
        new GMRockerSwitch("PositionFace\\scale_btn_def.plr", "PositionFace\\scale_btn_up.plr",
                           "PositionFace\\scale_btn_dn.plr", 350, 173, 1, long(k_Autoshow), this, 250, 50, 0);
    // 61 and 45 are the characters "=" and "-"; 187 and 189 are the main keyboard's keys for them.
    scaleRocker->SetHalf1Keys({107, 61, 187});
    scaleRocker->SetHalf2Keys({109, 45, 189});
    movePad = new GMDPad("PositionFace\\move_btn_def.plr", "PositionFace\\move_btn_lft.plr",
                         "PositionFace\\move_btn_up.plr", "PositionFace\\move_btn_rgt.plr",
                         "PositionFace\\move_btn_dn.plr", "PositionFace\\move_btn_ul.plr",
                         "PositionFace\\move_btn_ur.plr", "PositionFace\\move_btn_dl.plr",
                         "PositionFace\\move_btn_dr.plr", 332, 110, long(k_Autoshow), this, 250, 50, 0);
    // 37 to 40 are the arrow keys left, up, right and down.
    movePad->SetUpKeys({38});
    movePad->SetDownKeys({40});
    movePad->SetLeftKeys({37});
    movePad->SetRightKeys({39});
}

void GMPositionFaceScene::ConnectActions() {
    if (scaleRocker) {
        scaleRocker->AddCallback(kRock1Action, this, &GMPositionFaceScene::ScaleUp);
        scaleRocker->AddCallback(kRock2Action, this, &GMPositionFaceScene::ScaleDown);
    }
    if (movePad) {
        // The order has to match kMoves, because i + 1 reaches OnMove as the index: kDLeftAction
        // is 1 and moves by {-1, 0}, kDDownRightAction is 8 and moves by {1, 1}.
        const TAction* actions[] = {&kDLeftAction,   &kDUpAction,      &kDRightAction,    &kDDownAction,
                                    &kDUpLeftAction, &kDUpRightAction, &kDDownLeftAction, &kDDownRightAction};
        for (uintptr_t i = 0; i < std::size(actions); ++i)
            movePad->AddCallback(*actions[i], this, &GMPositionFaceScene::OnMove, i + 1);
    }
    if (nextButton)
        nextButton->AddCallback(kUserAction, this, &GMPositionFaceScene::OnNext);
    if (cancelButton)
        cancelButton->AddCallback(kUserAction, this, &GMPositionFaceScene::OnCancel);
    if (rotateLeftButton)
        rotateLeftButton->AddCallback(kUserAction, this, &GMPositionFaceScene::RotateCounterClockwise);
    if (rotateRightButton)
        rotateRightButton->AddCallback(kUserAction, this, &GMPositionFaceScene::RotateClockwise);
}

// The picture is stored even when it is null, and the handlers test for that. The controller of an
// earlier visit is dropped before a new one is made for this picture and view.
void GMPositionFaceScene::EnterWithFace(GMPicture* face, bool isNewFace, bool isMaskNew) {
    if (GlimoraApp* app = GlimoraApp::Current())
        app->RaiseScene(this);
    newFace = isNewFace;
    maskIsNew = isMaskNew;
    DoAction(kPlayAction, nullptr);
    picture = face;
    if (!picture || !view)
        return;
    DeleteRoadController(controller);
    controller = MakeRoadController(picture, view);
    CentreOnStage(this, nullptr);
    controller->Invalidate(true, TRect());

    // Dragging in the view moves the photograph.
    auto* tools = TypeManager<long, ToolInterface>::Instance();
    ActivateMaskTool(controller, tools ? tools->Lookup(MoveTool::GetClassType()) : nullptr, kFacePhotoLayer);
    view->SetCursor("hand");

    // When the guide cannot be read this whole step is left out and the scene still opens. The
    // undo state is saved before SetBuffer so that it records the layer without the new guide.
    if (GBuffer* guide = ReadMediaPicture("PositionFace\\register.plr")) {
        if (GMBufferLayer* layer = controller->GetBufferLayer(kFaceGuideLayer)) {
            picture->GetLayerManager().SaveUndo(layer);
            layer->SetBuffer(guide);
            controller->Refresh();
        }
        {
            GMUndoGuard guard(picture->GetLayerManager());
            if (!HasPixels(controller->GetBufferLayer(kFaceGuideLayer)))
                controller->ResetLayer(kFaceGuideLayer);
            if (LayerImp* layer = picture->GetLayerManager().FindLayerById(kFaceGuideLayer))
                layer->Show();
            controller->Refresh();
        }
        // SetBuffer did not take the buffer over, so the copy from ReadMediaPicture is released
        // here.
        delete guide;
    }

    // These layers are hidden, not removed, since the same picture goes on to the next scene.
    for (long id : {kFaceHatLayer, kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer}) {
        if (LayerImp* layer = picture->GetLayerManager().FindLayerById(id))
            layer->Hide();
        controller->Refresh();
    }
    for (long id : {kFaceBlushLayer, kFaceLipAreaLayer, kFaceLipstickLayer, kFaceJewelryLayer})
        controller->HideLayer(id);
    view->Show();
}

// The position is read before a possible ResetLayer and set after it, so the move counts from
// where the face stood, whatever the reset does. Without a controller, picture or photograph layer
// nothing happens.
void GMPositionFaceScene::MoveFace(long dx, long dy) {
    if (!controller || !picture)
        return;
    LayerImp* layer = picture->GetLayerManager().FindLayerById(kFacePhotoLayer);
    if (!layer)
        return;
    TPoint position{0, 0};
    layer->GetPosition(position);
    position.x += int32_t(dx);
    position.y += int32_t(dy);
    if (!HasPixels(controller->GetBufferLayer(kFacePhotoLayer)))
        controller->ResetLayer(kFacePhotoLayer);
    layer->SetPosition(position);
    controller->Refresh();
}

long GMPositionFaceScene::OnMove(uintptr_t direction) {
    // 0 is the entry without a move, and numbers past the table are ignored.
    if (direction >= 1 && direction < std::size(kMoves))
        MoveFace(kMoves[direction].x, kMoves[direction].y);
    return 0;
}

// Asks only while masks are present. Consent clears the flag, so later scales and turns no longer
// ask and OnNext cuts the photograph afresh. A refusal changes nothing.
bool GMPositionFaceScene::ConfirmLosingMasks(const char* question) {
    if (masksPresent && !Alert(question, 0))
        return false;
    masksPresent = false;
    return true;
}

void GMPositionFaceScene::Scale(double delta) {
    if (!ConfirmLosingMasks("Scaling will remove your masks.  Are you sure you wish to continue?"))
        return;
    GMHeadMenu* menu = RoadHeadMenu();
    if (!controller || !menu)
        return;
    double s = menu->faceScale;
    // The clamp below assigns the limit itself, which is what this exact comparison looks for:
    // 2.98 + 0.05 = 3.03 is stored as 3.0, and a further step up then ends here.
    if (s == (delta > 0 ? kScaleMax : kScaleMin))
        return;
    s += delta;
    if (s > kScaleMax)
        s = kScaleMax;
    if (s < kScaleMin)
        s = kScaleMin;
    // The absolute scale is applied to the imported photograph, not to the layer's scaled pixels,
    // so repeated steps do not add up losses. The scale is remembered even without a photograph.
    if (menu->importedPhoto)
        controller->SetScaledFace(menu->importedPhoto, s);
    menu->faceScale = s;
}

long GMPositionFaceScene::ScaleUp(uintptr_t) {
    Scale(kScaleStep);
    return 0;
}

long GMPositionFaceScene::ScaleDown(uintptr_t) {
    Scale(-kScaleStep);
    return 0;
}

void GMPositionFaceScene::Rotate(bool clockwise) {
    if (!ConfirmLosingMasks("Rotating will remove your masks.  Are you sure you wish to continue?"))
        return;
    GMHeadMenu* menu = RoadHeadMenu();
    GBuffer* photo = menu ? menu->importedPhoto : nullptr;
    if (!photo || !photo->HasStorage())
        return;
    // The turned photograph stays the source of later scales and turns.
    photo->Rotate90(clockwise);
    // The scale is unchanged; the layer is rebuilt because its pixels still show the photograph
    // before the turn.
    if (controller)
        controller->SetScaledFace(photo, menu->faceScale);
}

long GMPositionFaceScene::RotateClockwise(uintptr_t) {
    Rotate(true);
    return 0;
}

long GMPositionFaceScene::RotateCounterClockwise(uintptr_t) {
    Rotate(false);
    return 0;
}

long GMPositionFaceScene::OnNext(uintptr_t) {
    if (!picture || !view || !controller)
        return 0;
    LayerManager& manager = picture->GetLayerManager();
    // The guide is hidden and reset first, so that it does not travel on with the picture to the
    // next scene.
    controller->HideLayer(kFaceGuideLayer);
    controller->Refresh();
    controller->ResetLayer(kFaceGuideLayer);
    controller->Refresh();

    TPoint facePosition{0, 0};
    if (LayerImp* face = manager.FindLayerById(kFacePhotoLayer))
        face->GetPosition(facePosition);
    if (masksPresent) {
        // The old masks stay: the neck follows the face to where it was moved.
        if (!HasPixels(controller->GetBufferLayer(kFaceNeckLayer)))
            controller->ResetLayer(kFaceNeckLayer);
        if (LayerImp* neck = manager.FindLayerById(kFaceNeckLayer))
            neck->SetPosition(facePosition);
        // With masks present the photograph's alpha is left alone; only the neck has moved.
        controller->Refresh();
    } else if (GBuffer* mask = ReadMediaPicture("DefineFace\\face_mask.plr")) {
        // Ctrl and Alt held keep the photograph whole.
        const uint32_t held = GetModifierState();
        const bool keepWhole = (held & kModCtrl) && (held & kModAlt);
        GMBufferLayer* face = controller->GetBufferLayer(kFacePhotoLayer);
        if (!keepWhole && HasPixels(face)) {
            const TRect& mb = mask->GetBounds();
            // The mask is laid out in picture coordinates, the photograph in its layer's own, so
            // the face position is subtracted. With the face at (30, -10) the mask's corner falls
            // on (-30, 10) in the photograph, and CopyAlpha cuts off the mask's first 30 columns.
            CopyAlpha(mask, face->GetBuffer(), 0, 0, -facePosition.x, -facePosition.y, mb.width, mb.height);
        }
        delete mask;
    }

    GlimoraApp* app = GlimoraApp::Current();
    if (GMDefineFaceScene* next = app ? app->defineFaceScene : nullptr)
        next->EnterWithFace(picture, newFace, maskIsNew || !masksPresent);
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMPositionFaceScene::OnCancel(uintptr_t) {
    if (controller && picture) {
        controller->HideLayer(kFaceGuideLayer);
        controller->Refresh();
        // The blank has the picture's size but starts at 0, 0. Its colour is white with alpha 0,
        // so the guide layer ends up fully clear.
        const TRect& pb = picture->GetBounds();
        if (GBuffer* blank =
                GMFacePictureController::MakeFilledBuffer(TRect(0, 0, pb.width, pb.height), 0x00FFFFFFu)) {
            controller->SetLayerBuffer(kFaceGuideLayer, blank);
            delete blank;
        }
        controller->Refresh();
    }
    // Leaving happens even when there was no picture or controller to tidy up.
    CancelMaskRoad(this, controller);
    return 0;
}

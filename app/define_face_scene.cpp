/*
 * Runs the panel on which the alpha of the face photograph is edited. Entry leaves the photograph
 * on a green backdrop and empties the undo list, and Next reads that list to decide whether the
 * neck layer is made again from the face. Next and Prev hand the same picture to the neighbouring
 * scene before they stop this one, while Cancel gives up the road.
 */
#include "app/define_face_scene.h"

#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/mask_neck_scene.h"
#include "app/picture_helpers.h"
#include "app/position_face_scene.h"
#include "engine/elements/button.h"
#include "picturekit/filters.h"
#include "picturekit/layer.h"

namespace {

// Painting takes alpha away here and the fill sets the enclosed part to 0, the reverse of the lip
// panel.
const GMMaskPanelSettings kDefineFace = {
    "DefineFace",
    "maskf",
    "next",
    kFacePhotoLayer,
    true,
    0u,
    true,
    {"SBru", "MBru", "LBru"},
    {"brush_s", "brush_m", "brush_l"},
};

} // namespace

GMDefineFaceScene::GMDefineFaceScene(long flags) : GMMaskFrame(flags, kDefineFace) {}

void GMDefineFaceScene::ConnectActions() {
    ConnectFrame(this, &GMDefineFaceScene::OnNext, &GMDefineFaceScene::OnPrev, &GMDefineFaceScene::OnCancel,
                 &GMDefineFaceScene::OnClear);
}

void GMDefineFaceScene::EnterWithFace(GMPicture* picture, bool isNewFace, bool isMaskNew) {
    if (!EnterFrame(picture, isNewFace, isMaskNew))
        return;
    SetRoadBackdrop(controller, 0xFF00FF00u);
    for (long id : {kFaceHatLayer, kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer, kFaceBlushLayer,
                    kFaceLipAreaLayer, kFaceLipstickLayer, kFaceJewelryLayer}) {
        controller->HideLayer(id);
        controller->Refresh();
    }
    controller->Invalidate(true, TRect());
    OnToolChanged(0);
    // Next reads the undo state to tell whether the mask was edited on this visit.
    controller->ClearUndo();
    ShowView();
}

long GMDefineFaceScene::OnNext(uintptr_t) {
    if (!facePicture || !controller)
        return 0;
    bool rebuilt = false;
    // A new or edited face mask outdates the neck, which then starts as a copy of the face layer,
    // colour and alpha. Otherwise a neck mask painted earlier survives. When the copy fails,
    // rebuilt stays false and the neck panel is not told of a new mask.
    if (maskIsNew || controller->CanUndo()) {
        GBuffer copy;
        if (CopyLayerBuffer(&copy, facePicture, kFacePhotoLayer, false)) {
            controller->SetLayer12Buffer(&copy);
            rebuilt = true;
        }
    }
    TPoint facePosition{0, 0};
    if (LayerImp* face = Layer(kFacePhotoLayer))
        face->GetPosition(facePosition);
    GMBufferLayer* neck = controller->GetBufferLayer(kFaceNeckLayer);
    if (!neck || !neck->GetBuffer() || !neck->GetBuffer()->HasStorage()) {
        controller->ResetLayer(kFaceNeckLayer);
        controller->Refresh();
    }
    // The neck takes the face's position so that the copied pixels lie exactly over their
    // originals.
    if (LayerImp* layer = Layer(kFaceNeckLayer))
        layer->SetPosition(facePosition);
    controller->Refresh();
    GlimoraApp* app = GlimoraApp::Current();
    if (GMMaskNeckScene* next = app ? app->maskNeckScene : nullptr)
        next->EnterWithFace(facePicture, newFace, rebuilt);
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMDefineFaceScene::OnPrev(uintptr_t) {
    if (facePicture && controller)
        SetRoadBackdrop(controller, 0xFFFFFFFFu);
    GlimoraApp* app = GlimoraApp::Current();
    if (GMPositionFaceScene* position = app ? app->positionFaceScene : nullptr) {
        position->masksPresent = true;
        position->EnterWithFace(facePicture, newFace, maskIsNew);
    }
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMDefineFaceScene::OnCancel(uintptr_t) {
    if (facePicture && controller)
        SetRoadBackdrop(controller, 0xFFFFFFFFu);
    CancelMaskRoad(this, controller);
    return 0;
}

long GMDefineFaceScene::OnClear(uintptr_t) {
    if (!facePicture || !controller)
        return 0;
    GBuffer copy;
    if (!CopyLayerBuffer(&copy, facePicture, kFacePhotoLayer, false))
        return 0;
    GFillFilter opaque;
    // This sets the alpha of the copy to 255 and leaves its colours. Handing the copy to the
    // controller adds an undo step, so a later Next counts Clear as an edit.
    opaque.SetAlpha(0xFF000000u);
    opaque.Apply(&copy, copy.GetBounds());
    controller->SetLayer11Buffer(&copy);
    return 0;
}

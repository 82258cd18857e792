/*
 * Runs the panel on which the neck mask is edited, between the face panel and the lip panel.
 * EnterWithFace shows the neck layer over green and empties the undo state. Next, Back and Cancel
 * put the face back over white, because the panels work on one shared picture and its layers. Next
 * also cuts the lip area out of the redrawn composite and gives it either the old lip mask or an
 * empty one. The following panel is found through the application object and is entered before
 * this one is stopped.
 */
#include "app/mask_neck_scene.h"

#include <algorithm>

#include "app/define_face_scene.h"
#include "app/define_lips_scene.h"
#include "app/dialog_helpers.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/picture_helpers.h"
#include "engine/elements/button.h"
#include "picturekit/filters.h"
#include "picturekit/layer.h"

// The arguments are x, y, width and height, so the area covers columns 68 to 191 and rows 165 to
// 317.
const TRect GMMaskNeckScene::kLipArea(68, 165, 124, 153);

namespace {

const GMMaskPanelSettings kMaskNeck = {
    "MaskNeck",
    "maskn",
    "next",
    kFaceNeckLayer,
    true,
    0u,
    true,
    {"SBru", "MBru", "LBru"},
    {"brush_s", "brush_m", "brush_l"},
};

} // namespace

GMMaskNeckScene::GMMaskNeckScene(long flags) : GMMaskFrame(flags, kMaskNeck) {}

void GMMaskNeckScene::ConnectActions() {
    ConnectFrame(this, &GMMaskNeckScene::OnNext, &GMMaskNeckScene::OnPrev, &GMMaskNeckScene::OnCancel,
                 &GMMaskNeckScene::OnClear);
}

void GMMaskNeckScene::EnterWithFace(GMPicture* picture, bool isNewFace, bool isMaskNew) {
    // When the frame refuses the entry, the undo state is not cleared and the view is not shown.
    if (!EnterFrame(picture, isNewFace, isMaskNew))
        return;
    SetRoadBackdrop(controller, 0xFF00FF00u);
    controller->Invalidate(true, TRect());
    // The neck is a copy of the photograph, so a photo layer left visible would fill the masked
    // places and hide the green.
    controller->HideLayer(kFacePhotoLayer);
    controller->ShowLayer(kFaceNeckLayer);
    OnToolChanged(0);
    // Next reads the undo state to tell whether the mask was edited on this visit.
    controller->ClearUndo();
    ShowView();
}

void GMMaskNeckScene::ShowFaceOverWhite() {
    SetRoadBackdrop(controller, 0xFFFFFFFFu);
    controller->HideLayer(kFaceNeckLayer);
    controller->ShowLayer(kFacePhotoLayer);
}

long GMMaskNeckScene::OnNext(uintptr_t) {
    if (!facePicture || !controller)
        return 0;
    // The old lip mask is kept only if the neck mask was not new on entry and there is nothing to
    // undo. A single stroke makes CanUndo true, and the lips then start empty.
    const bool keepLipMask = !maskIsNew && !controller->CanUndo();
    ShowFaceOverWhite();
    TRect changed;
    controller->GetChangedBounds(changed);
    // The cut below reads the composite, which without this redraw would still hold the neck over
    // green.
    controller->Redraw(changed);

    if (GBuffer* composite = facePicture->GetBuffer(); composite && composite->HasStorage()) {
        const TRect size(0, 0, kLipArea.width, kLipArea.height);
        GBuffer lips(size, composite->GetDepth());
        // Only the rows inside the composite are read; the ones below it never show.
        const TRect& cb = composite->GetBounds();
        // Clips the cut to the composite. With a composite of 300 rows starting at 0, 300 - 165
        // leaves 135 of the 153 rows to copy.
        const long rows = std::min<long>(kLipArea.height, cb.y + cb.height - kLipArea.y);
        const long columns = std::min<long>(kLipArea.width, cb.x + cb.width - kLipArea.x);
        if (rows > 0 && columns > 0)
            composite->CopyTo(lips, TRect(kLipArea.x, kLipArea.y, columns, rows), TRect(0, 0, columns, rows),
                              0);
        // Only the alpha goes to 0. The copied colours stay, so the lip mask is empty but the face
        // is still there to be painted in.
        GFillFilter clear;
        clear.SetAlpha(0);
        clear.Apply(&lips, size);
        GMBufferLayer* lipLayer = controller->GetBufferLayer(kFaceLipAreaLayer);
        // The lip layer's own buffer is the unzoomed one.
        GBuffer* oldLips = lipLayer ? lipLayer->GetDrawBuffer() : nullptr;
        // The area is a fixed rectangle, so old and new pixels line up without an offset. This has
        // to happen before SetLayer18Buffer gives the layer its new pixels.
        if (keepLipMask && oldLips && oldLips->HasStorage())
            CopyAlpha(oldLips, &lips, 0, 0, 0, 0, kLipArea.width, kLipArea.height);
        controller->SetLayer18Buffer(&lips);
        lipLayer = controller->GetBufferLayer(kFaceLipAreaLayer);
        if (lipLayer && (!lipLayer->GetDrawBuffer() || !lipLayer->GetDrawBuffer()->HasStorage()))
            controller->ResetLayer(kFaceLipAreaLayer);
        // Buffer pixel (0, 0) is picture point (68, 165), so the layer has to sit there for the
        // cut to cover the face it came from.
        if (LayerImp* layer = Layer(kFaceLipAreaLayer))
            layer->SetPosition(TPoint{kLipArea.x, kLipArea.y});
        controller->Refresh();
    }
    GlimoraApp* app = GlimoraApp::Current();
    if (GMDefineLipsScene* next = app ? app->defineLipsScene : nullptr)
        next->EnterWithFace(facePicture, newFace);
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMMaskNeckScene::OnPrev(uintptr_t) {
    // The question comes before any change, so a refusal leaves the panel and its layers as they
    // are.
    if (!Alert(
            "If you change the face mask, the neck mask will be removed.  Are you sure you wish to continue?",
            0))
        return 0;
    if (!facePicture || !controller)
        return 0;
    ShowFaceOverWhite();
    GlimoraApp* app = GlimoraApp::Current();
    if (GMDefineFaceScene* previous = app ? app->defineFaceScene : nullptr)
        previous->EnterWithFace(facePicture, newFace, false);
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMMaskNeckScene::OnCancel(uintptr_t) {
    if (facePicture && controller)
        ShowFaceOverWhite();
    // Runs even without a picture or controller, so Cancel always leaves the road.
    CancelMaskRoad(this, controller);
    return 0;
}

// Overwrites the neck layer with the photo layer, alpha included, so the neck mask starts again
// from the face mask. If the copy fails, the neck stays as it is.
long GMMaskNeckScene::OnClear(uintptr_t) {
    if (!facePicture || !controller)
        return 0;
    GBuffer copy;
    if (CopyLayerBuffer(&copy, facePicture, kFacePhotoLayer, false))
        controller->SetLayer12Buffer(&copy);
    return 0;
}

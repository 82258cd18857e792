/*
 * Runs the panel on which the lip mask is painted, with the lip layer enlarged on the backdrop.
 * Entry hides the other face layers, sets tint and zoom and shows the lips; the ways out set the
 * zoom back to 1 and hide the lips again. Done passes the lips to the head menu, Prev returns to
 * the neck mask after a question, and Cancel gives up the road.
 */
#include "app/define_lips_scene.h"

#include "app/dialog_helpers.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/mask_neck_scene.h"
#include "app/picture_helpers.h"
#include "engine/elements/button.h"
#include "picturekit/filters.h"

namespace {

// Painting brings the lips in here; the fill makes the enclosed part fully lips.
const GMMaskPanelSettings kDefineLips = {
    "DefineLips",
    "maskl",
    "setup",
    kFaceLipAreaLayer,
    false,
    0xFF000000u,
    false,
    {"SLBr", "MLBr", "LLBr"},
    {"brushlip_s", "brushlip_m", "brushlip_l"},
};

// Entry and Clear share this value, so clearing brings back the same enlargement.
constexpr double kLipZoom = 4.0;

} // namespace

GMDefineLipsScene::GMDefineLipsScene(long flags) : GMMaskFrame(flags, kDefineLips) {}

void GMDefineLipsScene::ConnectActions() {
    ConnectFrame(this, &GMDefineLipsScene::OnDone, &GMDefineLipsScene::OnPrev, &GMDefineLipsScene::OnCancel,
                 &GMDefineLipsScene::OnClear);
}

void GMDefineLipsScene::EnterWithFace(GMPicture* picture, bool isNewFace) {
    if (!EnterFrame(picture, isNewFace, false))
        return;
    controller->Invalidate(true, TRect());
    OnToolChanged(0);
    // The photograph is hidden too, unlike on the face panel, so that the enlarged lips stand
    // alone.
    for (long id : {kFacePhotoLayer, kFaceHairLayer, kFaceHatLayer, kFaceGlassesLayer, kFaceJewelryLayer,
                    kFaceBlushLayer, kFaceEyeShadowLayer, kFaceLipstickLayer}) {
        controller->HideLayer(id);
        controller->Refresh();
    }
    controller->SetLipTintStrength(0.7);
    controller->SetLipTintColor(0xFF0000u);
    controller->SetLipZoom(kLipZoom);
    controller->ShowLayer(kFaceLipAreaLayer);
    ShowView();
}

long GMDefineLipsScene::OnDone(uintptr_t) {
    if (controller && facePicture) {
        // The zoom goes back before the menu copies the lips, so the copy is made at normal size.
        controller->SetLipZoom(1.0);
        controller->ShowLayer(kFacePhotoLayer);
        GMHeadMenu* menu = RoadHeadMenu();
        if (menu) {
            menu->ShowFaceButtons();
            menu->ClearPendingDefines();
            menu->CopyLipsToLipstickLayer();
            // A newly imported face starts with no look and no name. A redefined one keeps both.
            if (newFace) {
                menu->ResetMakeover(false);
                menu->SetDocumentName("");
            }
        }
        controller->HideLayer(kFaceLipAreaLayer);
        if (menu)
            menu->ActivateNotify();
        // Set even when nothing was painted, since the road may have changed the other masks.
        controller->SetModified(true);
    }
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMDefineLipsScene::OnPrev(uintptr_t) {
    // Without consent the panel stays as it is, zoom and mask included.
    if (!Alert(
            "If you change the neck mask, the lip mask will be removed.  Are you sure you wish to continue?",
            0))
        return 0;
    if (controller && facePicture) {
        controller->SetLipZoom(1.0);
        controller->ShowLayer(kFacePhotoLayer);
        GlimoraApp* app = GlimoraApp::Current();
        // The last argument tells the neck panel that its mask is not new.
        if (GMMaskNeckScene* previous = app ? app->maskNeckScene : nullptr)
            previous->EnterWithFace(facePicture, newFace, false);
        controller->HideLayer(kFaceLipAreaLayer);
    }
    DoAction(kStopAction, nullptr);
    return 0;
}

long GMDefineLipsScene::OnCancel(uintptr_t) {
    if (controller) {
        controller->SetLipZoom(1.0);
        controller->HideLayer(kFaceLipAreaLayer);
        controller->ShowLayer(kFacePhotoLayer);
    }
    CancelMaskRoad(this, controller);
    return 0;
}

long GMDefineLipsScene::OnClear(uintptr_t) {
    if (!facePicture || !controller)
        return 0;
    GBuffer copy;
    if (!CopyLayerBuffer(&copy, facePicture, kFaceLipAreaLayer, true))
        return 0;
    GFillFilter clear;
    // Alpha 0 empties the mask but keeps the colours, so later strokes can bring the lips back.
    clear.SetAlpha(0);
    clear.Apply(&copy, copy.GetBounds());
    // The new buffer is set at normal size, and the enlargement is then put back for further
    // painting.
    controller->SetLipZoom(1.0);
    controller->SetLayer18Buffer(&copy);
    controller->SetLipZoom(kLipZoom);
    return 0;
}

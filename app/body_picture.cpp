/*
 * Puts the backdrop, scene and face layers on a picture that has none, and passes slider values
 * and a scaled face on to them. A controller built over a picture that already has layers keeps
 * those layers. The slider calls look the scene layer up by id each time and act only if it is an
 * HSLLayer; without one the setters do nothing and the getters answer 0.
 */
#include "app/body_picture.h"

#include <map>

#include "app/face_picture.h"
#include "picturekit/effect_layers.h"
#include "picturekit/layer.h"

bool GMBodyPictureDefines::IsPlaceholderLayer(long id) {
    static const std::map<long, bool> table = {{0, false}, {1, false}, {2, false}};
    auto found = table.find(id);
    return found != table.end() && found->second;
}

GMBodyPictureController::GMBodyPictureController(GMPicture* picture, GMPictureView* view)
    : LayerPictureController(picture, view) {
    if (fPicture && fPicture->GetLayerManager().GetLayers().empty())
        CreateLayers();
    // CreateLayers sets the scene buffer through SetLayerBuffer, which counts as an undo step, so
    // the history is cleared last; otherwise a new picture would start with a step to undo.
    SetModified(false);
    ClearUndo();
}

void GMBodyPictureController::CreateLayers() {
    if (!fPicture)
        return;
    RemoveAllLayers();
    if (GMBufferLayer* backdrop = AddLayer<GMBufferLayer>(kBodyBackdropLayer, 0, ""))
        backdrop->SetBlendMode(kBlendCopy);
    if (HSLLayer* scene = AddLayer<HSLLayer>(kBodySceneLayer, 1, "layer name")) {
        scene->SetBlendMode(kBlendOver);
        const TRect& pb = fPicture->GetBounds();
        GBuffer* clear = MakeFilledBuffer(TRect(0, 0, pb.width, pb.height), 0x00000000);
        SetLayerBuffer(kBodySceneLayer, clear);
        // Whoever makes the buffer still owns it after handing it over, here and in SetScaledFace.
        delete clear;
        scene->SetBlendMode(kBlendCopy);
    }
    if (GMBufferLayer* face = AddLayer<GMBufferLayer>(kBodyFaceLayer, 2, ""))
        face->SetBlendMode(kBlendOver);
}

void GMBodyPictureController::SetLightness(long value) {
    if (auto* scene = dynamic_cast<HSLLayer*>(GetBufferLayer(kBodySceneLayer))) {
        scene->SetLightness(value);
        Refresh();
    }
}

void GMBodyPictureController::SetSaturation(long value) {
    if (auto* scene = dynamic_cast<HSLLayer*>(GetBufferLayer(kBodySceneLayer))) {
        scene->SetSaturation(value);
        Refresh();
    }
}

long GMBodyPictureController::GetLightness() {
    auto* scene = dynamic_cast<HSLLayer*>(GetBufferLayer(kBodySceneLayer));
    return scene ? scene->GetLightness() : 0;
}

long GMBodyPictureController::GetSaturation() {
    auto* scene = dynamic_cast<HSLLayer*>(GetBufferLayer(kBodySceneLayer));
    return scene ? scene->GetSaturation() : 0;
}

void GMBodyPictureController::SetScaledFace(GBuffer* source, double scale) {
    GBuffer* scaled = MakeScaledCopy(source, scale);
    // A null source or a scale of 0 gives no copy; the face layer then stays as it was and no undo
    // step is made.
    if (!scaled)
        return;
    SetLayer2Buffer(scaled);
    delete scaled;
}

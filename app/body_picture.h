// The fashion picture: backdrop, the chosen scene picture (lightness and saturation adjustable)
// and the face, with the controller the fashion menu uses on it.
#pragma once

#include "picturekit/picture.h"

enum : long {
    kBodyBackdropLayer = 0,
    kBodySceneLayer = 1,
    kBodyFaceLayer = 2,
};

class GMBodyPictureDefines {
public:
    // No body layer is a placeholder: every blank spans the picture.
    static bool IsPlaceholderLayer(long id);
    static const char* LayerName() { return ""; }
};

class GMBodyPictureController : public LayerPictureController<GMBodyPictureDefines> {
public:
    GMBodyPictureController(GMPicture* picture, GMPictureView* view);

    void CreateLayers();

    void SetLayer0Buffer(GBuffer* buffer) { SetLayerBuffer(kBodyBackdropLayer, buffer); }
    void SetLayer1Buffer(GBuffer* buffer) { SetLayerBuffer(kBodySceneLayer, buffer); }
    void SetLayer2Buffer(GBuffer* buffer) { SetLayerBuffer(kBodyFaceLayer, buffer); }

    // The scene picture's adjustments; never an undo step.
    void SetLightness(long value);
    void SetSaturation(long value);
    long GetLightness();
    long GetSaturation();

    // Layer 2 becomes source at scale, where it stood; one undo step.
    void SetScaledFace(GBuffer* source, double scale);
};

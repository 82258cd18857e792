// The face picture: the table of its layers (photograph, masks, make-up, items, guide), the
// controller every face scene uses on it, and the guard that keeps a layer change out of undo.
#pragma once

#include <cstdint>

#include "picturekit/picture.h"

class GMBufferLayer;

// Face layer ids.
enum : long {
    kFaceBackdropLayer = 10,
    kFacePhotoLayer = 11,
    kFaceNeckLayer = 12,
    kFaceHairLayer = 13,
    kFaceHatLayer = 14,
    kFaceGlassesLayer = 15,
    kFaceJewelryLayer = 16,
    kFaceBlushLayer = 17,
    kFaceLipAreaLayer = 18,
    kFaceLipstickLayer = 19,
    kFaceEyeShadowLayer = 20,
    kFaceGuideLayer = 21,
};

class GMFacePictureDefines {
public:
    // True for the item layers 13 to 16, whose pictures sit at a position of their own and so
    // start as a 1 x 1 blank; false for every other id.
    static bool IsPlaceholderLayer(long id);
    // Every face layer is nameless.
    static const char* LayerName() { return ""; }
};

// Keeps a layer operation out of the undo record: the modified mark comes back as it was, and an
// undo step taken inside the scope is dropped together with any redo.
class GMUndoGuard {
public:
    explicit GMUndoGuard(LayerManager& manager);
    ~GMUndoGuard();
    GMUndoGuard(const GMUndoGuard&) = delete;
    GMUndoGuard& operator=(const GMUndoGuard&) = delete;

private:
    LayerManager& fManager;
    bool fModified;
    bool fCanUndo;
    long fNextEditId;
};

// A new buffer of source at scale (box-averaged below 1, copied or stretched from 1 on), with
// source's origin; null for no source, a scale of 0 or below, or a side below one pixel or past
// the kit's picture cap.
GBuffer* MakeScaledCopy(GBuffer* source, double scale);

class GMFacePictureController : public LayerPictureController<GMFacePictureDefines> {
public:
    // Creates the layer table when the picture has no layer; in every case the picture starts
    // without an undo step and not modified.
    GMFacePictureController(GMPicture* picture, GMPictureView* view);

    // While disabled (a panel covers the menu) the view keeps its last rendering.
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }
    bool HasVisibleLayers() override;

    void CreateLayers();

    void SetLayer10Buffer(GBuffer* buffer) { SetLayerBuffer(kFaceBackdropLayer, buffer); }
    void SetLayer11Buffer(GBuffer* buffer) { SetLayerBuffer(kFacePhotoLayer, buffer); }
    void SetLayer12Buffer(GBuffer* buffer) { SetLayerBuffer(kFaceNeckLayer, buffer); }
    void SetLayer18Buffer(GBuffer* buffer) { SetLayerBuffer(kFaceLipAreaLayer, buffer); }
    void SetLayer19Buffer(GBuffer* buffer) { SetLayerBuffer(kFaceLipstickLayer, buffer); }

    // Layer 11 becomes source at scale, kept centred on where it was; one undo step.
    void SetScaledFace(GBuffer* source, double scale);

    // Colours are 0x00RRGGBB. The colour setters keep one undo step of their layer.
    void SetLipTintColor(uint32_t color);
    void SetLipTintStrength(double strength);
    void SetLipZoom(double zoom);
    void SetLipstickColor(uint32_t color);
    uint32_t GetLipstickColor();
    void SetLipstickIntensity(double intensity);

    void HideLayer(long id);
    // Never an undo step, and never marks the picture modified.
    void ShowLayer(long id);
    // One undo step; a layer without pixels gets its blank buffer first.
    void ClearLayer(long id);

private:
    bool fEnabled = true;
};

// Helpers the scenes and the face document share: a layer's pixels and rectangles, moving an
// alpha mask between pictures, centring a scene on the stage, and pairs of 32-bit numbers in a
// file. The non-clear part of a picture is the kit's AlphaBounds (picturekit/alpha_bounds.h).
#pragma once

#include "engine/core/base.h"

class GBuffer;
class GMPicture;
class GMPictureController;
class TFile;
class TScene;
class VLGraphic;

// The layer's pixels (as drawn, with effect layers' results, when drawBuffer) copied into target,
// which takes their bounds and depth. False without picture, layer or layer buffer.
bool CopyLayerBuffer(GBuffer* target, GMPicture* picture, long layerId, bool drawBuffer);
// The layer's rectangle; false, with out untouched, without picture or layer.
bool GetLayerBounds(TRect* out, GMPicture* picture, long layerId);
// The target keeps its colour and takes the source's alpha over {sx, sy, w, h} -> {dx, dy, w, h},
// both cut in step to both pictures. Both must be 32-bit.
bool CopyAlpha(GBuffer* alphaSource, GBuffer* target, long sx, long sy, long dx, long dy, long w, long h);
// Moves the scene so that the graphic (or, without one, all its graphics together) stands in the
// middle of the stage; the media keep their places inside the scene.
void CentreOnStage(TScene* scene, VLGraphic* graphic);
// Shows or hides the graphic; a missing one is skipped.
void ShowIf(VLGraphic* graphic, bool show);
// The part of the layer that a view showing the picture from its origin covers, in the layer's
// own coordinates; {0, 0, 0, 0} when something is missing.
void ClippedLayerRect(GMPicture* picture, VLGraphic* view, GMPictureController* controller, long layerId,
                      TRect* out);
// Two 4-byte little-endian values; each counts only when all four bytes moved.
bool WriteLongPair(TFile* file, const long pair[2]);
bool ReadLongPair(TFile* file, long pair[2]);

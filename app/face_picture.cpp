/*
 * Builds the layers of a face picture from one table and changes them by id. The controller fills
 * a picture that has no layers, then clears the undo step and modified mark that the filling may
 * have left. The setters look their layer up again on each call, change it if it is there and of
 * the right class, and refresh. Replacing the face goes through MakeScaledCopy and then moves the
 * layer so that its centre stays put. ShowLayer works inside a GMUndoGuard, which compares the
 * manager's undo state before and after.
 */
#include "app/face_picture.h"

#include <cmath>
#include <map>

#include "picturekit/effect_layers.h"
#include "picturekit/filters.h"
#include "picturekit/layer.h"
#include "picturekit/source_bytes.h"

namespace {

// One row per layer. kind selects the class that CreateLayers instantiates and also how its first
// blank buffer is made; depth, not the row's place in the table, decides what lies on top.
struct FaceLayerRow {
    long id;
    long depth;
    enum Kind { kBuffer, kTintSize, kTint } kind;
    long blend;
};

// Creation order; depth gives the composition order 10, 11, 12, 18, 19, 20, 17, 16, 15, 13, 14, 21.
constexpr FaceLayerRow kFaceLayers[] = {
    {kFaceBackdropLayer, 0, FaceLayerRow::kBuffer, kBlendCopy},
    {kFacePhotoLayer, 1, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceNeckLayer, 2, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceBlushLayer, 14, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceLipAreaLayer, 10, FaceLayerRow::kTintSize, kBlendCopy},
    {kFaceLipstickLayer, 11, FaceLayerRow::kTint, kBlendOver},
    {kFaceEyeShadowLayer, 13, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceHairLayer, 22, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceHatLayer, 23, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceGlassesLayer, 21, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceJewelryLayer, 20, FaceLayerRow::kBuffer, kBlendOver},
    {kFaceGuideLayer, 24, FaceLayerRow::kBuffer, kBlendOver},
};

} // namespace

// The range test relies on the ids from kFaceHairLayer to kFaceJewelryLayer being consecutive, so
// a new id placed between them would become a placeholder too.
bool GMFacePictureDefines::IsPlaceholderLayer(long id) {
    static const std::map<long, bool> table = [] {
        std::map<long, bool> t;
        for (long i = 10; i <= 22; ++i)
            t[i] = i >= kFaceHairLayer && i <= kFaceJewelryLayer;
        return t;
    }();
    // find is used because operator[] would add an entry to the shared table for an unknown id;
    // such ids answer false.
    auto found = table.find(id);
    return found != table.end() && found->second;
}

// Takes a snapshot of the manager's state, so the guard must be constructed before the operation
// it covers, and the manager must outlive it.
GMUndoGuard::GMUndoGuard(LayerManager& manager)
    : fManager(manager), fModified(manager.fModified), fCanUndo(manager.fCanUndo),
      fNextEditId(manager.fNextEditId) {}

// Comparing fCanUndo alone would miss a step that replaces an earlier one, since the flag is true
// before and after; the changed fNextEditId gives it away. If neither moved, an undo step offered
// earlier survives.
GMUndoGuard::~GMUndoGuard() {
    if (fManager.fModified != fModified)
        fManager.fModified = fModified;
    // A step taken inside replaced whatever undo copy there was, so none is offered.
    if (fManager.fCanUndo != fCanUndo || fManager.fNextEditId != fNextEditId) {
        fManager.fCanUndo = false;
        fManager.fCanRedo = false;
    }
}

GMFacePictureController::GMFacePictureController(GMPicture* picture, GMPictureView* view)
    : LayerPictureController(picture, view) {
    // Layers that already exist are kept, so a second controller on the same picture continues
    // with the pixels the first one left.
    if (fPicture && fPicture->GetLayerManager().GetLayers().empty())
        CreateLayers();
    // These two come last because CreateLayers sets buffers through the same calls that record a
    // user's change.
    SetModified(false);
    ClearUndo();
}

// Answering false while disabled is what keeps Refresh from invalidating the view, even when
// layers are showing.
bool GMFacePictureController::HasVisibleLayers() {
    return fEnabled && LayerPictureController::HasVisibleLayers();
}

void GMFacePictureController::CreateLayers() {
    if (!fPicture)
        return;
    // Starting from nothing keeps a repeated call from adding a second layer under the same id.
    RemoveAllLayers();
    const TRect& pb = fPicture->GetBounds();
    for (const FaceLayerRow& row : kFaceLayers) {
        GMBufferLayer* layer = nullptr;
        switch (row.kind) {
        case FaceLayerRow::kBuffer:
            layer = AddLayer<GMBufferLayer>(row.id, row.depth, GMFacePictureDefines::LayerName());
            break;
        case FaceLayerRow::kTintSize:
            layer = AddLayer<TintSizeLayer>(row.id, row.depth, GMFacePictureDefines::LayerName());
            break;
        case FaceLayerRow::kTint:
            layer = AddLayer<TintLayer>(row.id, row.depth, GMFacePictureDefines::LayerName());
            break;
        }
        if (!layer)
            continue;
        // ResetLayer follows the placeholder table: hair, hat, glasses and jewelry get a 1 x 1
        // blank, the other buffer layers one the size of the picture.
        if (row.kind == FaceLayerRow::kBuffer) {
            ResetLayer(row.id);
        } else {
            // The lip layers always span the picture, whatever the placeholder table says.
            GBuffer* blank = MakeFilledBuffer(TRect(0, 0, pb.width, pb.height), 0x00FFFFFF);
            SetLayerBuffer(row.id, blank);
            delete blank;
        }
        layer->SetBlendMode(row.blend);
    }
}

// The caller owns the result and deletes it.
GBuffer* MakeScaledCopy(GBuffer* source, double scale) {
    if (!source || !(scale > 0.0) || !source->HasStorage())
        return nullptr;
    // In double precision: a side below one pixel or past the kit's cap gives nothing.
    const double width = std::trunc(source->GetWidth() * scale);
    const double height = std::trunc(source->GetHeight() * scale);
    // Checked while still double, because 200 * 1e9 would overflow int32_t in the casts below. A
    // 300 pixel side at 0.001 gives 0.3, truncates to 0 and is refused. The comparisons are
    // phrased so that infinity and NaN fail as well.
    if (!(width >= 1.0 && height >= 1.0 && width <= host::kMaxPictureSide &&
          height <= host::kMaxPictureSide) ||
        !PictureSizeWithin((int64_t)width, (int64_t)height))
        return nullptr;
    const TRect& sb = source->GetBounds();
    const TRect newRect(sb.x, sb.y, (int32_t)width, (int32_t)height);
    auto* scaled = new GBuffer(newRect, source->GetDepth());
    if (!scaled->HasStorage()) {
        delete scaled;
        return nullptr;
    }
    // Below 1 several source pixels fall on one result pixel, so they are averaged; from 1 upwards
    // CopyTo maps sb onto a rectangle of equal or larger size.
    if (scale < 1.0) {
        GShrinkFilter shrink;
        shrink.fSource = source;
        shrink.fSourceRect = sb;
        shrink.Apply(scaled, newRect);
    } else {
        source->CopyTo(*scaled, sb, newRect, 0);
    }
    return scaled;
}

void GMFacePictureController::SetScaledFace(GBuffer* source, double scale) {
    GMBufferLayer* layer = GetBufferLayer(kFacePhotoLayer);
    if (!layer)
        return;
    GBuffer* scaled = MakeScaledCopy(source, scale);
    if (!scaled)
        return;
    int32_t oldWidth = 0;
    int32_t oldHeight = 0;
    // The old size has to be read before SetLayer11Buffer replaces the buffer. Without an old
    // buffer it counts as 0 x 0, so the new face is centred on the layer's position.
    if (GBuffer* old = layer->GetBuffer()) {
        oldWidth = old->GetWidth();
        oldHeight = old->GetHeight();
    }
    TPoint position;
    layer->GetPosition(position);
    SetLayer11Buffer(scaled);
    // Half the growth is taken off each coordinate. From 200 x 300 at (10, 20) to 100 x 150, x
    // becomes 10 + 50 = 60 and y 20 + 75 = 95. Integer division drops the odd pixel towards zero.
    position.x -= (scaled->GetWidth() - oldWidth) / 2;
    position.y -= (scaled->GetHeight() - oldHeight) / 2;
    layer->SetPosition(position);
    Refresh();
    delete scaled;
}

// The cast gives null both for a missing layer and for one of another class; the change is then
// skipped, but the refresh still happens. The setters below follow the same pattern.
void GMFacePictureController::SetLipTintColor(uint32_t color) {
    if (auto* lips = dynamic_cast<TintSizeLayer*>(GetBufferLayer(kFaceLipAreaLayer)))
        lips->SetTintColor(color);
    Refresh();
}

void GMFacePictureController::SetLipTintStrength(double strength) {
    if (auto* lips = dynamic_cast<TintSizeLayer*>(GetBufferLayer(kFaceLipAreaLayer)))
        lips->SetTintStrength(strength);
    Refresh();
}

void GMFacePictureController::SetLipZoom(double zoom) {
    if (auto* lips = dynamic_cast<TintSizeLayer*>(GetBufferLayer(kFaceLipAreaLayer)))
        lips->SetZoom(zoom);
    Refresh();
}

void GMFacePictureController::SetLipstickColor(uint32_t color) {
    if (auto* lipstick = dynamic_cast<TintLayer*>(GetBufferLayer(kFaceLipstickLayer)))
        lipstick->SetTintColor(color);
    Refresh();
}

// 0 is also the value for black, so it does not prove that the layer is missing.
uint32_t GMFacePictureController::GetLipstickColor() {
    auto* lipstick = dynamic_cast<TintLayer*>(GetBufferLayer(kFaceLipstickLayer));
    return lipstick ? lipstick->GetTintColor() : 0;
}

void GMFacePictureController::SetLipstickIntensity(double intensity) {
    if (auto* lipstick = dynamic_cast<TintLayer*>(GetBufferLayer(kFaceLipstickLayer)))
        lipstick->SetIntensity(intensity);
    Refresh();
}

void GMFacePictureController::HideLayer(long id) {
    if (!fPicture)
        return;
    if (LayerImp* layer = fPicture->GetLayerManager().FindLayerById(id))
        layer->Hide();
    Refresh();
}

void GMFacePictureController::ShowLayer(long id) {
    if (!fPicture)
        return;
    // Declared before the lookup so that it covers the blank buffer made below, which would
    // otherwise count as an undo step, and so that it also runs on the early return.
    GMUndoGuard guard(fPicture->GetLayerManager());
    LayerImp* layer = fPicture->GetLayerManager().FindLayerById(id);
    if (!layer)
        return;
    // A null buffer asks SetLayerBuffer for the layer's blank. Layers that are not buffer layers
    // are simply shown.
    if (layer->IsKindOf(GMBufferLayer::kClassType) && !layer->GetBuffer())
        SetLayerBuffer(id, nullptr);
    layer->Show();
    Refresh();
}

void GMFacePictureController::ClearLayer(long id) {
    GMBufferLayer* layer = GetBufferLayer(id);
    if (!layer)
        return;
    if (!layer->GetBuffer())
        ResetLayer(id);
    layer->Clear();
    Refresh();
}

/*
 * Keeps the state, position and pixels of picture layers. LayerImp holds the states and the two
 * changed rectangles, and tells its owner what to redraw; GMBufferLayer adds a buffer of its own,
 * placed at fPosition. Changed rectangles are stored in layer coordinates, while bounds, redraw
 * requests and drawing areas are in picture coordinates, so the changed ones cross over through
 * LocalToPicture and PictureToLocal, which depend on the current position.
 */
#include "picturekit/layer.h"

#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/rect_utils.h"

using picturekit::GrowRect;

// ---- LayerImp ----

LayerImp::LayerImp(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible)
    : fOwner(owner) {
    SetName(name);
    fId = id;
    SetBlendMode(blendMode);
    // Inserted directly and not through Show, which would call GetBounds while it is still pure
    // virtual during this constructor.
    if (visible)
        fStates.insert(kLayerVisible);
}

void LayerImp::InvalidateRect(const TRect& rect) {
    if (fOwner)
        fOwner->Invalidate(true, rect);
}

void LayerImp::Select() {
    if (HasState(kLayerSelected))
        return;
    fStates.insert(kLayerSelected);
    InvalidateRect(CurrentBounds());
}

void LayerImp::Deselect() {
    if (!HasState(kLayerSelected))
        return;
    fStates.erase(kLayerSelected);
    InvalidateRect(CurrentBounds());
}

void LayerImp::Show() {
    if (HasState(kLayerVisible))
        return;
    fStates.insert(kLayerVisible);
    InvalidateRect(CurrentBounds());
}

void LayerImp::Hide() {
    if (!HasState(kLayerVisible))
        return;
    fStates.erase(kLayerVisible);
    InvalidateRect(CurrentBounds());
}

// Marking grows both rectangles; unmarking replaces fChanged with the given rectangle and leaves
// fAccumulated alone, which ResetAccumulatedRect empties.
void LayerImp::SetChanged(bool changed, const TRect& rect, bool inPicture) {
    TRect r = rect;
    if (inPicture)
        PictureToLocal(r);
    if (!changed) {
        fStates.erase(kLayerChanged);
        fChanged = r;
        return;
    }
    fStates.insert(kLayerChanged);
    GrowRect(fChanged, r);
    GrowRect(fAccumulated, r);
}

TRect& LayerImp::GetChangedBounds(TRect& out) {
    out = fChanged;
    return LocalToPicture(out);
}

TRect& LayerImp::GetAccumulatedRect(TRect& out) {
    out = fAccumulated;
    return out;
}

// Moves a point or rectangle by the layer's position, times sign.
template <class T> static T& Offset(LayerImp& layer, T& v, int32_t sign) {
    TPoint pos;
    layer.GetPosition(pos);
    v.x += sign * pos.x;
    v.y += sign * pos.y;
    return v;
}

TPoint& LayerImp::LocalToPicture(TPoint& p) {
    return Offset(*this, p, 1);
}
TRect& LayerImp::LocalToPicture(TRect& r) {
    return Offset(*this, r, 1);
}
TPoint& LayerImp::PictureToLocal(TPoint& p) {
    return Offset(*this, p, -1);
}
TRect& LayerImp::PictureToLocal(TRect& r) {
    return Offset(*this, r, -1);
}

bool LayerImp::IsKindOf(long type) {
    return type == kClassType;
}

// ---- GMBufferLayer ----

GMBufferLayer::GMBufferLayer(LayerManager* owner, const std::string& name, long id, long blendMode,
                             bool visible)
    : LayerImp(owner, name, id, blendMode, visible) {}

// The copy needs a buffer of its own because each layer deletes its buffer. The LayerImp part
// copies fOwner too, so the clone's redraw requests go to the same manager.
GMBufferLayer::GMBufferLayer(const GMBufferLayer& other)
    : LayerImp(other), fPosition(other.fPosition), fModified(other.fModified) {
    if (other.fBuffer && other.fBuffer->GetImp()) {
        TRect b;
        other.fBuffer->GetBounds(b);
        fBuffer = new GBuffer(b, other.fBuffer->GetDepth());
        if (fBuffer)
            fBuffer->CopyFrom(*other.fBuffer, b, b, 0);
    }
}

GMBufferLayer::~GMBufferLayer() {
    delete fBuffer;
}

LayerInterface* GMBufferLayer::Clone() {
    return new GMBufferLayer(*this);
}

// Invalidates twice, since both the area left and the area newly covered need redrawing.
void GMBufferLayer::SetPosition(const TPoint& position) {
    InvalidateRect(CurrentBounds());
    fPosition = position;
    InvalidateRect(CurrentBounds());
}

TRect& GMBufferLayer::GetBounds(TRect& out) {
    if (!fBuffer) {
        out.Set(0, 0, 0, 0);
        return out;
    }
    fBuffer->GetBounds(out);
    out.x += fPosition.x;
    out.y += fPosition.y;
    return out;
}

void GMBufferLayer::Draw(GBuffer* dest, const TRect& area) {
    if (!fBuffer || !dest)
        return;
    TRect d = area;
    // The same area in buffer coordinates: with the layer at (10, 5), area (0, 0, 20, 20) gives s
    // at (-10, -5), which the clipping then cuts to the buffer.
    TRect s(area.x - fPosition.x, area.y - fPosition.y, area.width, area.height);
    TRect srcBounds, destBounds;
    fBuffer->GetBounds(srcBounds);
    dest->GetBounds(destBounds);
    ClipRectPair(srcBounds, s, destBounds, d);
    if (s.width <= 0 || s.height <= 0 || d.width <= 0 || d.height <= 0)
        return;
    // A mode other than these two draws nothing.
    if (fBlendMode == kBlendOver) {
        GAlphaOverlayFilter over;
        over.fSource = fBuffer;
        over.fSourceRect = s;
        over.Apply(dest, d);
    } else if (fBlendMode == kBlendCopy) {
        fBuffer->CopyTo(*dest, s, d, 0);
    }
}

// A null or empty src leaves the present buffer in place. fPosition is kept, so the new pixels
// start at the old spot.
void GMBufferLayer::SetBuffer(GBuffer* src) {
    if (!src || !src->GetImp())
        return;
    if (fBuffer) {
        InvalidateRect(CurrentBounds());
        delete fBuffer;
        fBuffer = nullptr;
    }
    TRect b;
    src->GetBounds(b);
    fBuffer = new GBuffer(b, src->GetDepth());
    if (fBuffer)
        fBuffer->CopyFrom(*src, b, b, 0);
    InvalidateRect(CurrentBounds());
}

void GMBufferLayer::Clear() {
    if (!fBuffer)
        return;
    // Undo is saved before the fill, while the old pixels are still there.
    if (fOwner)
        fOwner->SaveUndo(this);
    GFillFilter fill;
    fill.SetColor(0x00FFFFFF);
    TRect b;
    fBuffer->GetBounds(b);
    fill.Apply(fBuffer, b);
    MarkModified();
    Deselect();
    // CurrentBounds is in picture coordinates, hence the last true; SetChanged takes the position
    // off again.
    SetChanged(true, CurrentBounds(), true);
}

bool GMBufferLayer::IsKindOf(long type) {
    return type == kClassType || LayerImp::IsKindOf(type);
}

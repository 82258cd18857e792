/*
 * Draws layers whose visible pixels are derived from a kept source picture, so that changes of
 * zoom or colour start from the unaltered pixels and do not add up. SetBuffer copies the incoming
 * picture into fSource, the setters store a parameter and mark the layer changed, and Draw
 * prepares fBuffer before GMBufferLayer::Draw takes over. SizeLayer allocates and places its
 * buffer in RebuildFrom but fills it in Draw, while TintLayer and HSLLayer refill theirs when a
 * remembered value or a flag calls for it. Each layer owns its fSource, and a clone gets its own
 * copy.
 */
#include "picturekit/effect_layers.h"

#include <cmath>

#include "engine/core/debug.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/rect_utils.h"

namespace {

// A copy of the whole of src with its bounds and depth; null without storage.
GBuffer* CopyOf(GBuffer* src) {
    if (!src || !src->HasStorage())
        return nullptr;
    TRect b;
    src->GetBounds(b);
    auto* copy = new GBuffer(b, src->GetDepth());
    if (!copy || !copy->HasStorage()) {
        delete copy;
        return nullptr;
    }
    copy->CopyFrom(*src, b, b, 0);
    return copy;
}

// Replaces source by a copy of src; false (source kept) when src has no pixels to copy.
bool ReplaceSource(GBuffer*& source, GBuffer* src) {
    GBuffer* copy = CopyOf(src);
    if (!copy)
        return false;
    delete source;
    source = copy;
    return true;
}

TRect BoundsOf(GBuffer* b) {
    TRect r;
    if (b)
        b->GetBounds(r);
    return r;
}

void FillAll(GBuffer* b, uint32_t argb) {
    GFillFilter fill;
    fill.SetColor(argb);
    fill.Apply(b, BoundsOf(b));
}

int32_t Scaled(int32_t v, double by) {
    // The cast cuts towards zero: 5 by 0.5 gives 2, and -5 gives -2.
    return int32_t(v * by);
}

} // namespace

// ---- SizeLayer ----

SizeLayer::SizeLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible)
    : GMBufferLayer(owner, name, id, blendMode, visible) {}

// The source is duplicated because each layer deletes its own. fDirty starts true so that the
// clone gets a shown buffer of its zoomed size on first use.
SizeLayer::SizeLayer(const SizeLayer& other)
    : GMBufferLayer(other), fSource(CopyOf(other.fSource)), fView(other.fView), fZoomed(other.fZoomed),
      fSourceBounds(other.fSourceBounds), fZoom(other.fZoom), fDirty(true) {}

SizeLayer::~SizeLayer() {
    delete fSource;
}

LayerInterface* SizeLayer::Clone() {
    return new SizeLayer(*this);
}

GBuffer* SizeLayer::GetBuffer() {
    if (fDirty)
        Rebuild();
    return fSource;
}

void SizeLayer::Clear() {
    GMBufferLayer::Clear();
    if (fSource)
        FillAll(fSource, 0x00FFFFFF);
}

TRect& SizeLayer::GetBounds(TRect& out) {
    if (!fSource) {
        out.Set(0, 0, 0, 0);
        return out;
    }
    if (fDirty)
        Rebuild();
    out = fSourceBounds;
    return LocalToPicture(out);
}

TPoint& SizeLayer::LocalToPicture(TPoint& p) {
    // Zoom first, then shift: at zoom 2 and position 10, local 3 becomes 16, and PictureToLocal
    // undoes it as (16 - 10) / 2 = 3. At fractional zooms the truncation can lose a pixel on the
    // way back.
    p.x = Scaled(p.x, fZoom) + fPosition.x;
    p.y = Scaled(p.y, fZoom) + fPosition.y;
    return p;
}

TRect& SizeLayer::LocalToPicture(TRect& r) {
    r.Set(Scaled(r.x, fZoom) + fPosition.x, Scaled(r.y, fZoom) + fPosition.y, Scaled(r.width, fZoom),
          Scaled(r.height, fZoom));
    return r;
}

TPoint& SizeLayer::PictureToLocal(TPoint& p) {
    p.x = int32_t((p.x - fPosition.x) / fZoom);
    p.y = int32_t((p.y - fPosition.y) / fZoom);
    return p;
}

TRect& SizeLayer::PictureToLocal(TRect& r) {
    r.Set(int32_t((r.x - fPosition.x) / fZoom), int32_t((r.y - fPosition.y) / fZoom),
          int32_t(r.width / fZoom), int32_t(r.height / fZoom));
    return r;
}

void SizeLayer::SetBuffer(GBuffer* src) {
    if (!src || !src->HasStorage())
        return;
    // The layer keeps its centre against what it showed, so a new picture of the same size at
    // the same zoom does not move it.
    TRect before = fBuffer ? BoundsOf(fBuffer) : BoundsOf(src);
    if (fSource)
        InvalidateRect(CurrentBounds());
    fDirty = false;
    if (!ReplaceSource(fSource, src))
        return;
    fSourceBounds = BoundsOf(fSource);
    fView = fSourceBounds;
    ComputeZoomRect();
    // The old size was measured before the replacement. On the first call no buffer is shown yet
    // and the picture's own size stands in, so a picture 100 wide at zoom 2 moves left by (200 -
    // 100) / 2 = 50.
    RebuildFrom(before.width, before.height);
}

void SizeLayer::ApplyEffect(GBuffer*, const TRect&) {}

void SizeLayer::SetZoom(double zoom) {
    // The negated comparison turns away NaN along with values below 0.1.
    if (!(zoom >= 0.1))
        return;
    // The old area is invalidated while fZoom still describes it, since the bounds depend on the
    // zoom.
    if (fOwner)
        fOwner->Invalidate(true, CurrentBounds());
    fZoom = zoom;
    UpdateZoomRect();
}

void SizeLayer::SetSourceRect(const TRect& r) {
    if (r == fView)
        return;
    fView = r;
    UpdateZoomRect();
}

void SizeLayer::ComputeZoomRect() {
    fZoomed = fView;
    fZoomed.height = Scaled(fView.height, fZoom);
    fZoomed.width = Scaled(fView.width, fZoom);
    fZoomed.x = fView.x + (fView.width - fZoomed.width) / 2;
    fZoomed.y = fView.y + (fView.height - fZoomed.height) / 2;
}

void SizeLayer::UpdateZoomRect() {
    ComputeZoomRect();
    Rebuild();
}

void SizeLayer::Rebuild() {
    TRect shown = BoundsOf(fBuffer);
    RebuildFrom(shown.width, shown.height);
}

void SizeLayer::RebuildFrom(int32_t w0, int32_t h0) {
    // Cleared before anything else because GetBounds rebuilds while the flag is set, and a bounds
    // query from in here would otherwise start over.
    fDirty = false;
    if (!fSource)
        return;
    ++fRebuilds;
    auto* shown = new GBuffer(TRect(0, 0, fZoomed.width, fZoomed.height), 32);
    if (!shown)
        return;
    if (fBuffer)
        InvalidateRect(CurrentBounds());
    delete fBuffer;
    fBuffer = shown;
    InvalidateRect(CurrentBounds());
    // Half the growth is taken off the position so the centre stays: going from 100 to 150 wide
    // moves x by -25, and going back adds 25. SetChanged follows so that it gets the bounds at the
    // new position.
    SetPosition(TPoint{fPosition.x - (fZoomed.width - w0) / 2, fPosition.y - (fZoomed.height - h0) / 2});
    SetChanged(true, CurrentBounds(), true);
    SetModified(false);
}

void SizeLayer::Draw(GBuffer* dest, const TRect& area) {
    if (!fSource || !dest)
        return;
    if (fDirty || fModified || !fBuffer || fBuffer->GetWidth() < fZoomed.width)
        Rebuild();
    if (!fBuffer)
        return;
    const TRect shown = BoundsOf(fBuffer);
    // The buffer is reused between draws and the stretch below fills only the part near area, so
    // pixels left from the last draw must go first.
    FillAll(fBuffer, 0x00000000);
    if (fZoom < 1.0) {
        GShrinkFilter shrink;
        shrink.fSource = fSource;
        shrink.fSourceRect = fView;
        shrink.Apply(fBuffer, shown);
    } else {
        // Grow the area to whole zoomed source pixels with a margin, then stretch that part.
        TRect a(area.x - fPosition.x, area.y - fPosition.y, area.width, area.height);
        const int32_t k = int32_t(std::floor(fZoom + 0.5));
        const int32_t rx = a.x % k, ry = a.y % k;
        a.x -= k - rx;
        a.width += k - rx;
        a.y -= k - ry;
        a.height += k - ry;
        a.width += k - a.x % k;
        a.height += k - a.y % k;
        TRect s(int32_t(a.x / fZoom), int32_t(a.y / fZoom), int32_t(a.width / fZoom),
                int32_t(a.height / fZoom));
        ClipRectToBounds(fSourceBounds, s);
        if (s.width > 0 && s.height > 0) {
            // The target is derived from the clipped source rect, so the ratio stays at the zoom:
            // source x 3, width 5 at zoom 2 goes to x 6, width 10. CopyTo gets it before the clip
            // to the buffer, because trimming the target alone would change the scale.
            TRect b(Scaled(s.x, fZoom), Scaled(s.y, fZoom), Scaled(s.width, fZoom), Scaled(s.height, fZoom));
            fSource->CopyTo(*fBuffer, s, b, 0);
            ClipRectToBounds(shown, b); // the effect filters work only inside the buffer
            ApplyEffect(fBuffer, b);
        }
    }
    GMBufferLayer::Draw(dest, area);
}

// ---- TintSizeLayer ----

LayerInterface* TintSizeLayer::Clone() {
    return new TintSizeLayer(*this);
}

// The tint goes on freshly stretched pixels and the source stays untinted, so repeated draws do
// not deepen it.
void TintSizeLayer::ApplyEffect(GBuffer* shown, const TRect& rect) {
    GColorMaskFilter tint;
    tint.fColor = fTintColor;
    tint.fStrength = fTintStrength;
    tint.Apply(shown, rect);
}

void TintSizeLayer::SetTintColor(uint32_t color) {
    if (fOwner)
        fOwner->SaveUndo(this);
    fTintColor = color;
    SetChanged(true, CurrentBounds(), true);
}

void TintSizeLayer::SetTintStrength(double strength) {
    fTintStrength = strength;
    SetChanged(true, CurrentBounds(), true);
}

// ---- TintLayer ----

TintLayer::TintLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible)
    : GMBufferLayer(owner, name, id, blendMode, visible) {}

TintLayer::TintLayer(const TintLayer& other)
    : GMBufferLayer(other), fTintColor(other.fTintColor), fIntensity(other.fIntensity),
      fSource(CopyOf(other.fSource)), fLastColor(other.fLastColor + 1),
      fLastIntensity(other.fLastIntensity + 1.0) {}

TintLayer::~TintLayer() {
    delete fSource;
}

LayerInterface* TintLayer::Clone() {
    return new TintLayer(*this);
}

void TintLayer::SetBuffer(GBuffer* src) {
    if (!ReplaceSource(fSource, src))
        return;
    GMBufferLayer::SetBuffer(src);
    // Draw's comparison would not notice a new source under unchanged settings, so the remembered
    // intensity is pushed off the current one.
    fLastIntensity = fIntensity + 1.0;
}

void TintLayer::Clear() {
    GMBufferLayer::Clear();
    if (fSource)
        FillAll(fSource, 0x00FFFFFF);
}

void TintLayer::SetTintColor(uint32_t color) {
    if (fOwner)
        fOwner->SaveUndo(this);
    fTintColor = color;
    SetChanged(true, CurrentBounds(), true);
}

void TintLayer::SetIntensity(double intensity) {
    fIntensity = intensity;
    SetChanged(true, CurrentBounds(), true);
}

void TintLayer::Draw(GBuffer* dest, const TRect& area) {
    if (!fSource || !fBuffer || !dest || !dest->HasStorage())
        return;
    const TRect shown = BoundsOf(fBuffer);
    if (fLastIntensity != fIntensity || fLastColor != fTintColor || fModified) {
        ++fRebuilds;
        // Starts from the source each time because the alpha scaling would compound: 0.5 applied
        // twice leaves a quarter.
        fBuffer->CopyFrom(*fSource, BoundsOf(fSource), shown, 0);
        GAlphaScaleFilter scale;
        scale.fFactor = double(float(fIntensity));
        scale.Apply(fBuffer, shown);
        fLastIntensity = fIntensity;
        fLastColor = fTintColor;
        SetModified(false);
    }
    GFillFilter tint;
    tint.fColor = fTintColor;
    tint.Apply(fBuffer, shown);
    DebugPrintf("we are desaturating now!");

    // What lies beneath, inside the mask, loses its colour and is stretched to the full range;
    // dest's own alpha is put back afterwards.
    GBuffer* kept = CopyOf(dest);
    // Without a copy dest's alpha could not be put back, so the grey step is left out and the tint
    // is still drawn.
    if (kept) {
        const TRect destBounds = BoundsOf(dest);
        TRect r, s = BoundsOf(fSource);
        GetBounds(r);
        ClipRectPair(destBounds, r, BoundsOf(fSource), s);
        GCopyFilter maskIn;
        maskIn.fSource = fSource;
        maskIn.fSourceRect = s;
        maskIn.fMask = 0xFF000000;
        // dest's alpha is borrowed to hold the mask, which the saturation change then uses as its
        // weight. This has to come before the grey filter, and alphaBack after both filters.
        maskIn.Apply(dest, r);
        GHLSFilter grey;
        grey.fLightness = 0;
        grey.fSaturation = -100;
        grey.fSaturationInPercentByAlpha = true;
        grey.fSource = dest;
        grey.fSourceRect = r;
        grey.Apply(dest, r);
        GNormalizeFilter stretch;
        stretch.fSource = dest;
        stretch.fSourceRect = r;
        stretch.Apply(dest, r);
        GCopyFilter alphaBack;
        alphaBack.fSource = kept;
        alphaBack.fSourceRect = BoundsOf(kept);
        alphaBack.fMask = 0xFF000000;
        alphaBack.Apply(dest, destBounds);
        delete kept;
    }
    GMBufferLayer::Draw(dest, area);
}

// ---- HSLLayer ----

HSLLayer::HSLLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible)
    : GMBufferLayer(owner, name, id, blendMode, visible) {}

// The remembered values and fDirty are copied unchanged, unlike in TintLayer, so they give the
// clone no reason to rebuild that the original did not have.
HSLLayer::HSLLayer(const HSLLayer& other)
    : GMBufferLayer(other), fSaturation(other.fSaturation), fLightness(other.fLightness),
      fSource(CopyOf(other.fSource)), fLastSaturation(other.fLastSaturation),
      fLastLightness(other.fLastLightness), fDirty(other.fDirty) {}

HSLLayer::~HSLLayer() {
    delete fSource;
}

LayerInterface* HSLLayer::Clone() {
    return new HSLLayer(*this);
}

void HSLLayer::SetBuffer(GBuffer* src) {
    if (!ReplaceSource(fSource, src))
        return;
    GMBufferLayer::SetBuffer(src);
    // Saturation and lightness may be the same as at the last rebuild, so this flag tells Draw
    // that the source is new.
    fDirty = true;
}

void HSLLayer::SetSaturation(long change) {
    if (int32_t(change) == fSaturation)
        return;
    fSaturation = int32_t(change);
    SetChanged(true, CurrentBounds(), true);
}

void HSLLayer::SetLightness(long change) {
    if (int32_t(change) == fLightness)
        return;
    fLightness = int32_t(change);
    SetChanged(true, CurrentBounds(), true);
}

void HSLLayer::Draw(GBuffer* dest, const TRect& area) {
    if (!fSource || !fBuffer)
        return;
    if (fLastSaturation != fSaturation || fLastLightness != fLightness || fDirty || fModified) {
        ++fRebuilds;
        const TRect shown = BoundsOf(fBuffer);
        GHLSFilter hls;
        hls.fLightness = fLightness;
        hls.fSaturation = fSaturation;
        hls.fSource = fSource;
        hls.fSourceRect = BoundsOf(fSource);
        // Reads the source and writes the shown buffer, so going from 20 to 30 applies 30 to the
        // original pixels, not on top of the 20.
        hls.Apply(fBuffer, shown);
        GFillFilter opaque;
        opaque.SetAlpha(0xFF000000);
        opaque.Apply(fBuffer, shown);
        fLastSaturation = fSaturation;
        fLastLightness = fLightness;
        fDirty = false;
        SetModified(false);
    }
    GMBufferLayer::Draw(dest, area);
}

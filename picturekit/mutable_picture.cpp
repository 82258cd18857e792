/*
 * Scene elements whose pixels can be replaced and drawn on, and one among them that shows a
 * layered picture at a zoom. Rectangles come in picture, element and owner coordinates, and
 * scaling between the first two rounds outwards so that no touched pixel is missed. A change
 * travels in two halves: HandleEvent asks the stage to redraw the area the controller has marked,
 * and the later Draw composes that area, converts it to the screen format in fBuffer and clears
 * the marks. Clearing them earlier would lose the area still to be redrawn.
 */
#include "picturekit/mutable_picture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "engine/display/image.h"
#include "picturekit/rect_utils.h"
#include "picturekit/tool_handler.h"

namespace {

// Clamped first, because converting a double outside the int32_t range is undefined.
int32_t ToCoordinate(double v) {
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The rectangle of whole pixels covering r scaled by zoom (or divided by it, into the picture).
TRect ScaleCovering(const TRect& r, double zoom, bool divide) {
    if (r.width <= 0 || r.height <= 0)
        return TRect();
    auto at = [&](int64_t v) { return divide ? double(v) / zoom : double(v) * zoom; };
    // Near edges round down and far edges round up: x 3 with width 3 at zoom 0.5 runs from 1.5 to
    // 3, giving x 1 and width 2.
    const int32_t left = ToCoordinate(std::floor(at(r.x))), top = ToCoordinate(std::floor(at(r.y)));
    // Summed in 64 bits, so x + width past the int32_t range does not overflow.
    const int32_t right = ToCoordinate(std::ceil(at(int64_t(r.x) + r.width)));
    const int32_t bottom = ToCoordinate(std::ceil(at(int64_t(r.y) + r.height)));
    return TRect(left, top, int32_t(std::max<int64_t>(0, int64_t(right) - left)),
                 int32_t(std::max<int64_t>(0, int64_t(bottom) - top)));
}

bool HasArea(const TRect& r) {
    return r.width > 0 && r.height > 0;
}

// One rectangle of a kit picture as an engine image: the engine buffer that loads it gets the
// rectangle's pixels in the screen format.
class GBufferAreaImage : public TImage {
public:
    // Borrows the buffer, which must outlive the image; both uses below keep the image on the
    // stack for a single load.
    GBufferAreaImage(GBuffer* picture, const TRect& area) : fPicture(picture), fArea(area) {}
    TPoint* GetSize(TPoint* size) override {
        *size = TPoint{fArea.width, fArea.height};
        return size;
    }
    int GetImageData(void* pixels, int32_t rowBytes) override {
        return fPicture->GetImageData(pixels, rowBytes, &fArea) != 0;
    }
    // The extra argument is ignored: the same rectangle is given whatever it holds.
    int GetImageData(void* pixels, int32_t rowBytes, int32_t) override {
        return GetImageData(pixels, rowBytes);
    }

private:
    GBuffer* fPicture;
    TRect fArea;
};

} // namespace

// ---- VLMutablePicture ----

VLMutablePicture::VLMutablePicture(const TRect& rect, long flags, TScene* owner, long tag)
    : VLPicture(static_cast<VLPicture*>(nullptr), rect.x, rect.y, flags, owner, tag),
      fInitialWidth(std::max(0, rect.width)), fInitialHeight(std::max(0, rect.height)) {}

// With a file name or a loaded sibling the base class does the loading; otherwise a new buffer of
// the constructor's size is made. The loaded state is set before the load action runs, so a script
// meets a loaded element that already has its buffer.
void VLMutablePicture::Load() {
    if (IsLoaded())
        return;
    if (GetFileName() || FindLoadedSibling()) {
        VLPicture::Load();
        return;
    }
    CreateBuffer(fInitialWidth, fInitialHeight);
    SetState(kMediumLoaded);
    RunScript(kLoadAction);
}

// No step here carries the old pixels over, so the content has to be drawn again afterwards.
void VLMutablePicture::SetSize(long width, long height) {
    CreateBuffer(width, height);
}

void VLMutablePicture::CreateBuffer(long width, long height) {
    const int32_t w = int32_t(std::clamp<long>(width, 0, INT32_MAX));
    const int32_t h = int32_t(std::clamp<long>(height, 0, INT32_MAX));
    TBuffer* b = NewScreenBuffer();
    // Without an area Create is skipped, and the bounds below take the size the fresh buffer
    // reports.
    if (w > 0 && h > 0)
        b->Create(w, h);
    AdoptBuffer(b);
    // A size the buffer refused leaves an element of no pixels rather than bounds without any.
    fBounds.width = b->GetWidth();
    fBounds.height = b->GetHeight();
}

void VLMutablePicture::DrawTo(TBuffer* src, long dx, long dy, long sx, long sy, bool transparent, long width,
                              long height, TPixel key) {
    if (!IsLoaded())
        Load();
    if (!fBuffer || !src)
        return;
    // The arguments are long, so values past the int32_t range are pinned to its ends instead of
    // wrapping.
    auto c = [](long v) { return ToCoordinate(double(v)); };
    TRect from(c(sx), c(sy), c(width), c(height)), to(c(dx), c(dy), c(width), c(height));
    // Both rectangles are cut on every edge, each moving the other, so nothing lands outside.
    ClipRectPair(src->GetBounds(), from, fBuffer->GetBounds(), to);
    if (!HasArea(from) || !HasArea(to))
        return;
    if (transparent)
        DebugPrintf("draw is transparent");
    src->DrawTo(fBuffer, to.x, to.y, from.x, from.y, to.width, to.height, transparent, &key, false, false);
    // The clipped target is relative to the element; adding the element's position gives the
    // owner's coordinates.
    if (fOwner)
        fOwner->Invalidate(TRect(fBounds.x + to.x, fBounds.y + to.y, to.width, to.height));
}

void VLMutablePicture::CopyFrom(VLPicture* other, long dx, long dy, long sx, long sy, bool transparent,
                                long width, long height, TPixel key) {
    // Null, a picture of another kind or one without a buffer makes the call do nothing.
    auto* mutableOther = dynamic_cast<VLMutablePicture*>(other);
    if (mutableOther && mutableOther->GetBuffer())
        DrawTo(mutableOther->GetBuffer(), dx, dy, sx, sy, transparent, width, height, key);
}

// ---- GMMutablePicture ----

GMMutablePicture::GMMutablePicture(const TRect& rect, long flags, TScene* owner, long tag)
    : VLMutablePicture(rect, flags, owner, tag) {}

TRect GMMutablePicture::PictureToElement(const TRect& p) const {
    return ScaleCovering(p, fZoom, false);
}

// Converting there and back can grow a rectangle: at zoom 2 the element's (1, 0, 1, 1) gives (0,
// 0, 1, 1) in the picture, which is (0, 0, 2, 2) in the element.
TRect GMMutablePicture::ElementToPicture(const TRect& r) const {
    return ScaleCovering(r, fZoom, true);
}

void GMMutablePicture::Load() {
    // Keeps a repeated call from marking the whole element as changed again.
    if (IsLoaded())
        return;
    VLMutablePicture::Load();
    if (fController && IsLoaded())
        fController->Invalidate(true, ElementToPicture(ElementRect()));
}

void GMMutablePicture::SetZoom(float zoom) {
    // Zero, negative and non-finite values would spoil the scaling, which also divides by the
    // zoom; an unchanged zoom needs no redraw.
    if (!std::isfinite(zoom) || zoom <= 0.0f || zoom == fZoom)
        return;
    fZoom = zoom;
    // The tools learn the zoom even while there is no buffer to redraw.
    if (fToolHandler)
        fToolHandler->SetZoom(zoom);
    if (!fBuffer)
        return;
    // Where the picture no longer reaches, the old pixels must not stay behind.
    fBuffer->Fill(&gZeroPixel);
    if (fController)
        fController->Invalidate(true, ElementToPicture(ElementRect()));
}

void GMMutablePicture::SetToolEventHandler(ToolEventHandler* holder) {
    // A handler of another type counts as none, and the notify target below is then set to null as
    // well.
    fToolHandler = holder ? dynamic_cast<VistrelToolEventHandler*>(holder->GetHandler()) : nullptr;
    if (fToolHandler)
        fToolHandler->SetZoom(fZoom);
    SetNotifyTarget(fToolHandler);
}

void GMMutablePicture::Invalidate(const TRect& pictureRect) {
    // Only what the element shows of the picture is redrawn.
    TRect r = PictureToElement(pictureRect);
    ClipRectToBounds(ElementRect(), r);
    if (!HasArea(r) || !fOwner)
        return;
    // From element to owner coordinates, then to global ones for the stage.
    r.x += fBounds.x;
    r.y += fBounds.y;
    fOwner->LocalToGlobal(r);
    GetSceneStage()->Invalidate(r);
}

void GMMutablePicture::HandleEvent(TEvent* event, TMedium* hit) {
    // The base class goes first, since the marks that the tools leave have to be there before they
    // are read below.
    VLMutablePicture::HandleEvent(event, hit);
    if (!fController) {
        DebugPrintf("Warning: GMMutablePicture::Notify - controller is null");
        return;
    }
    // The tools only mark what their stamps changed; the redraw is asked for here, once per event.
    if (fController->HasVisibleLayers()) {
        TRect changed;
        Invalidate(fController->GetChangedBounds(changed));
    }
}

void GMMutablePicture::Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) {
    if (!IsLoaded())
        Load();
    if (fComposite && fController && fController->HasVisibleLayers()) {
        TRect changed;
        TRect r = PictureToElement(fController->GetChangedBounds(changed));
        ClipRectToBounds(ElementRect(), r);
        if (HasArea(r))
            DrawPicture(r);
        // Cleared after composing, so the next draw starts from new changes alone. Without a
        // visible layer this step is skipped and the marks stay.
        fController->Invalidate(false, TRect());
    }
    VLPicture::Draw(dest, dx, dy, src, key);
}

void GMMutablePicture::DrawPicture(const TRect& r) {
    if (!fBuffer || !fController)
        return;
    TRect area = r;
    // Cut to the buffer, since the steps below size their buffers by area and write to fBuffer at
    // its position.
    ClipRectToBounds(fBuffer->GetBounds(), area);
    if (!HasArea(area))
        return;
    const TRect p = ElementToPicture(area);
    // Redraw comes before the composite is read, as the pixels of p are taken from it right after.
    fController->Redraw(p);
    if (!fComposite || !fComposite->HasStorage())
        return;
    TBuffer converted;
    if (fZoom == 1.0f) {
        // Unscaled, the composite's rectangle goes straight into the screen format.
        GBufferAreaImage image(fComposite, p);
        converted.LoadFromImageFrame(&image, 0);
    } else {
        // Nearest pixel: element pixel e shows picture pixel floor(e / zoom).
        GBuffer stretched(TRect(0, 0, area.width, area.height), 32);
        if (!stretched.HasStorage())
            return;
        // p was rounded outwards, so scaled back it can begin left of or above area. At zoom 2
        // with area at x 1, p and shown both start at 0, so the copy starts at -1 and column 0 of
        // stretched gets the second half of picture pixel 0.
        const TRect shown = PictureToElement(p);
        stretched.CopyFrom(*fComposite, p,
                           TRect(shown.x - area.x, shown.y - area.y, shown.width, shown.height), 0);
        GBufferAreaImage image(&stretched, TRect(0, 0, area.width, area.height));
        converted.LoadFromImageFrame(&image, 0);
    }
    // A conversion that came out smaller than area is not drawn, and fBuffer keeps its old pixels
    // there.
    if (converted.GetWidth() < area.width || converted.GetHeight() < area.height)
        return;
    const TPixel background = GetSceneStage()->GetBackgroundPixel();
    converted.DrawTo(fBuffer, area.x, area.y, 0, 0, area.width, area.height, false, &background, false,
                     false);
}

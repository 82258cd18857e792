/*
 * Keeps one pair of scroll offsets that is added to content coordinates on the way to the stage
 * and subtracted on the way back, so scrolling moves no medium. The scroll calls build a TAxis
 * from the current content bounds and hand it to ScrollAxisTo, which limits the offset and redraws
 * the viewport. Clicks and named actions reach Select through DoAction; it places the highlight
 * canvas made in Init and can then run the "selected" script. fMargin pads both the highlight and
 * the content bounds, so changing it also shifts the scroll limits.
 */
#include "engine/elements/scroll_scene.h"

#include "engine/core/exceptions.h"
#include "engine/core/scene_graphic.h"
#include "engine/core/scene_stage.h"
#include "engine/elements/canvas_element.h"

#include <algorithm>
#include <cstring>

namespace {

const TAction kSelectedAction("selected");
const TAction kVpSelectAction("vpselect");

// Union where a rectangle of zero width and height is empty.
TRect Unite(const TRect& a, const TRect& b) {
    bool aEmpty = a.width == 0 && a.height == 0, bEmpty = b.width == 0 && b.height == 0;
    if (aEmpty)
        return b;
    if (bEmpty)
        return a;
    // The 64-bit sums keep x + width from overflowing near the int32_t limit. (0, 0, 50, 146) and
    // (0, 146, 50, 146) unite to (0, 0, 50, 292).
    int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int64_t right = std::max(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t bottom = std::max(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    return TRect(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
}

// params points to one pointer-sized word. The cast keeps its low 32 bits, so an amount passed as
// uintptr_t(-50) comes back as -50.
int32_t WordParam(void* params) {
    return int32_t(*static_cast<const uintptr_t*>(params));
}

} // namespace

VLScrollScene::VLScrollScene(const TRect& bounds, long flags)
    : TScene(bounds, flags, nullptr), fSelectionColor(0, 0, 0) {}

void VLScrollScene::Stop() {
    TScene::Stop();
    fScrollX = fScrollY = 0;
}

// The highlight needs k_NotSelectable: fHighlight is still unset while the canvas files itself, so
// AddMedia cannot recognise it through IsHighlight and would bind a click to it.
void VLScrollScene::Init() {
    // The canvas files itself into this scene; the scene deletes it with the other media.
    fHighlight = new VLCanvas(32, 32, 0, 0, long(k_NotSelectable), this, 0);
    TScene::Init();
}

void VLScrollScene::Uninit() {
    TScene::Uninit();
    // Only once the media are gone: a refused Uninit keeps the highlight.
    if (!(GetState() & kSceneInitialised)) {
        fHighlight = nullptr;
        fSelection = nullptr;
    }
    fScrollX = fScrollY = 0;
}

void VLScrollScene::AddMedia(TMedium* medium) {
    TScene::AddMedia(medium);
    if (!medium || IsHighlight(medium) || (medium->GetFlags() & k_NotSelectable))
        return;
    medium->AddAction(kUserAction, this, kVpSelectAction, reinterpret_cast<uintptr_t>(medium));
}

void VLScrollScene::RemoveMedia(TMedium* medium) {
    // Clearing comes before the base removal, so the highlight is hidden and "selected" runs while
    // the medium is still in the scene. Select does nothing when selection is off, hence the
    // second check.
    if (medium && medium == fSelection)
        Select(nullptr, true);
    // Whatever happened above, the scene must not keep a pointer to a medium it no longer holds.
    if (medium && medium == fSelection)
        fSelection = nullptr;
    if (medium && medium == fHighlight)
        fHighlight = nullptr;
    TScene::RemoveMedia(medium);
}

void VLScrollScene::Invalidate(const TRect& localRect) {
    // The base conversion alone: LocalToGlobal here adds the offset once more.
    TRect rect(localRect.x + fScrollX, localRect.y + fScrollY, localRect.width, localRect.height);
    TScene::LocalToGlobal(rect);
    GetSceneStage()->Invalidate(rect);
}

// The viewport is half open: at x 100 with width 200 it takes x 100 to 299. A point outside yields
// an empty list, not null, and the caller deletes it.
TList<TMedium*>* VLScrollScene::GetGraphicsAt(long x, long y) {
    // Content scrolled out of the viewport is not under the mouse, whatever lies there.
    if (x < fBounds.x || y < fBounds.y || x - fBounds.x >= fBounds.width || y - fBounds.y >= fBounds.height) {
        auto* none = new TList<TMedium*>;
        if (!none)
            throw VLAllocFailedException(long(sizeof(TList<TMedium*>)));
        return none;
    }
    // The scene turns the point into content coordinates through this class's GlobalToLocal.
    return TScene::GetGraphicsAt(x, y);
}

// The inverse of LocalToGlobal. With the viewport at x 100 and an offset of -30, stage x 125
// becomes content x 55.
void VLScrollScene::GlobalToLocal(TPoint& point) const {
    TScene::GlobalToLocal(point);
    point = TPoint{point.x - fScrollX, point.y - fScrollY};
}

void VLScrollScene::LocalToGlobal(TPoint& point) const {
    TScene::LocalToGlobal(point);
    point = TPoint{point.x + fScrollX, point.y + fScrollY};
}

void VLScrollScene::GlobalToLocal(TRect& rect) const {
    TScene::GlobalToLocal(rect);
    rect.Set(rect.x - fScrollX, rect.y - fScrollY, rect.width, rect.height);
}

void VLScrollScene::LocalToGlobal(TRect& rect) const {
    TScene::LocalToGlobal(rect);
    rect.Set(rect.x + fScrollX, rect.y + fScrollY, rect.width, rect.height);
}

bool VLScrollScene::IsHighlight(TMedium* medium) const {
    return medium && fHighlight && medium == static_cast<TMedium*>(fHighlight);
}

void VLScrollScene::SetSelectionStyle(bool enabled, const TPixel& colour, long margin) {
    // This must come before the flag is cleared, because Select returns at once when selection is
    // off.
    if (!enabled && fSelectionEnabled)
        Select(nullptr, true);
    fSelectionEnabled = enabled ? 1 : 0;
    fSelectionColor = colour;
    fMargin = int32_t(margin);
}

void VLScrollScene::GetSelectionStyle(bool* enabled, TPixel* colour, long* margin) const {
    if (enabled)
        *enabled = fSelectionEnabled != 0;
    if (colour)
        *colour = fSelectionColor;
    if (margin)
        *margin = fMargin;
}

// Computed afresh at each call, so the scroll limits follow media that are added, shown or moved.
// With nothing to count, the empty rectangle is returned without the margin.
TRect VLScrollScene::GetContentBounds() {
    TRect content;
    TListIteratorForward<TMedium*> it(fVisible);
    while (auto* node = it.Next()) {
        TMedium* medium = node->data;
        if (!(medium->GetState() & kMediumVisible) || IsHighlight(medium))
            continue;
        // A medium may know its size only once loaded, so asking for the content bounds can load
        // media.
        if (!(medium->GetState() & kMediumLoaded))
            medium->Load();
        TRect bounds;
        static_cast<TGraphicMedium*>(medium)->GetBounds(bounds);
        content = Unite(content, bounds);
    }
    if (content.width == 0 && content.height == 0)
        return content;
    return GrowRect(content, fMargin);
}

// Content at y -4 with height 300, a viewport height of 100 and a margin of 4 give start 4, end
// -196 and overflow 200.
VLScrollScene::TAxis VLScrollScene::VerticalAxis() {
    TRect r = GetContentBounds();
    return TAxis{&fScrollY, -r.y, fMargin - r.height + fBounds.height, r.height - fBounds.height};
}

// Content at x 16 with width 508, a viewport width of 200 and a margin of 4 give start -16, end
// -320 and overflow 308.
VLScrollScene::TAxis VLScrollScene::HorizontalAxis() {
    TRect r = GetContentBounds();
    return TAxis{&fScrollX, -r.x, fMargin - r.width - r.x + fBounds.width, r.width - fBounds.width};
}

// Offsets fall as the view moves toward later content, so start is the upper limit and end the
// lower one.
bool VLScrollScene::CanScroll(const TAxis& axis, long direction) {
    if (axis.overflow <= 0)
        return false;
    if (direction < 0)
        return *axis.offset < axis.start;
    if (direction > 0)
        return *axis.offset > axis.end;
    return true;
}

void VLScrollScene::ScrollAxisTo(const TAxis& axis, int64_t offset) {
    if (axis.overflow <= 0)
        return;
    // end is applied last and wins should the two limits cross.
    offset = std::min<int64_t>(offset, axis.start);
    offset = std::max<int64_t>(offset, axis.end);
    *axis.offset = int32_t(offset);
    InvalidateBounds();
}

bool VLScrollScene::CanScrollVertical(long direction) {
    return CanScroll(VerticalAxis(), direction);
}

bool VLScrollScene::CanScrollHorizontal(long direction) {
    return CanScroll(HorizontalAxis(), direction);
}

// The amount is subtracted because a falling offset brings later content into view. The 64-bit
// result is limited before it is narrowed to int32_t.
void VLScrollScene::ScrollVertical(long amount) {
    if (amount != 0)
        ScrollAxisTo(VerticalAxis(), int64_t(fScrollY) - amount);
}

void VLScrollScene::ScrollHorizontal(long amount) {
    if (amount != 0)
        ScrollAxisTo(HorizontalAxis(), int64_t(fScrollX) - amount);
}

// The percentage is taken of the overflow, counted from offset 0, and then limited. With overflow
// 200 and end -196, 50 gives -100, while 100 gives -200 and is held at -196.
void VLScrollScene::ScrollVerticalTo(long percent) {
    TAxis axis = VerticalAxis();
    ScrollAxisTo(axis, -(int64_t(axis.overflow) * percent / 100));
}

void VLScrollScene::ScrollHorizontalTo(long percent) {
    TAxis axis = HorizontalAxis();
    ScrollAxisTo(axis, -(int64_t(axis.overflow) * percent / 100));
}

// Unlike the other scroll calls this ignores the overflow, so it also moves content that fits.
void VLScrollScene::ScrollHome() {
    TRect r = GetContentBounds();
    fScrollX = -r.x;
    fScrollY = -r.y;
    InvalidateBounds();
}

// medium must be null or a live object, since its flags and type are read before it is looked up
// in fMedia. A refused medium leaves the current selection as it was.
void VLScrollScene::Select(TMedium* medium, bool notify) {
    if (IsHighlight(medium) || !fSelectionEnabled || medium == fSelection)
        return;
    if (medium && (medium->GetFlags() & k_NotSelectable))
        return;
    // Only a graphic of this scene can be marked; anything else is not a selection.
    auto* graphic = dynamic_cast<TGraphicMedium*>(medium);
    if (medium && (!graphic || !fMedia->FindNode(medium)))
        return;
    fSelection = medium;
    if (fHighlight)
        fHighlight->Hide();
    if (graphic && fHighlight) {
        if (!(graphic->GetState() & kMediumLoaded))
            graphic->Load();
        TRect b;
        graphic->GetBounds(b);
        // A 40 x 40 graphic at (50, 0) with margin 3 gets a 46 x 46 highlight at (47, -3).
        fHighlight->SetSize(b.width + 2 * fMargin, b.height + 2 * fMargin);
        fHighlight->MoveTo(b.x - fMargin, b.y - fMargin);
        fHighlight->SetPenSize(1, kPenNone);
        fHighlight->SetFillColor(fSelectionColor);
        fHighlight->SetFillMode(kFillSolid);
        TRect h;
        fHighlight->GetBounds(h);
        fHighlight->DrawRectangle(0, 0, h.width, h.height);
        // The stacking is set anew for each selection, and the canvas is shown only once it is
        // sized, filled and in place.
        DemoteBelow(fHighlight, medium);
        fHighlight->Show();
    }
    InvalidateBounds();
    // The script runs last, so it finds the new selection and highlight already set.
    if (notify)
        RunScript(kSelectedAction);
}

// Returns 1 once a keyword's handler has run, even if Select refused the medium, and 0 for a
// keyword without params. Other actions go to the base scene.
long VLScrollScene::DoAction(TAction action, void* params) {
    const char* name = action.IsNamed() ? action.GetName() : nullptr;
    if (name) {
        struct Keyword {
            const char* name;
            void (*run)(VLScrollScene*, void*);
        };
        static const Keyword kKeywords[] = {
            {"scrollvert", [](VLScrollScene* s, void* p) { s->ScrollVertical(WordParam(p)); }},
            {"scrollhoriz", [](VLScrollScene* s, void* p) { s->ScrollHorizontal(WordParam(p)); }},
            {"vpselect",
             [](VLScrollScene* s, void* p) {
                 // The word is the medium's address, as AddMedia stored it in the click action.
                 s->Select(reinterpret_cast<TMedium*>(*static_cast<const uintptr_t*>(p)), true);
             }},
            {"tagselect",
             [](VLScrollScene* s, void* p) { s->Select(s->FindMediaByTag(WordParam(p)), true); }},
        };
        for (const Keyword& k : kKeywords) {
            if (std::strcmp(name, k.name) != 0)
                continue;
            if (!params)
                return 0;
            k.run(this, params);
            return 1;
        }
    }
    return TScene::DoAction(action, params);
}

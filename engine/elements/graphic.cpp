/*
 * Keeps an element's visible state, its place in the scene and the global mouse-over graphic in
 * step, and turns mouse events into scripts. State changes pass through RefileVisible, which tells
 * the scene and, with the mouse inside the bounds, has RecomputeMouseOver walk the scenes again.
 * MarkShown, MarkHidden and KillVisible add the matching script to such a change. HandleEvent
 * tracks press, drag and enter or leave for the graphic the scene reports as hit, and DoAction
 * maps script keywords onto the virtual life-cycle methods.
 */
#include "engine/elements/graphic.h"

#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"

namespace {

// The front-most visible graphic of scene at the stage point, or null. The point must lie inside
// the scene, as for the scene's own mouse events; like the scene's hover and the stage, it asks
// GetGraphicsAt with the stage point (a scrolling scene turns it into its content itself).
TMedium* FrontGraphicAt(TScene* scene, TPoint at) {
    TRect sceneBounds;
    scene->GetBounds(sceneBounds);
    if (!PointInRect(sceneBounds, at.x, at.y))
        return nullptr;
    TList<TMedium*>* hits = scene->GetGraphicsAt(at.x, at.y);
    // The list runs back to front, so its tail is the graphic on top. It is read before the list,
    // which belongs to this caller, is deleted.
    TMedium* front = hits && hits->Tail() ? hits->Tail()->data : nullptr;
    delete hits;
    return front;
}

} // namespace

VLGraphic::VLGraphic() {
    fFlags = k_Graphical;
}

VLGraphic::VLGraphic(long flags, TScene* owner, long tag)
    : TGraphicMedium(long(uint32_t(flags) | k_Graphical), owner, tag) {}

VLGraphic::VLGraphic(const char* file, long flags, TScene* owner, long tag)
    : TGraphicMedium(file, long(uint32_t(flags) | k_Graphical), owner, tag) {}

VLGraphic::~VLGraphic() {
    // Takes the graphic out of the scene's visible members while the object still exists; no hide
    // or kill script runs.
    if (IsVisible())
        ClearState(kMediumVisible);
}

// The cursor comes in stage coordinates and is turned into the owner's. The whole bounds count
// here, not the hot rectangle.
bool VLGraphic::MouseInBounds() const {
    TPoint at = GetSceneStage()->GetCursorPosition();
    if (fOwner)
        fOwner->GlobalToLocal(at);
    return PointInRect(fBounds, at.x, at.y);
}

void VLGraphic::InvalidateBounds() {
    if (fOwner)
        fOwner->Invalidate(fBounds);
}

bool VLGraphic::InSensitiveArea(long x, long y) const {
    TRect area = fBounds;
    if (HasHotRect()) {
        // The hot rectangle is relative to the graphic's corner. Bounds (100, 50, 40, 30) with hot
        // (10, 5, 50, 10) give (110, 55, 50, 10), cut to 30 wide by the bounds.
        TRect hot(fBounds.x + fHotRect.x, fBounds.y + fHotRect.y, fHotRect.width, fHotRect.height);
        fBounds.Intersection(area, hot);
    }
    return PointInRect(area, x, y);
}

void VLGraphic::KillVisible() {
    if (!IsVisible())
        return;
    ClearState(kMediumVisible);
    if (fOwner) {
        fOwner->Invalidate(fBounds);
        if (MouseInBounds())
            RecomputeMouseOver();
    }
    // Runs last, when the state and the scene already agree that the graphic is gone.
    RunScript(kKillAction);
}

void VLGraphic::HideAndDispose() {
    if (!IsVisible())
        return;
    InvalidateBounds();
    MarkHidden();
    // The hide script has run by now with the graphic still loaded, and a flag it changed counts
    // here.
    if (!(fFlags & k_DontDispose))
        Unload();
}

// bits are those passed to the state call, so setting kGraphicPressed alone leaves the scene
// untouched.
void VLGraphic::RefileVisible(uint32_t bits, bool member) {
    if (!(bits & kMediumVisible))
        return;
    // Membership changes before the mouse-over walk, which asks the scene what lies under the
    // cursor.
    if (fOwner)
        fOwner->SetVisibleMember(this, member);
    if (MouseInBounds())
        RecomputeMouseOver();
}

void VLGraphic::SetState(uint32_t bits) {
    TBase::SetState(bits);
    RefileVisible(bits, true);
}

void VLGraphic::AssignState(uint32_t bits) {
    TBase::AssignState(bits);
    RefileVisible(bits, true);
}

void VLGraphic::ClearState(uint32_t bits) {
    TBase::ClearState(bits);
    RefileVisible(bits, false);
}

bool VLGraphic::IsType(uint32_t tag) const {
    return tag == FourCC("GRPC") || TMedium::IsType(tag);
}

uint32_t VLGraphic::GetTypeTag() const {
    return FourCC("GRPC");
}

void VLGraphic::SendMouseLeave(TMedium* graphic) {
    if (!graphic)
        return;
    graphic->RunScript(kMouseLeaveAction);
    graphic->SendToNotifyTarget(kMouseLeaveAction);
}

// Finds the front-most graphic under the cursor; without an application or a hit the global
// becomes null. The new graphic gets no mouse enter script here, only the old one its leave.
void VLGraphic::RecomputeMouseOver() {
    TMedium* old = gMouseOverGraphic;
    TMedium* front = nullptr;
    TList<TScene*>* scenes = gApplication ? gApplication->GetSceneList() : nullptr;
    if (scenes) {
        TPoint at = GetSceneStage()->GetCursorPosition();
        TListIteratorBackward<TScene*> it(scenes);
        while (auto* node = it.Next())
            if ((front = FrontGraphicAt(node->data, at)))
                break;
    }
    // Set before the leave script runs, so that script already sees the new graphic.
    gMouseOverGraphic = front;
    if (old && old != front)
        SendMouseLeave(old);
}

void VLGraphic::HandleEvent(TEvent* event, TMedium* hit) {
    if (!event)
        return;
    switch (event->GetType()) {
    case kEventMouseDown:
        if (hit == this) {
            SetState(kGraphicPressed);
            // Remembers whether k_WantsNotify was there before the press, so the release takes
            // away only what the press added.
            fNotifyWasSet = (fFlags & k_WantsNotify) != 0;
            if (!fNotifyWasSet)
                SetFlags(k_WantsNotify);
            fLastMouse = TPoint{int32_t(event->GetX()), int32_t(event->GetY())};
            RunScript(kMouseDownAction);
        }
        TMedium::HandleEvent(event, hit);
        return;
    case kEventMouseUp:
        // A release anywhere ends the press, but the user script needs it to happen over this
        // graphic.
        if (IsPressed()) {
            ClearState(kGraphicPressed);
            // Forwarded before the borrowed k_WantsNotify is cleared, so the release still goes
            // out with the flag set.
            TMedium::HandleEvent(event, hit);
            if (!fNotifyWasSet)
                ClearFlags(k_WantsNotify);
            if (hit == this) {
                RunScript(kUserAction);
                RunScript(kMouseUpAction);
            }
        } else if (hit == this) {
            RunScript(kMouseUpAction);
        }
        return;
    case kEventMouseMove:
        if (hit == this && gMouseOverGraphic != this) {
            // Enter runs before the old graphic's leave, and the global changes only after both.
            RunScript(kMouseEnterAction);
            // The old one may have gone while the script ran; the global is cleared then.
            SendMouseLeave(gMouseOverGraphic);
            gMouseOverGraphic = this;
        }
        // A drag does not ask for a hit, so it goes on when the mouse outruns the graphic.
        if (IsPressed() && (fFlags & k_Draggable)) {
            long x = long(event->GetX()), y = long(event->GetY());
            // Moves by the distance since the last event: x 100 with the mouse going from 110 to
            // 117 becomes 107, and 117 is the next starting point.
            MoveTo(fBounds.x + x - fLastMouse.x, fBounds.y + y - fLastMouse.y);
            fLastMouse = TPoint{int32_t(x), int32_t(y)};
        }
        TMedium::HandleEvent(event, hit);
        return;
    default:
        TMedium::HandleEvent(event, hit);
        return;
    }
}

void VLGraphic::MoveTo(long x, long y) {
    if (x == fBounds.x && y == fBounds.y)
        return;
    // Both the old and the new place need redrawing, hence one invalidation on each side of the
    // change.
    bool redraw = IsVisible() && fOwner;
    if (redraw)
        fOwner->Invalidate(fBounds);
    fBounds.x = int32_t(x);
    fBounds.y = int32_t(y);
    if (redraw)
        fOwner->Invalidate(fBounds);
}

void VLGraphic::MoveBy(long dx, long dy) {
    MoveTo(fBounds.x + dx, fBounds.y + dy);
}

void VLGraphic::SetCursor(const char* name) {
    fCursor = name;
    if (fOwner)
        fOwner->UpdateCursor(this);
}

void VLGraphic::SetHotRect(const TRect& r) {
    fHotRect = r;
    fHotRectSet = 1;
    if (IsVisible())
        InvalidateBounds();
}

void VLGraphic::ClearHotRect() {
    // The rectangle itself stays stored; only the mark that it applies goes.
    fHotRectSet = 0;
}

void VLGraphic::MarkShown() {
    if (MouseInBounds())
        RecomputeMouseOver();
    // Comes before the script, so a show script finds its graphic visible.
    SetState(kMediumVisible);
    RunScript(kShowAction);
    if (fOwner)
        fOwner->UpdateHover();
}

void VLGraphic::MarkHidden() {
    ClearState(kMediumVisible);
    RunScript(kHideAction);
    // Asked again after the script, which may have moved or shown something under the mouse.
    if (MouseInBounds())
        RecomputeMouseOver();
    if (fOwner)
        fOwner->UpdateHover();
}

bool VLGraphic::DoLifeCycleAction(const TAction& action) {
    struct Keyword {
        const char* name;
        void (*run)(VLGraphic*);
    };
    // Compared in this order, exactly; the first match wins.
    static const Keyword kKeywords[] = {
        {"show", [](VLGraphic* g) { g->Show(); }}, {"hide", [](VLGraphic* g) { g->Hide(); }},
        {"load", [](VLGraphic* g) { g->Load(); }}, {"unload", [](VLGraphic* g) { g->Unload(); }},
        {"kill", [](VLGraphic* g) { g->Kill(); }},
    };
    for (const Keyword& k : kKeywords) {
        if (action.Is(k.name)) {
            // The calls are virtual, so a derived element's own Show or Unload runs.
            k.run(this);
            return true;
        }
    }
    return false;
}

long VLGraphic::DoAction(TAction action, void* params) {
    // Life-cycle words come first and never reach TMedium.
    if (DoLifeCycleAction(action))
        return 1;
    if (action.Is("set cursor")) {
        if (!params)
            return 0;
        // params points to a slot holding the address of the name, not to the characters
        // themselves.
        SetCursor(reinterpret_cast<const char*>(*static_cast<uintptr_t*>(params)));
        return 1;
    }
    return TMedium::DoAction(action, params);
}

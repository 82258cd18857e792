// The graphic element: a medium that occupies a rectangle of its scene, keeps the scene's VISIBLE
// list in step with its visible bit, and speaks the engine's mouse vocabulary ("mouse down",
// "mouse up", "user" for a click, "mouse enter", "mouse leave", dragging). Loading, showing,
// hiding, hit testing and drawing belong to the subclasses.
#pragma once

#include "engine/core/base.h"
#include "engine/core/scene_graphic.h"

#include <cstdint>

class TEvent;
class TScene;

// State bits of graphics beyond the core's (kMediumLoaded, kMediumVisible).
enum : uint32_t {
    kGraphicDownShown = 0x100, // a button shows its down picture
    kGraphicPressed = 0x200,   // from a press that hit the graphic to the next release it sees
};

// Half-open on the right and bottom, as every hit test of the elements is.
inline bool PointInRect(const TRect& r, long x, long y) {
    return x >= r.x && x - r.x < r.width && y >= r.y && y - r.y < r.height;
}

class VLGraphic : public TGraphicMedium {
public:
    // Without owner; the flags word is k_Graphical.
    VLGraphic();
    VLGraphic(long flags, TScene* owner, long tag);
    VLGraphic(const char* file, long flags, TScene* owner, long tag);
    // A visible graphic leaves its scene's VISIBLE list first.
    ~VLGraphic() override;

    // The visible bit (0x80) files the graphic into, or out of, its owner's VISIBLE list and, with
    // the mouse over the graphic, re-evaluates the mouse-over graphic.
    void SetState(uint32_t bits) override;
    // Files in only: assigning a word without the visible bit leaves the VISIBLE list as it was.
    void AssignState(uint32_t bits) override;
    void ClearState(uint32_t bits) override;
    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Load() override = 0;
    void Unload() override = 0;
    // Takes the graphic off the screen at once (clears visible, invalidates) and runs "kill".
    void Kill() override = 0;
    // hit: the graphic the scene found under the mouse; the event carries stage coordinates.
    void HandleEvent(TEvent* event, TMedium* hit) override;

    // Load when needed, invalidate the bounds, end in MarkShown.
    virtual void Show() = 0;
    // Invalidate the bounds, end in MarkHidden.
    virtual void Hide() = 0;
    virtual void MoveTo(long x, long y);
    virtual void MoveBy(long dx, long dy);
    const char* GetCursor() const override { return fCursor; }
    // The text stays the caller's. The stage cursor changes when this is the cursor graphic.
    virtual void SetCursor(const char* name);
    bool HitTest(long x, long y, const TPixel& key) override = 0;
    void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) override = 0;
    // r is in the graphic's own coordinates; only the part inside it is hit and drawn.
    virtual void SetHotRect(const TRect& r);
    // Redraws nothing: the next redraw of the area uses the whole graphic again.
    virtual void ClearHotRect();

    void GetBounds(TRect& out) const override { out = fBounds; }

    // "show", "hide", "load", "unload", "kill", "set cursor" (the first parameter word is the
    // cursor name; without parameters 0); the rest goes to TMedium.
    long DoAction(TAction action, void* params) override;

    // The last steps of every Show and Hide: the visible bit, the "show" / "hide" script and the
    // owner scene's hover.
    void MarkShown();
    void MarkHidden();
    // Makes the front-most visible graphic under the still mouse the mouse-over graphic; the old
    // one, when it changes, gets "mouse leave". Nobody gets "mouse enter" from here.
    static void RecomputeMouseOver();
    // Sends "mouse leave" to graphic: its own script, then its notify target.
    static void SendMouseLeave(TMedium* graphic);

    bool IsVisible() const { return (fState & kMediumVisible) != 0; }
    bool IsLoaded() const { return (fState & kMediumLoaded) != 0; }
    bool IsPressed() const { return (fState & kGraphicPressed) != 0; }
    bool HasHotRect() const { return fHotRectSet != 0; }
    const TRect& GetHotRect() const { return fHotRect; }
    TPoint GetLastMousePoint() const { return fLastMouse; }

protected:
    // "show", "hide", "load", "unload" and "kill", the keywords every element answers first; true
    // when action was one of them.
    bool DoLifeCycleAction(const TAction& action);
    // After a state change: the visible bit files the graphic in or out and re-evaluates the hover.
    void RefileVisible(uint32_t bits, bool member);
    // Whether the stage's mouse position, in the owner scene's coordinates, lies in the bounds.
    bool MouseInBounds() const;
    // The bounds redrawn in the owner scene, when there is one.
    void InvalidateBounds();
    // Whether (x, y) lies in the bounds and, with a hot rectangle, in its part of them.
    bool InSensitiveArea(long x, long y) const;
    // Kill of a graphic that draws nothing once hidden: when visible, off the screen at once
    // (redrawn, the mouse-over graphic found again), then "kill".
    void KillVisible();
    // Hide that lets go of the loaded data: when visible, redrawn and hidden, then unloaded unless
    // k_DontDispose is set.
    void HideAndDispose();

    const char* fCursor = nullptr;
    TRect fBounds;
    TPoint fLastMouse;
    TRect fHotRect;
    int32_t fHotRectSet = 0;
    uint8_t fNotifyWasSet = 0;
};

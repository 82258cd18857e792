// A screen's worth of media: the scene owns them, keeps which want idle time, which see every
// event and which are visible graphics, keeps their stacking order, draws its visible graphics
// for each dirty rectangle, dispatches mouse and key events, and runs a life cycle whose every
// step runs the scene's script. Lists run from back (head) to front (tail).
#pragma once

#include "engine/core/action.h"
#include "engine/core/base.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"
#include "engine/display/pixel.h"

#include <cstdint>

class TBuffer;
class TEvent;
class TGraphicMedium;
class TMedium;

enum : uint32_t {
    kScenePlaying = 0x1,
    kSceneStopPending = 0x2,
    kSceneLoaded = 0x4,
    kSceneInitialised = 0x20,
    kSceneUninitialising = 0x1000,
    kSceneUnloading = 0x2000,
};

// Flags-word bit: hovered graphics show the stage's default cursor instead of their own.
constexpr uint32_t kSceneLocalCursorsOff = 0x1000000;

// The medium that last received "mouse enter", and the graphic whose cursor the stage took.
// Whoever deletes either clears it.
extern TMedium* gMouseOverGraphic;
extern TMedium* gCursorGraphic;

class TScene : public TBase, public TScriptable {
public:
    // Bounds of the stage's size at (0, 0). Both enter the application's scene list.
    explicit TScene(long flags = 0, const char* name = nullptr);
    TScene(const TRect& bounds, long flags = 0, const char* name = nullptr);
    // Kill when playing, Uninit when initialised, then leaves the application's list.
    ~TScene() override;

    virtual void DeactivateNotify() { fNotifyActive = 0; }
    virtual void ActivateNotify() { fNotifyActive = 1; }
    virtual bool IsNotifyActive() const { return fNotifyActive != 0; }

    virtual void Play();
    // Kills the media now; the stop completes, and "stop" runs, in the next Idle.
    virtual void Stop();
    virtual void Kill();
    virtual long HandleEvent(TEvent* event);
    virtual long HandleMouseEvent(TEvent* event);
    // The front-most visible graphic hit at a point in the scene's coordinates, key transparent.
    virtual TMedium* FindHitGraphic(const TPoint& local, const TPixel& key);
    // Always 0, so key events go on to the scenes further back.
    virtual long HandleKeyEvent(TEvent* event);
    virtual void Idle();
    virtual void Init();
    virtual void Load();
    // Deletes the media; refused while playing.
    virtual void Uninit();
    virtual void Unload();

    // The scene owns what it is given.
    virtual void AddMedia(TMedium* medium);
    // Takes the medium out of every list; neither deletes it nor touches its owner.
    virtual void RemoveMedia(TMedium* medium);
    virtual void SetIdleMember(TMedium* medium, bool member);
    virtual void SetNotifyMember(TMedium* medium, bool member);
    virtual void SetVisibleMember(TMedium* medium, bool member);
    // The scene owns its conditions and deletes them in Uninit.
    virtual void AddCondition(TIf* condition);
    virtual void RemoveCondition(TIf* condition);

    // Stacking: each moves the medium in the all-media list, then keeps VISIBLE in that order.
    virtual void PromoteAbove(TMedium* medium, TMedium* other);
    virtual void Promote(TMedium* medium);
    virtual void PromoteToFront(TMedium* medium);
    virtual void DemoteBelow(TMedium* medium, TMedium* other);
    virtual void Demote(TMedium* medium);
    virtual void DemoteToBack(TMedium* medium);

    // Draws the visible graphics, back to front, over area (stage coordinates) into dest.
    virtual void Draw(TBuffer* dest, const TRect& area, const TPixel& colourKey);
    // localRect in scene coordinates.
    virtual void Invalidate(const TRect& localRect);

    virtual uintptr_t GetUserData() const { return fUserData; }
    virtual void SetUserData(uintptr_t data) { fUserData = data; }
    virtual long GetDepth() const { return fDepth; }
    // Re-enters the application's list so that it stays ordered by depth.
    virtual void SetDepth(long depth);
    virtual TList<TMedium*>* GetVisibleList() { return fVisible; }
    // A new list, owned by the caller, of the visible graphics under the stage point (x, y), back
    // to front. The point is turned into the scene's coordinates first, as for its mouse events.
    virtual TList<TMedium*>* GetGraphicsAt(long x, long y);
    virtual TList<TMedium*>* GetMediaList() { return fMedia; }
    virtual TMedium* FindMediaByTag(long tag);
    virtual void GetBounds(TRect& out) const { out = fBounds; }
    // The rectangle only; nothing is redrawn.
    virtual void SetBounds(const TRect& bounds) { fBounds = bounds; }
    virtual void GlobalToLocal(TPoint& point) const;
    virtual void LocalToGlobal(TPoint& point) const;
    virtual void GlobalToLocal(TRect& rect) const;
    virtual void LocalToGlobal(TRect& rect) const;
    // Makes the front-most graphic under the stage's cursor the cursor graphic. 1 when there is one.
    virtual long UpdateHover();
    // No named-scene database exists: always false.
    virtual bool FindNamedScene(TScene*& out);
    virtual long InsertVisibleInOrder(TMedium* graphic);
    // Shows graphic's cursor (or the default one) when it is the cursor graphic.
    virtual void UpdateCursor(TMedium* graphic);

    long DoAction(TAction action, void* params) override;

    const char* GetSceneName() const { return fSceneName; }
    TList<TMedium*>* GetIdleList() { return fIdle; }
    TList<TMedium*>* GetNotifyList() { return fNotify; }
    TList<TIf*>* GetConditionList() { return fConditions; }

protected:
    void KillMedia();
    void InvalidateBounds();
    // The stacking steps after a move in the all-media list.
    void Restack(TMedium* medium, int visibleMove);
    // Moves medium in the all-media list (relative to other for the above and below moves).
    void Stack(TMedium* medium, TMedium* other, int move);
    void FileMember(TList<TMedium*>* list, const char* listName, TMedium* medium, bool member);
    // Deletes the media (detached first) and the conditions.
    void DeleteOwned();

    uintptr_t fUserData = 0;
    long fDepth = 0;
    TList<TMedium*>* fMedia = nullptr;
    TList<TMedium*>* fIdle = nullptr;
    TList<TMedium*>* fNotify = nullptr;
    // Holds only media that are graphics (TGraphicMedium), in all-media order.
    TList<TMedium*>* fVisible = nullptr;
    TList<TIf*>* fConditions = nullptr;
    TRect fBounds;
    uint8_t fNotifyActive = 1;
    char* fSceneName = nullptr;
};

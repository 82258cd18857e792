/*
 * Runs one scene: it owns a list of media and keeps idle, notify and visible lists that point into
 * it. The media list is the stacking order, back first, and the visible list follows it, so
 * drawing walks forwards and hit testing walks backwards. Play initialises the scene if needed,
 * loads it and starts its media; Stop only marks the scene, and the next Idle finishes the stop,
 * while Kill ends play at once. Mouse events go to the notify members and the graphic under the
 * pointer, which also picks the cursor. Graphics live in scene coordinates, offset from the stage
 * by the origin of fBounds.
 */
#include "engine/core/scene.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/medium.h"
#include "engine/core/scene_graphic.h"
#include "engine/core/scene_stage.h"
#include "engine/display/dd_buffer.h"

#include <cstring>

// Neither pointer owns its medium. Both are shared by all scenes, and DeleteOwned clears them
// before it deletes the medium they name.
TMedium* gMouseOverGraphic = nullptr;
TMedium* gCursorGraphic = nullptr;

namespace {

// The null check is needed because the engine heap answers null for a refused block instead of
// throwing. Callers can then rely on a list being there.
template <class T> TList<T>* NewList() {
    auto* list = new TList<T>;
    if (!list)
        throw VLAllocFailedException(long(sizeof(TList<T>)));
    return list;
}

const char* NameOf(TMedium* medium) {
    const char* name = medium->GetFileName();
    return name ? name : "-no filename-";
}

// A medium that stands in VISIBLE: a graphic, marked graphical and visible.
bool IsShownGraphic(TMedium* medium) {
    return (medium->GetFlags() & k_Graphical) && (medium->GetState() & kMediumVisible) && AsGraphic(medium);
}

// The medium behind a params word that carries its address.
TMedium* MediumParam(void* params) {
    // The address is not checked here. Stack looks it up in fMedia before using it, so null or a
    // medium of another scene has no effect.
    return params ? reinterpret_cast<TMedium*>(*static_cast<uintptr_t*>(params)) : nullptr;
}

// The right and bottom edges are outside: x = 10 with width 5 covers 10 to 14. An empty rectangle
// contains nothing.
bool Contains(const TRect& r, long x, long y) {
    return x >= r.x && x - r.x < r.width && y >= r.y && y - r.y < r.height;
}

// Drops the nodes only; the media they point to stay alive.
void Empty(TList<TMedium*>* list) {
    while (TListNode* node = list->GetHead())
        list->RemoveNode(node);
}

enum { kVisibleInOrder, kVisibleToFront, kVisibleToBack };
enum { kStackUp, kStackDown, kStackAbove, kStackBelow, kStackToFront, kStackToBack };

} // namespace

TScene::TScene(long flags, const char* name)
    : TScene(TRect(0, 0, gScreenWidth, gScreenHeight), flags, name) {}

// The scene joins the application last, once its lists and name exist, so the application is not
// handed a half-built scene.
TScene::TScene(const TRect& bounds, long flags, const char* name) : fBounds(bounds) {
    AssignFlags(uint32_t(flags));
    try {
        fMedia = NewList<TMedium*>();
        fIdle = NewList<TMedium*>();
        fNotify = NewList<TMedium*>();
        fVisible = NewList<TMedium*>();
        fConditions = NewList<TIf*>();
        if (name) {
            size_t size = std::strlen(name) + 1;
            fSceneName = static_cast<char*>(AllocateMemory((unsigned long)size));
            if (!fSceneName)
                throw VLAllocFailedException(long(size));
            std::memcpy(fSceneName, name, size);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the lists made so far are released
        // here. The name needs no release: its allocation is the last step that can fail.
        delete fMedia;
        delete fIdle;
        delete fNotify;
        delete fVisible;
        delete fConditions;
        throw;
    }
    if (gApplication)
        gApplication->AddScene(this);
}

// Kill must come before Uninit, which refuses to run while the scene is playing. If Uninit has
// already deleted the media, the later DeleteOwned finds empty lists and does nothing.
TScene::~TScene() {
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
    // A scene owns its media even when it was never initialised; none may outlive it pointing back.
    DeleteOwned();
    delete fMedia;
    delete fIdle;
    delete fNotify;
    delete fVisible;
    delete fConditions;
    FreeMemory(fSceneName);
    if (gApplication)
        gApplication->RemoveScene(this);
}

void TScene::KillMedia() {
    TListIteratorForward<TMedium*> it(fMedia);
    while (auto* node = it.Next())
        node->data->DoAction(kKillAction, nullptr);
}

void TScene::InvalidateBounds() {
    // fBounds is already in stage coordinates, so it skips the conversion that Invalidate does for
    // local rectangles.
    GetSceneStage()->Invalidate(fBounds);
}

void TScene::Play() {
    // Done before the playing check, so Play on a scene that is already playing still turns its
    // input back on.
    ActivateNotify();
    if (GetState() & kScenePlaying)
        return;
    // Set before any script runs, so a script that calls Play again returns early instead of
    // starting the scene twice.
    SetState(kScenePlaying);
    if (!(GetState() & kSceneInitialised))
        Init();
    Load();
    RunScript(kPlayAction);
    InvalidateBounds();
    TListIteratorForward<TMedium*> it(fMedia);
    while (auto* node = it.Next()) {
        TMedium* medium = node->data;
        uint32_t flags = medium->GetFlags();
        if (flags & k_Autoplay)
            medium->DoAction(kPlayAction, nullptr);
        if (flags & k_Autoshow)
            medium->DoAction(kShowAction, nullptr);
    }
    if (gMouseOverGraphic)
        gMouseOverGraphic->RunScript(kMouseEnterAction);
    // The pointer may already rest on a graphic that has just been shown, with no mouse move
    // coming to set its cursor.
    UpdateHover();
}

// Media are killed now, but the playing bit stays set until the next Idle, which also runs the
// scene's stop script. Until then Uninit is refused.
void TScene::Stop() {
    if (!(GetState() & kScenePlaying))
        return;
    KillMedia();
    SetState(kSceneStopPending);
    if (!(GetFlags() & k_DontDispose))
        Unload();
    InvalidateBounds();
}

// Unlike Stop, this clears the playing bit at once and runs the kill script instead of the stop
// script. It also accepts a scene whose stop is still pending.
void TScene::Kill() {
    if (!(GetState() & (kScenePlaying | kSceneStopPending)))
        return;
    KillMedia();
    ClearState(kScenePlaying);
    if (!(GetFlags() & k_DontDispose))
        Unload();
    InvalidateBounds();
    RunScript(kKillAction);
}

void TScene::Idle() {
    if (!(GetState() & kScenePlaying))
        return;
    if (GetState() & kSceneStopPending) {
        // Both bits are cleared before the script, so a stop script can call Play and have it take
        // effect. Neither the media nor the idle script run in this pass.
        ClearState(kScenePlaying | kSceneStopPending);
        RunScript(kStopAction);
        return;
    }
    TListIteratorBackward<TMedium*> it(fIdle);
    while (auto* node = it.Next())
        node->data->Idle();
    RunScript(kIdleAction);
}

void TScene::Init() {
    // Marked before the script runs, so a Play called from the init script does not initialise
    // again.
    SetState(kSceneInitialised);
    RunScript(kInitAction);
}

// Only media flagged k_Preload are loaded here; other graphics are loaded when first drawn or
// restacked.
void TScene::Load() {
    TListIteratorForward<TMedium*> it(fMedia);
    while (auto* node = it.Next())
        if (node->data->GetFlags() & k_Preload)
            node->data->Load();
    SetState(kSceneLoaded);
    RunScript(kLoadAction);
}

void TScene::Unload() {
    if (GetState() & kSceneUnloading) {
        DebugPrintf("TScene: tried to Unload multiple times!");
        return;
    }
    // Held through the media actions and the scene's unload script, so an Unload called from
    // either is reported and ignored.
    SetState(kSceneUnloading);
    TListIteratorForward<TMedium*> it(fMedia);
    while (auto* node = it.Next())
        if (node->data->GetState() & kMediumLoaded)
            node->data->DoAction(kUnloadAction, nullptr);
    ClearState(kSceneLoaded);
    RunScript(kUnloadAction);
    ClearState(kSceneUnloading);
}

// The member lists are emptied first because their nodes point at media about to be deleted. Each
// pass takes the head anew and unlinks it before the delete, so no iterator is left on a deleted
// node.
void TScene::DeleteOwned() {
    Empty(fIdle);
    Empty(fNotify);
    Empty(fVisible);
    while (TListNode* node = fMedia->GetHead()) {
        TMedium* medium = static_cast<TList<TMedium*>::Node*>(node)->data;
        fMedia->RemoveNode(node);
        if (gMouseOverGraphic == medium)
            gMouseOverGraphic = nullptr;
        if (gCursorGraphic == medium)
            gCursorGraphic = nullptr;
        // Detached first, so its destructor leaves the scene's lists alone.
        medium->SetScene(nullptr);
        delete medium;
    }
    while (TListNode* node = fConditions->GetHead()) {
        TIf* condition = static_cast<TList<TIf*>::Node*>(node)->data;
        fConditions->RemoveNode(node);
        delete condition;
    }
}

void TScene::Uninit() {
    if (!(GetState() & kSceneInitialised))
        return;
    if (GetState() & kScenePlaying) {
        DebugPrintf("TScene: tried to Uninit while playing");
        return;
    }
    if (GetState() & kSceneUninitialising) {
        DebugPrintf("TScene: tried to Uninit multiple times!");
        return;
    }
    SetState(kSceneUninitialising);
    DeleteOwned();
    // Cleared before the script, so a later Play runs Init again. The media are gone by then, so
    // the uninit script must not count on them.
    ClearState(kSceneInitialised);
    RunScript(kUninitAction);
    ClearState(kSceneUninitialising);
}

// Non-zero means a graphic was hit by a mouse event. Keys are delivered but answer 0, and with
// notify switched off nothing is delivered at all.
long TScene::HandleEvent(TEvent* event) {
    if (!event || !fNotifyActive)
        return 0;
    switch (event->GetType()) {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseMove:
        return HandleMouseEvent(event);
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
        return HandleKeyEvent(event);
    default:
        return 0;
    }
}

long TScene::HandleMouseEvent(TEvent* event) {
    TSceneStage* stage = GetSceneStage();
    if (!event || !fNotifyActive || stage->GetCursorLevel() < 1)
        return 0;
    TMedium* hit = nullptr;
    // Outside the bounds no graphic can be hit, yet the notify members still get the event, with a
    // null hit. With bounds at (100, 50), an event at (120, 60) is tested at local (20, 10).
    if (Contains(fBounds, long(event->GetX()), long(event->GetY()))) {
        TPoint local{int32_t(event->GetX()), int32_t(event->GetY())};
        GlobalToLocal(local);
        hit = FindHitGraphic(local, stage->GetBackgroundPixel());
    }
    TListIteratorBackward<TMedium*> it(fNotify);
    // The hit graphic is skipped here and served last, so it gets the event exactly once whether
    // or not it is in the notify list.
    while (auto* node = it.Next())
        if (node->data != hit)
            node->data->HandleEvent(event, hit);
    if (!hit)
        return 0;
    hit->HandleEvent(event, hit);
    if (event->GetType() == kEventMouseMove && hit != gCursorGraphic) {
        // Set first, because UpdateCursor ignores any graphic that is not the current one.
        gCursorGraphic = hit;
        UpdateCursor(hit);
    }
    return 1;
}

// Walks from the tail, so the frontmost graphic wins where several overlap. The cast holds because
// only media that AsGraphic accepts enter fVisible.
TMedium* TScene::FindHitGraphic(const TPoint& local, const TPixel& key) {
    TListIteratorBackward<TMedium*> it(fVisible);
    while (auto* node = it.Next())
        if (static_cast<TGraphicMedium*>(node->data)->HitTest(local.x, local.y, key))
            return node->data;
    return nullptr;
}

long TScene::HandleKeyEvent(TEvent* event) {
    if (!event || !fNotifyActive)
        return 0;
    TListIteratorBackward<TMedium*> it(fNotify);
    while (auto* node = it.Next())
        node->data->HandleEvent(event, nullptr);
    return 0;
}

long TScene::UpdateHover() {
    if (!fNotifyActive)
        return 0;
    TPoint at = GetSceneStage()->GetCursorPosition();
    TList<TMedium*>* hits = GetGraphicsAt(at.x, at.y);
    // Hits are listed back to front, so the tail is the graphic the user sees on top.
    TMedium* front = hits && hits->Tail() ? hits->Tail()->data : nullptr;
    delete hits;
    if (!front)
        return 0;
    if (front != gCursorGraphic) {
        gCursorGraphic = front;
        UpdateCursor(front);
    }
    return 1;
}

// A graphic can call for a cursor change safely at any time, as only the current one has an
// effect. The stage's default cursor is used when there is no graphic, its cursor name is empty,
// or local cursors are off.
void TScene::UpdateCursor(TMedium* graphic) {
    if (graphic != gCursorGraphic)
        return;
    TSceneStage* stage = GetSceneStage();
    TGraphicMedium* shown = graphic ? AsGraphic(graphic) : nullptr;
    const char* name = shown ? shown->GetCursor() : nullptr;
    if (!name || !*name || (GetFlags() & kSceneLocalCursorsOff))
        name = stage->GetDefaultCursorName();
    if (name && *name)
        stage->ShowNamedCursor(name);
}

// Takes stage coordinates and answers a new list, back to front, which the caller must delete. It
// is empty, not null, when nothing is hit.
TList<TMedium*>* TScene::GetGraphicsAt(long x, long y) {
    auto* hits = NewList<TMedium*>();
    TPixel key = GetSceneStage()->GetBackgroundPixel();
    TPoint local{int32_t(x), int32_t(y)};
    GlobalToLocal(local);
    try {
        TListIteratorForward<TMedium*> it(fVisible);
        while (auto* node = it.Next())
            if (static_cast<TGraphicMedium*>(node->data)->HitTest(local.x, local.y, key))
                hits->append(node->data);
    } catch (...) {
        delete hits;
        throw;
    }
    return hits;
}

void TScene::AddMedia(TMedium* medium) {
    if (!medium)
        return;
    if (fMedia->FindNode(medium)) {
        DebugPrintf("%s added to media list twice.", NameOf(medium));
        return;
    }
    // Must come before the visible step, which finds the graphic's place by looking it up in
    // fMedia. Appending puts a new medium at the front of the stack.
    fMedia->append(medium);
    uint32_t flags = medium->GetFlags();
    if (flags & k_WantsIdle)
        SetIdleMember(medium, true);
    if (flags & k_WantsNotify)
        SetNotifyMember(medium, true);
    if ((flags & k_Graphical) && (medium->GetState() & kMediumVisible))
        SetVisibleMember(medium, true);
}

// Takes the medium off the lists without deleting it, so the caller is left with the ownership.
void TScene::RemoveMedia(TMedium* medium) {
    if (!medium)
        return;
    fMedia->Remove(medium);
    fIdle->Remove(medium);
    fNotify->Remove(medium);
    // Whatever its state word says now: a medium gone from the scene must not be drawn.
    fVisible->Remove(medium);
}

// Idle and notify members stand in the order they joined, not in stacking order. A second add is
// reported and leaves the list as it was.
void TScene::FileMember(TList<TMedium*>* list, const char* listName, TMedium* medium, bool member) {
    if (!medium)
        return;
    if (!member)
        list->Remove(medium);
    else if (list->FindNode(medium))
        DebugPrintf("%s added to media %s list twice.", NameOf(medium), listName);
    else
        list->append(medium);
}

void TScene::SetIdleMember(TMedium* medium, bool member) {
    FileMember(fIdle, "IDLE", medium, member);
}

void TScene::SetNotifyMember(TMedium* medium, bool member) {
    FileMember(fNotify, "NOTIFY", medium, member);
}

void TScene::SetVisibleMember(TMedium* medium, bool member) {
    if (!medium)
        return;
    if (!member) {
        fVisible->Remove(medium);
    } else if (fVisible->FindNode(medium)) {
        DebugPrintf("%s added to media VISIBLE list twice.", NameOf(medium));
    } else if (AsGraphic(medium)) {
        // Filed at the back first, so a graphic that is not in fMedia still stays in the list when
        // InsertVisibleInOrder finds no place for it.
        fVisible->prepend(medium);
        InsertVisibleInOrder(medium);
    }
}

// Finds the nearest shown graphic above this one in fMedia and files it just below that in
// fVisible. With media A, B, C, D and only A and D shown, showing B skips C, stops at D and gives
// A, B, D. With no shown graphic above, it goes to the tail, the front. Answers 0 when the medium
// is not a graphic of this scene.
long TScene::InsertVisibleInOrder(TMedium* graphic) {
    auto* at = graphic ? fMedia->FindNode(graphic) : nullptr;
    if (!at || !AsGraphic(graphic))
        return 0;
    TList<TMedium*>::Node* before = nullptr;
    for (auto* n = static_cast<TList<TMedium*>::Node*>(at->next); n && !before;
         n = static_cast<TList<TMedium*>::Node*>(n->next))
        if (IsShownGraphic(n->data))
            before = fVisible->FindNode(n->data);
    auto* node = fVisible->FindNode(graphic);
    if (before) {
        if (!node) {
            node = fVisible->NewNode(graphic);
            fVisible->insert(node, before->prev);
        } else if (node != before) {
            fVisible->moveBefore(node, before);
        }
    } else {
        if (node)
            fVisible->RemoveNode(node);
        fVisible->append(graphic);
    }
    return 1;
}

// Brings fVisible into line after a move in fMedia, then repaints the graphic's area. A medium
// that is not shown needs neither, since its place is worked out when it becomes visible.
void TScene::Restack(TMedium* medium, int visibleMove) {
    if (!IsShownGraphic(medium))
        return;
    auto* node = fVisible->FindNode(medium);
    if (visibleMove == kVisibleInOrder || !node) {
        InsertVisibleInOrder(medium);
    } else {
        // The node is only unlinked, then put back at the chosen end.
        fVisible->remove(node);
        if (visibleMove == kVisibleToFront)
            fVisible->addTail(node);
        else
            fVisible->addHead(node);
    }
    if (!(medium->GetState() & kMediumLoaded))
        medium->Load();
    TRect bounds;
    AsGraphic(medium)->GetBounds(bounds);
    Invalidate(bounds);
}

void TScene::Stack(TMedium* medium, TMedium* other, int move) {
    auto* node = medium ? fMedia->FindNode(medium) : nullptr;
    auto* otherNode = other ? fMedia->FindNode(other) : nullptr;
    // A medium outside this scene is ignored, and so is a move relative to one outside it; the
    // stack stays unchanged.
    if (!node || ((move == kStackAbove || move == kStackBelow) && !otherNode))
        return;
    int visibleMove = kVisibleInOrder;
    switch (move) {
    case kStackUp:
        fMedia->moveAfter(node, nullptr);
        break;
    case kStackDown:
        fMedia->moveBefore(node, nullptr);
        break;
    case kStackAbove:
        fMedia->moveAfter(node, otherNode);
        break;
    case kStackBelow:
        fMedia->moveBefore(node, otherNode);
        break;
    // The tail of the list is the front of the stack. The visible list gets the same end directly,
    // without a search for a neighbour.
    case kStackToFront:
        fMedia->remove(node);
        fMedia->addTail(node);
        visibleMove = kVisibleToFront;
        break;
    case kStackToBack:
        fMedia->remove(node);
        fMedia->addHead(node);
        visibleMove = kVisibleToBack;
        break;
    }
    Restack(medium, visibleMove);
}

void TScene::Promote(TMedium* medium) {
    Stack(medium, nullptr, kStackUp);
}

void TScene::Demote(TMedium* medium) {
    Stack(medium, nullptr, kStackDown);
}

void TScene::PromoteAbove(TMedium* medium, TMedium* other) {
    if (other)
        Stack(medium, other, kStackAbove);
    else
        Promote(medium);
}

void TScene::DemoteBelow(TMedium* medium, TMedium* other) {
    if (other)
        Stack(medium, other, kStackBelow);
    else
        Demote(medium);
}

void TScene::PromoteToFront(TMedium* medium) {
    Stack(medium, nullptr, kStackToFront);
}

void TScene::DemoteToBack(TMedium* medium) {
    Stack(medium, nullptr, kStackToBack);
}

void TScene::Draw(TBuffer* dest, const TRect& area, const TPixel& colourKey) {
    TListIteratorForward<TMedium*> it(fVisible);
    while (auto* node = it.Next()) {
        auto* graphic = static_cast<TGraphicMedium*>(node->data);
        // Loaded even when it turns out to lie outside the area, because its bounds are asked
        // before the clipping.
        if (!(graphic->GetState() & kMediumLoaded))
            graphic->Load();
        TRect bounds;
        graphic->GetBounds(bounds);
        LocalToGlobal(bounds);
        TRect part, clipped;
        bounds.Intersection(part, area);
        part.Intersection(clipped, fBounds);
        if (clipped.width <= 0 || clipped.height <= 0)
            continue;
        // The source rectangle is measured from the graphic's own corner. With the scene at (100,
        // 50) and a 50 by 50 graphic at local (-10, 0), its stage position is (90, 50); clipping
        // leaves 40 by 50 at (100, 50), drawn from source (10, 0).
        graphic->Draw(dest, clipped.x, clipped.y,
                      TRect(clipped.x - bounds.x, clipped.y - bounds.y, clipped.width, clipped.height),
                      colourKey);
    }
}

void TScene::Invalidate(const TRect& localRect) {
    TRect rect = localRect;
    LocalToGlobal(rect);
    GetSceneStage()->Invalidate(rect);
}

void TScene::SetDepth(long depth) {
    fDepth = depth;
    if (gApplication) {
        // Removed and added again after fDepth changes, so the application files the scene with
        // the new depth in place.
        gApplication->RemoveScene(this);
        gApplication->AddScene(this);
    }
}

// The search runs from the back of the stack, so the rearmost medium wins when a tag is used
// twice. Only the low 32 bits of the tag are compared.
TMedium* TScene::FindMediaByTag(long tag) {
    TListIteratorForward<TMedium*> it(fMedia);
    while (auto* node = it.Next())
        if (node->data->GetTag() == uint32_t(tag))
            return node->data;
    return nullptr;
}

// The scene takes ownership and deletes the condition in DeleteOwned. RemoveCondition hands it
// back undeleted.
void TScene::AddCondition(TIf* condition) {
    if (condition)
        fConditions->append(condition);
}

void TScene::RemoveCondition(TIf* condition) {
    fConditions->Remove(condition);
}

void TScene::GlobalToLocal(TPoint& point) const {
    point = TPoint{point.x - fBounds.x, point.y - fBounds.y};
}

void TScene::LocalToGlobal(TPoint& point) const {
    point = TPoint{point.x + fBounds.x, point.y + fBounds.y};
}

void TScene::GlobalToLocal(TRect& rect) const {
    rect.Set(rect.x - fBounds.x, rect.y - fBounds.y, rect.width, rect.height);
}

void TScene::LocalToGlobal(TRect& rect) const {
    rect.Set(rect.x + fBounds.x, rect.y + fBounds.y, rect.width, rect.height);
}

bool TScene::FindNamedScene(TScene*&) {
    return false;
}

// Named actions are first matched against the scene's own keywords; unnamed or unmatched ones go
// on to TScriptable. A matched keyword answers 1 even when the method it runs declines to act,
// such as "uninit" while playing.
long TScene::DoAction(TAction action, void* params) {
    const char* name = action.IsNamed() ? action.GetName() : nullptr;
    if (!name)
        return TScriptable::DoAction(action, params);
    struct Keyword {
        const char* name;
        void (*run)(TScene*, void*);
    };
    // Compared in this order, exactly; the first match wins.
    static const Keyword kKeywords[] = {
        {"stop", [](TScene* s, void*) { s->Stop(); }},
        {"play", [](TScene* s, void*) { s->Play(); }},
        {"load", [](TScene* s, void*) { s->Load(); }},
        {"unload", [](TScene* s, void*) { s->Unload(); }},
        {"init", [](TScene* s, void*) { s->Init(); }},
        {"uninit", [](TScene* s, void*) { s->Uninit(); }},
        {"idle", [](TScene* s, void*) { s->Idle(); }},
        {"promote", [](TScene* s, void* p) { s->Promote(MediumParam(p)); }},
        {"promotetofront", [](TScene* s, void* p) { s->PromoteToFront(MediumParam(p)); }},
        {"demote", [](TScene* s, void* p) { s->Demote(MediumParam(p)); }},
        {"demotetoback", [](TScene* s, void* p) { s->DemoteToBack(MediumParam(p)); }},
        {"local cursors on", [](TScene* s, void*) { s->ClearFlags(kSceneLocalCursorsOff); }},
        {"local cursors off", [](TScene* s, void*) { s->SetFlags(kSceneLocalCursorsOff); }},
        {"deactivatenotify", [](TScene* s, void*) { s->DeactivateNotify(); }},
        {"activatenotify", [](TScene* s, void*) { s->ActivateNotify(); }},
    };
    for (const Keyword& k : kKeywords) {
        if (std::strcmp(name, k.name) == 0) {
            k.run(this, params);
            return 1;
        }
    }
    return TScriptable::DoAction(action, params);
}

/*
 * Turns changed areas of the scenes into pixels on the window, with a software cursor on top.
 * Invalidate gathers stage rectangles in the render list, RenderDirty has the playing scenes draw
 * over them, and CopyFrom shifts that drawing by the origin, clips it and notes it in the update
 * list in buffer coordinates. Flip copies the update list to the window, setting aside what falls
 * inside the protected rectangle until CommitUpdates. Refresh runs these steps in that order and
 * then moves the cursor, which is put into the buffer just long enough to be copied and is then
 * taken out again.
 */
#include "engine/display/stage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/action.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/event_handler.h"
#include "engine/core/flags.h"
#include "engine/core/scene.h"
#include "engine/core/scene_graphic.h"
#include "engine/display/cursor.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/palette.h"
#include "engine/display/palette_fader.h"
#include "engine/display/window.h"
#include "host/input.h"
#include "host/screen.h"

TStage* gStage = nullptr;

namespace {

// The scenes' own answers: what the stage asks of them unless a test puts its own road in place.
void SceneDraw(TScene* scene, TBuffer* dest, const TRect& area, const TPixel& key) {
    scene->Draw(dest, area, key);
}
long SceneUpdateHover(TScene* scene) {
    return scene->UpdateHover();
}
// The list from GetGraphicsAt belongs to the caller and is deleted here. Its tail is the
// front-most graphic. When nothing is found, useDefault is left as it was, so it has meaning only
// after a true answer.
bool SceneGraphicAt(TScene* scene, TPoint point, bool* useDefault) {
    TList<TMedium*>* under = scene->GetGraphicsAt(point.x, point.y);
    if (!under)
        return false;
    bool found = false;
    if (auto* front = under->Tail()) {
        found = true;
        TGraphicMedium* graphic = AsGraphic(front->data);
        const char* own = graphic ? graphic->GetCursor() : nullptr;
        *useDefault = !own || !own[0] || (scene->GetState() & kSceneLocalCursorsOff);
    }
    delete under;
    return found;
}
void MouseOverEnter() {
    if (gMouseOverGraphic)
        gMouseOverGraphic->RunScript(kMouseEnterAction);
}
void MouseOverLeave() {
    if (gMouseOverGraphic) {
        gMouseOverGraphic->RunScript(kMouseLeaveAction);
        gMouseOverGraphic->SendToNotifyTarget(kMouseLeaveAction);
    }
}

const TStageSceneRoad kSceneRoad{SceneDraw, SceneUpdateHover, SceneGraphicAt, MouseOverEnter, MouseOverLeave};
// Replaced as a whole: an entry left null in a new road switches that call off and does not fall
// back to kSceneRoad.
TStageSceneRoad sRoad = kSceneRoad;

// The cursor level was lowered because the cursor lies over the protected rectangle; one for
// the process, as there is one stage.
bool sHiddenByProtection = false;

void EmptyList(TList<TRect>* list) {
    while (auto* node = list->Head())
        list->RemoveNode(node);
}

} // namespace

void SetStageSceneRoad(const TStageSceneRoad& road) {
    sRoad = road;
}

void ResetStageSceneRoad() {
    sRoad = kSceneRoad;
}

// ---- rectangles

bool TStage::Overlap(const TRect& a, const TRect& b) {
    // The comparisons are strict, so x 0 to 4 and x 4 to 8 do not overlap. A rectangle of zero
    // size lying strictly inside another still does, so callers check for emptiness themselves
    // where it matters.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Gives the bounding box, which may take in area that neither rectangle covers: (0,0,4,4) and
// (6,2,4,4) give (0,0,10,6). A rectangle counts as absent only when width and height are both
// zero.
TRect TStage::Union(const TRect& a, const TRect& b) {
    if (a.width == 0 && a.height == 0)
        return b;
    if (b.width == 0 && b.height == 0)
        return a;
    int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return TRect(left, top, right - left, bottom - top);
}

// With x 5 and width 6 the remainder is 1, so x becomes 4 and the width 7, then 8: columns 5 to 10
// end up inside 4 to 11. This holds for x of zero or more, since the remainder of a negative x is
// not positive.
void TStage::Align(TRect& r) {
    int32_t rem = r.x % 4;
    r.x -= rem;
    r.width += rem;
    if (r.width % 4 != 0)
        r.width += 4 - r.width % 4;
}

// ---- life

TStage::TStage(const char* name, long flags) {
    SetKind(FourCC("STAG"));
    AssignFlags(uint32_t(flags) | k_Opaque);
    if (fImplementation) {
        fImplementation->SetKind(FourCC("STAG"));
        fImplementation->AssignFlags(GetFlags());
    }
    SetName(name);
    fStageWidth = gScreenWidth;
    fStageHeight = gScreenHeight;
    fBounds = TRect(0, 0, fStageWidth, fStageHeight);
    // Here the buffer spans the whole display and the stage sits centred in it. A 640 by 480 stage
    // on a 1024 by 768 display gets the origin (192, 144). From then on stage and buffer
    // coordinates differ by fOrigin, and code that mixes them has to convert.
    if (gFullScreen && !gSwitchDisplayMode && !gUseDirectDraw) {
        long width = 0, height = 0;
        GetDisplayCaps(nullptr, &width, &height);
        fBounds.width = int32_t(width);
        fBounds.height = int32_t(height);
        fOrigin = TPoint{int32_t((width - fStageWidth) / 2), int32_t((height - fStageHeight) / 2)};
    }
    fStagePalette = new TPalette;
    fSecondPalette = new TPalette;
    fRenderList = new TList<TRect>;
    fUpdateList = new TList<TRect>;
    fHeldList = new TList<TRect>;
    fCursorTable = new TList<TCursorEntry*>;
    fBackground = TPixel(255, 255, 255);
    // Palette fades exist only on 8-bit screens.
    if (gScreenDepth == 1)
        fFader = new TPaletteFader(this);
}

TStage::~TStage() {
    if (gStage == this)
        gStage = nullptr;
    // The fader was built with a pointer to this stage, so it goes before the palettes and the
    // window.
    delete fFader;
    fFader = nullptr;
    delete fStagePalette;
    delete fSecondPalette;
    DestroyWindow();
    delete fSaveUnder;
    delete fRenderList;
    delete fUpdateList;
    delete fHeldList;
    // The table owns its cursors as well as its entries. A cursor passed to SetCursor without
    // being added to the table is not deleted here.
    if (fCursorTable) {
        TListIteratorForward<TCursorEntry*> it(fCursorTable);
        while (auto* node = it.Next()) {
            delete node->data->cursor;
            delete node->data;
        }
        delete fCursorTable;
    }
    // The global must not go on pointing at a palette that dies with the stage.
    if (gCurrentPalette == fStagePalette || gCurrentPalette == fSecondPalette)
        gCurrentPalette = nullptr;
}

bool TStage::IsType(uint32_t code) {
    if (code == FourCC("STAG") || code == FourCC("CMBF"))
        return true;
    return fImplementation ? fImplementation->IsType(code) : TBuffer::IsType(code);
}

// The size reported to those who draw is that of the stage, not of the buffer, which may be
// larger; GetBufferSize gives the latter.
TPoint TStage::GetSize() {
    return TPoint{fStageWidth, fStageHeight};
}
int32_t TStage::GetWidth() {
    return fStageWidth;
}
int32_t TStage::GetHeight() {
    return fStageHeight;
}

// Changes the numbers alone: the buffer is not resized, the origin is not centred again and
// nothing is invalidated.
void TStage::SetStageSize(long w, long h) {
    fStageWidth = int32_t(w);
    fStageHeight = int32_t(h);
}
void TStage::SetStageSize(TPoint size) {
    SetStageSize(size.x, size.y);
}
void TStage::SetOrigin(long x, long y) {
    fOrigin = TPoint{int32_t(x), int32_t(y)};
}
void TStage::SetOrigin(TPoint origin) {
    fOrigin = origin;
}
TPoint TStage::GetBufferSize() {
    return TPoint{fBounds.width, fBounds.height};
}
TPoint TStage::GetBufferOrigin() {
    return TPoint{fBounds.x, fBounds.y};
}
void TStage::SetBufferOrigin(long x, long y) {
    fBounds.x = int32_t(x);
    fBounds.y = int32_t(y);
}
void TStage::SetBufferOrigin(TPoint origin) {
    SetBufferOrigin(origin.x, origin.y);
}
void TStage::SetBufferSize(long w, long h) {
    fBounds.width = int32_t(w);
    fBounds.height = int32_t(h);
}
void TStage::SetBufferSize(TPoint size) {
    SetBufferSize(size.x, size.y);
}

// A null name becomes an empty one, and a name longer than 259 characters is cut.
void TStage::SetName(const char* name) {
    std::snprintf(fStageName, sizeof fStageName, "%s", name ? name : "");
}

// OpenWindow is reached only when a window object already exists; without one the call has no
// effect.
void TStage::ShowWindow() {
    if (!fWindow)
        return;
    OpenWindow();
    fWindow->Show();
}

void TStage::HideWindow() {
    if (fWindow)
        fWindow->Hide();
}

void TStage::DestroyWindow() {
    TWindow* window = fWindow;
    // Cleared before the delete, so a call that reaches the stage while the window is being
    // destroyed finds no window.
    fWindow = nullptr;
    delete window;
}

// A fade-in passes only from a faded-out stage, a fade-out only from a lit one.
void TStage::FadeIn(long steps) {
    if (fFader && (GetState() & TPaletteFader::kStageFadedOut))
        fFader->FadeIn(steps, 20);
}

void TStage::FadeOut(long steps) {
    if (fFader && !(GetState() & TPaletteFader::kStageFadedOut))
        fFader->FadeOut(steps, 20);
}

// ---- drawing into the stage

void TStage::CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      bool transparent, const TPixel* key, bool flipH, bool flipV) {
    if (!src || !fImplementation)
        return;
    // dx and dy are stage coordinates. Adding the origin gives buffer coordinates, and clipping
    // against the stage's own area keeps drawing out of the border around a centred stage.
    TRect target(dx + fOrigin.x, dy + fOrigin.y, w, h);
    TRect area(fOrigin.x, fOrigin.y, fStageWidth, fStageHeight);
    if (!Overlap(target, area))
        return;
    TRect k;
    target.Intersection(k, area);
    // The source follows the clipping; a mirrored side loses its far columns or rows.
    sx += flipH ? w - k.width - (k.x - target.x) : k.x - target.x;
    // Ten rows placed at -3 leave seven. Unmirrored, the source starts 3 rows further down;
    // mirrored it moves by 10 - 7 - 3 = 0, because the rows lost at the top are then the last ones
    // of the source.
    sy += flipV ? h - k.height - (k.y - target.y) : k.y - target.y;
    fImplementation->CopyFrom(src, k.x, k.y, sx, sy, k.width, k.height, transparent, key, flipH, flipV);
    // Drawing through the stage thus marks itself for the next Flip. Pixels written straight into
    // fImplementation are not recorded and need their own AddUpdateRect.
    AddUpdateRect(&k);
}

void TStage::CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                         bool flipH, bool flipV) {
    if (src)
        CopyFrom(src, dx, dy, 0, 0, src->GetWidth(), src->GetHeight(), transparent, key, flipH, flipV);
}

// ---- dirty rectangles

void TStage::Invalidate(TRect* r) {
    // Takes stage coordinates. A negative size is turned round, so x 10 with width -4 becomes x 6
    // with width 4, and the result is clipped to the stage before it is stored.
    if (!r || r->width == 0 || r->height == 0)
        return;
    TRect n = *r;
    if (n.width < 0) {
        n.x += n.width;
        n.width = -n.width;
    }
    if (n.height < 0) {
        n.y += n.height;
        n.height = -n.height;
    }
    int32_t left = std::max(n.x, 0), top = std::max(n.y, 0);
    int32_t right = std::min(n.x + n.width, fStageWidth), bottom = std::min(n.y + n.height, fStageHeight);
    if (right <= left || bottom <= top)
        return;
    n = TRect(left, top, right - left, bottom - top);
    TListIteratorForward<TRect> it(fRenderList);
    while (auto* node = it.Next()) {
        // The rectangle joins the first entry it overlaps and the search ends there. The grown
        // entry may now overlap others; those areas are drawn more than once, but none is lost.
        if (Overlap(node->data, n)) {
            node->data = Union(node->data, n);
            Align(node->data);
            return;
        }
    }
    Align(n);
    fRenderList->append(n);
}

// Takes buffer coordinates, unlike Invalidate, and neither clips nor aligns.
void TStage::AddUpdateRect(TRect* r) {
    if (!r)
        return;
    TListIteratorForward<TRect> it(fUpdateList);
    while (auto* node = it.Next()) {
        if (Overlap(node->data, *r)) {
            node->data = Union(node->data, *r);
            return;
        }
    }
    fUpdateList->append(*r);
}

void TStage::RenderDirty() {
    // Without an application or a scene list the rectangles stay queued for a later call. Without
    // a draw entry in the road they are dropped below.
    if (fRenderList->GetCount() == 0 || !gApplication || !gApplication->GetSceneList())
        return;
    const TPixel key = fBackground;
    if (sRoad.draw) {
        TListIteratorForward<TScene*> scenes(gApplication->GetSceneList());
        // Scenes draw in list order, so a later one paints over an earlier one. The searches for
        // what lies under the mouse therefore walk the same list backwards.
        while (auto* scene = scenes.Next()) {
            if (!(scene->data->GetState() & kScenePlaying))
                continue;
            TListIteratorForward<TRect> rects(fRenderList);
            while (auto* rect = rects.Next())
                sRoad.draw(scene->data, this, rect->data, key);
        }
    }
    EmptyList(fRenderList);
}

// Buffer and window share coordinates, so source and destination are the same. Presenting is left
// to the caller.
void TStage::CopyToWindow(const TRect& r) {
    if (fWindow && fImplementation && r.width > 0 && r.height > 0)
        fWindow->CopyFrom(fImplementation, r.x, r.y, r.x, r.y, r.width, r.height, false, &gZeroPixel, false,
                          false);
}

void TStage::PresentUnlessInFrame() {
    if (!fInFrame)
        host::PresentScreen();
}

void TStage::Flip() {
    // An update that crosses the protected rectangle is cut into up to four strips around it, and
    // the covered part is held back. The update (0,0,100,100) around (20,30,40,50) gives
    // (0,0,20,100) on the left, (20,0,40,30) above, (60,0,40,100) on the right and (20,80,40,20)
    // below. The left and right strips take the full height, so the strips do not overlap one
    // another.
    if (fProtected) {
        const TRect p = fProtectedRect;
        TListIteratorForward<TRect> it(fUpdateList);
        while (auto* node = it.Next()) {
            // A copy, because the node is removed from the list before the strips and the held
            // part have been dealt with.
            const TRect r = node->data;
            if (!Overlap(r, p))
                continue;
            const int32_t rRight = r.x + r.width, rBottom = r.y + r.height;
            const int32_t pRight = p.x + p.width, pBottom = p.y + p.height;
            const int32_t midLeft = std::max(r.x, p.x), midRight = std::min(rRight, pRight);
            TRect parts[4];
            int count = 0;
            if (r.x < p.x)
                parts[count++] = TRect(r.x, r.y, p.x - r.x, r.height);
            if (r.y < p.y)
                parts[count++] = TRect(midLeft, r.y, midRight - midLeft, p.y - r.y);
            if (rRight > pRight)
                parts[count++] = TRect(pRight, r.y, rRight - pRight, r.height);
            if (rBottom > pBottom)
                parts[count++] = TRect(midLeft, pBottom, midRight - midLeft, rBottom - pBottom);
            fUpdateList->RemoveNode(node);
            TRect inside;
            r.Intersection(inside, p);
            bool merged = false;
            TListIteratorForward<TRect> held(fHeldList);
            while (auto* h = held.Next()) {
                if (Overlap(h->data, inside)) {
                    h->data = Union(h->data, inside);
                    Align(h->data);
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                Align(inside);
                fHeldList->append(inside);
            }
            // The loop may come upon these strips again at the end of the list. They merely touch
            // the protected rectangle, so the overlap test passes over them.
            for (int i = 0; i < count; ++i)
                fUpdateList->append(parts[i]);
        }
    }
    TRect area, cursorRect;
    long width = 0;
    // The cursor goes into the buffer only if an update touches it, since the copy below would
    // otherwise wipe it off the window. If none does, the window still shows it and nothing is
    // needed.
    if (fCursor) {
        TRect c = CursorRectAt(fCursorPos.x, fCursorPos.y);
        bool touched = false;
        TListIteratorForward<TRect> it(fUpdateList);
        while (auto* node = it.Next())
            if ((touched = Overlap(node->data, c)))
                break;
        if (touched) {
            fCursor->SetPalette(fStagePalette);
            if (fSaveUnder)
                fSaveUnder->SetPalette(fStagePalette);
            DrawCursorIntoBuffer(&area, &cursorRect, &width);
        }
    }
    if (fWindow) {
        TListIteratorForward<TRect> it(fUpdateList);
        while (auto* node = it.Next())
            CopyToWindow(node->data);
    }
    // Has to follow the window copies, which need the cursor in the buffer, and come before any
    // further drawing, which must not find it there. If no cursor was drawn it does nothing.
    RestoreUnderCursor(&area, &cursorRect, &width);
    // The count is read before the list is emptied, so the second palette is set only in a frame
    // that had updates.
    if (fUpdateList->GetCount() > 0 && fUseSecondPalette && fWindow)
        fWindow->SetPalette(fSecondPalette);
    EmptyList(fUpdateList);
    PresentUnlessInFrame();
}

void TStage::Refresh() {
    // Holds back the presents inside Flip and the cursor calls, so the frame reaches the display
    // in one piece at the end.
    fInFrame = true;
    RenderDirty();
    // Comes before Flip because the fader is handed the update list, which Flip uses up and
    // empties.
    if (fFader) {
        fFader->StepColors();
        fFader->ForceFullUpdate(fUpdateList, TRect(fOrigin.x, fOrigin.y, fStageWidth, fStageHeight));
    }
    Flip();
    TPoint mouse;
    if (gEventHandler)
        gEventHandler->GetMousePos(mouse);
    else
        host::GetCursorPos(mouse.x, mouse.y);
    if (mouse.x != fCursorPos.x || mouse.y != fCursorPos.y) {
        // The test comes before fCursorPos changes: if it hides the cursor, EraseCursor must wipe
        // the old place. MoveCursor then sees the lowered level and returns.
        ProtectionTest(mouse.x, mouse.y);
        MoveCursor(fCursorPos.x, fCursorPos.y, mouse.x, mouse.y);
        fCursorPos = mouse;
    }
    fInFrame = false;
    host::PresentScreen();
}

// ---- protection

void TStage::SetProtectedRect(const TRect& r) {
    // The caller gives stage coordinates; the stored rectangle is in buffer coordinates, like the
    // update list and the cursor position it is compared with.
    fProtectedRect = TRect(r.x + fOrigin.x, r.y + fOrigin.y, r.width, r.height);
    fProtected = 1;
    if (fCursor)
        ProtectionTest(fCursorPos.x, fCursorPos.y);
}

void TStage::CommitUpdates() {
    // The held parts return to the update list and reach the window at the next Flip. Protection
    // has to be off by then, or Flip would hold them back again.
    TListIteratorForward<TRect> it(fHeldList);
    while (auto* node = it.Next())
        fUpdateList->prepend(node->data);
    EmptyList(fHeldList);
    fProtected = 0;
    if (sHiddenByProtection) {
        sHiddenByProtection = false;
        ShowCursor();
    }
}

// The flag pairs one HideCursor with one ShowCursor however often the test runs. A cursor already
// hidden at level 0 goes to -1 and back to 0, so leaving the rectangle does not reveal it.
void TStage::ProtectionTest(long x, long y) {
    if (fProtected) {
        TRect c = fCursor ? CursorRectAt(x, y) : TRect();
        bool over = Overlap(c, fProtectedRect);
        if (over && !sHiddenByProtection) {
            sHiddenByProtection = true;
            HideCursor();
        } else if (!over && sHiddenByProtection) {
            sHiddenByProtection = false;
            ShowCursor();
        }
    } else if (sHiddenByProtection) {
        sHiddenByProtection = false;
        ShowCursor();
    }
}

// ---- actions

long TStage::DoAction(TAction action, void* params) {
    // params points to one word holding a number or a pointer. It is read on demand, so an action
    // must test params for null before calling this.
    auto word = [&]() { return *static_cast<intptr_t*>(params); };
    if (action.Is("show cursor")) {
        ShowCursor();
        return 1;
    }
    if (action.Is("hide cursor")) {
        HideCursor();
        return 1;
    }
    if (action.Is("set cursor")) {
        if (!params)
            return 0;
        SetCursor(reinterpret_cast<TCursor*>(word()));
        return 1;
    }
    if (action.Is("set default cursor")) {
        if (!params)
            return 0;
        SetDefaultCursor(reinterpret_cast<const char*>(word()));
        return 1;
    }
    if (action.Is("refresh")) {
        Refresh();
        return 1;
    }
    if (action.Is("refresh all")) {
        // The bounds may be larger than the stage; Invalidate clips them to it.
        TRect all = fBounds;
        Invalidate(&all);
        Refresh();
        return 1;
    }
    if (action.Is("fade out")) {
        FadeOut(params ? long(word()) : 30);
        return 1;
    }
    if (action.Is("fade in")) {
        FadeIn(params ? long(word()) : 30);
        return 1;
    }
    return TScriptable::DoAction(action, params);
}

// ---- the software cursor

TRect TStage::CursorRectAt(long x, long y) {
    // With the hot spot at (3, 2) and the mouse at (100, 50), the picture starts at (97, 48). The
    // position is in buffer coordinates.
    if (!fCursor)
        return TRect();
    TPoint hot = fCursor->GetHotSpot();
    return TRect(int32_t(x) - hot.x, int32_t(y) - hot.y, fCursor->GetWidth(), fCursor->GetHeight());
}

// On false, out is left untouched, which is why MoveCursor resets its rectangles itself.
bool TStage::VisiblePart(long x, long y, TRect& out) {
    TRect c = CursorRectAt(x, y);
    TRect buffer = BufferRect();
    if (!Overlap(c, buffer))
        return false;
    c.Intersection(out, buffer);
    return true;
}

TRect TStage::WindowArea(TRect r) {
    // In a buffer 640 wide, x 635 with width 5 is widened to 8, which would end at 643, so x moves
    // back to 632. The wanted columns stay covered.
    if (r.width % 4 != 0)
        r.width += 4 - r.width % 4;
    if (r.x + r.width > fBounds.width)
        r.x = fBounds.width - r.width;
    return r;
}

void TStage::InvalidateCursorRect() {
    TRect r = CursorRectAt(fCursorPos.x, fCursorPos.y);
    // The cursor position is in buffer coordinates, while Invalidate expects stage coordinates.
    r.x -= fOrigin.x;
    r.y -= fOrigin.y;
    Invalidate(&r);
}

void TStage::SetCursor(TCursor* cursor) {
    if (cursor == fCursor)
        return;
    // The old place is marked before fCursor changes, because its rectangle depends on the old
    // cursor's size and hot spot. The old cursor is not deleted; whoever supplied it, or the
    // table, keeps it.
    if (fCursor)
        InvalidateCursorRect();
    fCursor = cursor;
    delete fSaveUnder;
    fSaveUnder = nullptr;
    if (!cursor)
        return;
    fSaveUnder = new TCommonBuffer;
    // A cursor whose picture failed to load has no size, and so nothing to save.
    if (cursor->GetWidth() > 0 && cursor->GetHeight() > 0)
        fSaveUnder->Create(cursor->GetWidth(), cursor->GetHeight());
    InvalidateCursorRect();
}

// The level is a count, and the drawing methods treat 1 or more as visible. Nothing is drawn here:
// the cursor's place is invalidated and the next Refresh brings it up.
long TStage::ShowCursor() {
    ++fCursorLevel;
    if (fCursor) {
        UpdateHoverAll();
        InvalidateCursorRect();
        if (sRoad.mouseEnter)
            sRoad.mouseEnter();
    }
    if (fCursorLevel > 1 || fCursorLevel < 0)
        DebugMessage(-1, -1, "Warning: cursor level is %ld", fCursorLevel);
    return fCursorLevel;
}

long TStage::HideCursor() {
    // Only the step from visible to hidden tells the graphic and wipes the cursor. This comes
    // before the level drops, as EraseCursor does nothing below level 1.
    if (fCursorLevel == 1) {
        if (sRoad.mouseLeave)
            sRoad.mouseLeave();
        EraseCursor();
    }
    --fCursorLevel;
    if (fCursorLevel > 1 || fCursorLevel < 0)
        DebugMessage(-1, -1, "Warning: cursor level is %ld", fCursorLevel);
    return fCursorLevel;
}

void TStage::SetCursorLevel(long level) {
    // Goes one step at a time so that the hover, script and erasing work of ShowCursor and
    // HideCursor is done on the way.
    while (fCursorLevel < level)
        ShowCursor();
    while (fCursorLevel > level)
        HideCursor();
}

void TStage::EraseCursor() {
    TRect part;
    if (!fCursor || fCursorLevel < 1 || !VisiblePart(fCursorPos.x, fCursorPos.y, part))
        return;
    // The buffer holds the picture without the cursor, so copying its pixels over the window is
    // enough to wipe it.
    CopyToWindow(part);
    PresentUnlessInFrame();
}

void TStage::DrawCursor() {
    TRect part;
    if (!fCursor || !fSaveUnder || fCursorLevel < 1 || !VisiblePart(fCursorPos.x, fCursorPos.y, part))
        return;
    TRect c = CursorRectAt(fCursorPos.x, fCursorPos.y);
    // Save, draw, copy to the window and restore must stay in this order; the buffer is clean
    // again afterwards. For a cursor cut off at the left edge with c.x at -5, part.x is 0 and the
    // copy starts at the cursor's column 5.
    fSaveUnder->CopyFrom(fImplementation, 0, 0, part.x, part.y, part.width, part.height, false, &gZeroPixel,
                         false, false);
    fImplementation->CopyFrom(fCursor, part.x, part.y, part.x - c.x, part.y - c.y, part.width, part.height,
                              true, &fBackground, false, false);
    CopyToWindow(WindowArea(part));
    fImplementation->CopyFrom(fSaveUnder, part.x, part.y, 0, 0, part.width, part.height, false, &gZeroPixel,
                              false, false);
    PresentUnlessInFrame();
}

void TStage::MoveCursor(long oldX, long oldY, long newX, long newY) {
    if (!fCursor || !fSaveUnder || fCursorLevel < 1)
        return;
    TRect n, o;
    if (!VisiblePart(newX, newY, n))
        n = TRect();
    if (!VisiblePart(oldX, oldY, o))
        o = TRect();
    // One copy covering both places wipes the old cursor and shows the new one together, without a
    // moment with none. The price is area: going from (0,0) to (400,300) with a 16 by 16 cursor
    // copies 416 by 316 pixels. Presenting is left to the caller.
    TRect w = Union(o, n);
    Align(w);
    if (w.x + w.width > fBounds.width)
        w.x = fBounds.width - w.width;
    if (!Overlap(w, BufferRect()) || (w.width == 0 && w.height == 0))
        return;
    // One save, one keyed copy, one window copy of both places and one restore.
    bool drawn = n.width > 0 && n.height > 0;
    // If the new place is outside the buffer, the copy below simply wipes the old one.
    if (drawn) {
        TRect c = CursorRectAt(newX, newY);
        fSaveUnder->CopyFrom(fImplementation, 0, 0, n.x, n.y, n.width, n.height, false, &gZeroPixel, false,
                             false);
        fImplementation->CopyFrom(fCursor, n.x, n.y, n.x - c.x, n.y - c.y, n.width, n.height, true,
                                  &fBackground, false, false);
    }
    CopyToWindow(w);
    if (drawn)
        fImplementation->CopyFrom(fSaveUnder, n.x, n.y, 0, 0, n.width, n.height, false, &gZeroPixel, false,
                                  false);
}

TPoint TStage::GetCursorPosition() {
    return TPoint{fCursorPos.x - fOrigin.x, fCursorPos.y - fOrigin.y};
}

void TStage::DrawCursorIntoBuffer(TRect* area, TRect* cursorRect, long* width) {
    if (!fCursor || !fSaveUnder || fCursorLevel < 1 || !area || !cursorRect || !width)
        return;
    *cursorRect = CursorRectAt(fCursorPos.x, fCursorPos.y);
    if (!Overlap(*cursorRect, BufferRect()))
        return;
    TRect part;
    cursorRect->Intersection(part, BufferRect());
    *width = part.width;
    *area = WindowArea(part);
    fSaveUnder->CopyFrom(fImplementation, 0, 0, part.x, part.y, part.width, part.height, false, &gZeroPixel,
                         false, false);
    fImplementation->CopyFrom(fCursor, part.x, part.y, part.x - cursorRect->x, part.y - cursorRect->y,
                              part.width, part.height, true, &fBackground, false, false);
    // Remembered for RestoreUnderCursor, since area may have been widened or shifted and no longer
    // tells where the saved pixels came from.
    fDrawnPart = part;
    fCursorDrawn = 1;
}

void TStage::RestoreUnderCursor(TRect* area, TRect*, long* width) {
    if (!fCursorDrawn)
        return;
    fCursorDrawn = 0;
    if (!area || !width || !fSaveUnder)
        return;
    // The width is the unwidened one, and WindowArea leaves the height alone, so the two give
    // exactly the size that was saved.
    fImplementation->CopyFrom(fSaveUnder, fDrawnPart.x, fDrawnPart.y, 0, 0, int32_t(*width), area->height,
                              false, &gZeroPixel, false, false);
}

// ---- the cursor table

long TStage::AddCursor(const char* name, TCursor* cursor) {
    // Returns 1 when added, 0 when the name is already taken and -2 for a missing argument. The
    // table takes over the cursor only on 1; otherwise it stays with the caller.
    if (!fCursorTable || !name || !cursor)
        return -2;
    TListIteratorForward<TCursorEntry*> it(fCursorTable);
    while (auto* node = it.Next())
        if (std::strcmp(node->data->name, name) == 0)
            return 0;
    auto* entry = new TCursorEntry;
    if (!entry)
        return -2;
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->cursor = cursor;
    try {
        fCursorTable->prepend(entry);
    } catch (...) {
        // If the list cannot take the entry, the cursor is let go first and remains the caller's.
        entry->cursor = nullptr;
        delete entry;
        throw;
    }
    return 1;
}

TCursor* TStage::FindCursor(const char* name) {
    if (!name || !fCursorTable)
        return nullptr;
    TListIteratorForward<TCursorEntry*> it(fCursorTable);
    while (auto* node = it.Next())
        if (std::strcmp(node->data->name, name) == 0)
            return node->data->cursor;
    return nullptr;
}

void TStage::SetDefaultCursor(const char* name) {
    if (!name) {
        fDefaultCursorName[0] = 0;
    } else {
        // Cut to 31 characters just as AddCursor cuts its names, so a longer name still finds its
        // entry. Setting the same name again ends here without a search.
        char cut[32];
        std::snprintf(cut, sizeof cut, "%s", name);
        if (std::strcmp(cut, fDefaultCursorName) == 0)
            return;
        std::memcpy(fDefaultCursorName, cut, sizeof cut);
    }
    if (!gApplication || !gApplication->GetSceneList() || !sRoad.graphicAt)
        return;
    TPoint at = GetCursorPosition();
    bool useDefault = false, found = false;
    // From the front-most scene backwards; the first one with a graphic at the point decides, and
    // those behind it are not asked.
    TListIteratorBackward<TScene*> it(gApplication->GetSceneList());
    while (auto* node = it.Next())
        if ((found = sRoad.graphicAt(node->data, at, &useDefault)))
            break;
    if (!found)
        return;
    // The new default shows at once only if that graphic relies on it. An empty or unknown name
    // leaves the present cursor in place.
    if (useDefault && fDefaultCursorName[0])
        if (TCursor* c = FindCursor(fDefaultCursorName))
            SetCursor(c);
}

void TStage::UpdateHoverAll() {
    if (!gApplication || !gApplication->GetSceneList() || !sRoad.updateHover)
        return;
    // Front-most scene first, and the first to take the hover ends the round, so scenes behind it
    // are not updated.
    TListIteratorBackward<TScene*> it(gApplication->GetSceneList());
    while (auto* node = it.Next())
        if (sRoad.updateHover(node->data))
            return;
}

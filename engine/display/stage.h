// The stage: the one place where pixels meet the screen. Its pixels are the composition buffer
// the playing scenes draw into; it keeps the rectangles to redraw and to copy to its window, a
// protected rectangle that a movie drawing straight onto the window owns, its palettes, the
// background pixel (the colour key of transparent copies) and the software cursor with its
// table of named cursors.
#pragma once

#include <cstdint>

#include "engine/core/action.h"
#include "engine/core/list.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel.h"

class TCursor;
class TEvent;
class TPaletteFader;
class TScene;
class TWindow;

// What the stage asks of the scenes and the graphic under the mouse. The scenes fill these in
// once they draw; a missing entry does nothing.
struct TStageSceneRoad {
    // The scene draws the area (stage coordinates) into dest with the colour key.
    void (*draw)(TScene* scene, TBuffer* dest, const TRect& area, const TPixel& key) = nullptr;
    // Non-zero when the scene took the hover.
    long (*updateHover)(TScene* scene) = nullptr;
    // Whether the scene has a graphic at point (stage coordinates); useDefault is set when that
    // front-most graphic has no cursor of its own or the scene keeps local cursors off.
    bool (*graphicAt)(TScene* scene, TPoint point, bool* useDefault) = nullptr;
    // The mouse-over graphic's "mouse enter" / "mouse leave" (the latter also to its notify target).
    void (*mouseEnter)() = nullptr;
    void (*mouseLeave)() = nullptr;
};
void SetStageSceneRoad(const TStageSceneRoad& road);
// Puts the scenes' own answers back.
void ResetStageSceneRoad();

// An entry of the cursor table.
struct TCursorEntry : THeapObject {
    char name[32] = {};
    TCursor* cursor = nullptr;
};

class TStage : public TCommonBuffer, public TScriptable {
public:
    TStage(const char* name, long flags);
    ~TStage() override;

    bool IsType(uint32_t code) override;
    void CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                     bool flipV) override;
    TPoint GetSize() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    void SetPalette(TPalette* palette) override = 0;
    TPalette* GetPalette() override { return fStagePalette; }

    virtual void OpenWindow() = 0;
    virtual void HandleWindowEvent(TEvent* event) = 0;
    virtual void SetSecondPalette(TPalette* palette) = 0;
    virtual void SetCursorPos(long x, long y) = 0;
    virtual void ShowWindow();
    virtual void HideWindow();
    virtual void Refresh();
    virtual void SetProtectedRect(const TRect& r);
    virtual void CommitUpdates();
    virtual void FadeIn(long steps);
    virtual void FadeOut(long steps);
    virtual void SetUseSecondPalette(long on) { fUseSecondPalette = on; }
    virtual long GetUseSecondPalette() { return fUseSecondPalette; }
    virtual TPaletteFader* GetFader() { return fFader; }
    virtual void SetStageSize(long w, long h);
    virtual void SetStageSize(TPoint size);
    virtual TPoint GetOrigin() { return fOrigin; }
    virtual void SetOrigin(long x, long y);
    virtual void SetOrigin(TPoint origin);
    virtual TPoint GetBufferSize();
    virtual TPoint GetBufferOrigin();
    virtual void SetBufferOrigin(long x, long y);
    virtual void SetBufferOrigin(TPoint origin);
    virtual void SetBackgroundPixel(TPixel pixel) { fBackground = pixel; }
    virtual TPixel GetBackgroundPixel() { return fBackground; }
    virtual TPalette* GetSecondPalette() { return fSecondPalette; }
    virtual const char* GetName() { return fStageName; }
    virtual void SetName(const char* name);
    virtual TWindow* GetWindow() { return fWindow; }
    virtual void DestroyWindow();
    virtual void Invalidate(TRect* r);
    virtual void RenderDirty();
    virtual void Flip();

    // The software cursor and the cursor table.
    virtual void SetCursor(TCursor* cursor);
    virtual TCursor* GetCursor() { return fCursor; }
    virtual long ShowCursor();
    virtual long HideCursor();
    virtual void SetCursorLevel(long level);
    virtual long GetCursorLevel() { return fCursorLevel; }
    virtual void EraseCursor();
    virtual void DrawCursor();
    virtual void MoveCursor(long oldX, long oldY, long newX, long newY);
    virtual TPoint GetCursorPosition();
    virtual long AddCursor(const char* name, TCursor* cursor);
    virtual TCursor* FindCursor(const char* name);
    virtual char* GetDefaultCursorName() { return fDefaultCursorName; }
    virtual void SetDefaultCursor(const char* name);

    virtual void AddUpdateRect(TRect* r);
    virtual void DrawCursorIntoBuffer(TRect* area, TRect* cursorRect, long* width);
    virtual void RestoreUnderCursor(TRect* area, TRect* cursorRect, long* width);
    virtual void UpdateHoverAll();
    virtual void SetBufferSize(long w, long h);
    virtual void SetBufferSize(TPoint size);

    long DoAction(TAction action, void* params) override;

    // For the event handler, which asks through a reference.
    void GetOrigin(TPoint& out) { out = GetOrigin(); }
    // The composition buffer (the implementation) and the lists, for tests and benchmarks.
    TSystemBuffer* GetCompositionBuffer() const { return fImplementation; }
    TList<TRect>* GetRenderList() const { return fRenderList; }
    TList<TRect>* GetUpdateList() const { return fUpdateList; }
    TList<TRect>* GetHeldList() const { return fHeldList; }
    bool IsProtected() const { return fProtected != 0; }
    TRect GetProtectedRect() const { return fProtectedRect; }

    // Aligning to 4 pixels horizontally: x down to a multiple of 4, the width widened by as much
    // and then raised to a multiple of 4.
    static void Align(TRect& r);
    // Overlap that excludes rectangles that only touch, and the union where an all-zero
    // rectangle counts as absent.
    static bool Overlap(const TRect& a, const TRect& b);
    static TRect Union(const TRect& a, const TRect& b);

protected:
    TRect BufferRect() const { return fBounds; }
    TRect CursorRectAt(long x, long y);
    // The cursor rectangle at (x, y) within the buffer; false when there is none.
    bool VisiblePart(long x, long y, TRect& out);
    // The visible part widened to whole 4-pixel groups, kept inside the buffer's width.
    TRect WindowArea(TRect r);
    void InvalidateCursorRect();
    void ProtectionTest(long x, long y);
    void CopyToWindow(const TRect& r);
    // Hands what reached the screen to the display, unless a frame is under way.
    void PresentUnlessInFrame();

    TCommonBuffer* fSaveUnder = nullptr;
    TPalette* fStagePalette = nullptr;
    TPalette* fSecondPalette = nullptr;
    long fUseSecondPalette = 0;
    TWindow* fWindow = nullptr;
    TPoint fOrigin;
    int32_t fStageWidth = 0;
    int32_t fStageHeight = 0;
    TPixel fBackground;
    TList<TRect>* fRenderList = nullptr;
    TList<TRect>* fUpdateList = nullptr;
    TList<TRect>* fHeldList = nullptr;
    char fStageName[260] = {};
    TCursor* fCursor = nullptr;
    long fCursorLevel = 0;
    TPoint fCursorPos;
    char fDefaultCursorName[32] = {};
    TPaletteFader* fFader = nullptr;
    TRect fProtectedRect;
    long fProtected = 0;
    long fCursorDrawn = 0;
    TList<TCursorEntry*>* fCursorTable = nullptr;
    bool fInFrame = false;
    // Where DrawCursorIntoBuffer took the pixels, for RestoreUnderCursor.
    TRect fDrawnPart;
};

extern TStage* gStage;

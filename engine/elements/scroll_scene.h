// The scrolling scene: a scene whose bounds are a viewport onto a larger content area. Its media
// keep content positions; the scroll offset moves them inside the viewport when the scene draws,
// hit-tests and invalidates. One medium at a time can be the selection, marked by a highlight
// canvas placed right behind it; a click on a selectable medium selects it.
#pragma once

#include "engine/core/scene.h"

class VLCanvas;

class VLScrollScene : public TScene {
public:
    explicit VLScrollScene(const TRect& bounds, long flags = 0);
    ~VLScrollScene() override = default;

    // Resets the offset to (0, 0), not to the home position.
    void Stop() override;
    // Makes a new highlight before the scene's own Init.
    void Init() override;
    void Uninit() override;
    // Binds a click ("user") on a selectable medium to its selection.
    void AddMedia(TMedium* medium) override;
    // Removing the selection clears it first.
    void RemoveMedia(TMedium* medium) override;
    // localRect in content coordinates.
    void Invalidate(const TRect& localRect) override;
    // (x, y) is a stage point; the graphics under it in the viewport, at their scrolled places.
    TList<TMedium*>* GetGraphicsAt(long x, long y) override;
    void GlobalToLocal(TPoint& point) const override;
    void LocalToGlobal(TPoint& point) const override;
    void GlobalToLocal(TRect& rect) const override;
    void LocalToGlobal(TRect& rect) const override;

    // Switching selection off clears the selection first. An existing highlight is not redrawn.
    virtual void SetSelectionStyle(bool enabled, const TPixel& colour, long margin);
    virtual void GetSelectionStyle(bool* enabled, TPixel* colour, long* margin) const;
    // direction < 0: toward the start; > 0: toward the end; 0: whether it scrolls at all.
    virtual bool CanScrollVertical(long direction);
    virtual bool CanScrollHorizontal(long direction);
    // A positive amount moves toward later content.
    virtual void ScrollVertical(long amount);
    virtual void ScrollHorizontal(long amount);
    virtual void ScrollVerticalTo(long percent);
    virtual void ScrollHorizontalTo(long percent);
    virtual TMedium* GetSelection() const { return fSelection; }
    // Null clears the selection; notify runs "selected".
    virtual void Select(TMedium* medium, bool notify);
    // The top-left corner of the content (with its margin) at the viewport's.
    virtual void ScrollHome();
    virtual bool IsHighlight(TMedium* medium) const;

    // "scrollvert", "scrollhoriz", "vpselect", "tagselect", each with one parameter word.
    long DoAction(TAction action, void* params) override;

    // The visible media's bounds united, the highlight left out, grown by the margin.
    TRect GetContentBounds();
    TPoint GetScrollOffset() const { return TPoint{fScrollX, fScrollY}; }
    VLCanvas* GetHighlight() const { return fHighlight; }

private:
    // One axis of scrolling: its offset, the limits (start applied first, then end) and by how
    // much the content exceeds the viewport.
    struct TAxis {
        int32_t* offset;
        int32_t start;
        int32_t end;
        int32_t overflow;
    };
    TAxis VerticalAxis();
    TAxis HorizontalAxis();
    bool CanScroll(const TAxis& axis, long direction);
    // Nothing when the content fits; else the offset limited to the axis and the viewport redrawn.
    void ScrollAxisTo(const TAxis& axis, int64_t offset);

    int32_t fScrollX = 0;
    int32_t fScrollY = 0;
    TMedium* fSelection = nullptr;
    uint8_t fSelectionEnabled = 0;
    VLCanvas* fHighlight = nullptr;
    TPixel fSelectionColor;
    int32_t fMargin = 4;
};

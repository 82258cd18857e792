// The progress bar: a canvas showing a value between a minimum and a maximum as a bar, brought
// onto the screen at once on every change, without waiting for the idle pass.
#pragma once

#include "engine/elements/canvas_element.h"

class VLProgressBar : public VLCanvas {
public:
    VLProgressBar(long w, long h, long x, long y, long flags, TScene* owner, long tag, const TPixel& bar,
                  const TPixel& back);
    ~VLProgressBar() override = default;

    void Show() override;

    virtual void SetMin(long v);
    virtual void SetMax(long v);
    virtual void SetValue(long v);
    virtual long GetMin() const { return fMin; }
    virtual long GetMax() const { return fMax; }
    virtual long GetValue() const { return fValue; }
    virtual void SetBarColor(const TPixel& colour);
    virtual void SetBackColor(const TPixel& colour);
    // A maximum not above the minimum becomes minimum + 1; the value is kept between them.
    virtual void Normalize();
    // Only while visible: the bar and the rest, then the stage's dirty area straight to the window.
    virtual void Redraw();

    // The bar's width in pixels for the current value.
    long BarWidth() const;

private:
    TPixel fBar;
    TPixel fBack;
    int32_t fMin = 0;
    int32_t fMax = 1;
    int32_t fValue = 0;
};

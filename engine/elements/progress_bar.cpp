/*
 * Draws a two-colour bar whose filled part grows from the left with a value between two limits.
 * The setters store what they are given and call Redraw, the number setters after Normalize has
 * brought limits and value into order. Redraw paints nothing while hidden, so Show repaints.
 */
#include "engine/elements/progress_bar.h"

#include "engine/display/stage.h"

#include <algorithm>

VLProgressBar::VLProgressBar(long w, long h, long x, long y, long flags, TScene* owner, long tag,
                             const TPixel& bar, const TPixel& back)
    : VLCanvas(w, h, x, y, flags, owner, tag), fBar(bar), fBack(back) {
    fFillMode = kFillSolid;
    fPenWidth = 0;
    fPenStyle = kPenNone;
}

void VLProgressBar::Show() {
    VLPicture::Show();
    Redraw();
}

void VLProgressBar::SetMin(long v) {
    fMin = int32_t(v);
    Normalize();
    Redraw();
}

void VLProgressBar::SetMax(long v) {
    fMax = int32_t(v);
    Normalize();
    Redraw();
}

void VLProgressBar::SetValue(long v) {
    // The limits in force now apply, so set the range first: with the initial 0 to 1, a value of
    // 50 becomes 1.
    fValue = int32_t(v);
    Normalize();
    Redraw();
}

void VLProgressBar::SetBarColor(const TPixel& colour) {
    fBar = colour;
    Redraw();
}

void VLProgressBar::SetBackColor(const TPixel& colour) {
    fBack = colour;
    Redraw();
}

void VLProgressBar::Normalize() {
    if (fMax <= fMin)
        fMax = fMin + 1;
    fValue = std::max(fValue, fMin);
    fValue = std::min(fValue, fMax);
}

long VLProgressBar::BarWidth() const {
    // Multiplies before dividing to keep the fraction: for 0 to 200 at width 300, value 50 gives
    // 50 * 300 / 200 = 75.
    return long((int64_t(fValue) - fMin) * fBounds.width / (int64_t(fMax) - fMin));
}

void VLProgressBar::Redraw() {
    if (!IsVisible())
        return;
    long f = BarWidth();
    fFillColor = fBack;
    DrawRectangle(TRect(int32_t(f), 0, int32_t(fBounds.width - f), fBounds.height));
    fFillColor = fBar;
    DrawRectangle(TRect(0, 0, int32_t(f), fBounds.height));
    if (gStage) {
        gStage->RenderDirty();
        gStage->Flip();
    }
}

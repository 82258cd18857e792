// Rectangle helpers of the picture kit: the kit's rectangle union and the clipping of copy
// rectangles to buffer bounds.
#pragma once

#include "engine/core/base.h"

namespace picturekit {

// A rectangle whose width and height are both 0 counts as empty.
inline bool IsEmptyRect(const TRect& r) {
    return r.width == 0 && r.height == 0;
}

// The kit union: an empty r takes a; an empty a leaves r; otherwise the bounding box.
void GrowRect(TRect& r, const TRect& a);

// True when r lies wholly inside bounds (their intersection equals r).
bool RectInside(const TRect& r, const TRect& bounds);

} // namespace picturekit

// Clips srcRect to srcBounds and dstRect to dstBounds, moving and shrinking the partner in step,
// for two equal-size rectangles about to be copied one onto the other.
void ClipRectPair(const TRect& srcBounds, TRect& srcRect, const TRect& dstBounds, TRect& dstRect);

// Clips one rectangle to bounds.
void ClipRectToBounds(const TRect& bounds, TRect& rect);

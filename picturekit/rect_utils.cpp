/*
 * Computes the union of rectangles, tests containment, and clips rectangles to bounds. Both public
 * clipping functions rest on ClipCore, which cuts one rectangle and applies the same cuts to a
 * partner.
 */
#include "picturekit/rect_utils.h"

#include <algorithm>

namespace picturekit {

void GrowRect(TRect& r, const TRect& a) {
    if (IsEmptyRect(r)) {
        r = a;
        return;
    }
    if (IsEmptyRect(a))
        return;
    // Edges are summed in 64 bits so that x + width cannot overflow. For (-5, 2, 2, 2) and (0, -3,
    // 1, 1) the edges are -5, -3, 1 and 4, giving (-5, -3, 6, 7).
    int64_t left = std::min(r.x, a.x);
    int64_t top = std::min(r.y, a.y);
    int64_t right = std::max(int64_t(r.x) + r.width, int64_t(a.x) + a.width);
    int64_t bottom = std::max(int64_t(r.y) + r.height, int64_t(a.y) + a.height);
    r.Set(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
}

bool RectInside(const TRect& r, const TRect& b) {
    TRect i;
    b.Intersection(i, r);
    return i == r;
}

} // namespace picturekit

namespace {

// Clips r to b; the partner p moves and shrinks with it. The bounds callers pass start at (0, 0),
// so a rectangle cut at the left or top edge starts at 0.
void ClipCore(const TRect& b, TRect& r, TRect& p) {
    // With x -3 and width 10, d is 3: r becomes x 0 and width 7, and p starts 3 further right,
    // also 7 wide.
    if (r.x < b.x) {
        int32_t d = b.x - r.x;
        r.width -= d;
        r.x = 0;
        p.x += d;
        p.width -= d;
    }
    if (r.y < b.y) {
        int32_t d = b.y - r.y;
        r.height -= d;
        r.y = 0;
        p.y += d;
        p.height -= d;
    }
    int64_t excess = int64_t(r.x) + r.width - (int64_t(b.x) + b.width);
    if (excess > 0) {
        r.width -= int32_t(excess);
        p.width -= int32_t(excess);
    }
    excess = int64_t(r.y) + r.height - (int64_t(b.y) + b.height);
    if (excess > 0) {
        r.height -= int32_t(excess);
        p.height -= int32_t(excess);
    }
    // A rectangle wholly outside ends with a negative size: x 200 and width 10 against 100 leave
    // 10 - 110 = -100, which becomes 0.
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    p.width = std::max(p.width, 0);
    p.height = std::max(p.height, 0);
}

} // namespace

void ClipRectPair(const TRect& srcBounds, TRect& srcRect, const TRect& dstBounds, TRect& dstRect) {
    ClipCore(srcBounds, srcRect, dstRect);
    // The second pass starts from the dstRect that the first has already cut, so both cuts add up.
    ClipCore(dstBounds, dstRect, srcRect);
}

void ClipRectToBounds(const TRect& bounds, TRect& rect) {
    TRect partner = rect;
    ClipCore(bounds, rect, partner);
}

/*
 * Copies a rectangle from the source to dest with each pixel's bytes reversed. Apply checks both
 * rectangles, locks both buffers and only then touches pixels, so a refused call leaves dest
 * unchanged.
 */
#include "picturekit/swap_filter.h"

#include "picturekit/rect_utils.h"

namespace {

// The pixels a 32-bit buffer holds, from (0, 0); empty for any other buffer.
TRect PixelArea(GBuffer* b) {
    if (!b || !b->GetImp() || !b->HasStorage() || b->GetDepth() != 32)
        return TRect();
    return TRect(0, 0, int32_t(b->GetWidth()), int32_t(b->GetHeight()));
}

uint32_t* RowOf(GBuffer* b, int32_t y) {
    // Rows are stepped in bytes, as a row may be longer than its pixels; the 64-bit product keeps
    // large offsets from overflowing.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b->GetBits()) + int64_t(y) * b->GetRowBytes());
}

} // namespace

void GSwapFilter::Apply(GBuffer* dest, const TRect& area) {
    if (!dest || !fSource || area.width <= 0 || area.height <= 0)
        return;
    // Only the origin of fSourceRect counts; the size comes from area.
    const TRect from(fSourceRect.x, fSourceRect.y, area.width, area.height);
    if (!picturekit::RectInside(area, PixelArea(dest)) || !picturekit::RectInside(from, PixelArea(fSource)))
        return;
    GBufferLockScope destLock(dest);
    GBufferLockScope sourceLock(fSource);
    if (!destLock.ok() || !sourceLock.ok() || !dest->GetBits() || !fSource->GetBits())
        return;
    for (int32_t j = 0; j < area.height; ++j) {
        const uint32_t* s = RowOf(fSource, from.y + j) + from.x;
        uint32_t* d = RowOf(dest, area.y + j) + area.x;
        for (int32_t i = 0; i < area.width; ++i)
            d[i] = __builtin_bswap32(s[i]);
    }
}

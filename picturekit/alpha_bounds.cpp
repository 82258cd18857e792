/*
 * Scans a locked 32-bit picture row by row, finds the first and last visible pixel of each row and
 * widens one box to hold them.
 */
#include "picturekit/alpha_bounds.h"

#include "picturekit/gbuffer.h"

bool AlphaBounds(GBuffer* picture, TRect* out) {
    if (!out)
        return false;
    out->Set(0, 0, 0, 0);
    if (!picture || !picture->HasStorage() || picture->GetDepth() != 32)
        return false;
    GBufferLockScope lock(picture);
    const auto* bits = static_cast<const uint8_t*>(picture->GetBits());
    if (!lock.ok() || !bits)
        return false;
    const long w = picture->GetWidth(), h = picture->GetHeight(), rowBytes = picture->GetRowBytes();
    long left = w, right = -1, top = h, bottom = -1;
    for (long y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bits + y * rowBytes);
        long first = -1, last = -1;
        for (long x = 0; x < w; ++x) {
            // Alpha is the top byte, so this holds for alpha 1 and up whatever the colour.
            if (row[x] >= 0x01000000u) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        left = first < left ? first : left;
        right = last > right ? last : right;
        top = y < top ? y : top;
        bottom = y;
    }
    if (right < 0)
        return false;
    // The edges found are inclusive, hence the 1 added: columns 10 to 29 give a width of 20.
    out->Set(int32_t(left), int32_t(top), int32_t(right + 1 - left), int32_t(bottom + 1 - top));
    return true;
}

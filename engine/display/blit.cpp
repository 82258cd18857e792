/*
 * Copies, fills and overlap-tests rectangles of raw pixels. The exported copy and overlap
 * functions forward to two templates whose keying and mirroring switches are fixed at compile
 * time; both templates turn their two rectangles into a host::PixelWalk through StartWalk and
 * leave the row loop to the host layer. The fills do not use a walk and write their rows here. The
 * size of a pixel mostly comes from the global gScreenDepth, so both memories of a call must be in
 * the format that is current when it is made.
 */
#include "engine/display/blit.h"

#include <cstddef>
#include <cstring>

#include "host/pixel_rows.h"

namespace {

// Where the walk of two same-sized rectangles starts and how it steps. The mirrored side
// (the destination, or the own image of an overlap test) starts at its bottom row for a
// vertical mirror; the other side always runs top to bottom.
bool StartWalk(const void* first, int32_t firstRowBytes, const TRect* firstRect, const void* second,
               int32_t secondRowBytes, const TRect* secondRect, bool flipV, host::PixelWalk& walk) {
    if (!first || !second || !firstRect || !secondRect)
        return false;
    if (firstRect->width != secondRect->width || firstRect->height != secondRect->height)
        return false;
    // Past this point width and height are at least 1, which the row loops may rely on. On any
    // false return the walk has not been filled in and must not be used.
    if (firstRect->width <= 0 || firstRect->height <= 0)
        return false;
    const ptrdiff_t depth = gScreenDepth;
    // With y 2 and height 5 a vertical mirror starts at row 6 and, through the negative step
    // below, ends at row 2.
    int32_t firstRow = flipV ? firstRect->y + firstRect->height - 1 : firstRect->y;
    // The const is cast away because one walk type serves both uses: copies write through this
    // side, while an overlap test hands in a const image. The factors are widened before
    // multiplying, so the offset is not limited to 32 bits where ptrdiff_t is wider.
    walk.first = const_cast<uint8_t*>(static_cast<const uint8_t*>(first)) +
                 ptrdiff_t(firstRow) * firstRowBytes + ptrdiff_t(firstRect->x) * depth;
    walk.firstStep = flipV ? -ptrdiff_t(firstRowBytes) : ptrdiff_t(firstRowBytes);
    walk.second = static_cast<const uint8_t*>(second) + ptrdiff_t(secondRect->y) * secondRowBytes +
                  ptrdiff_t(secondRect->x) * depth;
    walk.secondStep = secondRowBytes;
    walk.width = firstRect->width;
    walk.height = firstRect->height;
    walk.depth = gScreenDepth;
    return true;
}

// Takes all four key bytes at every depth, so below 4 bytes per pixel the value also carries bytes
// that are not part of a pixel. The memcpy avoids any demand on the alignment of the key.
uint32_t KeyValue(const TPixel* key) {
    uint32_t k;
    std::memcpy(&k, key->bytes, 4);
    return k;
}

template <bool Keyed, bool FlipH, bool FlipV>
void Copy(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src, int32_t srcRowBytes,
          const TRect* srcRect, const TPixel* key) {
    // A keyed copy without a key draws nothing; it does not turn into an opaque copy.
    if (Keyed && !key)
        return;
    host::PixelWalk w;
    if (!StartWalk(dst, dstRowBytes, dstRect, src, srcRowBytes, srcRect, FlipV, w))
        return;
    // The host function tells opaque from keyed by the pointer alone, so an opaque copy passes
    // null and the 0 stored here is not used.
    uint32_t k = Keyed ? KeyValue(key) : 0;
    host::CopyPixelRows(w, Keyed ? &k : nullptr, FlipH);
}

template <bool FlipH, bool FlipV>
int Overlap(const void* own, int32_t ownRowBytes, const TRect* ownRect, const void* other,
            int32_t otherRowBytes, const TRect* otherRect, const TPixel* key) {
    host::PixelWalk w;
    if (!key || !StartWalk(own, ownRowBytes, ownRect, other, otherRowBytes, otherRect, FlipV, w))
        return 0;
    return host::PixelRowsOverlap(w, KeyValue(key), FlipH);
}

} // namespace

void CopyRect(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, false, false>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectFlipH(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, true, false>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectFlipV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, false, true>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectFlipHV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, true, true>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectKeyed(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr,
                   const TPixel* key) {
    Copy<true, false, false>(dst, drb, dr, src, srb, sr, key);
}
void CopyRectKeyedFlipH(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb,
                        const TRect* sr, const TPixel* key) {
    Copy<true, true, false>(dst, drb, dr, src, srb, sr, key);
}
void CopyRectKeyedFlipV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb,
                        const TRect* sr, const TPixel* key) {
    Copy<true, false, true>(dst, drb, dr, src, srb, sr, key);
}
void CopyRectKeyedFlipHV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb,
                         const TRect* sr, const TPixel* key) {
    Copy<true, true, true>(dst, drb, dr, src, srb, sr, key);
}

void CopyRectFor(bool keyed, bool flipH, bool flipV, void* dst, int32_t drb, const TRect* dr, const void* src,
                 int32_t srb, const TRect* sr, const TPixel* key) {
    using Kernel = void (*)(void*, int32_t, const TRect*, const void*, int32_t, const TRect*, const TPixel*);
    // The position in the table is the sum of the switches: 4 for keyed, 2 for flipH, 1 for flipV.
    // Keyed with only flipV gives 4 + 1 = 5, the entry Copy<true, false, true>. Reordering the
    // entries without changing the index would pick wrong mirrors.
    static const Kernel kKernels[8] = {
        Copy<false, false, false>, Copy<false, false, true>, Copy<false, true, false>,
        Copy<false, true, true>,   Copy<true, false, false>, Copy<true, false, true>,
        Copy<true, true, false>,   Copy<true, true, true>,
    };
    kKernels[(keyed ? 4 : 0) | (flipH ? 2 : 0) | (flipV ? 1 : 0)](dst, drb, dr, src, srb, sr, key);
}

int PixelRectsOverlap(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                      const TRect* br, const TPixel* key) {
    return Overlap<false, false>(a, arb, ar, b, brb, br, key);
}
int PixelRectsOverlapFlipH(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                           const TRect* br, const TPixel* key) {
    return Overlap<true, false>(a, arb, ar, b, brb, br, key);
}
int PixelRectsOverlapFlipV(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                           const TRect* br, const TPixel* key) {
    return Overlap<false, true>(a, arb, ar, b, brb, br, key);
}
int PixelRectsOverlapFlipHV(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                            const TRect* br, const TPixel* key) {
    return Overlap<true, true>(a, arb, ar, b, brb, br, key);
}

int PixelRectsOverlapFor(bool flipH, bool flipV, const void* a, int32_t arb, const TRect* ar, const void* b,
                         int32_t brb, const TRect* br, const TPixel* key) {
    if (flipH)
        return flipV ? Overlap<true, true>(a, arb, ar, b, brb, br, key)
                     : Overlap<true, false>(a, arb, ar, b, brb, br, key);
    return flipV ? Overlap<false, true>(a, arb, ar, b, brb, br, key)
                 : Overlap<false, false>(a, arb, ar, b, brb, br, key);
}

namespace {

// Guards both fills. With at least 4 pixels of at least 1 byte, a row that passes holds one whole
// 32-bit word or more.
bool FillIsEmpty(const void* bits, const TRect* rect, const TPixel* pixel) {
    // Fills narrower than 4 pixels write nothing, as they always have.
    return !bits || !rect || !pixel || rect->width < 4 || rect->height <= 0;
}

} // namespace

void FillPixelRect(void* bits, int32_t rowBytes, const TRect* rect, const TPixel* pixel) {
    // Three-byte pixels do not repeat within a 32-bit word, so they take the pixel-by-pixel fill.
    if (gScreenDepth == 3) {
        FillPixelRect24(bits, rowBytes, rect, pixel);
        return;
    }
    if (FillIsEmpty(bits, rect, pixel))
        return;
    uint32_t word;
    switch (gScreenDepth) {
    case 1:
        // The multiplication repeats the pixel across the word: 0x42 becomes 0x42424242, and below
        // 0xF800 becomes 0xF800F800.
        word = pixel->bytes[0] * 0x01010101u;
        break;
    case 2:
        word = uint32_t(pixel->Value16()) * 0x00010001u;
        break;
    case 4:
        word = pixel->Value32();
        break;
    default:
        return;
    }
    int32_t left = rect->x * gScreenDepth;
    int32_t byteWidth = rect->width * gScreenDepth;
    // 5 bytes are raised to 8 by the usual add-and-mask. From byte 636 of a 640-byte row that
    // would end at 644, so the width stays 5 there. A raised fill also writes up to 3 bytes to the
    // right of the rectangle.
    int32_t raised = (byteWidth + 3) & ~3;
    if (raised != byteWidth && left + raised <= rowBytes)
        byteWidth = raised;
    // The division drops what is left over: an unraised width of 5 bytes gives one word and leaves
    // the fifth byte as it was.
    int32_t words = byteWidth / 4;
    auto* row = static_cast<uint8_t*>(bits) + ptrdiff_t(rect->y) * rowBytes + left;
    for (int32_t y = 0; y < rect->height; ++y, row += rowBytes)
        for (int32_t i = 0; i < words; ++i)
            std::memcpy(row + i * 4, &word, 4);
}

// Writes exactly width * 3 bytes per row, without the raising of the word fill. It does not look
// at gScreenDepth, so a direct call treats the memory as 3 bytes per pixel whatever the screen
// format is.
void FillPixelRect24(void* bits, int32_t rowBytes, const TRect* rect, const TPixel* pixel) {
    if (FillIsEmpty(bits, rect, pixel))
        return;
    auto* row = static_cast<uint8_t*>(bits) + ptrdiff_t(rect->y) * rowBytes + ptrdiff_t(rect->x) * 3;
    for (int32_t y = 0; y < rect->height; ++y, row += rowBytes)
        for (int32_t i = 0; i < rect->width; ++i)
            std::memcpy(row + i * 3, pixel->bytes, 3);
}

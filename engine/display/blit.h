// Rectangle kernels behind every buffer copy: opaque and colour-keyed copies with mirroring,
// rectangle fill and the pixel-exact overlap test of two keyed images. They work on raw pixel
// memory in the screen format and never clip: callers pass rectangles inside their memories.
// Copies and overlap tests do nothing (answer 0) unless both rectangles have the same, non-zero
// size. The destination (or the "own", mirrored side of an overlap test) comes first.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/display/pixel.h"

void CopyRect(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src, int32_t srcRowBytes,
              const TRect* srcRect);
void CopyRectFlipH(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src, int32_t srcRowBytes,
                   const TRect* srcRect);
void CopyRectFlipV(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src, int32_t srcRowBytes,
                   const TRect* srcRect);
void CopyRectFlipHV(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src,
                    int32_t srcRowBytes, const TRect* srcRect);

// Source pixels equal to the key are skipped.
void CopyRectKeyed(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src, int32_t srcRowBytes,
                   const TRect* srcRect, const TPixel* key);
void CopyRectKeyedFlipH(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src,
                        int32_t srcRowBytes, const TRect* srcRect, const TPixel* key);
void CopyRectKeyedFlipV(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src,
                        int32_t srcRowBytes, const TRect* srcRect, const TPixel* key);
void CopyRectKeyedFlipHV(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src,
                         int32_t srcRowBytes, const TRect* srcRect, const TPixel* key);

// Fills with one pixel in whole 32-bit words: nothing below 4 pixels of width; a byte width that
// is not a multiple of 4 is raised to one when that still ends inside the row.
void FillPixelRect(void* bits, int32_t rowBytes, const TRect* rect, const TPixel* pixel);
void FillPixelRect24(void* bits, int32_t rowBytes, const TRect* rect, const TPixel* pixel);

// 1 at the first position where both images have a pixel that differs from the key, else 0.
int PixelRectsOverlap(const void* own, int32_t ownRowBytes, const TRect* ownRect, const void* other,
                      int32_t otherRowBytes, const TRect* otherRect, const TPixel* key);
int PixelRectsOverlapFlipH(const void* own, int32_t ownRowBytes, const TRect* ownRect, const void* other,
                           int32_t otherRowBytes, const TRect* otherRect, const TPixel* key);
int PixelRectsOverlapFlipV(const void* own, int32_t ownRowBytes, const TRect* ownRect, const void* other,
                           int32_t otherRowBytes, const TRect* otherRect, const TPixel* key);
int PixelRectsOverlapFlipHV(const void* own, int32_t ownRowBytes, const TRect* ownRect, const void* other,
                            int32_t otherRowBytes, const TRect* otherRect, const TPixel* key);

// The copy kernel for a pair of mirror switches, keyed or not (what every buffer copy picks from).
void CopyRectFor(bool keyed, bool flipH, bool flipV, void* dst, int32_t dstRowBytes, const TRect* dstRect,
                 const void* src, int32_t srcRowBytes, const TRect* srcRect, const TPixel* key);
int PixelRectsOverlapFor(bool flipH, bool flipV, const void* own, int32_t ownRowBytes, const TRect* ownRect,
                         const void* other, int32_t otherRowBytes, const TRect* otherRect, const TPixel* key);

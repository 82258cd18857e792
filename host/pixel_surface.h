// Off-screen pixel surfaces: the memory behind the picture kit's storages. Picture pixels live
// outside the engine heap's budget, as the system's off-screen worlds did. The current port is
// the one process-wide drawing target that a storage's outermost drawing bracket switches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/picture_limits.h"

namespace host {

constexpr int kSurfaceNoErr = 0;
constexpr int kSurfaceMemFull = -108;

struct PixelSurface {
    uint8_t* bits = nullptr; // row 0 first, aligned to kSurfaceAlignment
    int32_t width = 0;
    int32_t height = 0;
    int16_t depth = 0; // bits per pixel: 8, 16, 24 or 32
    int32_t rowBytes = 0;
    size_t dataSize = 0; // rowBytes * height
};

constexpr size_t kSurfaceAlignment = 64;
// Largest pixel block a surface accepts (its side is at most kMaxPictureSide); beyond them
// creation answers -108.
constexpr size_t kSurfaceMaxBytes = size_t(1) << 30;

// Row bytes of a surface: bytes per pixel times width, rounded up to rowAlign (a power of two);
// 0 when the result would be out of range.
int32_t SurfaceRowBytes(int32_t width, int16_t depth, int32_t rowAlign);

// Makes a zero-filled surface of width x height at depth, rows a multiple of rowAlign bytes.
// Answers 0 with *out set, or -108 (nothing made) when the size, depth or memory do not allow it.
int CreatePixelSurface(PixelSurface** out, int32_t width, int32_t height, int16_t depth, int32_t rowAlign);

// Gives the surface a new size and depth. At the same depth the overlapping top-left pixels are
// kept; everything else is zero. On failure (-108) the surface is unchanged.
int ResizePixelSurface(PixelSurface* surface, int32_t width, int32_t height, int16_t depth, int32_t rowAlign);

// Frees the surface and its pixels; null is ignored. A surface that is the current port stops
// being current.
void DisposePixelSurface(PixelSurface* surface);

// The current drawing port (null when none).
PixelSurface* GetCurrentPort();
void SetCurrentPort(PixelSurface* port);

} // namespace host

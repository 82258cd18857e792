/*
 * Makes, resizes and frees blocks of pixel memory and remembers which surface is the current port.
 * Creating and resizing both obtain checked geometry and a zeroed block before they change
 * anything, so a refusal leaves no half-made state. The current port is a plain pointer that owns
 * nothing; disposing of that surface clears it.
 */
#include "host/pixel_surface.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace host {

namespace {

PixelSurface* sCurrentPort = nullptr;

// Each accepted depth is a whole number of bytes, which keeps depth / 8 exact wherever it is used.
bool ValidDepth(int16_t depth) {
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Large pictures sit on huge pages where the system offers them: compositing small dirty
// rectangles across a dozen layers otherwise spends its time in page-table walks.
constexpr size_t kHugePage = size_t(2) << 20;

// A zero-filled aligned block, or null.
uint8_t* AllocatePixels(size_t size) {
    if (size == 0)
        return nullptr;
    // From 1 MiB up, a block is aligned and rounded to 2 MiB, so a 1 MiB picture takes 2 MiB.
    const size_t align = size >= kHugePage / 2 ? kHugePage : kSurfaceAlignment;
    // aligned_alloc wants a multiple of the alignment. The mask relies on a power of two: 96 bytes
    // at alignment 64 become 128.
    size_t rounded = (size + align - 1) & ~(align - 1);
    void* block = std::aligned_alloc(align, rounded);
    if (!block)
        return nullptr;
    // Only a hint, so its result is not checked. It comes before the memset because that first
    // touch is what brings the pages in.
    if (align == kHugePage)
        madvise(block, rounded, MADV_HUGEPAGE);
    std::memset(block, 0, rounded);
    return static_cast<uint8_t*>(block);
}

// Checks the geometry and works out row bytes and size in 64-bit arithmetic.
bool Geometry(int32_t width, int32_t height, int16_t depth, int32_t rowAlign, int32_t& rowBytes,
              size_t& size) {
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide || !ValidDepth(depth))
        return false;
    rowBytes = SurfaceRowBytes(width, depth, rowAlign);
    // Zero row bytes mean failure only when there is width to store; a surface 0 wide is allowed.
    if (rowBytes == 0 && width > 0)
        return false;
    uint64_t total = uint64_t(rowBytes) * uint64_t(height);
    if (total > kSurfaceMaxBytes)
        return false;
    size = size_t(total);
    return true;
}

// The checked geometry and its zero-filled pixels; false when either cannot be had.
bool MakePixels(int32_t width, int32_t height, int16_t depth, int32_t rowAlign, int32_t& rowBytes,
                size_t& size, uint8_t*& bits) {
    bits = nullptr;
    if (!Geometry(width, height, depth, rowAlign, rowBytes, size))
        return false;
    bits = AllocatePixels(size);
    // An empty surface has null bits and still succeeds; null with a size above 0 means memory ran
    // out.
    return size == 0 || bits != nullptr;
}

} // namespace

int32_t SurfaceRowBytes(int32_t width, int16_t depth, int32_t rowAlign) {
    if (width < 0 || depth <= 0 || rowAlign <= 0 || (rowAlign & (rowAlign - 1)) != 0)
        return 0;
    // Width 5 at depth 32 needs 20 bytes, which rowAlign 16 rounds up to 32.
    uint64_t bytes = uint64_t(width) * uint64_t(depth / 8);
    bytes = (bytes + uint64_t(rowAlign) - 1) & ~uint64_t(rowAlign - 1);
    return bytes > 0x7FFFFFFF ? 0 : int32_t(bytes);
}

int CreatePixelSurface(PixelSurface** out, int32_t width, int32_t height, int16_t depth, int32_t rowAlign) {
    if (!out)
        return kSurfaceMemFull;
    *out = nullptr;
    int32_t rowBytes = 0;
    size_t size = 0;
    uint8_t* bits = nullptr;
    if (!MakePixels(width, height, depth, rowAlign, rowBytes, size, bits))
        return kSurfaceMemFull;
    PixelSurface* s = new (std::nothrow) PixelSurface;
    if (!s) {
        std::free(bits);
        return kSurfaceMemFull;
    }
    s->bits = bits;
    s->width = width;
    s->height = height;
    s->depth = depth;
    s->rowBytes = rowBytes;
    s->dataSize = size;
    *out = s;
    return kSurfaceNoErr;
}

int ResizePixelSurface(PixelSurface* s, int32_t width, int32_t height, int16_t depth, int32_t rowAlign) {
    if (!s)
        return kSurfaceMemFull;
    int32_t rowBytes = 0;
    size_t size = 0;
    uint8_t* bits = nullptr;
    if (!MakePixels(width, height, depth, rowAlign, rowBytes, size, bits))
        return kSurfaceMemFull;
    // Old and new pitches may differ, so rows are copied one by one. At another depth nothing is
    // copied and the new block stays zero.
    if (bits && s->bits && depth == s->depth) {
        int32_t keepRows = height < s->height ? height : s->height;
        int32_t keepCols = width < s->width ? width : s->width;
        size_t keepBytes = size_t(keepCols) * size_t(depth / 8);
        for (int32_t y = 0; y < keepRows; ++y)
            std::memcpy(bits + size_t(y) * rowBytes, s->bits + size_t(y) * s->rowBytes, keepBytes);
    }
    // The old block goes only after its pixels are copied. The surface object itself stays, so a
    // current port remains valid, but saved pointers into the old bits do not.
    std::free(s->bits);
    s->bits = bits;
    s->width = width;
    s->height = height;
    s->depth = depth;
    s->rowBytes = rowBytes;
    s->dataSize = size;
    return kSurfaceNoErr;
}

void DisposePixelSurface(PixelSurface* s) {
    if (!s)
        return;
    if (sCurrentPort == s)
        sCurrentPort = nullptr;
    std::free(s->bits);
    delete s;
}

PixelSurface* GetCurrentPort() {
    return sCurrentPort;
}
void SetCurrentPort(PixelSurface* port) {
    sCurrentPort = port;
}

} // namespace host

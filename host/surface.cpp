#include "host/surface.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace host {

namespace {

// Pitches are rounded up further than a row needs, as display memory often is, so that code
// which assumes width x depth bytes per row shows itself.
constexpr int32_t kPitchAlign = 32;

uint32_t LoadPixel(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    std::memcpy(&v, p, bytes); // little-endian host
    return v;
}

} // namespace

Surface* Surface::Create(int32_t width, int32_t height, const PixelFormat& format, SurfaceResult* result) {
    SurfaceResult dummy;
    SurfaceResult& r = result ? *result : dummy;
    uint32_t bpp = format.BytesPerPixel();
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) {
        r = SurfaceResult::InvalidParams;
        return nullptr;
    }
    if (bpp < 1 || bpp > 4 || format.bitCount % 8 != 0) {
        r = SurfaceResult::InvalidPixelFormat;
        return nullptr;
    }
    int64_t pitch = (int64_t(width) * bpp + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
    auto* s = new (std::nothrow) Surface;
    uint8_t* bits = s ? new (std::nothrow) uint8_t[size_t(pitch * height)]() : nullptr;
    if (!bits) {
        delete s;
        r = SurfaceResult::OutOfMemory;
        return nullptr;
    }
    s->fWidth = width;
    s->fHeight = height;
    s->fPitch = int32_t(pitch);
    s->fFormat = format;
    s->fBits = bits;
    r = SurfaceResult::Ok;
    return s;
}

Surface::~Surface() {
    delete[] fBits;
}

SurfaceResult Surface::Lock(void** bits, int32_t* pitch) {
    if (!bits || !pitch)
        return SurfaceResult::InvalidParams;
    if (fLost)
        return SurfaceResult::SurfaceLost;
    if (fLocked)
        return SurfaceResult::SurfaceBusy;
    fLocked = true;
    *bits = fBits;
    *pitch = fPitch;
    return SurfaceResult::Ok;
}

SurfaceResult Surface::Unlock() {
    if (!fLocked)
        return SurfaceResult::NotLocked;
    fLocked = false;
    return SurfaceResult::Ok;
}

bool Surface::RectInside(const SurfaceRect& r) const {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= fWidth &&
           r.bottom <= fHeight;
}

SurfaceResult Surface::ColorFill(const SurfaceRect* rect, uint32_t colour) {
    SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, fWidth, fHeight};
    if (fLost)
        return SurfaceResult::SurfaceLost;
    if (fLocked)
        return SurfaceResult::SurfaceBusy;
    if (!RectInside(r))
        return SurfaceResult::InvalidRect;
    uint32_t bpp = fFormat.BytesPerPixel();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = fBits + ptrdiff_t(y) * fPitch + ptrdiff_t(r.left) * bpp;
        for (int32_t x = r.left; x < r.right; ++x, p += bpp)
            std::memcpy(p, &colour, bpp);
    }
    return SurfaceResult::Ok;
}

void Surface::SetSourceColorKey(uint32_t low, uint32_t high) {
    fHasKey = true;
    fKeyLow = low;
    fKeyHigh = high;
}

SurfaceResult Surface::Blt(const SurfaceRect* dstRect, Surface* source, const SurfaceRect* srcRect,
                           uint32_t flags) {
    if (!source)
        return SurfaceResult::InvalidParams;
    if (fLost || source->fLost)
        return SurfaceResult::SurfaceLost;
    if (fLocked || source->fLocked)
        return SurfaceResult::SurfaceBusy;
    SurfaceRect d = dstRect ? *dstRect : SurfaceRect{0, 0, fWidth, fHeight};
    SurfaceRect s = srcRect ? *srcRect : SurfaceRect{0, 0, source->fWidth, source->fHeight};
    if (!RectInside(d) || !source->RectInside(s))
        return SurfaceResult::InvalidRect;
    if (fFormat.bitCount != source->fFormat.bitCount)
        return SurfaceResult::Unsupported;
    int32_t w = d.right - d.left, h = d.bottom - d.top;
    if (w != s.right - s.left || h != s.bottom - s.top)
        return SurfaceResult::Unsupported; // no stretching here
    if ((flags & kBltKeySource) && !source->fHasKey)
        return SurfaceResult::InvalidParams;

    const uint32_t bpp = fFormat.BytesPerPixel();
    const uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (bpp * 8)) - 1;
    const bool keyed = flags & kBltKeySource;
    const bool mirrorX = flags & kBltMirrorLeftRight;
    const bool mirrorY = flags & kBltMirrorUpDown;
    const uint32_t low = source->fKeyLow & mask, high = source->fKeyHigh & mask;

    // A blit within one surface reads from a copy of the source rows, so overlap is harmless.
    const uint8_t* srcBase = source->fBits + ptrdiff_t(s.top) * source->fPitch + ptrdiff_t(s.left) * bpp;
    ptrdiff_t srcPitch = source->fPitch;
    std::vector<uint8_t> copy;
    if (source == this) {
        size_t rowBytes = size_t(w) * bpp;
        copy.resize(rowBytes * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(copy.data() + size_t(y) * rowBytes, srcBase + y * srcPitch, rowBytes);
        srcBase = copy.data();
        srcPitch = ptrdiff_t(rowBytes);
    }

    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* sp = srcBase + ptrdiff_t(mirrorY ? h - 1 - y : y) * srcPitch;
        uint8_t* dp = fBits + ptrdiff_t(d.top + y) * fPitch + ptrdiff_t(d.left) * bpp;
        if (!keyed && !mirrorX) {
            std::memcpy(dp, sp, size_t(w) * bpp);
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = sp + ptrdiff_t(mirrorX ? w - 1 - x : x) * bpp;
            if (keyed) {
                uint32_t v = LoadPixel(p, bpp);
                if (v >= low && v <= high)
                    continue;
            }
            std::memcpy(dp + ptrdiff_t(x) * bpp, p, bpp);
        }
    }
    return SurfaceResult::Ok;
}

SurfaceResult Surface::Restore() {
    fLost = false;
    return SurfaceResult::Ok;
}

SurfaceResult DrawDevice::GetDisplayMode(int32_t* width, int32_t* height, PixelFormat* format) const {
    if (!width || !height || !format)
        return SurfaceResult::InvalidParams;
    *width = fWidth;
    *height = fHeight;
    *format = fFormat;
    return SurfaceResult::Ok;
}

SurfaceResult DrawDevice::SetDisplayMode(int32_t width, int32_t height, uint32_t bitCount) {
    if (width <= 0 || height <= 0)
        return SurfaceResult::InvalidParams;
    switch (bitCount) {
    case 8:
        fFormat = PixelFormat::Indexed8();
        break;
    case 16:
        fFormat = PixelFormat::Rgb565();
        break;
    case 24:
        fFormat = PixelFormat::Bgr24();
        break;
    case 32:
        fFormat = PixelFormat::Bgrx32();
        break;
    default:
        return SurfaceResult::Unsupported;
    }
    fWidth = width;
    fHeight = height;
    return SurfaceResult::Ok;
}

} // namespace host

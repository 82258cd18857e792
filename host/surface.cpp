/*
 * Keeps pixel rectangles in memory and fills, copies, mirrors and colour-keys them without any
 * stretching or format conversion. A surface either owns its buffer or, as a primary, draws into
 * memory lent by a screen. Public drawing calls check the lost and locked states and the
 * rectangles first, then split the target into visible parts and hand each to an unchecked row
 * routine. Surfaces tied to a screen report what changed afterwards, and Unlock does the same for
 * direct writes. The draw device only records a display mode.
 */
#include "host/surface.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "host/pixel_rows.h"

namespace host {

namespace {

// A clipped copy reaches the screen in at most this many parts.
constexpr int kMaxParts = 16;

// Pitches are rounded up further than a row needs, as display memory often is, so that code
// which assumes width x depth bytes per row shows itself.
constexpr int32_t kPitchAlign = 32;

// Takes one to four bytes; the unread upper bytes stay zero. The bytes 34 12 load as 0x1234, which
// compares directly with a masked key.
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
    // With both sides held to 32768 and at most 4 bytes a pixel, the pitch stays within 131072 and
    // fits the 32-bit field. The buffer size can reach 4 GiB, which is why it is computed in 64
    // bits.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) {
        r = SurfaceResult::InvalidParams;
        return nullptr;
    }
    if (bpp < 1 || bpp > 4 || format.bitCount % 8 != 0) {
        r = SurfaceResult::InvalidPixelFormat;
        return nullptr;
    }
    // Rounds up to the next multiple of 32: 10 pixels of 3 bytes need 30 and get 32, while 11 need
    // 33 and get 64.
    int64_t pitch = (int64_t(width) * bpp + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
    auto* s = new (std::nothrow) Surface;
    // The trailing parentheses zero the buffer, so a new surface starts with every byte 0.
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

Surface* Surface::CreatePrimary(SurfaceScreen* screen, uint8_t* bits, int32_t width, int32_t height,
                                int32_t pitch, const PixelFormat& format) {
    auto* s = new (std::nothrow) Surface;
    if (!s)
        return nullptr;
    // Ownership must be given up before Rebind, which ignores surfaces that own their memory and
    // would leave this one without bits.
    s->fOwnsBits = false;
    s->fScreen = screen;
    s->Rebind(bits, width, height, pitch, format);
    return s;
}

// Points a primary at other screen memory and ends its lost state. The old bits are not freed, as
// they belong to the lender.
void Surface::Rebind(uint8_t* bits, int32_t width, int32_t height, int32_t pitch, const PixelFormat& format) {
    if (fOwnsBits)
        return;
    fBits = bits;
    fWidth = width;
    fHeight = height;
    fPitch = pitch;
    fFormat = format;
    fLost = false;
}

Surface::~Surface() {
    if (fScreen)
        fScreen->Forget(this);
    if (fOwnsBits)
        delete[] fBits;
}

// Clipping needs both a screen and a clipper; otherwise the whole rectangle is the single part.
// Callers loop over the returned count, so a count of 0 draws nothing.
int Surface::Parts(const SurfaceRect& r, SurfaceRect* out, int max) {
    if (fScreen && fClipper)
        return fScreen->VisibleParts(fClipper, r, out, max);
    out[0] = r;
    return 1;
}

// Only one lock can be held at a time, and until Unlock both ColorFill and Blt answer SurfaceBusy,
// also when this surface is the source. Callers must step rows by the returned pitch, not by width
// times depth.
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
    // The lost state is not tested here, so a lock taken before a loss can still be given back.
    if (!fLocked)
        return SurfaceResult::NotLocked;
    fLocked = false;
    // What was written through the lock is not known: the whole screen counts as changed.
    if (fScreen) {
        SurfaceRect all{0, 0, fWidth, fHeight};
        fScreen->Changed(fClipper, all, &all, 1);
    }
    return SurfaceResult::Ok;
}

// Right and bottom are exclusive, so right may equal the width. Empty and reversed rectangles
// fail, which spares the row loops those cases.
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
    // A rectangle that sticks out is refused whole, not trimmed to the surface.
    if (!RectInside(r))
        return SurfaceResult::InvalidRect;
    SurfaceRect parts[kMaxParts];
    int count = Parts(r, parts, kMaxParts);
    for (int i = 0; i < count; ++i)
        FillRect(parts[i], colour);
    if (fScreen)
        fScreen->Changed(fClipper, r, parts, count);
    return SurfaceResult::Ok;
}

// The colour is a raw pixel value whose low bytes are written as they stand: at 16 bits 0xF800
// stores 00 F8. Padding between the row's end and the pitch is left alone.
void Surface::FillRect(const SurfaceRect& r, uint32_t colour) {
    uint32_t bpp = fFormat.BytesPerPixel();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = fBits + ptrdiff_t(y) * fPitch + ptrdiff_t(r.left) * bpp;
        for (int32_t x = r.left; x < r.right; ++x, p += bpp)
            std::memcpy(p, &colour, bpp);
    }
}

// Both ends are inclusive and kept unmasked; CopyRect cuts them to the pixel depth. The key is
// read from the source of a Blt, not from its target.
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
    // Only the depth is compared, not the channel masks: pixels are copied as raw bytes, so a 555
    // source would land unconverted in a 565 target.
    if (fFormat.bitCount != source->fFormat.bitCount)
        return SurfaceResult::Unsupported;
    if (d.right - d.left != s.right - s.left || d.bottom - d.top != s.bottom - s.top)
        return SurfaceResult::Unsupported; // no stretching here
    if ((flags & kBltKeySource) && !source->fHasKey)
        return SurfaceResult::InvalidParams;

    SurfaceRect parts[kMaxParts];
    int count = Parts(d, parts, kMaxParts);
    const int32_t w = d.right - d.left, h = d.bottom - d.top;
    for (int i = 0; i < count; ++i) {
        // Mirrored example: target columns 100 to 200, visible part 100 to 130, source starting at
        // 0. The source starts at 0 + (200 - 130) = 70, and columns 70 to 100, reversed, fill the
        // part just as the unclipped copy would.
        const SurfaceRect& p = parts[i];
        // The source part follows the destination part, from the far side when mirrored.
        int32_t sx =
            (flags & kBltMirrorLeftRight) ? s.left + (d.right - p.right) : s.left + (p.left - d.left);
        int32_t sy = (flags & kBltMirrorUpDown) ? s.top + (d.bottom - p.bottom) : s.top + (p.top - d.top);
        int32_t pw = p.right - p.left, ph = p.bottom - p.top;
        if (pw == w && ph == h)
            CopyRect(d, source, s, flags);
        else
            CopyRect(p, source, SurfaceRect{sx, sy, sx + pw, sy + ph}, flags);
    }
    if (fScreen)
        fScreen->Changed(fClipper, d, parts, count);
    return SurfaceResult::Ok;
}

// Relies on Blt for equal sizes, equal depths and rectangles inside both surfaces; nothing is
// checked again here.
void Surface::CopyRect(const SurfaceRect& d, Surface* source, const SurfaceRect& s, uint32_t flags) {
    const int32_t w = d.right - d.left, h = d.bottom - d.top;
    const uint32_t bpp = fFormat.BytesPerPixel();
    // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. At two
    // bytes the mask is 0xFFFF, so a key given as 0xFFFFF81F still matches the pixel 0xF81F.
    const uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (bpp * 8)) - 1;
    const bool mirrorX = flags & kBltMirrorLeftRight;
    const bool mirrorY = flags & kBltMirrorUpDown;
    const uint32_t low = source->fKeyLow & mask, high = source->fKeyHigh & mask;
    // A key range that holds no value keys nothing.
    const bool keyed = (flags & kBltKeySource) && low <= high;

    PixelWalk walk;
    // An up-down mirror walks the target upwards while the source runs down: with target rows 10
    // to 14, source rows 0, 1, 2, 3 land on 13, 12, 11, 10.
    walk.first = fBits + ptrdiff_t(mirrorY ? d.bottom - 1 : d.top) * fPitch + ptrdiff_t(d.left) * bpp;
    walk.firstStep = mirrorY ? -ptrdiff_t(fPitch) : ptrdiff_t(fPitch);
    walk.second = source->fBits + ptrdiff_t(s.top) * source->fPitch + ptrdiff_t(s.left) * bpp;
    walk.secondStep = source->fPitch;
    walk.width = w;
    walk.height = h;
    walk.depth = int32_t(bpp);

    // Within one surface an opaque straight copy moves rows as memmove does; a keyed or mirrored
    // one whose rectangles overlap reads from a copy of the source, so overlap stays harmless.
    std::vector<uint8_t> copy;
    // Edges are exclusive, so rectangles that merely touch, such as columns 0 to 10 and 10 to 20,
    // do not count as overlapping.
    bool overlapping =
        source == this && d.left < s.right && s.left < d.right && d.top < s.bottom && s.top < d.bottom;
    if (overlapping && (keyed || mirrorX || mirrorY)) {
        size_t rowBytes = size_t(w) * bpp;
        copy.resize(rowBytes * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(copy.data() + size_t(y) * rowBytes, walk.second + y * walk.secondStep, rowBytes);
        walk.second = copy.data();
        // The copy is packed without padding, so its step is the row's byte count instead of the
        // surface pitch.
        walk.secondStep = ptrdiff_t(rowBytes);
    }

    if (!keyed || low == high) {
        CopyPixelRows(walk, keyed ? &low : nullptr, mirrorX);
        return;
    }
    // A key range: every value from low to high is transparent.
    uint8_t* dp = walk.first;
    const uint8_t* sp = walk.second;
    for (int32_t y = 0; y < h; ++y, dp += walk.firstStep, sp += walk.secondStep)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = sp + ptrdiff_t(x) * bpp;
            uint32_t v = LoadPixel(p, bpp);
            // The range is tested on the whole pixel value, not per channel: 0x0000 to 0x001F
            // skips 0x0010 but draws 0x0020.
            if (v >= low && v <= high)
                continue;
            // When mirrored, source column x goes to w - 1 - x: with a width of 4, column 0 lands
            // on 3.
            std::memcpy(dp + ptrdiff_t(mirrorX ? w - 1 - x : x) * bpp, p, bpp);
        }
}

// A surface with a screen leaves the outcome to that screen. Any other just drops the lost mark,
// with its pixels left as they were.
SurfaceResult Surface::Restore() {
    if (fScreen)
        return fScreen->Restore(this);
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

// Any positive size is accepted and merely stored. An unsupported depth returns before a field is
// written, so the previous mode stays complete.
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

// Only checks that a window was given; it is not kept, and the flag is ignored.
SurfaceResult DrawDevice::SetCooperativeLevel(Window* window, bool) {
    return window ? SurfaceResult::Ok : SurfaceResult::InvalidParams;
}

// Always refuses; primaries are made through Surface::CreatePrimary, which needs the screen and
// its memory.
Surface* DrawDevice::CreatePrimarySurface(SurfaceResult* result) {
    if (result)
        *result = SurfaceResult::Unsupported;
    return nullptr;
}

} // namespace host

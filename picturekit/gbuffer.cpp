/*
 * Stores pictures and moves their pixels between buffers, to the screen format and through quarter
 * turns. GBuffer owns one GBufferImp and forwards to it; a process-wide switch, read whenever
 * storage is created, picks plain memory or the Qt-backed kind. Reading is bracketed by Lock and
 * Unlock, writing by BeginDraw and EndDraw, and copies between storages end in StretchCopy, which
 * needs equal depths because it moves bytes without converting. Resizing plain storage or rotating
 * a buffer replaces the pixel memory, so a pointer from GetBits must not be kept across either.
 */
#include "picturekit/gbuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/display/pixel.h"
#include "host/pixel_surface.h"
#include "picturekit/gbuffer_imp_qt.h"

// ---- StretchCopy ----

void StretchCopy(const void* srcBits, const TRect& srcRect, long srcRowBytes, const TRect& srcBounds,
                 void* destBits, const TRect& destRect, long destRowBytes, const TRect& destBounds,
                 short depth, long mode) {
    // Below 8 bits a pixel takes less than a byte, and the byte size b computed further down would
    // be 0.
    if (destRect.width <= 0 || destRect.height <= 0 || !srcBits || !destBits || depth < 8)
        return;
    // The ratios come from the full rectangles, before clipping, so cutting off part of the
    // destination does not change the scale.
    const double rx = double(srcRect.width) / double(destRect.width);
    const double ry = double(srcRect.height) / double(destRect.height);

    // The edges are 64-bit so that position plus size cannot overflow. Only the destination is
    // clipped here; source limits are tested as rows and columns are read.
    int64_t left = std::max<int64_t>(destRect.x, destBounds.x);
    int64_t top = std::max<int64_t>(destRect.y, destBounds.y);
    int64_t right =
        std::min<int64_t>(int64_t(destRect.x) + destRect.width, int64_t(destBounds.x) + destBounds.width);
    int64_t bottom =
        std::min<int64_t>(int64_t(destRect.y) + destRect.height, int64_t(destBounds.y) + destBounds.height);
    if (mode == 1 || right <= left || bottom <= top)
        return;

    const int b = depth / 8;
    const int64_t srcRight = int64_t(srcBounds.x) + srcBounds.width;
    const int64_t srcBottom = int64_t(srcBounds.y) + srcBounds.height;
    // Both pointers stand for pixel (0, 0), so coordinates serve directly as row and column
    // offsets.
    const auto* src = static_cast<const uint8_t*>(srcBits);
    auto* dst = static_cast<uint8_t*>(destBits);

    // Comparing doubles for equality works here, since dividing a number by itself gives exactly
    // 1.
    if (rx == 1.0 && ry == 1.0) {
        // When clipping moved the left edge, the source start moves by the same amount: a
        // destination x of -3 clipped to 0 starts three pixels into the source rectangle.
        int64_t sx = int64_t(srcRect.x) + (left - destRect.x);
        int64_t width = right - left;
        if (sx < 0 || sx >= srcRight)
            return;
        width = std::min(width, srcRight - sx);
        for (int64_t y = top; y < bottom; ++y) {
            int64_t sy = int64_t(srcRect.y) + (y - destRect.y);
            if (sy < 0 || sy >= srcBottom)
                continue;
            // memmove: a buffer may be copied onto itself.
            std::memmove(dst + y * destRowBytes + left * b, src + sy * srcRowBytes + sx * b,
                         size_t(width * b));
        }
        return;
    }

    // Columns advance in fixed point with 8 fraction bits, truncated. Shrinking 4 columns to 3
    // gives step 341, so the positions 0, 341 and 682 pick source columns 0, 1 and 2.
    const int64_t step = int64_t(rx * 256.0);
    for (int64_t y = top; y < bottom; ++y) {
        // Each row is computed afresh from the exact ratio, so no rounding error builds up down
        // the picture.
        int64_t sy = int64_t(std::floor(double(y - destRect.y) * ry)) + srcRect.y;
        if (sy < 0 || sy >= srcBottom)
            continue;
        const uint8_t* srow = src + sy * srcRowBytes;
        uint8_t* drow = dst + y * destRowBytes;
        // Starting at the clipped edge's distance from destRect.x keeps the visible columns the
        // same as they would be without clipping.
        int64_t acc = left * step - int64_t(destRect.x) * step;
        for (int64_t x = left; x < right; ++x, acc += step) {
            int64_t sx = (acc >> 8) + srcRect.x;
            if (sx < 0 || sx >= srcRight)
                continue;
            if (b == 4)
                std::memcpy(drow + x * 4, srow + sx * 4, 4);
            else
                std::memcpy(drow + x * b, srow + sx * b, size_t(b));
        }
    }
}

// ---- GBufferImp ----

GBufferImp::GBufferImp(const TRect& bounds, short depth)
    : fBounds(0, 0, bounds.width, bounds.height), fDepth(depth) {}

// Locks nest: each call adds one and reports success, and each needs its own Unlock.
long GBufferImp::Lock() {
    ++fLockCount;
    return 1;
}

// The count stops at 0, so a surplus Unlock cannot cancel a later Lock. The result is the number
// of locks still held.
long GBufferImp::Unlock() {
    if (fLockCount > 0)
        --fLockCount;
    return fLockCount;
}

void GBufferImp::Resize(const TRect& bounds, short depth) {
    fBounds = bounds;
    fDepth = depth;
}

void GBufferImp::BracketedCopy(GBufferImp* src, GBufferImp* dest, const TRect& srcRect, const TRect& destRect,
                               long mode) {
    if (!src || !dest)
        return;
    // Both brackets are tried before either result is used, and each is closed only if it opened.
    // If one side fails, the other is still left balanced.
    bool drawing = dest->BeginDraw() != 0;
    bool locked = src->Lock() != 0;
    if (drawing && locked && src->GetDepth() == dest->GetDepth())
        StretchCopy(src->GetBits(), srcRect, src->GetRowBytes(), src->GetBounds(), dest->GetBits(), destRect,
                    dest->GetRowBytes(), dest->GetBounds(), dest->GetDepth(), mode);
    if (drawing)
        dest->EndDraw();
    if (locked)
        src->Unlock();
}

// ---- GBufferImpNormal ----

GBufferImpNormal::GBufferImpNormal(const TRect& bounds, short depth) : GBufferImp(bounds, depth) {
    Allocate();
}

GBufferImpNormal::~GBufferImpNormal() {
    host::DisposePixelSurface(fSurface);
}

// The old surface goes first, so the picture's contents do not survive a resize. Clearing the
// fields before the checks means that an empty size or a failed creation leaves null bits and zero
// sizes, not pointers into released memory.
void GBufferImpNormal::Allocate() {
    host::DisposePixelSurface(fSurface);
    fSurface = nullptr;
    fBits = nullptr;
    fRowBytes = 0;
    fDataSize = 0;
    if (fBounds.width <= 0 || fBounds.height <= 0)
        return;
    if (host::CreatePixelSurface(&fSurface, fBounds.width, fBounds.height, fDepth, 4) != host::kSurfaceNoErr)
        return;
    // The bits belong to the surface and go away with it; fBits is only a shortcut.
    fBits = fSurface->bits;
    fRowBytes = fSurface->rowBytes;
    fDataSize = long(fSurface->dataSize);
}

void GBufferImpNormal::Resize(const TRect& bounds, short depth) {
    // The base call must come first, because Allocate takes its size and depth from the fields it
    // sets.
    GBufferImp::Resize(bounds, depth);
    Allocate();
}

void GBufferImpNormal::CopyTo(GBufferImp* dest, const TRect& srcRect, const TRect& destRect, long mode) {
    BracketedCopy(this, dest, srcRect, destRect, mode);
}

void GBufferImpNormal::CopyFrom(GBufferImp* src, const TRect& srcRect, const TRect& destRect, long mode) {
    BracketedCopy(src, this, srcRect, destRect, mode);
}

// Plain storage produces no JPEG: the outputs are cleared and 0 is returned.
long GBufferImpNormal::CompressJPEG(void** data, long* size) {
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    return 0;
}

// ---- GBuffer ----

namespace {

// The switch affects storage created after it is set; existing buffers keep their kind until
// Rotate90 builds them a new one.
bool sUsePlainMemory = false;

// Rows of a picture (1 to 4 bytes a pixel) into the screen format, through the engine's own
// converters, so the bytes written always match the screen's pixel size.
bool ConvertToScreen(int srcBytes, const void* src, void* dest, long width) {
    using Converter = void (*)(const void*, void*, int32_t);
    // The row is the source's bytes a pixel minus 1, the column the screen's. The diagonal is null
    // because equal sizes are copied before the table is used.
    static const Converter kTable[4][4] = {
        {nullptr, ConvertRow8To16, ConvertRow8To24, ConvertRow8To32},
        {ConvertRow16To8, nullptr, ConvertRow16To24, ConvertRow16To32},
        {ConvertRow24To8, ConvertRow24To16, nullptr, ConvertRow24To32},
        {ConvertRow32To8, ConvertRow32To16, ConvertRow32To24, nullptr},
    };
    // Despite its name the value is used as bytes a pixel, 1 to 4, not bits.
    const int destBytes = gScreenDepth;
    if (srcBytes < 1 || srcBytes > 4 || destBytes < 1 || destBytes > 4)
        return false;
    if (srcBytes == destBytes) {
        std::memcpy(dest, src, size_t(width) * size_t(srcBytes));
        return true;
    }
    // Pictures are packed in the layout the engine settled on at start-up (gScreen565).
    if (destBytes == 2 && srcBytes >= 3) {
        // Source pixels lie blue first, hence the reversed indexes. Stepping by srcBytes lets one
        // loop serve 3-byte and 4-byte pixels, the fourth byte being ignored.
        const auto* s = static_cast<const uint8_t*>(src);
        auto* d = static_cast<uint16_t*>(dest);
        for (long i = 0; i < width; ++i, s += srcBytes)
            d[i] = Pack16(s[2], s[1], s[0], gScreen565);
        return true;
    }
    kTable[srcBytes - 1][destBytes - 1](src, dest, int32_t(width));
    return true;
}

} // namespace

void GBuffer::SetUsePlainMemory(bool on) {
    sUsePlainMemory = on;
}
bool GBuffer::GetUsePlainMemory() {
    return sUsePlainMemory;
}

GBufferImp* GBuffer::CreateImp() {
    if (sUsePlainMemory)
        return new GBufferImpNormal;
    GBufferImpQt* imp = new GBufferImpQt;
    if (imp)
        imp->SetUseQuickDrawCopy(false);
    return imp;
}

GBufferImp* GBuffer::CreateImp(const TRect& bounds, short depth) {
    if (sUsePlainMemory)
        return new GBufferImpNormal(bounds, depth);
    GBufferImpQt* imp = new GBufferImpQt(bounds, depth);
    if (imp)
        imp->SetUseQuickDrawCopy(false);
    return imp;
}

GBuffer::GBuffer() : fImp(CreateImp()) {}
GBuffer::GBuffer(const TRect& bounds, short depth) : fImp(CreateImp(bounds, depth)) {}
// The buffer takes over the storage it is given and deletes it in the destructor.
GBuffer::GBuffer(GBufferImp* storage) : fImp(storage) {}
GBuffer::~GBuffer() {
    delete fImp;
}

void GBuffer::SetImp(GBufferImp* storage) {
    // Without this test, setting the current storage again would delete it and keep the dead
    // pointer.
    if (storage == fImp)
        return;
    delete fImp;
    fImp = storage;
}

TPoint* GBuffer::GetSize(TPoint* size) {
    if (!size)
        return size;
    size->x = GetWidth();
    size->y = GetHeight();
    return size;
}

long GBuffer::GetImageData(void* dest, long destRowBytes) {
    if (!fImp)
        throw -1;
    // The rectangle starts at (0, 0) whatever the origin of the storage's bounds, since pixel
    // offsets count from there.
    TRect all(0, 0, fImp->GetBounds().width, fImp->GetBounds().height);
    return GetImageData(dest, destRowBytes, &all);
}

long GBuffer::GetImageData(void* dest, long destRowBytes, const TRect* rect) {
    if (!fImp)
        throw -1;
    if (!rect || !dest)
        return 0;
    if (!fImp->Lock())
        return 0;
    const int bytes = fImp->GetDepth() / 8;
    const short depth = fImp->GetDepth();
    // Only the part of rect inside the picture is read.
    TRect area;
    TRect(0, 0, fImp->GetBounds().width, fImp->GetBounds().height).Intersection(area, *rect);
    const auto* src = static_cast<const uint8_t*>(fImp->GetBits());
    if (src && area.width > 0 && area.height > 0 &&
        (depth == 8 || depth == 16 || depth == 24 || depth == 32)) {
        auto* out = static_cast<uint8_t*>(dest);
        // The clipped area is written from the start of dest. A rect with x = -2 and width 5
        // yields 3 pixels a row, beginning at output column 0.
        for (int32_t row = 0; row < area.height; ++row) {
            const uint8_t* s = src + int64_t(area.y + row) * fImp->GetRowBytes() + int64_t(area.x) * bytes;
            // Refusal depends only on the two pixel sizes, which are the same for each row, so the
            // first refusal ends the loop.
            if (!ConvertToScreen(bytes, s, out + int64_t(row) * destRowBytes, area.width))
                break;
        }
    }
    fImp->Unlock();
    // A result of 1 says that the storage could be locked, not that pixels were written: an empty
    // area also ends here.
    return 1;
}

bool GBuffer::Rotate90(bool clockwise) {
    if (!fImp)
        return false;
    const int32_t w = fImp->GetBounds().width, h = fImp->GetBounds().height;
    const short depth = fImp->GetDepth();
    if (w <= 0 || h <= 0 || depth < 8)
        return false;
    GBufferImp* rotated = CreateImp(TRect(0, 0, h, w), depth);
    if (!rotated)
        return false;
    fImp->Lock();
    rotated->BeginDraw();
    const auto* src = static_cast<const uint8_t*>(fImp->GetBits());
    auto* dst = static_cast<uint8_t*>(rotated->GetBits());
    // The new storage may have failed to allocate, so its bits and swapped size are checked before
    // any pixel is copied.
    const bool ok = src && dst && rotated->GetBounds().width == h && rotated->GetBounds().height == w;
    if (ok) {
        const int b = depth / 8;
        const long srb = fImp->GetRowBytes(), drb = rotated->GetRowBytes();
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // In a picture 3 wide and 2 high, the top left pixel goes to (1, 0), the top right
                // corner, when clockwise, and to (0, 2), the bottom left, otherwise.
                int32_t dx = clockwise ? h - 1 - y : y;
                int32_t dy = clockwise ? x : w - 1 - x;
                std::memcpy(dst + int64_t(dy) * drb + int64_t(dx) * b,
                            src + int64_t(y) * srb + int64_t(x) * b, size_t(b));
            }
        }
    }
    // Both brackets are closed before either storage can be deleted below.
    fImp->Unlock();
    rotated->EndDraw();
    if (!ok) {
        delete rotated;
        return false;
    }
    // The original is given up only once the turned copy is complete; on each failure path above
    // it stays in place.
    delete fImp;
    fImp = rotated;
    return true;
}

bool GBuffer::HasStorage() {
    return fImp && fImp->HasStorage();
}

long GBuffer::GetWidth() const {
    return fImp ? fImp->GetBounds().width : 0;
}
long GBuffer::GetHeight() const {
    return fImp ? fImp->GetBounds().height : 0;
}

// A reference needs a real rectangle behind it, so missing storage throws a plain int here. The
// overload below reports an empty rectangle instead.
const TRect& GBuffer::GetBounds() const {
    if (!fImp)
        throw -1;
    return fImp->GetBounds();
}

void GBuffer::GetBounds(TRect& out) const {
    if (fImp)
        out = fImp->GetBounds();
    else
        out.Set(0, 0, 0, 0);
}

short GBuffer::GetDepth() const {
    return fImp ? fImp->GetDepth() : 0;
}
long GBuffer::GetRowBytes() const {
    return fImp ? fImp->GetRowBytes() : 0;
}
void* GBuffer::GetBits() const {
    return fImp ? fImp->GetBits() : nullptr;
}
long GBuffer::GetDataSize() const {
    return fImp ? fImp->GetDataSize() : 0;
}
bool GBuffer::IsLocked() const {
    return fImp && fImp->GetLockCount() > 0;
}
bool GBuffer::IsDrawing() const {
    return fImp && fImp->IsDrawing();
}

void GBuffer::Resize(const TRect& bounds, short depth) {
    if (fImp)
        fImp->Resize(bounds, depth);
}

bool GBuffer::Lock() {
    return fImp && fImp->Lock() != 0;
}

void GBuffer::Unlock() {
    if (fImp)
        fImp->Unlock();
}

bool GBuffer::BeginDraw() {
    return fImp && fImp->BeginDraw() != 0;
}

void GBuffer::EndDraw() {
    if (fImp)
        fImp->EndDraw();
}

void GBuffer::CopyTo(GBuffer& dest, const TRect& srcRect, const TRect& destRect, long mode) {
    if (fImp && dest.fImp)
        fImp->CopyTo(dest.fImp, srcRect, destRect, mode);
}

void GBuffer::CopyFrom(GBuffer& src, const TRect& srcRect, const TRect& destRect, long mode) {
    if (fImp && src.fImp)
        fImp->CopyFrom(src.fImp, srcRect, destRect, mode);
}

long GBuffer::CompressJPEG(void** data, long* size) {
    // Clearing the outputs here gives the caller defined values even when there is no storage to
    // forward to.
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    return fImp ? fImp->CompressJPEG(data, size) : 0;
}

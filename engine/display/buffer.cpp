/*
 * Implements pixel buffers in the screen format: creating, copying, filling, image loading,
 * overlap tests and single pixels. TBuffer gives out its pixel memory only while locked, so its
 * operations lock, fetch the pointer, test it for null, work and unlock. Rectangles are checked
 * with Contains first, as the blit kernels do not clip. Buffer-to-buffer copies meet in the
 * source's drawing methods, which hand over to the destination when that has no data.
 * TCommonBuffer is a shell around an implementation chosen at construction, to which it forwards
 * the operations it overrides.
 */
#include "engine/display/buffer.h"

#include <cstring>

#include "engine/core/debug.h"
#include "engine/display/blit.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/palette_buffer.h"

namespace {

// Set while a copy is handed to a destination without data; a destination whose CopyFrom asks
// the source's DrawTo again then ends the round instead of calling back without end.
bool sHandingOver = false;

// Buffers larger than this in either direction are refused rather than sized in overflowing
// arithmetic.
constexpr int32_t kMaxBufferSide = 32768;

} // namespace

TBuffer::TBuffer() = default;

TBuffer::~TBuffer() {
    FreeBits();
}

void TBuffer::FreeBits() {
    // Memory set through SetBits is only forgotten, not freed. Both fields are cleared afterwards,
    // so a second call does nothing.
    if (fOwnsBits && fBits)
        FreeMemory(fBits);
    fBits = nullptr;
    fOwnsBits = false;
}

bool TBuffer::IsType(uint32_t code) {
    return code == FourCC("BFFR");
}

// Drops the old pixels before anything else, so a refused size leaves an empty buffer with zero
// bounds, not the previous picture. The fHasData flag is not changed here.
void TBuffer::Create(int32_t width, int32_t height) {
    FreeBits();
    fBounds = TRect();
    fRowBytes = 0;
    if (width <= 0 || height <= 0 || width > kMaxBufferSide || height > kMaxBufferSide)
        return;
    fBounds = TRect(0, 0, width, height);
    // Rows are padded to a multiple of 4 bytes: 5 pixels at depth 3 take 15 bytes and get 16.
    fRowBytes = (width * gScreenDepth + 3) & ~3;
    unsigned long size = (unsigned long)fRowBytes * (unsigned long)height;
    void* bits = AllocateMemory(size);
    // Here the new bounds are already set while fBits is null. The null tests after Lock in the
    // operations below cover this state.
    if (!bits)
        return;
    // New pixels start black everywhere, narrow buffers included (the word fill skips those).
    std::memset(bits, 0, size);
    fBits = bits;
    fOwnsBits = true;
}

bool TBuffer::Contains(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Adding in 64 bits keeps x + w from wrapping for large arguments. An empty rectangle passes,
    // even one starting right at the edge; the copy and overlap kernels then do nothing with it.
    int64_t width = GetWidth(), height = GetHeight();
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t(x) + w <= width && int64_t(y) + h <= height;
}

void TBuffer::SoftwareCopy(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                           int32_t h, bool transparent, const TPixel* key, bool flipH, bool flipV) {
    // Nothing clips here; a rectangle that leaves either buffer is refused so that it cannot
    // write outside the pixel memory.
    if (!Contains(sx, sy, w, h) || !dest->Contains(dx, dy, w, h))
        return;
    TRect srcRect(sx, sy, w, h), dstRect(dx, dy, w, h);
    // Both buffers are locked before either pointer is fetched, because GetBits answers null on an
    // unlocked TBuffer, and both are unlocked only after the copy. That order also matters when a
    // buffer is copied onto itself.
    dest->Lock();
    Lock();
    void* d = dest->GetBits();
    void* s = GetBits();
    if (d && s)
        CopyRectFor(transparent, flipH, flipV, d, dest->GetRowBytes(), &dstRect, s, GetRowBytes(), &srcRect,
                    key);
    dest->Unlock();
    Unlock();
}

void TBuffer::DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     bool transparent, const TPixel* key, bool flipH, bool flipV) {
    if (!dest)
        return;
    // With data on both sides the pixels are copied here. Without data in the destination, the
    // destination gets one chance to do the copy itself; without data in the source alone, only
    // the message below is printed.
    bool mine = HasData(), theirs = dest->HasData();
    if (mine && theirs) {
        SoftwareCopy(dest, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
        return;
    }
    if (!theirs) {
        if (!sHandingOver) {
            // With the base CopyFrom the call comes straight back to this DrawTo, finds the flag
            // set and ends after the messages. The flag is shared by the whole file, so any other
            // copy into a buffer without data made during the hand-over is not handed on either.
            sHandingOver = true;
            dest->CopyFrom(this, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
            sHandingOver = false;
        }
        // Printed after a hand-over as well, whatever CopyFrom did, so the message tells the state
        // of the destination and not that the copy failed.
        DebugPrintf("destination does not have data");
    }
    if (!mine)
        DebugPrintf("we do not have data");
}

// Works like DrawTo with the whole source as the rectangle, but hands over to CopyAllFrom, so the
// destination still sees it as a copy of everything.
void TBuffer::DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                        bool flipH, bool flipV) {
    if (!dest)
        return;
    bool mine = HasData(), theirs = dest->HasData();
    if (mine && theirs) {
        SoftwareCopy(dest, dx, dy, 0, 0, GetWidth(), GetHeight(), transparent, key, flipH, flipV);
        return;
    }
    if (!theirs) {
        if (!sHandingOver) {
            sHandingOver = true;
            dest->CopyAllFrom(this, dx, dy, transparent, key, flipH, flipV);
            sHandingOver = false;
        }
        DebugPrintf("destination does not have data");
    }
    if (!mine)
        DebugPrintf("we do not have data");
}

void TBuffer::CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       bool transparent, const TPixel* key, bool flipH, bool flipV) {
    // Only exact zeros end here; negative sizes travel on and are refused by Contains in
    // SoftwareCopy.
    if (!src || w == 0 || h == 0)
        return;
    // The source does the work, which gives its class a say in how it is drawn.
    src->DrawTo(this, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
}

void TBuffer::CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                          bool flipH, bool flipV) {
    if (src)
        src->DrawAllTo(this, dx, dy, transparent, key, flipH, flipV);
}

void TBuffer::CopyFromBits(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                           int32_t srcRowBytes, const void* srcBits, bool flipH, bool flipV) {
    // Only the destination rectangle can be checked. The caller must make sure that the source
    // rectangle lies inside srcBits at the given row size and that the pixels have the screen's
    // depth.
    if (!HasData() || !srcBits || !Contains(dx, dy, w, h))
        return;
    TRect srcRect(sx, sy, w, h), dstRect(dx, dy, w, h);
    Lock();
    // The null key is fine because the copy is opaque; a keyed one would draw nothing without it.
    if (void* d = GetBits())
        CopyRectFor(false, flipH, flipV, d, GetRowBytes(), &dstRect, srcBits, srcRowBytes, &srcRect, nullptr);
    Unlock();
}

void TBuffer::Fill(const TPixel* pixel) {
    if (!HasData() || !pixel)
        return;
    // The fill rule of the kernel applies: a buffer narrower than 4 pixels is left unchanged.
    TRect bounds(0, 0, GetWidth(), GetHeight());
    Lock();
    if (void* bits = GetBits())
        FillPixelRect(bits, GetRowBytes(), &bounds, pixel);
    Unlock();
}

namespace {

// Loads an image into a buffer: a buffer without memory, or one too small for the picture, is
// (re)created at the picture's size first.
int LoadImageInto(TBuffer* buffer, TImage* image, bool framed, int32_t frame) {
    if (!image)
        return 0;
    TPoint size;
    image->GetSize(&size);
    // Locked only to ask whether there is pixel memory, and unlocked again before Create may
    // replace it.
    buffer->Lock();
    bool hasBits = buffer->GetBits() != nullptr;
    buffer->Unlock();
    // A buffer that is large enough keeps its size: a 16 x 16 picture loaded into a 20 x 20 buffer
    // does not shrink it. If either side is too small, both are set to the picture's size and the
    // old pixels are lost.
    if (!hasBits || buffer->GetWidth() < size.x || buffer->GetHeight() < size.y)
        buffer->Create(size.x, size.y);
    // Such a buffer is only sized; the answer is 1 although no pixels were loaded.
    if (!buffer->HasData())
        return 1;
    buffer->Lock();
    // Fetched anew, since Create may have allocated other memory since the first look.
    void* bits = buffer->GetBits();
    int ok = 0;
    if (bits)
        ok = framed ? image->GetImageData(bits, buffer->GetRowBytes(), frame)
                    : image->GetImageData(bits, buffer->GetRowBytes());
    buffer->Unlock();
    return ok ? 1 : 0;
}

} // namespace

int TBuffer::LoadFromImageFrame(TImage* image, int32_t frame) {
    return LoadImageInto(this, image, true, frame);
}

int TBuffer::LoadFromImage(TImage* image) {
    // The 0 is a filler: with framed false the frame number is not used.
    return LoadImageInto(this, image, false, 0);
}

int TBuffer::Overlaps(const TRect* ownRect, TBuffer* other, const TRect* otherRect, const TPixel* key,
                      bool flipH, bool flipV) {
    if (!other || !ownRect || !otherRect || !HasData() || !other->HasData())
        return 0;
    // The rectangles are checked against their own buffers only. Different sizes or a null key are
    // left to the kernel, which answers 0 for both.
    if (!Contains(ownRect->x, ownRect->y, ownRect->width, ownRect->height) ||
        !other->Contains(otherRect->x, otherRect->y, otherRect->width, otherRect->height))
        return 0;
    Lock();
    other->Lock();
    int result = 0;
    const void* a = GetBits();
    const void* b = other->GetBits();
    if (a && b)
        result = PixelRectsOverlapFor(flipH, flipV, a, GetRowBytes(), ownRect, b, other->GetRowBytes(),
                                      otherRect, key);
    other->Unlock();
    Unlock();
    return result;
}

// Single pixels: a point outside the buffer reads as the zero pixel and writes nothing.
void TBuffer::GetPixel(int32_t x, int32_t y, TPixel& pixel) {
    // Leaves pixel untouched for a point outside, so the caller's old value stays in it. GetValue
    // relies on this by starting from gZeroPixel.
    if (!HasData() || !Contains(x, y, 1, 1))
        return;
    Lock();
    if (auto* bits = static_cast<uint8_t*>(GetBits()))
        ReadPixelInto(bits + int64_t(y) * GetRowBytes() + int64_t(x) * gScreenDepth, pixel);
    Unlock();
}

TPixel TBuffer::GetValue(int32_t x, int32_t y) {
    TPixel pixel = gZeroPixel;
    GetPixel(x, y, pixel);
    return pixel;
}

void TBuffer::SetPixel(int32_t x, int32_t y, const TPixel& pixel) {
    if (!HasData() || !Contains(x, y, 1, 1))
        return;
    Lock();
    if (auto* bits = static_cast<uint8_t*>(GetBits()))
        WritePixel(bits + int64_t(y) * GetRowBytes() + int64_t(x) * gScreenDepth, pixel);
    Unlock();
}

TPoint TBuffer::GetSize() {
    return TPoint{fBounds.width, fBounds.height};
}
int32_t TBuffer::GetWidth() {
    return fBounds.width;
}
int32_t TBuffer::GetHeight() {
    return fBounds.height;
}
TRect TBuffer::GetBounds() {
    return fBounds;
}
void TBuffer::Lock() {
    SetState(kBufferLocked);
}
void TBuffer::Unlock() {
    ClearState(kBufferLocked);
}
// Reports a flag set by hand, not whether there is pixel memory. That is why the operations test
// both this and the pointer from GetBits.
int32_t TBuffer::HasData() {
    return fHasData;
}
int32_t TBuffer::SetHasData(int32_t flag) {
    return fHasData = flag;
}
// A pointer obtained here should not be kept past Unlock, and Create or SetBits replaces the
// memory behind it.
void* TBuffer::GetBits() {
    return IsLocked() ? fBits : nullptr;
}
void* TBuffer::SetBits(void* bits) {
    // Frees memory the buffer owns and clears fOwnsBits, so the new memory stays the caller's to
    // free. Bounds and row size do not change and have to match the new memory.
    FreeBits();
    return fBits = bits;
}
int32_t TBuffer::GetRowBytes() {
    return fRowBytes;
}
int32_t TBuffer::SetRowBytes(int32_t rowBytes) {
    return fRowBytes = rowBytes;
}
uint32_t TBuffer::GetKind() {
    return fKind;
}
uint32_t TBuffer::SetKind(uint32_t kind) {
    return fKind = kind;
}

// ---- TCommonBuffer: every operation goes to the owned system buffer.

TCommonBuffer::TCommonBuffer() {
    fKind = FourCC("CMBF");
    fHasData = 1;
    // The choice is made once; a later change of gUseDirectDraw does not affect existing buffers.
    // The implementation is owned and deleted by the destructor.
    fImplementation = gUseDirectDraw ? NewSystemBuffer() : new TPaletteBuffer;
}

TCommonBuffer::~TCommonBuffer() {
    delete fImplementation;
}

bool TCommonBuffer::IsType(uint32_t code) {
    // Answers to its own code and to those of the implementation, so a caller can ask the shell
    // what kind of buffer is inside.
    if (code == FourCC("CMBF"))
        return true;
    return fImplementation ? fImplementation->IsType(code) : TBuffer::IsType(code);
}

void TCommonBuffer::Create(int32_t width, int32_t height) {
    if (!fImplementation)
        return;
    fImplementation->Create(width, height);
    // Reads the size back instead of using the arguments, because a request may be refused:
    // TBuffer::Create, for one, turns a width of 40000 into an empty buffer.
    fBounds = TRect(0, 0, fImplementation->GetWidth(), fImplementation->GetHeight());
}

void TCommonBuffer::DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                           int32_t h, bool transparent, const TPixel* key, bool flipH, bool flipV) {
    // From here on the implementation is the source, so the destination deals with the inner
    // buffer and not with this shell.
    if (fImplementation)
        fImplementation->DrawTo(dest, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
}

void TCommonBuffer::DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                              bool flipH, bool flipV) {
    if (fImplementation)
        fImplementation->DrawAllTo(dest, dx, dy, transparent, key, flipH, flipV);
}

void TCommonBuffer::CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                             int32_t h, bool transparent, const TPixel* key, bool flipH, bool flipV) {
    // The inner buffer becomes the destination that the source draws to.
    if (fImplementation)
        fImplementation->CopyFrom(src, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
}

void TCommonBuffer::CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                                bool flipH, bool flipV) {
    if (fImplementation)
        fImplementation->CopyAllFrom(src, dx, dy, transparent, key, flipH, flipV);
}

void TCommonBuffer::Fill(const TPixel* pixel) {
    if (fImplementation)
        fImplementation->Fill(pixel);
}

int TCommonBuffer::LoadFromImage(TImage* image) {
    if (!fImplementation)
        return 0;
    int result = fImplementation->LoadFromImage(image);
    // Loading may have recreated the inner buffer at the picture's size, so the bounds are
    // refreshed whatever the result was.
    fBounds = TRect(0, 0, fImplementation->GetWidth(), fImplementation->GetHeight());
    return result;
}

int TCommonBuffer::Overlaps(const TRect* ownRect, TBuffer* other, const TRect* otherRect, const TPixel* key,
                            bool flipH, bool flipV) {
    return fImplementation ? fImplementation->Overlaps(ownRect, other, otherRect, key, flipH, flipV) : 0;
}

void TCommonBuffer::GetPixel(int32_t x, int32_t y, TPixel& pixel) {
    if (fImplementation)
        fImplementation->GetPixel(x, y, pixel);
}

TPixel TCommonBuffer::GetValue(int32_t x, int32_t y) {
    // Without an implementation the answer is the zero pixel, the same as for a point outside a
    // buffer.
    return fImplementation ? fImplementation->GetValue(x, y) : gZeroPixel;
}

void TCommonBuffer::SetPixel(int32_t x, int32_t y, const TPixel& pixel) {
    if (fImplementation)
        fImplementation->SetPixel(x, y, pixel);
}

TPoint TCommonBuffer::GetSize() {
    return fImplementation ? fImplementation->GetSize() : TPoint{};
}
int32_t TCommonBuffer::GetWidth() {
    // Asks the implementation and not fBounds, so the size is right even if the inner buffer was
    // resized without passing through this shell.
    return fImplementation ? fImplementation->GetWidth() : 0;
}
int32_t TCommonBuffer::GetHeight() {
    return fImplementation ? fImplementation->GetHeight() : 0;
}
TRect TCommonBuffer::GetBounds() {
    return fImplementation ? fImplementation->GetBounds() : TRect();
}

void TCommonBuffer::Lock() {
    // The lock is placed on the inner buffer, the one whose GetBits is asked below. The shell's
    // own locked state is not changed.
    if (fImplementation)
        fImplementation->Lock();
}

void TCommonBuffer::Unlock() {
    if (fImplementation)
        fImplementation->Unlock();
}

int32_t TCommonBuffer::HasData() {
    // The value 1 that the constructor put in the shell's fHasData is not consulted here; copies
    // go by the flag of the implementation.
    return fImplementation ? fImplementation->HasData() : 0;
}
void* TCommonBuffer::GetBits() {
    return fImplementation ? fImplementation->GetBits() : nullptr;
}
void* TCommonBuffer::SetBits(void* bits) {
    // The memory goes to the inner buffer, whose rules on ownership apply; the shell keeps no
    // pointer of its own.
    return fImplementation ? fImplementation->SetBits(bits) : nullptr;
}
int32_t TCommonBuffer::GetRowBytes() {
    return fImplementation ? fImplementation->GetRowBytes() : 0;
}
int32_t TCommonBuffer::SetRowBytes(int32_t rowBytes) {
    return fImplementation ? fImplementation->SetRowBytes(rowBytes) : 0;
}

void TCommonBuffer::SetPalette(TPalette* palette) {
    // What this and the calls below achieve depends on the implementation chosen at construction;
    // without one they do nothing or answer null.
    if (fImplementation)
        fImplementation->SetPalette(palette);
}

void TCommonBuffer::CreateDirectDraw(TWindow* window) {
    if (fImplementation)
        fImplementation->CreateDirectDraw(window);
}

void TCommonBuffer::ReleaseDirectDraw() {
    if (fImplementation)
        fImplementation->ReleaseDirectDraw();
}

TDCHandle TCommonBuffer::GetDC() {
    return fImplementation ? fImplementation->GetDC() : nullptr;
}
TDCHandle TCommonBuffer::SetDC(TDCHandle dc) {
    return fImplementation ? fImplementation->SetDC(dc) : nullptr;
}

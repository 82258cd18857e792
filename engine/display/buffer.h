// Pixel buffers: TBuffer, a rectangle of pixels in the screen format drawn by software;
// TSystemBuffer, the base of buffers living in a system surface; and TCommonBuffer, the facade
// that owns one system buffer and forwards to it. A copy is asked of the source (DrawTo) or of
// the destination (CopyFrom, which asks the source). Nothing clips: callers clip first.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/fourcc.h"
#include "engine/display/pixel.h"

class TImage;
class TPalette;
class TWindow;

// State bit of a locked buffer.
constexpr uint32_t kBufferLocked = 0x800;

class TBuffer : public TBase {
public:
    TBuffer();
    ~TBuffer() override;
    // Copying is deleted because fBits is a raw pointer: a memberwise copy would leave two buffers
    // with the same pixels and the same fOwnsBits flag.
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    virtual bool IsType(uint32_t code);
    // Rows are padded to a multiple of four bytes, so five 2-byte pixels need 10 bytes and get 12.
    // Pixels start at zero, and a negative size leaves the buffer without any.
    virtual void Create(int32_t width, int32_t height);
    // One w and h serve both sides, so a copy never scales. A flip mirrors the picture inside the
    // rectangle: with flipH and a key, a row of 1, key, 3 lands as 3, untouched, 1. The key may be
    // null while transparent is false.
    virtual void DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                        bool transparent, const TPixel* key, bool flipH, bool flipV);
    virtual void DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                           bool flipH, bool flipV);
    virtual void CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                          bool transparent, const TPixel* key, bool flipH, bool flipV);
    virtual void CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                             bool flipH, bool flipV);
    // The row length counts bytes, not pixels: a source row of four 2-byte pixels has a
    // srcRowBytes of 8.
    virtual void CopyFromBits(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                              int32_t srcRowBytes, const void* srcBits, bool flipH, bool flipV);
    virtual void Fill(const TPixel* pixel);
    virtual int LoadFromImageFrame(TImage* image, int32_t frame);
    // Returns 1 on success and 0 for a null or unloadable image. A picture larger than the buffer
    // recreates it; a smaller one is written in place, so the old size and the pixels beyond the
    // picture stay.
    virtual int LoadFromImage(TImage* image);
    // Compares pixels, not just rectangles: the answer is 1 when both buffers have a non-key pixel
    // at the same place. Single pixels at columns 0 and 3 of two four-wide rows meet only with
    // flipH.
    virtual int Overlaps(const TRect* ownRect, TBuffer* other, const TRect* otherRect, const TPixel* key,
                         bool flipH, bool flipV);
    virtual void GetPixel(int32_t x, int32_t y, TPixel& pixel);
    // A point outside the buffer reads as zero, and so does every point of a buffer marked as
    // having no data.
    virtual TPixel GetValue(int32_t x, int32_t y);
    virtual void SetPixel(int32_t x, int32_t y, const TPixel& pixel);
    virtual TPoint GetSize();
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    virtual TRect GetBounds();
    // The lock is one state bit, not a count: after two Lock calls a single Unlock releases the
    // buffer, and GetBits answers null again.
    virtual void Lock();
    virtual void Unlock();
    virtual int32_t HasData();
    // Clearing the flag hides the pixels without erasing them; setting it back to 1 makes the same
    // pixels readable again.
    virtual int32_t SetHasData(int32_t flag);
    virtual void* GetBits();
    virtual void* SetBits(void* bits);
    virtual int32_t GetRowBytes();
    virtual int32_t SetRowBytes(int32_t rowBytes);
    virtual uint32_t GetKind();
    virtual uint32_t SetKind(uint32_t kind);

    bool IsLocked() const { return (fState & kBufferLocked) != 0; }

protected:
    // Whether the rectangle lies inside this buffer's bounds.
    bool Contains(int32_t x, int32_t y, int32_t w, int32_t h);
    // The software copy of DrawTo and DrawAllTo between two buffers that both have data.
    void SoftwareCopy(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      bool transparent, const TPixel* key, bool flipH, bool flipV);
    void FreeBits();

    TRect fBounds;
    uint32_t fKind = FourCC("BFFR");
    void* fBits = nullptr;
    int32_t fHasData = 1;
    int32_t fRowBytes = 0;
    bool fOwnsBits = false;
};

// A handle of the system's drawing context (the window's or the canvas's).
using TDCHandle = void*;

// Members redeclared as pure here have a TBuffer version, which a concrete system buffer therefore
// cannot inherit by accident. Those left out, such as Fill and GetPixel, fall back to TBuffer's
// code unless overridden.
class TSystemBuffer : public TBuffer {
public:
    TSystemBuffer() = default;

    bool IsType(uint32_t code) override = 0;
    void Create(int32_t width, int32_t height) override = 0;
    void DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                bool transparent, const TPixel* key, bool flipH, bool flipV) override = 0;
    void DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                   bool flipV) override = 0;
    // Answers 0, the failure result, whatever the frame; TCommonBuffer inherits this.
    int LoadFromImageFrame(TImage*, int32_t) override { return 0; }
    int LoadFromImage(TImage* image) override = 0;
    void Lock() override = 0;
    void Unlock() override = 0;
    virtual void SetPalette(TPalette* palette) = 0;
    virtual TPalette* GetPalette() { return fPalette; }
    virtual void CreateDirectDraw(TWindow* window) = 0;
    virtual void ReleaseDirectDraw() = 0;
    virtual TDCHandle GetDC() { return fDC; }
    // Returns the handle just stored, not the previous one, so a caller that must put the old
    // handle back has to ask GetDC first.
    virtual TDCHandle SetDC(TDCHandle dc) { return fDC = dc; }

protected:
    TPalette* fPalette = nullptr;
    TDCHandle fDC = nullptr;
};

class TCommonBuffer : public TSystemBuffer {
public:
    TCommonBuffer();
    ~TCommonBuffer() override;

    bool IsType(uint32_t code) override;
    void Create(int32_t width, int32_t height) override;
    void DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                   bool flipV) override;
    void CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                     bool flipV) override;
    void Fill(const TPixel* pixel) override;
    int LoadFromImage(TImage* image) override;
    int Overlaps(const TRect* ownRect, TBuffer* other, const TRect* otherRect, const TPixel* key, bool flipH,
                 bool flipV) override;
    void GetPixel(int32_t x, int32_t y, TPixel& pixel) override;
    TPixel GetValue(int32_t x, int32_t y) override;
    void SetPixel(int32_t x, int32_t y, const TPixel& pixel) override;
    TPoint GetSize() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    TRect GetBounds() override;
    void Lock() override;
    void Unlock() override;
    int32_t HasData() override;
    void* GetBits() override;
    void* SetBits(void* bits) override;
    int32_t GetRowBytes() override;
    int32_t SetRowBytes(int32_t rowBytes) override;
    void SetPalette(TPalette* palette) override;
    // Answers from the facade's own field instead of asking the implementation, so the two agree
    // only while SetPalette keeps this field current.
    TPalette* GetPalette() override { return fPalette; }
    void CreateDirectDraw(TWindow* window) override;
    void ReleaseDirectDraw() override;
    TDCHandle GetDC() override;
    TDCHandle SetDC(TDCHandle dc) override;

    // The facade keeps ownership: callers must not delete the result or hold it longer than the
    // facade lives.
    TSystemBuffer* GetImplementation() const { return fImplementation; }

protected:
    TSystemBuffer* fImplementation = nullptr;
};

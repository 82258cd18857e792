// The picture kit's pixel buffer: a thin handle over a replaceable storage that owns the pixels,
// so a picture can be resized, rotated or reloaded by swapping its storage.
#pragma once

#include <cstdint>

#include "engine/core/base.h"

class TFile;

// Copies srcRect of one pixel block onto destRect of another of the same depth, nearest pixel when
// the sizes differ. destRect is cut at destBounds; source rows and columns outside srcBounds are
// skipped. mode 1 copies nothing.
void StretchCopy(const void* srcBits, const TRect& srcRect, long srcRowBytes, const TRect& srcBounds,
                 void* destBits, const TRect& destRect, long destRowBytes, const TRect& destBounds,
                 short depth, long mode);

// The storage interface: bounds, depth, row layout and nested lock count of one pixel block.
class GBufferImp : public THeapObject {
public:
    GBufferImp() = default;
    // The origin of bounds is moved to (0, 0).
    GBufferImp(const TRect& bounds, short depth);
    virtual ~GBufferImp() = default;
    GBufferImp(const GBufferImp&) = delete;
    GBufferImp& operator=(const GBufferImp&) = delete;

    virtual long Lock();
    virtual long Unlock();
    virtual void Resize(const TRect& bounds, short depth);
    virtual void EndDraw() = 0;
    virtual long BeginDraw() = 0;
    virtual bool IsDrawing() = 0;
    virtual void CopyTo(GBufferImp* dest, const TRect& srcRect, const TRect& destRect, long mode) = 0;
    virtual void CopyFrom(GBufferImp* src, const TRect& srcRect, const TRect& destRect, long mode) = 0;
    // 0 with a block of JPEG data from the engine allocator (freed with FreeMemory), or an error.
    virtual long CompressJPEG(void** data, long* size) = 0;
    virtual bool HasStorage() = 0;

    const TRect& GetBounds() const { return fBounds; }
    short GetDepth() const { return fDepth; }
    long GetRowBytes() const { return fRowBytes; }
    void* GetBits() const { return fBits; }
    long GetDataSize() const { return fDataSize; }
    long GetLockCount() const { return fLockCount; }

protected:
    // The shared copy bracket: dest begins drawing, src locks, equal depths run StretchCopy.
    static void BracketedCopy(GBufferImp* src, GBufferImp* dest, const TRect& srcRect, const TRect& destRect,
                              long mode);

    TRect fBounds;
    short fDepth = 0;
    long fRowBytes = 0;
    void* fBits = nullptr;
    long fDataSize = 0;
    long fLockCount = 0;
};

namespace host {
struct PixelSurface;
}

// Plain storage: one owned pixel block, always addressable; rows are multiples of 4 bytes.
class GBufferImpNormal : public GBufferImp {
public:
    GBufferImpNormal() = default;
    GBufferImpNormal(const TRect& bounds, short depth);
    ~GBufferImpNormal() override;

    // The old pixels are lost.
    void Resize(const TRect& bounds, short depth) override;
    void EndDraw() override {}
    long BeginDraw() override { return 1; }
    bool IsDrawing() override { return true; }
    void CopyTo(GBufferImp* dest, const TRect& srcRect, const TRect& destRect, long mode) override;
    void CopyFrom(GBufferImp* src, const TRect& srcRect, const TRect& destRect, long mode) override;
    long CompressJPEG(void** data, long* size) override;
    bool HasStorage() override { return true; }

private:
    void Allocate();
    host::PixelSurface* fSurface = nullptr;
};

class GBuffer : public THeapObject {
public:
    // Storage of 1 x 1 pixel at 32 bits (plain storage: none) from the factory.
    GBuffer();
    GBuffer(const TRect& bounds, short depth);
    // Takes an existing storage (may be null); the buffer owns it.
    explicit GBuffer(GBufferImp* storage);
    virtual ~GBuffer();
    GBuffer(const GBuffer&) = delete;
    GBuffer& operator=(const GBuffer&) = delete;

    // The picture-source side for engine buffers.
    virtual TPoint* GetSize(TPoint* size);
    // Writes the picture in the screen format; throws int -1 without storage.
    virtual long GetImageData(void* dest, long destRowBytes);
    // The same for rect of the picture (its origin counts), written from the start of dest.
    virtual long GetImageData(void* dest, long destRowBytes, const TRect* rect);
    virtual bool Rotate90(bool clockwise);
    virtual bool HasStorage();

    // The storage factory: plain storage while the plain-memory switch is on, else the
    // off-screen storage. Null when memory is short.
    static GBufferImp* CreateImp();
    static GBufferImp* CreateImp(const TRect& bounds, short depth);
    static void SetUsePlainMemory(bool on);
    static bool GetUsePlainMemory();

    long GetWidth() const;
    long GetHeight() const;
    const TRect& GetBounds() const; // throws int -1 without storage
    void GetBounds(TRect& out) const;
    short GetDepth() const;
    long GetRowBytes() const;
    void* GetBits() const;
    long GetDataSize() const;
    bool IsLocked() const;
    bool IsDrawing() const;

    void Resize(const TRect& bounds, short depth);
    bool Lock();
    void Unlock();
    bool BeginDraw();
    void EndDraw();
    void CopyTo(GBuffer& dest, const TRect& srcRect, const TRect& destRect, long mode);
    void CopyFrom(GBuffer& src, const TRect& srcRect, const TRect& destRect, long mode);
    long CompressJPEG(void** data, long* size);

    // Picture files and the picture stream (gbuffer_stream.cpp, picture_stream.h).
    struct GBufferStreamInfo;
    bool Load(TFile* file);
    bool Write(TFile* file, long format, bool writeHeader);
    bool Write(TFile* file);
    bool Read(TFile* file);

    GBufferImp* GetImp() const { return fImp; }
    // Replaces the storage, deleting the old one.
    void SetImp(GBufferImp* storage);

private:
    GBufferImp* fImp = nullptr;
};

// Brackets for exception-safe kit code: each ends what it began.
class GBufferDrawScope {
public:
    explicit GBufferDrawScope(GBuffer* b) : fBuffer(b && b->BeginDraw() ? b : nullptr) {
        fOk = fBuffer && fBuffer->IsDrawing();
    }
    ~GBufferDrawScope() {
        if (fBuffer)
            fBuffer->EndDraw();
    }
    GBufferDrawScope(const GBufferDrawScope&) = delete;
    GBufferDrawScope& operator=(const GBufferDrawScope&) = delete;
    bool ok() const { return fOk; }

private:
    GBuffer* fBuffer;
    bool fOk = false;
};

class GBufferLockScope {
public:
    explicit GBufferLockScope(GBuffer* b) : fBuffer(b && b->Lock() ? b : nullptr) {}
    ~GBufferLockScope() {
        if (fBuffer)
            fBuffer->Unlock();
    }
    GBufferLockScope(const GBufferLockScope&) = delete;
    GBufferLockScope& operator=(const GBufferLockScope&) = delete;
    bool ok() const { return fBuffer != nullptr; }

private:
    GBuffer* fBuffer;
};

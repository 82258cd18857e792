/*
 * Keeps a picture's pixels in an off-screen host surface and gives out their address only while a
 * lock is held. Lock and Unlock count nesting; BeginDraw and EndDraw nest on top of them, taking
 * one lock and switching the current port at the outermost level only. After a surface is built or
 * resized, its row bytes and data size are copied into the base class fields. A failure leaves no
 * surface, and then locking and drawing answer 0 until a Resize builds a new one.
 */
#include "picturekit/gbuffer_imp_qt.h"

#include <cstring>
#include <vector>

#include "engine/core/debug.h"
#include "host/codecs/jpeg_compress.h"
#include "host/pixel_surface.h"

namespace {
// Rows start on 16-byte boundaries so whole-row kernels can use wide loads.
constexpr int32_t kRowAlign = 16;
} // namespace

GBufferImpQt::GBufferImpQt() : GBufferImp(TRect(0, 0, 1, 1), 32) {
    BuildGWorld();
}

GBufferImpQt::GBufferImpQt(const TRect& bounds, short depth) : GBufferImp(bounds, depth) {
    BuildGWorld();
}

GBufferImpQt::~GBufferImpQt() {
    // The last EndDraw gives back the saved port before the surface is disposed. EndDraw returns
    // at once without a surface, so without the fWorld test an open draw depth would loop forever.
    while (IsDrawing() && fWorld)
        EndDraw();
    if (fOwnsWorld)
        host::DisposePixelSurface(fWorld);
}

void GBufferImpQt::TakeWorldGeometry() {
    fRowBytes = fWorld->rowBytes;
    fDataSize = long(fWorld->dataSize);
    // With no lock held the address stays null, and the first Lock fills it in.
    if (fLockCount > 0)
        fBits = fWorld->bits;
}

void GBufferImpQt::ClearPixelFields() {
    fRowBytes = 0;
    fDataSize = 0;
    fBits = nullptr;
}

void GBufferImpQt::BuildGWorld() {
    if (fBounds.width <= 0 || fBounds.height <= 0)
        return;
    host::PixelSurface* world = nullptr;
    int err = host::CreatePixelSurface(&world, fBounds.width, fBounds.height, fDepth, kRowAlign);
    // Only a memory-full answer gets a second try; other errors are final.
    if (err == host::kSurfaceMemFull)
        err = host::CreatePixelSurface(&world, fBounds.width, fBounds.height, fDepth, kRowAlign);
    if (err != host::kSurfaceNoErr || !world) {
        DebugPrintf("GBufferImpQt::BuildGWorld() failed (%d)", err);
        return;
    }
    fWorld = world;
    TakeWorldGeometry();
}

long GBufferImpQt::Lock() {
    if (!fWorld) {
        fBits = nullptr;
        return 0;
    }
    ++fLockCount;
    if (fLockCount == 1)
        fBits = fWorld->bits;
    return 1;
}

long GBufferImpQt::Unlock() {
    if (!fWorld)
        return 0;
    if (fLockCount > 0) {
        --fLockCount;
        if (fLockCount == 0)
            fBits = nullptr;
    }
    return fLockCount;
}

long GBufferImpQt::BeginDraw() {
    if (!fWorld)
        return 0;
    ++fDrawDepth;
    if (fDrawDepth == 1) {
        // The lock comes before the port switch, and a failed lock takes the depth back, so
        // IsDrawing stays false and no EndDraw is owed.
        if (!Lock()) {
            --fDrawDepth;
            return 0;
        }
        fSavedPort = host::GetCurrentPort();
        host::SetCurrentPort(fWorld);
    }
    return 1;
}

void GBufferImpQt::EndDraw() {
    if (!fWorld || fDrawDepth <= 0)
        return;
    --fDrawDepth;
    if (fDrawDepth == 0) {
        Unlock();
        host::SetCurrentPort(fSavedPort);
        fSavedPort = nullptr;
    }
}

void GBufferImpQt::Resize(const TRect& bounds, short depth) {
    // A holder of a lock may still use the old pixel address, so the size must not change under
    // it.
    if (!fOwnsWorld || fLockCount > 0 || fDrawDepth > 0)
        return;
    GBufferImp::Resize(bounds, depth);
    if (!fWorld) {
        BuildGWorld();
        return;
    }
    int err = host::ResizePixelSurface(fWorld, bounds.width, bounds.height, depth, kRowAlign);
    if (err != host::kSurfaceNoErr || bounds.width <= 0 || bounds.height <= 0) {
        // A surface of no pixels is no storage at all.
        host::DisposePixelSurface(fWorld);
        // With fWorld null, the next Resize takes the BuildGWorld path and can recover.
        fWorld = nullptr;
        ClearPixelFields();
        fBounds.Set(0, 0, 0, 0);
        fDepth = 0;
        if (err != host::kSurfaceNoErr)
            DebugPrintf("GBufferImpQt::Resize() - ::UpdateGWorld() failed (%ld).", long(err));
        return;
    }
    TakeWorldGeometry();
}

// Only logs: the copy still runs afterwards, and StretchCopy cuts what falls outside.
void GBufferImpQt::CheckCopyArguments(GBufferImp* a, GBufferImp* b, const TRect& r1, const TRect& r2) {
    if (a->GetBounds().x != 0 || a->GetBounds().y != 0 || b->GetBounds().x != 0 || b->GetBounds().y != 0)
        DebugPrintf("AHHHHHHHHHH");
    if (r1.x < 0 || r1.y < 0 || r2.x < 0 || r2.y < 0)
        DebugPrintf("AHHHHHHHHHH22222222");
}

void GBufferImpQt::CopyTo(GBufferImp* dest, const TRect& srcRect, const TRect& destRect, long mode) {
    if (!dest)
        return;
    CheckCopyArguments(this, dest, srcRect, destRect);
    BracketedCopy(this, dest, srcRect, destRect, mode);
}

void GBufferImpQt::CopyFrom(GBufferImp* src, const TRect& srcRect, const TRect& destRect, long mode) {
    if (!src)
        return;
    CheckCopyArguments(src, this, srcRect, destRect);
    BracketedCopy(src, this, srcRect, destRect, mode);
}

long GBufferImpQt::CompressJPEG(void** data, long* size) {
    if (!data || !size)
        return host::kJPEGParamErr;
    *data = nullptr;
    *size = 0;
    if (!Lock()) {
        DebugPrintf("Error when compressing JPEG ( %ld )", long(host::kJPEGMemFull));
        return host::kJPEGMemFull;
    }
    long err = 0;
    std::vector<uint8_t> jpeg;
    if (fDepth != 32)
        err = host::kJPEGParamErr;
    else
        err = host::CompressJPEG32(static_cast<const uint8_t*>(fBits), fBounds.width, fBounds.height,
                                   fRowBytes, jpeg);
    Unlock();
    if (err == 0) {
        // The encoder's vector dies on return and the caller frees with FreeMemory, so the bytes
        // move to an engine block. If that allocation fails, data and size keep the null and 0 set
        // at the start.
        void* block = AllocateMemory((unsigned long)jpeg.size());
        if (!block) {
            err = host::kJPEGMemFull;
        } else {
            std::memcpy(block, jpeg.data(), jpeg.size());
            *data = block;
            *size = long(jpeg.size());
        }
    }
    if (err != 0)
        DebugPrintf("Error when compressing JPEG ( %ld )", err);
    return err;
}

// The storage behind every picture: an off-screen surface that other components draw into, with
// nested lock and drawing brackets. The outermost drawing bracket makes the surface the current
// port and restores the port it found when it ends, so brackets of different storages must nest.
#pragma once

#include "picturekit/gbuffer.h"

namespace host {
struct PixelSurface;
}

class GBufferImpQt : public GBufferImp {
public:
    // 1 x 1 pixel at 32 bits.
    GBufferImpQt();
    GBufferImpQt(const TRect& bounds, short depth);
    // Ends every open drawing bracket before the surface goes.
    ~GBufferImpQt() override;

    long Lock() override;
    long Unlock() override;
    // Refused while locked or drawing. Keeps the top-left pixels; a failure leaves no pixels.
    void Resize(const TRect& bounds, short depth) override;
    void EndDraw() override;
    long BeginDraw() override;
    bool IsDrawing() override { return fDrawDepth > 0; }
    void CopyTo(GBufferImp* dest, const TRect& srcRect, const TRect& destRect, long mode) override;
    void CopyFrom(GBufferImp* src, const TRect& srcRect, const TRect& destRect, long mode) override;
    long CompressJPEG(void** data, long* size) override;
    bool HasStorage() override { return fWorld != nullptr; }

    virtual void SetUseQuickDrawCopy(bool on) { fUseQuickDrawCopy = on; }
    virtual void BuildGWorld();

    host::PixelSurface* GetWorld() const { return fWorld; }
    long GetDrawDepth() const { return fDrawDepth; }

private:
    void ClearPixelFields();
    void TakeWorldGeometry();
    static void CheckCopyArguments(GBufferImp* a, GBufferImp* b, const TRect& r1, const TRect& r2);

    host::PixelSurface* fWorld = nullptr;
    long fDrawDepth = 0;
    long fOwnsWorld = 1;
    host::PixelSurface* fSavedPort = nullptr;
    bool fUseQuickDrawCopy = false;
};

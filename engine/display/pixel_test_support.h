// Test support: a solid test picture, and the screen format (depth, 16-bit layout, palette,
// drawing device) set for one
// test with the previous one put back afterwards.
#pragma once

#include <cstring>
#include <memory>

#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/pixel.h"

class ScopedScreenFormat {
public:
    // A drawing device is made in the matching display format when withDevice is true.
    ScopedScreenFormat(int depth, bool is565, bool withDevice = false)
        : fDepth(gScreenDepth), f565(gScreen565), fPalette(gCurrentPalette), fUseDD(gUseDirectDraw),
          fDevice(gDirectDraw) {
        gScreenDepth = depth;
        gScreen565 = is565;
        gCurrentPalette = nullptr;
        gUseDirectDraw = withDevice;
        gDirectDraw = nullptr;
        if (withDevice) {
            host::PixelFormat format =
                depth == 1   ? host::PixelFormat::Indexed8()
                : depth == 2 ? (is565 ? host::PixelFormat::Rgb565() : host::PixelFormat::Rgb555())
                : depth == 3 ? host::PixelFormat::Bgr24()
                             : host::PixelFormat::Bgrx32();
            fOwned = std::make_unique<host::DrawDevice>(640, 480, format);
            gDirectDraw = fOwned.get();
        }
    }
    ~ScopedScreenFormat() {
        gScreenDepth = fDepth;
        gScreen565 = f565;
        gCurrentPalette = fPalette;
        gUseDirectDraw = fUseDD;
        gDirectDraw = fDevice;
    }
    ScopedScreenFormat(const ScopedScreenFormat&) = delete;
    ScopedScreenFormat& operator=(const ScopedScreenFormat&) = delete;

private:
    int32_t fDepth;
    bool f565;
    TPalette* fPalette;
    bool fUseDD;
    host::DrawDevice* fDevice;
    std::unique_ptr<host::DrawDevice> fOwned;
};

// A picture of one 16-bit value everywhere, or one that fails to deliver.
class SolidImage : public TImage {
public:
    SolidImage(int32_t w, int32_t h, uint16_t value, bool ok = true) : fW(w), fH(h), fValue(value), fOk(ok) {}
    TPoint* GetSize(TPoint* size) override {
        *size = TPoint{fW, fH};
        return size;
    }
    int GetImageData(void* pixels, int32_t rowBytes) override {
        for (int32_t y = 0; y < fH; ++y)
            for (int32_t x = 0; x < fW; ++x)
                std::memcpy(static_cast<uint8_t*>(pixels) + y * rowBytes + x * 2, &fValue, 2);
        return fOk;
    }
    int32_t fW, fH;
    uint16_t fValue;
    bool fOk;
};

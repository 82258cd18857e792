// Test support: sets the screen format (depth, 16-bit layout, palette, drawing device) for one
// test and puts the previous one back afterwards.
#pragma once

#include <memory>

#include "engine/display/dd_buffer.h"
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

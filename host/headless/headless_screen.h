// The headless screen: every copy to a window is recorded in order and every presented frame is
// kept, so tests can assert the exact window copies and compare frames.
#pragma once

#include <cstdint>
#include <vector>

#include "host/screen.h"

namespace host::headless {

struct ScreenCopy {
    Window* window = nullptr;
    SurfaceRect rect; // screen coordinates, before clipping to the window
};

struct ScreenFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    PixelFormat format;
    int32_t top = 0; // the rows that changed since the frame before
    int32_t bottom = 0;
    std::vector<uint8_t> pixels;
    uint32_t Pixel(int32_t x, int32_t y) const;
};

// Installed by Reset (and by the first window); keeps the records until the next Reset.
void InstallScreen();
const std::vector<ScreenCopy>& ScreenCopies();
const std::vector<ScreenFrame>& PresentedFrames();
void ClearScreenRecord();
// Off: nothing is recorded or kept (benchmarks that must not allocate per frame).
void SetScreenRecording(bool on);
// The screen as a 256-colour display (or back to the 16-bit desktop), cleared.
void SetDesktopMode(int32_t width, int32_t height, const PixelFormat& format);

} // namespace host::headless

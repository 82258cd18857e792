// The virtual screen: the display mode, the memory the primary surfaces show, and the present
// that hands the changed rows to the backend. The screen starts in the desktop's mode, 640x480
// at 16 bits (5-6-5); only the headless backend may be made a 256-colour one.
#pragma once

#include <cstdint>

#include "host/surface.h"

namespace host {

// The backend side of the screen, one per backend.
class ScreenDriver {
public:
    virtual ~ScreenDriver() = default;
    // A copy or fill reached a window (null: the screen itself) at rect, screen coordinates,
    // before clipping to what the window shows. Called for every copy, in order.
    virtual void Copied(Window*, const SurfaceRect&) {}
    // Shows the screen; rows top to bottom - 1 changed since the last present.
    virtual void Present(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height,
                         const PixelFormat& format, int32_t top, int32_t bottom) = 0;
    // The display goes to full screen (the window keeps the logical screen size) or back.
    virtual bool SetFullScreen(bool) { return true; }
};

void SetScreenDriver(ScreenDriver* driver);
ScreenDriver* GetScreenDriver();

// Puts the screen in the desktop's mode again, cleared, windowed, with nothing to present.
void ResetScreen(int32_t width, int32_t height, const PixelFormat& format);
void GetScreenMode(int32_t& width, int32_t& height, PixelFormat& format);
bool IsScreenFullScreen();
// Presents what changed since the last present; false when nothing had.
bool PresentScreen();
// The pixel value at (x, y) of the screen's memory; 0 outside it.
uint32_t ScreenPixel(int32_t x, int32_t y);

// The drawing device over the virtual screen: its display mode is the screen's and it gives out
// primary surfaces, each clipped to the window it is given.
class ScreenDevice : public DrawDevice {
public:
    ScreenDevice();
    SurfaceResult GetDisplayMode(int32_t* width, int32_t* height, PixelFormat* format) const override;
    SurfaceResult SetDisplayMode(int32_t width, int32_t height, uint32_t bitCount) override;
    SurfaceResult SetCooperativeLevel(Window* window, bool exclusive) override;
    Surface* CreatePrimarySurface(SurfaceResult* result) override;
};

} // namespace host

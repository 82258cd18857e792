// The display settings, the screen query and the DirectDraw surface buffer that implements
// every facade of this system, standing on the host's off-screen surfaces.
#pragma once

#include <cstdint>

#include "engine/display/buffer.h"
#include "host/screen_palette.h"
#include "host/surface.h"

// Display settings, filled in by the application before the stage exists.
extern bool gUseDirectDraw;
extern bool gFullScreen;
extern bool gSwitchDisplayMode;
extern int32_t gScreenWidth;
extern int32_t gScreenHeight;

// The factory (the system component, started by CreateDirectDraw), the drawing device over the
// screen (null until CreateDirectDraw) and the display mode found when it was made.
extern bool gDirectDrawFactory;
extern host::DrawDevice* gDirectDraw;
struct TDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    host::PixelFormat format;
};
extern TDisplayMode gSavedDisplayMode;
// The window the device was made for: full screen is left on it when the mode is restored.
extern host::Window* gSavedDisplayWindow;

// Display format codes of ScreenInterface::GetScreenMode.
enum TScreenMode : int32_t {
    kScreenModeFailed = 1,
    kScreenMode8 = 2,
    kScreenMode555 = 3,
    kScreenMode565 = 4,
    kScreenMode24 = 5,
    kScreenMode32 = 6,
    kScreenModeOther = 7,
    kScreenModeNoDirectDraw = 8,
};

struct TScreenInfo {};

// What the engine asks about the display's pixel format.
class ScreenInterface {
public:
    virtual int32_t GetScreenMode() = 0;
    virtual TScreenInfo GetInfo() = 0;
    virtual ~ScreenInterface() = default;

    // True exactly when the display is 16-bit 5-6-5; throws int -1 without a screen query.
    static bool Is565();
};

class ScreenImpWin : public ScreenInterface {
public:
    int32_t GetScreenMode() override;
    TScreenInfo GetInfo() override { return {}; }
};

extern ScreenInterface* gScreenInterface;

// The DirectDraw implementation a new facade holds while gUseDirectDraw is on (the facade makes a
// drawing buffer otherwise).
TSystemBuffer* NewSystemBuffer();

// The reason reported after a failed surface request; null for results that give none.
const char* CreateSurfaceReason(host::SurfaceResult result);

class TDDBuffer : public TSystemBuffer {
public:
    TDDBuffer();
    ~TDDBuffer() override;

    bool IsType(uint32_t code) override;
    void Create(int32_t width, int32_t height) override;
    void DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                   bool flipV) override;
    int LoadFromImage(TImage* image) override;
    void Lock() override;
    void Unlock() override;
    void SetPalette(TPalette* palette) override;
    void CreateDirectDraw(TWindow* window) override;
    void ReleaseDirectDraw() override;
    // Puts the display mode found at creation back.
    void RestoreDisplay();

    host::Surface* GetSurface() const { return fSurface; }
    // The window hands its screen surface (and the palette it made for it) over; owned from then on.
    void SetSurface(host::Surface* surface);
    void SetDirectDrawPalette(host::LogicalPalette* palette);
    host::LogicalPalette* GetDirectDrawPalette() const { return fDDPalette; }
    TBuffer* GetLoadingBuffer() const { return fLoadingBuffer; }

private:
    void ReleaseSurface();

    host::Surface* fSurface = nullptr;
    host::LogicalPalette* fDDPalette = nullptr;
    TBuffer* fLoadingBuffer = nullptr;
};

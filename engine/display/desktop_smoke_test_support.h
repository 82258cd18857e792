// What the smoke programs on the desktop backend share (the suite runs them under a virtual X
// server): reporting each check, the stage as the title opens it, the turns of the main loop, and
// reading back what the screen presents.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/pixel.h"
#include "engine/display/stage_window.h"
#include "engine/display/window.h"
#include "host/clock.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/window.h"

namespace smoke {

inline int& Failures() {
    static int failures = 0;
    return failures;
}

inline void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++Failures();
}

// An application without scenes of its own or a configuration to check.
class SmokeApp : public TApplication {
public:
    SmokeApp() { fSceneList = new TList<TScene*>; }
    ~SmokeApp() override { delete fSceneList; }
    void CreateScenes() override {}
    long CheckConfig() override { return 1; }
};

// The 640x480 16-bit screen, as the title runs: app becomes the application, and the stage's
// window is shown over a green background.
inline TWinStage* OpenStage(TApplication* app) {
    SetScreenDepth(2);
    gScreen565 = true;
    gUseDirectDraw = true;
    gFullScreen = true;
    gApplication = app;
    auto* stage = new TWinStage("Stage", 0);
    gStage = stage;
    stage->CreateDirectDraw(stage->GetWindow());
    stage->SetBackgroundPixel(TPixel(0, 255, 0));
    stage->ShowWindow();
    return stage;
}

// The stage goes, then the display's DirectDraw, then the application.
inline void CloseStage(TWinStage* stage, TApplication* app) {
    delete stage;
    gStage = nullptr;
    TDDBuffer display;
    display.ReleaseDirectDraw();
    gApplication = nullptr;
    delete app;
}

// A few turns of the message pump and the stage, as the main loop runs them; idle() stands for
// the scenes' idle step.
template <class Idle> void Run(TStage* stage, int turns, Idle idle) {
    for (int i = 0; i < turns; ++i) {
        host::Message m;
        while (host::PeekMessage(m, true))
            host::DispatchMessage(m);
        idle();
        stage->Refresh();
        host::Wait(5);
    }
}

// The screen's pixel at a point of the stage, as 0xRRGGBB.
inline uint32_t Shown(TStage* stage, int32_t x, int32_t y) {
    host::ClientToScreen(stage->GetWindow()->GetHandle(), x, y);
    uint8_t bgr[3];
    Unpack16(uint16_t(host::ScreenPixel(x, y)), gScreen565, bgr);
    return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// Within the rounding of the 16-bit screen.
inline bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 12 || d < -12)
            return false;
    }
    return true;
}

} // namespace smoke

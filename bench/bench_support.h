// What the benchmarks that run the program's pieces on the headless backend share: rows of a
// 32-bit picture, an application without scenes of its own, the stage as the program opens it, and
// a scene stage that gathers invalidations for the next redraw.
#pragma once

#include <cstdint>

#include "engine/core/application.h"
#include "engine/core/scene_stage.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/pixel.h"
#include "engine/display/stage_window.h"
#include "host/headless/headless.h"
#include "host/headless/headless_screen.h"
#include "picturekit/gbuffer.h"
#include "picturekit/rect_utils.h"

namespace benchsupport {

inline uint32_t* Row(GBuffer& b, int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b.GetBits()) + int64_t(y) * b.GetRowBytes());
}

class BenchApp : public TApplication {
public:
    BenchApp() { fSceneList = new TList<TScene*>; }
    ~BenchApp() override { delete fSceneList; }
    void CreateScenes() override {}
    long CheckConfig() override { return 1; }
};

// A fresh headless screen without recording, the 16-bit 5-6-5 display in a window, app as the
// application, and the stage shown over background.
inline TWinStage* OpenHeadlessStage(TApplication* app, TPixel background) {
    host::headless::Reset();
    host::headless::SetScreenRecording(false);
    SetScreenDepth(2);
    gScreen565 = true;
    gUseDirectDraw = true;
    gFullScreen = false;
    gApplication = app;
    auto* stage = new TWinStage("bench", 0);
    gStage = stage;
    stage->CreateDirectDraw(stage->GetWindow());
    stage->SetBackgroundPixel(background);
    stage->ShowWindow();
    return stage;
}

// What the scenes ask of the stage: the mouse is let through, and the invalidated rectangles are
// gathered for the next redraw.
struct FrameStage : TSceneStage {
    TRect dirty;
    long GetCursorLevel() override { return 1; }
    TPixel GetBackgroundPixel() override { return TPixel(0, 255, 0); }
    TPoint GetCursorPosition() override { return TPoint{-1, -1}; }
    void Invalidate(const TRect& r) override { picturekit::GrowRect(dirty, r); }
    const char* GetDefaultCursorName() override { return "pointer"; }
    bool ShowNamedCursor(const char*) override { return true; }
};

} // namespace benchsupport

#include "engine/core/scene_stage.h"

#include "engine/core/event_handler.h"
#include "engine/core/stage_standin.h"

namespace {

// The stage the application made, as far as it goes so far: its cursor level and origin, and
// the mouse position the event handler polled. It draws nothing and has no cursors yet.
class TDefaultSceneStage : public TSceneStage {
public:
    long GetCursorLevel() override { return gStage ? gStage->GetCursorLevel() : 0; }
    TPixel GetBackgroundPixel() override { return TPixel(255, 255, 255); }
    TPoint GetCursorPosition() override {
        TPoint mouse, origin;
        if (gEventHandler)
            gEventHandler->GetMousePos(mouse);
        if (gStage)
            gStage->GetOrigin(origin);
        return TPoint{mouse.x - origin.x, mouse.y - origin.y};
    }
    void Invalidate(const TRect&) override {}
    const char* GetDefaultCursorName() override { return ""; }
    bool ShowNamedCursor(const char*) override { return false; }
};

TDefaultSceneStage gDefaultSceneStage;
TSceneStage* gSceneStage = &gDefaultSceneStage;

} // namespace

TSceneStage* GetSceneStage() {
    return gSceneStage;
}

TSceneStage* SetSceneStage(TSceneStage* stage) {
    TSceneStage* previous = gSceneStage;
    gSceneStage = stage ? stage : &gDefaultSceneStage;
    return previous;
}

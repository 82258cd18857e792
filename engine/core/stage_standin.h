// The least of the stage the application object needs until the real stage and its window
// land: a window on the event handler's procedure, a show, a refresh, a destroy and the window
// events it is sent. The stage's own issue replaces this file with TWinStage.
#pragma once

#include "engine/core/base.h"

#include <string>
#include <vector>

namespace host {
struct Window;
}
class TEvent;

class TStageStandIn : public TBase {
public:
    TStageStandIn(const char* name, long flags);
    ~TStageStandIn() override;

    virtual void ShowWindow();
    virtual void Refresh();
    virtual void DestroyWindow();
    virtual void HandleWindowEvent(TEvent* event);

    host::Window* GetWindow() const { return fWindow; }
    void GetOrigin(TPoint& out) const { out = TPoint{}; }
    long GetCursorLevel() const { return fCursorLevel; }
    void SetCursorLevel(long level) { fCursorLevel = level; }

    // What the stand-in went through, for tests.
    long GetRefreshCount() const { return fRefreshes; }
    const std::vector<long>& GetWindowEvents() const { return fWindowEvents; }

private:
    host::Window* fWindow = nullptr;
    long fCursorLevel = 0;
    long fRefreshes = 0;
    std::vector<long> fWindowEvents;
};

// The stage as start-up makes it: null when it or its window cannot be made.
TStageStandIn* NewStage(const char* name, long flags);

extern TStageStandIn* gStage;

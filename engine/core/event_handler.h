// The stage window's message procedure: window messages become engine events for the
// application (or, for creation and painting, the stage), and the mouse is polled into moves.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

namespace host {
struct Window;
}
class TApplication;

class TEventHandler : public TBase {
public:
    explicit TEventHandler(TApplication* application);
    ~TEventHandler() override;

    virtual void GetMousePos(TPoint& out);
    virtual void SetMousePos(long x, long y);
    virtual void PollMouse();
    virtual intptr_t HandleWindowMessage(host::Window* window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam);

    // Installed by the stage as its window's procedure; forwards to the handler made last.
    static intptr_t WindowProc(host::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    void ToApplication(long type, intptr_t x, intptr_t y);
    void ToStage(long type);
    void ButtonEvent(long type);

    TApplication* fApplication;
    TPoint fMouse;
};

extern TEventHandler* gEventHandler;

/*
 * Puts one host window behind a small object: NewStage builds both or gives null, and the
 * destructor takes the window down. Paints are sent straight to the window, while refreshes and
 * event types are merely recorded.
 */
#include "engine/core/stage_standin.h"

#include "engine/core/event.h"
#include "engine/core/event_handler.h"
#include "host/input.h"
#include "host/window.h"

TStageStandIn* gStage = nullptr;

TStageStandIn::TStageStandIn(const char* name, long flags) {
    AssignFlags(uint32_t(flags));
    fWindow = host::CreateWindow(name, TEventHandler::WindowProc, host::kScreenWidth, host::kScreenHeight);
}

TStageStandIn::~TStageStandIn() {
    DestroyWindow();
}

void TStageStandIn::ShowWindow() {
    if (fWindow)
        host::SendMessage(fWindow, host::kWM_PAINT, 0, 0);
}

void TStageStandIn::Refresh() {
    ++fRefreshes;
}

void TStageStandIn::DestroyWindow() {
    host::Window* window = fWindow;
    // Cleared before the host call, so a message arriving during destruction finds no window and a
    // second call does nothing.
    fWindow = nullptr;
    if (window)
        host::DestroyWindow(window);
}

void TStageStandIn::HandleWindowEvent(TEvent* event) {
    if (event)
        fWindowEvents.push_back(event->GetType());
}

TStageStandIn* NewStage(const char* name, long flags) {
    auto* stage = new TStageStandIn(name, flags);
    if (stage && !stage->GetWindow()) {
        delete stage;
        return nullptr;
    }
    return stage;
}

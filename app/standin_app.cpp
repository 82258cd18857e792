#include "app/standin_app.h"

#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "host/input.h"

long StandInScene::HandleEvent(TEvent* event) {
    if (event->GetType() == kEventKeyDown && event->GetX() == host::kVK_ESCAPE && gApplication)
        return gApplication->DoAction("quit", nullptr);
    return 0;
}

long StandInApp::PreInit() {
    SetDiagnosticsSwitch(false);
    return 1;
}

void StandInApp::CreateScenes() {
    new StandInScene;
}

TApplication* CreateApplication() {
    return new StandInApp;
}

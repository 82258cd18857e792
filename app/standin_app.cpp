/*
 * Brings up a 640 by 480 windowed title with a single scene that quits on Escape. PreInit only
 * sets globals, while PostInit needs gStage to exist, because it fills the cursor table and
 * selects from it.
 */
#include "app/standin_app.h"

#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/display/cursor.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "host/input.h"

long StandInScene::HandleEvent(TEvent* event) {
    // Other events end here with 0; they are not passed on to TScene.
    if (event->GetType() == kEventKeyDown && event->GetX() == host::kVK_ESCAPE && gApplication)
        return gApplication->DoAction("quit", nullptr);
    return 0;
}

long StandInApp::PreInit() {
    SetDiagnosticsSwitch(false);
    // The display settings the title runs with; windowed until the configuration decides.
    SetScreenDepth(2);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gUseDirectDraw = true;
    gSwitchDisplayMode = true;
    gFullScreen = false;
    return 1;
}

long StandInApp::PostInit() {
    TPixel green(0, 255, 0);
    gStage->SetBackgroundPixel(green);
    // The built-in arrow until the cursor pictures arrive with the splash scene.
    TImage* arrow = NewArrowCursorImage(green);
    gStage->AddCursor("pointer", new TCursor(arrow, 0, 0));
    delete arrow;
    gStage->SetDefaultCursor("pointer");
    gStage->SetCursor(gStage->FindCursor("pointer"));
    gStage->SetCursorLevel(1);
    return 1;
}

void StandInApp::CreateScenes() {
    new StandInScene;
}

TApplication* CreateApplication() {
    return new StandInApp;
}

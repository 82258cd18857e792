/*
 * Builds the two credits pages with their buttons and switches between them by showing one set and
 * hiding the other. Keys are turned into clicks on the same buttons, so keyboard and mouse share
 * the actions and callbacks wired in ConnectActions.
 */
#include "app/extras/about_scene.h"

#include "app/glimora_app.h"
#include "app/main_menu.h"
#include "app/picture_helpers.h"
#include "engine/core/event.h"
#include "engine/core/flags.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "host/input.h"

namespace {

// A null button is skipped, which lets the caller still take the key.
void Press(VLButton* button) {
    if (button)
        button->SimulateClick(true);
}

} // namespace

GMAboutScene::GMAboutScene(long flags) : GMScene(flags) {}

void GMAboutScene::BuildMedia() {
    page1 = new VLPicture("Credits\\credits01.plr", 0, 0, k_Opaque, this, 0);
    page2 = new VLPicture("Credits\\credits02.plr", 0, 0, k_Opaque, this, 0);
    nextButton = new VLButton("Credits\\next_btn_up.plr", "Credits\\next_btn_dn.plr", 551, 0, 0, this, 0);
    prevButton = new VLButton("Credits\\prev_btn_up.plr", "Credits\\prev_btn_dn.plr", 551, 0, 0, this, 0);
    // Page turning leaves this button alone, so it shows itself; the others wait for ShowPage1 or
    // ShowPage2.
    mainButton =
        new VLButton("Credits\\main_btn_up.plr", "Credits\\main_btn_dn.plr", 512, 0, k_Autoshow, this, 0);
}

void GMAboutScene::ConnectActions() {
    GlimoraApp* app = GlimoraApp::Current();
    if (mainButton) {
        // Leaving takes two actions, playing the menu and stopping this scene; without a menu just
        // the stop remains.
        if (app && app->mainMenu)
            mainButton->AddAction(kUserAction, app->mainMenu, kPlayAction);
        mainButton->AddAction(kUserAction, this, kStopAction);
    }
    if (nextButton)
        nextButton->AddCallback(kUserAction, this, &GMAboutScene::ShowPage2);
    if (prevButton)
        prevButton->AddCallback(kUserAction, this, &GMAboutScene::ShowPage1);
}

void GMAboutScene::OnStart() {
    ShowPage1();
}

// Sets all four elements whatever was shown before, so repeating it is harmless. The unused
// argument fits the callback signature.
long GMAboutScene::ShowPage1(uintptr_t) {
    ShowIf(page1, true);
    ShowIf(page2, false);
    ShowIf(nextButton, true);
    ShowIf(prevButton, false);
    return 0;
}

long GMAboutScene::ShowPage2(uintptr_t) {
    ShowIf(page1, false);
    ShowIf(page2, true);
    ShowIf(nextButton, false);
    ShowIf(prevButton, true);
    return 0;
}

long GMAboutScene::HandleEvent(TEvent* event) {
    // For a key-down event GetX carries the virtual-key code.
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown) {
        switch (event->GetX()) {
        case host::kVK_RETURN:
            Press(mainButton);
            return 1;
        case host::kVK_NEXT:
            Press(nextButton);
            return 1;
        case host::kVK_PRIOR:
            Press(prevButton);
            return 1;
        default:
            break;
        }
    }
    return TScene::HandleEvent(event);
}

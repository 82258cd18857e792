/*
 * Builds the menu's media, wires it together by actions and callbacks, and brings the caption
 * under the pointer up to date on each idle pass. BuildMedia has to run before ConnectActions,
 * which makes its bindings from the fields filled there and skips null ones. A button press stops
 * both movies through OnAnyButton, plays the click, and then either switches scene through bound
 * actions or runs the button's own handler. The notify-active state gates shortcuts and captions,
 * so both rest while the settings panel is open.
 */
#include "app/main_menu.h"

#include "app/delay_picture.h"
#include "app/dialog_helpers.h"
#include "app/extras/about_scene.h"
#include "app/extras/preferences.h"
#include "app/extras/prefs_scene.h"
#include "app/extras/quiz_scene.h"
#include "app/extras/tips_scene.h"
#include "app/glimora_app.h"
#include "app/translucent_picture.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/flags.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "engine/media/movie.h"
#include "engine/media/sound.h"
#include "host/input.h"

#include <cstdio>

namespace {

constexpr long kCaptionFlags = k_DontDispose | k_Preload;
// A letter's virtual-key code is its upper-case character, so the comparison holds with or without
// Shift.
constexpr long kKeyQ = 'Q';

VLRolloverButton* RolloverButton(const char* name, long x, long y, TScene* owner) {
    char up[64], down[64], over[64];
    std::snprintf(up, sizeof up, "MainMenu\\%s_btn_up.plr", name);
    std::snprintf(down, sizeof down, "MainMenu\\%s_btn_dn.plr", name);
    std::snprintf(over, sizeof over, "MainMenu\\%s_btn_rol.plr", name);
    return new VLRolloverButton(up, down, over, x, y, k_Autoshow, owner, 0);
}

// A switch to another scene: "play" to it, "stop" to the one that leaves.
void SwitchOn(VLButton* button, TScene* target, TScene* leaving) {
    if (!button)
        return;
    // A null target leaves just the stop bound. The pointer is taken now, so changing the
    // application's scene field later does not redirect the button.
    if (target)
        button->AddAction(kUserAction, target, kPlayAction);
    button->AddAction(kUserAction, leaving, kStopAction);
}

} // namespace

GMMainMenu::GMMainMenu(long flags) : GMScene(flags) {}

void GMMainMenu::BuildMedia() {
    background = new VLPicture("MainMenu\\main.plr", 0, 0, k_Opaque | k_Autoshow, this, 0);
    playMoviePicture = new VLPicture("MainMenu\\playmovie.plr", 0, 256, k_Autoshow, this, 0);
    // Not looped, unlike idleMovie: the introduction has to come to an end for its done action to
    // bring the idle movie back.
    introMovie =
        new VLMovie("MainMenu\\main.mov", 0, 256, k_Preload | k_Opaque | k_Preroll | k_LoadAll, this);
    mask = new GMTranslucentPicture("MainMenu\\mm_mask.plr", 0, 256, k_Autoshow, this, 0);
    introCaption = new VLPicture("MainMenu\\intro.plr", 98, 203, k_DontDispose | k_Autoshow, this, 0);
    auto caption = [this](const char* file, long x, long y) {
        return new GMDelayPicture(file, x, y, kCaptionFlags, kCaptionDelay, this, 0);
    };
    beautyCaption = caption("MainMenu\\beauty.plr", 26, 158);
    sceneCaption = caption("MainMenu\\scene.plr", 42, 121);
    tipsCaption = caption("MainMenu\\tips.plr", 22, 159);
    quizCaption = caption("MainMenu\\quiz.plr", 96, 166);
    scrapCaption = caption("MainMenu\\scrap.plr", 113, 202);
    settingsCaption = caption("MainMenu\\settings.plr", 113, 202);
    creditsCaption = caption("MainMenu\\credits.plr", 88, 204);
    quitCaption = caption("MainMenu\\quit.plr", 146, 203);
    rollSound = new VLSound("Sounds\\roll.wav", k_Preload, this);
    clickSound = new VLSound("Sounds\\click_1.wav", k_Preload, this);
    settingsButton = RolloverButton("settings", 352, 442, this);
    faceButton = RolloverButton("face", 92, 394, this);
    sceneButton = RolloverButton("scene", 113, 417, this);
    scrapButton = RolloverButton("scrap", 321, 417, this);
    tipsButton = RolloverButton("tips", 146, 442, this);
    quizButton = RolloverButton("quiz", 300, 394, this);
    creditsButton = RolloverButton("credits", 506, 417, this);
    quitButton = RolloverButton("quit", 538, 442, this);
    idleMovie = new VLMovie("MainMenu\\main_idle.mov", 108, 5,
                            k_Preload | k_Opaque | k_Loop | k_Preroll | k_LoadAll, this);
}

// Entry i of one array belongs to entry i of the other, so both lists must keep the same order:
// faceButton and beautyCaption are both at 1. A new button needs kButtons raised and an entry in
// each list; a short list is padded with null, and UpdateRollovers then returns without changing a
// caption.
void GMMainMenu::Pairs(VLRolloverButton* (&buttons)[kButtons], GMDelayPicture* (&captions)[kButtons]) const {
    VLRolloverButton* const b[kButtons] = {settingsButton, faceButton, sceneButton,   scrapButton,
                                           tipsButton,     quizButton, creditsButton, quitButton};
    GMDelayPicture* const c[kButtons] = {settingsCaption, beautyCaption, sceneCaption,   scrapCaption,
                                         tipsCaption,     quizCaption,   creditsCaption, quitCaption};
    for (int i = 0; i < kButtons; ++i) {
        buttons[i] = b[i];
        captions[i] = c[i];
    }
}

void GMMainMenu::ConnectActions() {
    GlimoraApp* app = GlimoraApp::Current();
    VLRolloverButton* buttons[kButtons];
    GMDelayPicture* captions[kButtons];
    Pairs(buttons, captions);
    // Bound ahead of the per-button actions, so the movies are stopped and the pressed button is
    // drawn before a scene switch or the quit question begins.
    for (VLRolloverButton* button : buttons)
        if (button)
            button->AddCallback(kUserAction, this, &GMMainMenu::OnAnyButton);
    if (introMovie && playMoviePicture) {
        introMovie->AddAction(kPlayAction, playMoviePicture, kHideAction);
        introMovie->AddAction(kDoneAction, playMoviePicture, kShowAction);
    }
    // The idle movie gives way to the introduction and returns after it. Calling Stop on the
    // introduction also runs the done action, which OnAnyButton has to allow for.
    if (introMovie && idleMovie) {
        introMovie->AddAction(kPlayAction, idleMovie, kStopAction);
        introMovie->AddAction(kDoneAction, idleMovie, kPlayAction);
    }
    auto click = [this](VLButton* button) {
        if (button && clickSound)
            button->AddAction(kUserAction, clickSound, kPlayAction);
    };
    click(faceButton);
    SwitchOn(faceButton, app ? app->headMenu : nullptr, this);
    click(sceneButton);
    SwitchOn(sceneButton, app ? app->bodyMenu : nullptr, this);
    click(scrapButton);
    if (scrapButton)
        scrapButton->AddCallback(kUserAction, this, &GMMainMenu::OnScrapbook);
    click(settingsButton);
    if (settingsButton)
        settingsButton->AddCallback(kUserAction, this, &GMMainMenu::OnSettings);
    click(tipsButton);
    SwitchOn(tipsButton, app ? app->tipsScene : nullptr, this);
    click(quizButton);
    SwitchOn(quizButton, app ? app->quizScene : nullptr, this);
    click(creditsButton);
    SwitchOn(creditsButton, app ? app->aboutScene : nullptr, this);
    click(quitButton);
    if (quitButton)
        quitButton->AddCallback(kUserAction, this, &GMMainMenu::OnQuit);
    // Tied to the caption and not to the button, so the sound waits out the caption delay as well.
    // The intro caption is not in this list and appears silently.
    if (rollSound)
        for (GMDelayPicture* caption : captions)
            if (caption)
                caption->AddAction(kShowAction, rollSound, kPlayAction);
    if (playMoviePicture)
        playMoviePicture->AddCallback(kUserAction, this, &GMMainMenu::PlayIntroMovie);
    if (introMovie)
        introMovie->AddCallback(kUserAction, this, &GMMainMenu::StopIntroMovie);
}

void GMMainMenu::OnStart() {
    // Started before the offer: if the introduction plays, its play action stops this movie again.
    // In the opposite order both would run.
    if (idleMovie)
        idleMovie->Play();
    OfferMovieOnce(introMovie, introOffered);
}

void GMMainMenu::Idle() {
    TScene::Idle();
    UpdateRollovers();
}

void GMMainMenu::ActivateNotify() {
    TScene::ActivateNotify();
    if (idleMovie)
        idleMovie->Play();
}

long GMMainMenu::HandleEvent(TEvent* event) {
    // For a key event GetX is the key code. While the menu is inactive both shortcuts are passed
    // over and the event goes to the base class.
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown) {
        if (event->GetX() == host::kVK_SPACE) {
            if (introMovie) {
                if (introMovie->IsPlaying())
                    introMovie->Stop();
                else
                    introMovie->Play();
            }
        } else if (event->GetX() == kKeyQ && (event->GetModifiers() & kModCtrl)) {
            // Goes through the button's own bindings, so the shortcut also stops the movies, plays
            // the click and asks the question.
            if (quitButton)
                quitButton->SimulateClick(true);
            return 1;
        }
    }
    return TScene::HandleEvent(event);
}

long GMMainMenu::OnAnyButton(uintptr_t) {
    if (!introMovie || !idleMovie)
        return 0;
    // The order matters: stopping the introduction runs its done action, which starts the idle
    // movie, so the idle movie has to be stopped second.
    introMovie->Stop();
    idleMovie->Stop();
    // The pressed button is on the screen before the next scene takes its time to load.
    if (gStage) {
        gStage->RenderDirty();
        gStage->Flip();
    }
    return 0;
}

long GMMainMenu::OnSettings(uintptr_t) {
    GlimoraApp* app = GlimoraApp::Current();
    if (app && app->prefsScene)
        app->prefsScene->DoAction(kPlayAction, nullptr);
    TScene::DeactivateNotify();
    return 0;
}

long GMMainMenu::OnScrapbook(uintptr_t) {
    GoToScrapbook();
    return 0;
}

long GMMainMenu::OnQuit(uintptr_t) {
    if (Alert(kQuitQuestion, 0)) {
        if (gApplication)
            gApplication->DoAction(kQuitAction, nullptr);
    } else if (idleMovie) {
        // The press already stopped both movies through OnAnyButton, so cancelling has to start
        // the idle one again.
        idleMovie->Play();
    }
    return 0;
}

long GMMainMenu::PlayIntroMovie(uintptr_t) {
    if (introMovie)
        introMovie->Play();
    return 0;
}

long GMMainMenu::StopIntroMovie(uintptr_t) {
    if (introMovie)
        introMovie->Stop();
    return 0;
}

void GMMainMenu::UpdateRollovers() {
    VLRolloverButton* buttons[kButtons];
    GMDelayPicture* captions[kButtons];
    Pairs(buttons, captions);
    // With a piece missing, the pictures keep whatever visibility they have.
    if (!gStage || !introCaption)
        return;
    for (int i = 0; i < kButtons; ++i)
        if (!buttons[i] || !captions[i])
            return;
    // Stays null while the menu is inactive or the cursor hidden, and the loop below then hides
    // all nine pictures.
    VLPicture* chosen = nullptr;
    if (IsNotifyActive() && gStage->GetCursorLevel() > 0) {
        const TPoint at = gStage->GetCursorPosition();
        const TPixel key = gStage->GetBackgroundPixel();
        for (int i = 0; i < kButtons && !chosen; ++i)
            if (buttons[i]->HitTest(at.x, at.y, key))
                chosen = captions[i];
        if (!chosen)
            chosen = introCaption;
    }
    VLPicture* all[kButtons + 1] = {introCaption};
    for (int i = 0; i < kButtons; ++i)
        all[i + 1] = captions[i];
    // Hiding comes first, so two captions do not overlap. It also cancels a caption still waiting
    // to appear: after 300 ms on a button, moving off ends the 350 ms wait.
    for (VLPicture* picture : all)
        if (picture != chosen)
            picture->Hide();
    // Repeated on each idle pass while the pointer rests; this neither restarts the caption's
    // delay nor plays the roll sound again.
    if (chosen)
        chosen->Show();
}

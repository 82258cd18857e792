#include "app/splash_scene.h"

#include "app/extras/cd_player.h"
#include "app/extras/preferences.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/main_menu.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/flags.h"
#include "engine/core/fourcc.h"
#include "engine/core/media_path.h"
#include "engine/display/cursor.h"
#include "engine/display/dib.h"
#include "engine/display/stage.h"
#include "engine/elements/picture.h"
#include "engine/elements/timer.h"
#include "engine/media/movie.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

const GMNamedCursor GMSplashScene::kCursors[kCursorCount] = {
    {"pointer", "Cursors\\pointer.plr", 6, 0},
    {"hand", "Cursors\\hand.plr", 8, 8},
    {"grab", "Cursors\\grab.plr", 8, 8},
    {"fill", "Cursors\\fill_cursor.plr", 13, 14},
    {"dropper", "Cursors\\dropper_cursor.plr", 0, 15},
    {"brushmu_s", "Cursors\\brushmu_s.plr", 16, 16},
    {"brushmu_m", "Cursors\\brushmu_m.plr", 16, 16},
    {"brushmu_l", "Cursors\\brushmu_l.plr", 16, 16},
    {"brush_s", "Cursors\\brush_s.plr", 16, 16},
    {"brush_m", "Cursors\\brush_m.plr", 16, 16},
    {"brush_l", "Cursors\\brush_l.plr", 16, 16},
    {"brushlip_s", "Cursors\\brushlip_s.plr", 16, 16},
    {"brushlip_m", "Cursors\\brushlip_m.plr", 16, 16},
    {"brushlip_l", "Cursors\\brushlip_l.plr", 16, 16},
};

GMSplashScene::GMSplashScene(long flags) : GMScene(flags) {}

void GMSplashScene::RegisterCursors() {
    TStage* stage = gStage;
    if (!stage)
        return;
    for (const GMNamedCursor& c : kCursors) {
        // Checked first: a missing picture would otherwise ask the user about it.
        bool ok = false;
        if (FindMediaFile(c.picture, kLocationMedia, true)) {
            TDib dib(c.picture, kLocationMedia, &ok, true);
            if (ok) {
                TCursor* entered = stage->FindCursor(c.name);
                if (!entered) {
                    stage->AddCursor(c.name, new TCursor(&dib, c.hotX, c.hotY));
                    continue;
                }
                // A name entered before (the built-in arrow) takes the media's picture; the stage
                // lets go of it meanwhile, since its save-under is the old picture's size.
                const bool current = stage->GetCursor() == entered;
                if (current)
                    stage->SetCursor(nullptr);
                entered->LoadFromImage(&dib);
                entered->SetHotSpot(c.hotX, c.hotY);
                if (current)
                    stage->SetCursor(entered);
                continue;
            }
        }
        DebugPrintf("cursor %s: its picture %s cannot be read", c.name, c.picture);
    }
    stage->SetDefaultCursor("pointer");
}

void GMSplashScene::BuildMedia() {
    RegisterCursors();
    splashPicture = new VLPicture("Splash\\splash_wizard.plr", 0, 0, k_Opaque | k_Preload, this, 0);
    backdrop = new VLPicture("Splash\\backdrop.plr", 0, 0, k_Opaque | k_Preload, this, 0);
    logoMovie = new VLMovie("Splash\\ZOV.mov", 160, 100, k_Preload | k_Opaque | k_Preroll | k_LoadAll, this);
    timer = new VLTimer(kSplashMs, 0, this);
}

void GMSplashScene::ConnectActions() {
    if (timer)
        timer->AddCallback(kDoneAction, this, &GMSplashScene::OnTimerDone);
    if (logoMovie)
        logoMovie->AddCallback(kDoneAction, this, &GMSplashScene::Finish);
}

void GMSplashScene::OnStart() {
    fFinished = false;
    if (splashPicture)
        splashPicture->Show();
    if (timer)
        timer->Play();
    if (splashPicture && splashPicture->IsLoaded())
        return;
    // Whatever the diagnostics switch: without its media the program can only end.
    const char* folder = MakeMediaPath("");
    std::fprintf(stderr, "corvella: the media folder %s could not be read\n",
                 folder ? folder : GetMediaPath());
    if (gApplication) {
        TEvent destroyed;
        destroyed.Set(kEventWindowDestroyed, 0, 0, 0, 0);
        gApplication->HandleEvent(&destroyed);
        // The stage only hears of that event; the close road is what takes the window down and
        // ends the loop, so the run never sits on an empty window.
        gApplication->DoAction(kQuitAction, nullptr);
    }
}

long GMSplashScene::HandleEvent(TEvent* event) {
    if (event && IsNotifyActive() &&
        (event->GetType() == kEventMouseDown || event->GetType() == kEventKeyDown)) {
        // The movie first: a press during the splash picture only starts the movie.
        if (logoMovie)
            logoMovie->Stop();
        if (timer)
            timer->Stop();
    }
    return TScene::HandleEvent(event);
}

long GMSplashScene::OnTimerDone(uintptr_t) {
    if (splashPicture)
        splashPicture->Hide();
    if (backdrop)
        backdrop->Show();
    if (logoMovie)
        logoMovie->Play();
    // A movie that cannot play sends no "done": the scene must not stay on the backdrop.
    if (!logoMovie || !logoMovie->IsPlaying())
        Finish();
    return 0;
}

bool GMSplashScene::IsFaceDocumentName(const char* fileName) {
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    return dot && strcasecmp(dot + 1, "cvb") == 0;
}

long GMSplashScene::Finish(uintptr_t) {
    if (fFinished)
        return 0;
    fFinished = true;
    GMScene::progressEnabled = true;
    GlimoraApp* app = GlimoraApp::Current();
    if (gApplication && gApplication->GetArgCount() != 0) {
        const char* argument = gApplication->GetArg(0);
        DebugPrintf("Open: %s", argument);
        TFile file(argument, kLocationUser, 0, FourCC("????"), FourCC("????"));
        if (IsFaceDocumentName(file.GetFileName())) {
            if (app && app->headMenu) {
                app->headMenu->DoAction(kPlayAction, nullptr);
                // A stand-in in the field (the tests') has no documents to open.
                if (auto* head = dynamic_cast<GMHeadMenu*>(app->headMenu))
                    head->OpenFaceDocument(argument);
            }
            DoAction(kStopAction, nullptr);
            if (gStage)
                gStage->SetCursorLevel(1);
            return 0;
        }
    }
    if (app && app->mainMenu)
        app->mainMenu->DoAction(kPlayAction, nullptr);
    DoAction(kStopAction, nullptr);
    if (gStage)
        gStage->SetCursorLevel(1);
    ResumeMusic();
    return 0;
}

void GMSplashScene::ResumeMusic() {
    GlimoraApp* app = GlimoraApp::Current();
    if (!app || !app->preferences || !app->cdPlayer)
        return;
    const long last = app->preferences->lastTrack;
    if (last <= 0)
        return;
    long count = 0;
    app->cdPlayer->GetTrackCount(&count);
    if (count >= last)
        app->cdPlayer->PlayTrack(last);
}

/*
 * Times a load that blocks the thread and shows a progress bar only when it proves slow. The
 * caller uses SetTotal, Play, SetProgress after each finished item, then Stop or Kill. Play only
 * notes a deadline and hides the cursor; the first SetProgress at or past the deadline decides
 * from the share done. Both endings go through Finish, which drops an open decision and restores
 * the saved cursor level.
 */
#include "app/preload_scene.h"

#include "app/glimora_app.h"
#include "app/picture_helpers.h"
#include "app/translucent_picture.h"
#include "engine/display/stage.h"
#include "engine/elements/progress_bar.h"
#include "host/clock.h"

GMPreloadScene::GMPreloadScene(long flags) : TScene(flags) {}

GMPreloadScene::~GMPreloadScene() {
    decisionPending = false;
    deadline = 0;
}

void GMPreloadScene::Init() {
    TScene::Init();
    bar = new VLProgressBar(230, 20, 25, 67, k_Opaque, this, 0, TPixel(195, 0, 116), TPixel(255, 255, 255));
    plate = new GMTranslucentPicture("Progress\\progress.plr", 0, 0, 0, this, 0);
    CentreOnStage(this, plate);
}

void GMPreloadScene::Uninit() {
    TScene::Uninit();
    // The media went with the scene; the next SetTotal makes them again.
    if (!(GetState() & kSceneInitialised)) {
        bar = nullptr;
        plate = nullptr;
    }
}

void GMPreloadScene::SetTotal(long total) {
    if (!(GetState() & kSceneInitialised))
        Init();
    if (bar)
        bar->SetMax(total);
}

void GMPreloadScene::Play() {
    // A second Play would move the deadline and save the already hidden cursor level as the one to
    // restore.
    if (decisionPending || (GetState() & kScenePlaying))
        return;
    deadline = host::Milliseconds() + kDelay;
    decisionPending = true;
    if (gStage) {
        savedCursorLevel = int32_t(gStage->GetCursorLevel());
        cursorSaved = true;
        gStage->HideCursor();
    }
    if (bar)
        bar->SetValue(0);
}

void GMPreloadScene::SetProgress(long done) {
    // A difference of clock readings, so the wrap of the clock changes nothing.
    if (decisionPending && int32_t(host::Milliseconds() - deadline) >= 0) {
        decisionPending = false;
        if (bar) {
            // The bar still holds the previous report, so the item just finished does not count.
            // Of 8 items, a decision at the second report sees 1/8 = 0.125 and shows the overlay;
            // at the third it sees 2/8 = 0.25, which is not below the limit.
            const double fraction = double(bar->GetValue()) / double(bar->GetMax());
            if (fraction < kQuarter)
                ShowOverlay();
        }
    }
    if (bar)
        bar->SetValue(done);
}

void GMPreloadScene::ShowOverlay() {
    if (GlimoraApp* app = GlimoraApp::Current())
        app->RaiseScene(this);
    TScene::Play();
    if (plate)
        plate->Show();
    if (bar)
        bar->Show();
}

void GMPreloadScene::Finish(bool kill) {
    decisionPending = false;
    deadline = 0;
    if (kill)
        TScene::Kill();
    else
        TScene::Stop();
    // Only a level this overlay saved is put back: a stray stop leaves the cursor alone.
    if (gStage && cursorSaved) {
        gStage->SetCursorLevel(savedCursorLevel);
        cursorSaved = false;
    }
}

void GMPreloadScene::Stop() {
    Finish(false);
}

void GMPreloadScene::Kill() {
    Finish(true);
}

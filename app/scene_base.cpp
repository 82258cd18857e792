/*
 * Wraps the engine's scene life cycle in hooks: Init builds, wires and finishes the media, and
 * every Play ends in OnStart. Load may first run a progress pass, which gathers the media shown at
 * once from the scene and its current view, loads them one by one and reports each to the overlay.
 * The engine's own load follows in either case.
 */
#include "app/scene_base.h"

#include "app/extras/preferences.h"
#include "app/glimora_app.h"
#include "app/preload_scene.h"
#include "engine/core/flags.h"
#include "engine/core/medium.h"
#include "engine/media/movie.h"

#include <vector>

bool GMScene::progressEnabled = false;

GMScene::GMScene(long flags) : TScene(flags) {}

void GMScene::OfferMovieOnce(VLMovie* movie, bool& offered) {
    if (offered)
        return;
    GlimoraApp* app = GlimoraApp::Current();
    const bool moviesOn = !app || !app->preferences || app->preferences->moviesOn;
    if (moviesOn && movie)
        movie->Play();
    // Set even when no movie played, so switching movies on later does not bring the offer back.
    offered = true;
}

void GMScene::GoToScrapbook() {
    GlimoraApp* app = GlimoraApp::Current();
    if (app && app->scrapbook) {
        app->scrapbook->SetReturnScene(this);
        app->scrapbook->DoAction(kPlayAction, nullptr);
    }
    DoAction(kStopAction, nullptr);
}

void GMScene::Play() {
    TScene::Play();
    OnStart();
}

void GMScene::Init() {
    TScene::Init();
    // The media come first because the two hooks after it may bind or adjust them.
    BuildMedia();
    ConnectActions();
    FinishInit();
}

TScene* GMScene::SetReturnScene(TScene* scene) {
    returnScene = scene;
    return scene;
}

void GMScene::GetCurrentView(TScene** view) {
    if (view)
        *view = nullptr;
}

namespace {

// The media a play shows or starts at once: preloaded, autoplayed or autoshown.
constexpr uint32_t kShownAtOnce = k_Preload | k_Autoplay | k_Autoshow;

void Collect(TList<TMedium*>* media, std::vector<TMedium*>& out) {
    if (!media)
        return;
    TListIteratorForward<TMedium*> it(media);
    while (auto* node = it.Next())
        if (node->data->GetFlags() & kShownAtOnce)
            out.push_back(node->data);
}

} // namespace

void GMScene::Load() {
    GlimoraApp* app = GlimoraApp::Current();
    GMPreloadScene* overlay = app ? app->preloadScene : nullptr;
    if (progressEnabled && !(GetState() & kSceneLoaded) && overlay) {
        std::vector<TMedium*> collected;
        // Gathered before anything loads, since the overlay needs the total first.
        Collect(GetMediaList(), collected);
        TScene* view = nullptr;
        GetCurrentView(&view);
        if (view) {
            // A view's media exist only once it is initialised.
            if (!(view->GetState() & kSceneInitialised))
                view->Init();
            Collect(view->GetMediaList(), collected);
        }
        if (!collected.empty()) {
            overlay->SetTotal(long(collected.size()));
            overlay->Play();
            long done = 0;
            for (TMedium* medium : collected) {
                medium->Load();
                overlay->SetProgress(++done);
            }
            overlay->Stop();
        }
    }
    // The pass above does not mark the scene as loaded; this does. A k_Preload medium is therefore
    // asked to load twice, once in each.
    TScene::Load();
}

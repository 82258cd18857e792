// The base of the title's scenes: the engine's life cycle turned into hooks each scene fills in
// (build its media, wire them, reset on every visit), a return scene, the current view, and the
// loading of a scene's media behind the loading-progress overlay.
#pragma once

#include "engine/core/scene.h"

class VLMovie;

class GMScene : public TScene {
public:
    // No name: the scene covers the whole stage. No media are made here.
    explicit GMScene(long flags = 0);
    ~GMScene() override = default;

    // The engine's play, then OnStart: also when the scene plays already, so "play" resets it.
    void Play() override;
    // Every concrete scene handles its own keys.
    long HandleEvent(TEvent* event) override = 0;
    // The engine's init, then BuildMedia, ConnectActions and FinishInit.
    void Init() override;
    // The progress pass (when switched on, not loaded yet and an overlay exists), then the engine's load.
    void Load() override;

    virtual void BuildMedia() {}
    virtual void ConnectActions() {}
    virtual void FinishInit() {}
    virtual void OnStart() {}
    // Answers the scene it stored.
    virtual TScene* SetReturnScene(TScene* scene);
    // The scroll scene whose media load together with this scene's; null by default.
    virtual void GetCurrentView(TScene** view);

    TScene* GetReturnScene() const { return returnScene; }

    // Whether Load shows the progress overlay: off until the splash scene finishes.
    static bool progressEnabled;

protected:
    // Plays movie when offered is still false and the preferences allow movies (without a
    // preferences record the default holds: movies on), then sets offered: once a run.
    static void OfferMovieOnce(VLMovie* movie, bool& offered);
    // The scrapbook, when the scene table has one, plays with this scene to return to; this one stops.
    void GoToScrapbook();

    TScene* returnScene = nullptr;
};

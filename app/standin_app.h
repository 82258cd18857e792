// A stand-in application object, so the program starts and runs its loop until the title's own
// application object arrives: one scene that ends the run on Escape.
#pragma once

#include "engine/core/application.h"
#include "engine/core/scene.h"

class StandInScene : public TScene {
public:
    StandInScene() : TScene(k_Autoplay) {}
    long HandleEvent(TEvent* event) override;
};

class StandInApp : public TApplication {
public:
    StandInApp() : TApplication("Corvella") {}
    long CheckConfig() override { return 1; }
    long PreInit() override;
    void CreateScenes() override;
    long PostInit() override;
};

// The one scene that holds a place in the scene table until the scene meant for it arrives: it
// shows its name (the splash's stands in with the main menu's picture when the media have it), and
// Esc asks whether to quit.
#pragma once

#include "app/scene_base.h"

#include <string>

class VLCanvas;
class VLPicture;

class GMStandInScene : public GMScene {
public:
    GMStandInScene(long flags, const char* displayName);
    ~GMStandInScene() override = default;

    void BuildMedia() override;
    void OnStart() override;
    long HandleEvent(TEvent* event) override;

    const std::string& GetDisplayName() const { return displayName; }
    VLPicture* GetPicture() const { return picture; }
    VLCanvas* GetNameCanvas() const { return nameCanvas; }

    static constexpr const char* kMenuPicture = "MainMenu\\main.plr";

private:
    std::string displayName;
    VLPicture* picture = nullptr;
    VLCanvas* nameCanvas = nullptr;
};

// The credits: two full-screen pages, a next and a previous button in one place (one of them
// shown at a time) and a button back to the main menu.
#pragma once

#include "app/scene_base.h"

class VLButton;
class VLPicture;

class GMAboutScene : public GMScene {
public:
    explicit GMAboutScene(long flags = 0);
    ~GMAboutScene() override = default;

    // Enter, Page Down and Page Up press the main, next and previous buttons; the three keys are
    // taken even when their button is missing.
    long HandleEvent(TEvent* event) override;
    void BuildMedia() override;
    void ConnectActions() override;
    // Every visit starts on the first page.
    void OnStart() override;

    long ShowPage1(uintptr_t = 0);
    long ShowPage2(uintptr_t = 0);

    VLPicture* page1 = nullptr;
    VLPicture* page2 = nullptr;
    VLButton* nextButton = nullptr;
    VLButton* prevButton = nullptr;
    VLButton* mainButton = nullptr;
};

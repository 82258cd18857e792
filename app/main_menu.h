// The hub of the title: eight roll-over buttons leading to the other scenes, a caption for the
// button the pointer rests on (with a roll sound), a looping idle movie, and an introduction
// movie offered once per run.
#pragma once

#include "app/scene_base.h"

class GMDelayPicture;
class GMTranslucentPicture;
class VLMovie;
class VLPicture;
class VLRolloverButton;
class VLSound;

class GMMainMenu : public GMScene {
public:
    static constexpr unsigned long kCaptionDelay = 350;
    static constexpr const char* kQuitQuestion = "Are you sure you want to quit Corvella?";

    explicit GMMainMenu(long flags = 0);
    ~GMMainMenu() override = default;

    // The settings panel calls it when it closes: the idle movie plays again.
    void ActivateNotify() override;
    // Space plays or stops the introduction (and goes on); Ctrl+Q presses the quit button.
    long HandleEvent(TEvent* event) override;
    void Idle() override;
    void BuildMedia() override;
    void ConnectActions() override;
    // The idle movie, and on the first visit of a run the introduction when movies are on.
    void OnStart() override;

    long OnAnyButton(uintptr_t = 0);
    long OnSettings(uintptr_t = 0);
    long OnScrapbook(uintptr_t = 0);
    long OnQuit(uintptr_t = 0);
    long PlayIntroMovie(uintptr_t = 0);
    long StopIntroMovie(uintptr_t = 0);
    // Shows the caption of the button under the pointer (the intro caption off the buttons) and
    // hides the rest; all of them while a panel is open or the cursor is hidden.
    void UpdateRollovers();

    VLPicture* background = nullptr;
    VLPicture* playMoviePicture = nullptr;
    VLMovie* introMovie = nullptr;
    GMTranslucentPicture* mask = nullptr;
    bool introOffered = false;
    VLPicture* introCaption = nullptr;
    GMDelayPicture* beautyCaption = nullptr;
    GMDelayPicture* sceneCaption = nullptr;
    GMDelayPicture* tipsCaption = nullptr;
    GMDelayPicture* quizCaption = nullptr;
    GMDelayPicture* scrapCaption = nullptr;
    GMDelayPicture* settingsCaption = nullptr;
    GMDelayPicture* creditsCaption = nullptr;
    GMDelayPicture* quitCaption = nullptr;
    VLSound* rollSound = nullptr;
    VLSound* clickSound = nullptr;
    VLRolloverButton* settingsButton = nullptr;
    VLRolloverButton* faceButton = nullptr;
    VLRolloverButton* sceneButton = nullptr;
    VLRolloverButton* scrapButton = nullptr;
    VLRolloverButton* tipsButton = nullptr;
    VLRolloverButton* quizButton = nullptr;
    VLRolloverButton* creditsButton = nullptr;
    VLRolloverButton* quitButton = nullptr;
    VLMovie* idleMovie = nullptr;

private:
    static constexpr int kButtons = 8;
    // The buttons in the order they are tested, and the caption of each.
    void Pairs(VLRolloverButton* (&buttons)[kButtons], GMDelayPicture* (&captions)[kButtons]) const;
};

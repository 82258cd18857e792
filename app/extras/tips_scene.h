// The tips scene: eleven topics chosen with radio buttons, each a series of numbered page pictures
// browsed with back and next, which walk on across topic boundaries with the topic button
// following; and a short movie offered on the first visit of a run when movies are on.
#pragma once

#include <cstdint>

#include "app/scene_base.h"

class GMTranslucentPicture;
class PreferencesFile;
class VLButton;
class VLMovie;
class VLPicture;
class VLRadioButton;
class VLRadioButtonGroup;
class VLRepeaterButton;
class VLSound;

class GMTipsScene : public GMScene {
public:
    static constexpr long kTopicCount = 11;
    // The number of pages of each topic, topic 1 first.
    static const long kPageCounts[kTopicCount];

    explicit GMTipsScene(long flags = 0);
    ~GMTipsScene() override;

    long HandleEvent(TEvent* event) override;
    void BuildMedia() override;
    void ConnectActions() override;
    void OnStart() override;
    // Every media pointer goes with the media.
    void Uninit() override;

    long OnQuit(uintptr_t);
    long TopicChosen(uintptr_t);
    long Back(uintptr_t);
    long Next(uintptr_t);
    // Stops the movie and puts the stage on the screen at once.
    long StopMovie(uintptr_t);
    void ShowPage();

    // Pages of a topic; 0 outside 1 to 11.
    static long PageCount(long topic);

    // Fields, in the order of the scene's description.
    VLPicture* background = nullptr;
    VLPicture* playMoviePicture = nullptr;
    VLMovie* movie = nullptr;
    GMTranslucentPicture* mask = nullptr;
    bool movieOffered = false;
    VLButton* mainButton = nullptr;
    VLButton* quitButton = nullptr;
    VLRepeaterButton* backButton = nullptr;
    VLRepeaterButton* nextButton = nullptr;
    VLSound* clickSound = nullptr;
    VLPicture* quorlPicture = nullptr;
    VLRadioButtonGroup* topicGroup = nullptr;
    VLRadioButton* topicButtons[kTopicCount] = {};
    VLPicture* pagePicture = nullptr;
    long topic = 1;
    long page = 1;

private:
    // Turns the topic's button on without telling the group's listeners.
    void SelectTopicButton();
    void ForgetMedia();
};

// The quiz scene: eleven topic buttons on the left, and in the quiz area on the right the chosen
// quiz's questions as a scrolling list, each question followed by its answers with a button each.
// Once every question is answered "eval" shows the result picture the quiz gives for the answers;
// "quiz" brings the questions back with their answers still chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/scene_base.h"
#include "engine/elements/radio.h"
#include "engine/elements/scroll_scene.h"

class GMQuiz;
class GMQuizScene;
class GMWrapText;
class VLButton;
class VLPictFont;
class VLPicture;
class VLRepeaterButton;
class VLSliderControl;
class VLSound;

// An answer group: nothing is selected when the buttons join, so every question starts unanswered.
// The engine's group keeps its selection to itself and selects its first button as it is added;
// this group undoes that at once and keeps the user's choice beside it, so the first button's
// first click still changes the selection and runs "radio changed".
class GMQuizRadioButtonGroup : public VLRadioButtonGroup {
public:
    GMQuizRadioButtonGroup() = default;
    ~GMQuizRadioButtonGroup() override = default;

    void AddButton(VLRadioButton* button) override;
    VLRadioButton* GetSelected() override;
    void Select(VLRadioButton* button, bool notify) override;

private:
    bool Holds(VLRadioButton* button) const;

    VLRadioButton* chosen = nullptr;
};

// One answer: its words and its button (the button's tag is the answer's value).
struct GMQuizAnswerPair {
    GMWrapText* text = nullptr;
    VLRadioButton* button = nullptr;
};

// One question's widgets. The widgets are media of the interface; the group deletes them, then
// the answer group.
struct GMQuizQuestionGroup {
    GMQuizQuestionGroup() = default;
    ~GMQuizQuestionGroup();
    GMQuizQuestionGroup(const GMQuizQuestionGroup&) = delete;
    GMQuizQuestionGroup& operator=(const GMQuizQuestionGroup&) = delete;

    std::vector<GMWrapText*> texts;
    GMQuizRadioButtonGroup* answerGroup = nullptr;
    std::vector<GMQuizAnswerPair> answers;
};

class GMQuizInterface : public VLScrollScene {
public:
    // quiz is not owned. listener gets every answer choice; null: the application's quiz scene.
    GMQuizInterface(GMQuiz* quiz, const TRect& bounds, long flags, GMQuizScene* listener = nullptr);
    ~GMQuizInterface() override;

    // Builds the list (the first time the interface plays): a missing quiz builds nothing, a
    // damaged one the questions read before its error.
    void Init() override;
    void Uninit() override;

    // Every question has a chosen answer (true without questions); false before the list is built.
    bool AllAnswered();
    // The score of the chosen answers; 0 without a quiz, for a missing one, or before the list.
    long ComputeScore();
    // The result picture's name for the chosen answers, or null.
    const char* GetResultFile();

    GMQuiz* GetQuiz() const { return quiz; }
    bool IsBuilt() const { return built; }
    const std::vector<std::unique_ptr<GMQuizQuestionGroup>>& GetQuestionGroups() const { return groups; }

private:
    // Loads the quiz when needed; false for a missing file (noted in the diagnostics).
    bool LoadQuiz();
    void DestroyWidgets();
    GMQuizScene* Listener() const;

    GMQuiz* quiz = nullptr;
    std::vector<std::unique_ptr<GMQuizQuestionGroup>> groups;
    VLPictFont* font = nullptr;
    VLRadioButton* answerTemplate = nullptr;
    GMQuizScene* listener = nullptr;
    bool built = false;
};

class GMQuizScene : public GMScene {
public:
    static constexpr long kTopicCount = 11;
    static const TRect kQuizArea;

    explicit GMQuizScene(long flags = 0);
    ~GMQuizScene() override;

    // Each quiz is loaded on its own first: a missing one is noted and stays unloaded, and the
    // scene's other media load all the same.
    void Load() override;
    void Uninit() override;
    void BuildMedia() override;
    void ConnectActions() override;
    void OnStart() override;
    void Stop() override;
    long HandleEvent(TEvent* event) override;

    void MakeInterface();
    void UpdateScrollControls();
    long OnTopicChosen(uintptr_t);
    long OnAnswerChosen(uintptr_t);
    long OnEvaluate(uintptr_t);
    long OnRetake(uintptr_t);
    long OnSlider(uintptr_t);
    long OnScrollUp(uintptr_t);
    long OnScrollDown(uintptr_t);
    long OnQuit(uintptr_t);

    // Fields, in the order of the scene's description.
    VLPicture* background = nullptr;
    VLButton* mainButton = nullptr;
    VLButton* quitButton = nullptr;
    VLSound* clickSound = nullptr;
    VLSound* dingSound = nullptr;
    VLButton* evalButton = nullptr;
    VLButton* retakeButton = nullptr;
    VLSliderControl* slider = nullptr;
    VLRepeaterButton* scrollUpButton = nullptr;
    VLRepeaterButton* scrollDownButton = nullptr;
    VLRadioButtonGroup* topicGroup = nullptr;
    VLRadioButton* topicButtons[kTopicCount] = {};
    GMQuiz* quizzes[kTopicCount] = {};
    GMQuizInterface* quizInterface = nullptr;
    long currentTopic = 1;
    VLPicture* resultPicture = nullptr;

private:
    void DeleteResultPicture();
    void ForgetMedia();
};

/*
 * Drives the quiz screen from topic choice to result picture. Choosing a topic replaces the
 * interface, a scene of its own, which on first play lays out one widget group per question and
 * stores each answer's value in its button's tag. Each choice calls back into the screen, which
 * offers evaluation once no question is open; the tags then become a score and the score a picture
 * name. Stopping the interface hides the list but keeps its widgets, so the same answers can be
 * shown again. The quizzes belong to the screen and must outlive the interface that reads them.
 */
#include "app/extras/quiz_scene.h"

#include <algorithm>

#include "app/dialog_helpers.h"
#include "app/extras/quiz.h"
#include "app/glimora_app.h"
#include "app/picture_helpers.h"
#include "app/text_widgets.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/exceptions.h"
#include "engine/core/file_maker.h"
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/elements/button.h"
#include "engine/elements/font.h"
#include "engine/elements/picture.h"
#include "engine/elements/slider.h"
#include "engine/media/sound.h"

// Left, top, width and height: it spans x 266 to 588 and y 42 to 428, clear of the scroll controls
// at x 597 and the buttons at y 432.
const TRect GMQuizScene::kQuizArea(266, 42, 322, 386);

namespace {

// Key codes as key events carry them in their X value, which is where HandleEvent looks.
constexpr long kEnterKey = 13;
constexpr long kQKey = 81;
constexpr long kPageUpKey = 33;
constexpr long kPageDownKey = 34;
// Counted in slider units, not pixels, so the distance the list moves depends on how tall it is.
constexpr long kScrollStep = 3;

struct Topic {
    const char* name;
    long x, y;
};

// Row i goes with button picture number i + 1, tag i + 1 and quizzes[i]. "flick" is row 8, so it
// gets topic09 and tag 9; moving a row changes which button opens which quiz.
const Topic kTopics[GMQuizScene::kTopicCount] = {
    {"notice", 68, 122},       {"type", 54, 156},         {"crush", 45, 178},        {"actage", 39, 200},
    {"backtoschool", 37, 221}, {"psychic", 37, 255},      {"overreacting", 42, 278}, {"muchtalk", 48, 299},
    {"flick", 59, 321},        {"weird-family", 70, 343}, {"summer", 89, 364},
};

// A stopped scene keeps its playing bit until an idle pass finishes the stop, so the pending bit
// has to be tested as well.
bool IsRunning(TScene* scene) {
    return scene && (scene->GetState() & kScenePlaying) && !(scene->GetState() & kSceneStopPending);
}

// Whether a medium's file is there to be opened. Opening a missing file would put up the engine's
// "File Missing" box at every attempt; these scenes note it in the diagnostics instead.
bool MediaFilePresent(const char* name) {
    return name && FindMediaFile(name, kLocationMedia, true) != nullptr;
}

// Loads a quiz that is not loaded yet. False for a missing file, which is noted and left unloaded;
// nothing is thrown. A damaged quiz is read again up to its error and answers true.
bool LoadQuizIfPresent(GMQuiz* quiz) {
    if (!quiz)
        return false;
    if (quiz->IsLoaded())
        return true;
    const char* name = quiz->GetFileName() ? quiz->GetFileName() : "";
    if (!MediaFilePresent(name)) {
        // The exception is built only for its message and is not thrown.
        DebugPrintf("%s", VLMissingMediaException(name).GetMessage().c_str());
        return false;
    }
    // The file can still vanish between the check above and the load, so the missing-media
    // exception is caught here too; other exceptions pass to the caller.
    try {
        quiz->Load();
    } catch (const VLMissingMediaException& e) {
        DebugPrintf("%s", e.GetMessage().c_str());
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GMQuizRadioButtonGroup

bool GMQuizRadioButtonGroup::Holds(VLRadioButton* button) const {
    // Compares pointers only and never follows the one it is given, so it can be asked about a
    // button that has already been deleted.
    const std::vector<VLRadioButton*>& buttons = GetButtons();
    return button && std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

void GMQuizRadioButtonGroup::AddButton(VLRadioButton* button) {
    if (!button || Holds(button))
        return;
    // Read before the base call, since afterwards the list is no longer empty.
    const bool first = GetButtons().empty();
    VLRadioButtonGroup::AddButton(button);
    // The engine's group turned its first button on: it starts off here, unanswered.
    if (first && Holds(button))
        button->SetVisualState(0);
}

VLRadioButton* GMQuizRadioButtonGroup::GetSelected() {
    // Forgets a choice whose button has left the group, so callers never get a button the group no
    // longer holds.
    if (chosen && !Holds(chosen))
        chosen = nullptr;
    return chosen;
}

void GMQuizRadioButtonGroup::Select(VLRadioButton* button, bool notify) {
    if (!Holds(button) || button == GetSelected())
        return;
    // Set before any action runs: the "radio changed" callback asks AllAnswered, which reads this
    // choice through GetSelected.
    chosen = button;
    // The qualified call asks the engine's group for its own selection. The override would return
    // the value just stored, and the two would always be equal. They match when the first button
    // gets its first click, and then the change has to be carried out below.
    if (VLRadioButtonGroup::GetSelected() != button) {
        VLRadioButtonGroup::Select(button, notify);
        return;
    }
    // The engine's group still holds its first button from the adding: the steps of a change here.
    std::vector<VLRadioButton*> buttons = GetButtons();
    // Walks a copy and asks Holds again before each use, because a button's action can run code
    // that changes the group.
    for (VLRadioButton* other : buttons)
        if (other != button && Holds(other) && other->IsOn())
            other->DoAction(kUpAction, nullptr);
    // Comes last, so listeners find the other buttons already off.
    if (notify)
        RunScript(kRadioChangedAction);
}

// ---------------------------------------------------------------------------------------------
// GMQuizQuestionGroup

GMQuizQuestionGroup::~GMQuizQuestionGroup() {
    // The answer buttons were built with a pointer to answerGroup, so the group must outlive them.
    for (GMWrapText* text : texts)
        delete text;
    for (GMQuizAnswerPair& pair : answers) {
        delete pair.text;
        delete pair.button;
    }
    delete answerGroup;
}

// ---------------------------------------------------------------------------------------------
// GMQuizInterface

GMQuizInterface::GMQuizInterface(GMQuiz* q, const TRect& bounds, long flags, GMQuizScene* l)
    : VLScrollScene(bounds, flags), quiz(q), listener(l) {}

// The widgets name this scene as their owner, so they go before the base destructor runs.
GMQuizInterface::~GMQuizInterface() {
    DestroyWidgets();
}

GMQuizScene* GMQuizInterface::Listener() const {
    // The scene lookup is only a fallback; it gives null when there is no application or its quiz
    // scene is of another type.
    if (listener)
        return listener;
    GlimoraApp* app = GlimoraApp::Current();
    return app ? dynamic_cast<GMQuizScene*>(app->quizScene) : nullptr;
}

void GMQuizInterface::DestroyWidgets() {
    groups.clear();
    built = false;
}

bool GMQuizInterface::LoadQuiz() {
    // A damaged quiz stays unloaded but keeps what was read before its error.
    return LoadQuizIfPresent(quiz) && quiz->questions != nullptr;
}

// Lays the list out downwards with a running y. With texts 16 high, a one-line question takes 0 to
// 16, its first answer starts at 36 (gap 20), the second at 62 (16 + 10), and the next question at
// 108 (88 + 20).
void GMQuizInterface::Init() {
    VLScrollScene::Init();
    DestroyWidgets();
    // Leaves built false, which makes AllAnswered false and the result null for a missing quiz.
    if (!LoadQuiz())
        return;
    font = new VLPictFont("Fonts\\Futura.spx", 0, this);
    answerTemplate = new VLRadioButton("QuizScene\\answer_btn_up.plr", "QuizScene\\answer_btn_dn.plr",
                                       nullptr, nullptr, nullptr, 0, 0, 0, this, 0);
    const long width = fBounds.width;
    const long flags = long(k_Autoshow | k_OpaqueHit);
    // Blank lines take the height of the font's space; without that character they take no room.
    TBuffer* space = font->GetCharacter(' ');
    const long blankHeight = space ? space->GetHeight() : 0;
    auto heightOf = [](GMWrapText* text) {
        TRect b;
        text->GetBounds(b);
        return long(b.height);
    };
    long y = 0;
    TListIteratorForward<GMQuizQuestion*> questions(quiz->questions);
    while (auto* node = questions.Next()) {
        GMQuizQuestion* question = node->data;
        auto group = std::make_unique<GMQuizQuestionGroup>();
        TListIteratorForward<char*> lines(&question->lines);
        while (auto* line = lines.Next()) {
            if (!line->data || !*line->data) {
                // Moves y on without making a widget, so texts can hold fewer entries than the
                // question has lines.
                y += blankHeight;
                continue;
            }
            auto* text = new GMWrapText(line->data, font, 0, 0, y, width, flags, this, 0);
            group->texts.push_back(text);
            // Must come before heightOf: the next widget's position depends on the height of the
            // wrapped text.
            text->Load();
            y += heightOf(text);
        }
        // Made before the buttons because their constructor takes the group they join.
        group->answerGroup = new GMQuizRadioButtonGroup;
        if (GMQuizScene* scene = Listener())
            group->answerGroup->AddCallback(kRadioChangedAction, scene, &GMQuizScene::OnAnswerChosen);
        y += 20;
        TListIteratorForward<GMQuizAnswer*> answers(&question->answers);
        while (auto* a = answers.Next()) {
            GMQuizAnswerPair pair;
            // The answer's value travels in the button's tag, where ComputeScore finds it. The
            // button sits 2 pixels above the top of its text.
            pair.button = new VLRadioButton(answerTemplate, group->answerGroup, 0, y - 2, long(k_Autoshow),
                                            this, long(a->data->value));
            // Starts 20 pixels in, beside the button, and is 20 narrower so that it ends at the
            // same right edge as the question.
            pair.text = new GMWrapText(a->data->text, font, 0, 20, y, width - 20, flags, this, 0);
            group->answers.push_back(pair);
            pair.text->Load();
            y += heightOf(pair.text) + 10;
            // A click on the words chooses the answer as a click on its button does.
            pair.text->AddAction(kUserAction, pair.button, kDownAction);
        }
        y += 20;
        groups.push_back(std::move(group));
    }
    // Also reached when the quiz was read but has no questions, in which case AllAnswered is true.
    built = true;
    ScrollHome();
}

void GMQuizInterface::Uninit() {
    if (GetState() & kScenePlaying)
        return;
    // The groups delete their widgets while the scene is still initialised. The font and the
    // template are owned by the scene, so their pointers are only dropped, after the base has
    // finished.
    DestroyWidgets();
    VLScrollScene::Uninit();
    font = nullptr;
    answerTemplate = nullptr;
}

bool GMQuizInterface::AllAnswered() {
    if (!built)
        return false;
    for (const auto& group : groups)
        if (!group->answerGroup || !group->answerGroup->GetSelected())
            return false;
    return true;
}

// Unanswered questions are skipped, so a partly answered list still gives a score. Tags 2, 2 and 1
// give 5 in a points quiz and category 2 in a mostly quiz with at least three results. The cast
// loses nothing, as the tags were set from 32-bit values.
long GMQuizInterface::ComputeScore() {
    if (!built || !LoadQuiz())
        return 0;
    std::vector<int32_t> values;
    for (const auto& group : groups)
        if (VLRadioButton* chosen = group->answerGroup ? group->answerGroup->GetSelected() : nullptr)
            values.push_back(int32_t(chosen->GetTag()));
    return quiz->ComputeScore(values.data(), values.size());
}

const char* GMQuizInterface::GetResultFile() {
    // Without a list the quiz was missing when the list was built.
    if (!quiz || !built)
        return nullptr;
    const long score = ComputeScore();
    if (!LoadQuiz())
        return nullptr;
    // Use the name before the quiz is unloaded, since unloading frees its result list.
    return quiz->GetResult(score);
}

// ---------------------------------------------------------------------------------------------
// GMQuizScene

GMQuizScene::GMQuizScene(long flags) : GMScene(flags) {}

GMQuizScene::~GMQuizScene() {
    // The interface is a scene of its own that reads the quizzes, which are this scene's media.
    delete quizInterface;
    // Cleared before Kill, so whatever stopping runs in this scene finds no interface to touch.
    quizInterface = nullptr;
    // Uninit refuses while the scene plays, so playing has to end first.
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
    // The topic buttons point to this group, so it goes after them.
    delete topicGroup;
}

// Drops pointers and deletes nothing. topicGroup and currentTopic are left alone: BuildMedia
// replaces the first and uses the second to restore the chosen topic.
void GMQuizScene::ForgetMedia() {
    background = nullptr;
    mainButton = quitButton = evalButton = retakeButton = nullptr;
    clickSound = dingSound = nullptr;
    slider = nullptr;
    scrollUpButton = scrollDownButton = nullptr;
    for (long i = 0; i < kTopicCount; ++i) {
        topicButtons[i] = nullptr;
        quizzes[i] = nullptr;
    }
    resultPicture = nullptr;
}

void GMQuizScene::Uninit() {
    if (GetState() & kScenePlaying)
        return; // refused while playing
    // The interface reads the quizzes, so it goes before the base releases the scene's media.
    delete quizInterface;
    quizInterface = nullptr;
    GMScene::Uninit();
    ForgetMedia();
}

void GMQuizScene::Load() {
    // A missing quiz throws from its load: it is noted here and left out of this load only.
    std::vector<GMQuiz*> missing;
    for (GMQuiz* quiz : quizzes) {
        if (!quiz || quiz->IsLoaded() || !(quiz->GetFlags() & k_Preload))
            continue;
        if (!LoadQuizIfPresent(quiz)) {
            // Without the preload flag the base load passes over this quiz instead of throwing for
            // it. The flag is put back on both ways out, so the next load tries the file again.
            quiz->ClearFlags(k_Preload);
            missing.push_back(quiz);
        }
    }
    try {
        GMScene::Load();
    } catch (...) {
        for (GMQuiz* quiz : missing)
            quiz->SetFlags(k_Preload);
        throw;
    }
    for (GMQuiz* quiz : missing)
        quiz->SetFlags(k_Preload);
}

void GMQuizScene::BuildMedia() {
    VLFileMakerEx up("QuizScene\\%s_btn_up.plr");
    VLFileMakerEx down("QuizScene\\%s_btn_dn.plr");
    // Fills both patterns with one stem: "eval" gives QuizScene\eval_btn_up.plr and
    // QuizScene\eval_btn_dn.plr.
    auto button = [&](const char* stem, long x, long y, long flags) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLButton(up.GetName(), down.GetName(), x, y, flags, this, 0);
    };
    // While held, it fires again after 250 ms and then every 50 ms; the key works it as the mouse
    // does.
    auto repeater = [&](const char* stem, long x, long y, int key) {
        up.Make(1, stem);
        down.Make(1, stem);
        auto* b = new VLRepeaterButton(up.GetName(), down.GetName(), x, y, 0, this, 250, 50, 0);
        b->SetKeys({key});
        return b;
    };

    background = new VLPicture("QuizScene\\quiz.plr", 0, 0, long(k_Autoshow | k_Opaque), this, 0);
    mainButton = button("main", 205, 0, k_Autoshow);
    quitButton = button("quit", 597, 0, k_Autoshow);
    clickSound = new VLSound("Sounds\\click_1.wav", long(k_Preload), this);
    dingSound = new VLSound("Sounds\\ding.wav", long(k_Preload), this);
    // These two share one spot and lack k_Autoshow, so they stay hidden until the handlers show
    // one in place of the other.
    evalButton = button("eval", 393, 432, k_Preload);
    retakeButton = button("quiz", 393, 432, k_Preload);
    up.Make(1, "slider");
    down.Make(1, "slider");
    // Live, as the scrapbook's list slider is: the list follows the thumb while it is dragged.
    slider = new VLSliderControl("QuizScene\\track.plr", up.GetName(), down.GetName(), 597, 63, 0, 100, 0, 0,
                                 1, true, 10, 0, this, 0);
    scrollUpButton = repeater("scrollu", 597, 42, kPageUpKey);
    scrollDownButton = repeater("scrolld", 597, 407, kPageDownKey);

    // The group is not one of the scene's media, so the one from an earlier build has to be
    // deleted here.
    delete topicGroup;
    topicGroup = new VLRadioButtonGroup;
    // Tags count from 1, as currentTopic does. The engine's group turns on the first button it
    // gets, so topic 1 needs no selecting afterwards.
    for (long i = 0; i < kTopicCount; ++i) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "topic%02ld", i + 1);
        up.Make(1, stem);
        down.Make(1, stem);
        topicButtons[i] = new VLRadioButton(up.GetName(), down.GetName(), nullptr, nullptr, topicGroup,
                                            kTopics[i].x, kTopics[i].y, long(k_Autoshow), this, i + 1);
    }
    VLFileMakerEx quizName("QuizScene\\Quizzes\\%s.qz");
    for (long i = 0; i < kTopicCount; ++i) {
        quizName.Make(1, kTopics[i].name);
        quizzes[i] = new GMQuiz(quizName.GetName(), long(k_Preload), this, 0);
    }
    // Built again after a purge: the topic chosen last stays the one shown.
    if (currentTopic > 1 && currentTopic <= kTopicCount)
        topicButtons[currentTopic - 1]->SetOn(false);
}

void GMQuizScene::ConnectActions() {
    // Without a main menu the main button only stops this scene.
    GlimoraApp* app = GlimoraApp::Current();
    if (app && app->mainMenu)
        mainButton->AddAction(kUserAction, app->mainMenu, kPlayAction);
    mainButton->AddAction(kUserAction, this, kStopAction);
    quitButton->AddCallback(kUserAction, this, &GMQuizScene::OnQuit);
    topicGroup->AddCallback(kRadioChangedAction, this, &GMQuizScene::OnTopicChosen);
    evalButton->AddCallback(kUserAction, this, &GMQuizScene::OnEvaluate);
    retakeButton->AddCallback(kUserAction, this, &GMQuizScene::OnRetake);
    // Drags and the scroll buttons both end up in OnSlider, which keeps thumb and list together.
    slider->AddCallback("slider", this, &GMQuizScene::OnSlider);
    scrollUpButton->AddCallback(kUserAction, this, &GMQuizScene::OnScrollUp);
    scrollDownButton->AddCallback(kUserAction, this, &GMQuizScene::OnScrollDown);
}

// Leaves quizInterface null for a topic out of range, so callers test it. Stop a playing interface
// before calling this, because it is deleted here.
void GMQuizScene::MakeInterface() {
    delete quizInterface;
    quizInterface = nullptr;
    if (currentTopic >= 1 && currentTopic <= kTopicCount)
        quizInterface = new GMQuizInterface(quizzes[currentTopic - 1], kQuizArea, 0, this);
}

void GMQuizScene::OnStart() {
    MakeInterface();
    // The fresh list starts at its top, and so does the thumb.
    if (slider)
        slider->SetValue(0, false);
    if (quizInterface)
        quizInterface->Play();
    // Has to follow Play, which builds the list on its first run; before that there is no content
    // height to compare with the area.
    UpdateScrollControls();
}

void GMQuizScene::UpdateScrollControls() {
    const bool scrolls = IsRunning(quizInterface) && quizInterface->CanScrollVertical(0);
    ShowIf(slider, scrolls);
    ShowIf(scrollUpButton, scrolls);
    ShowIf(scrollDownButton, scrolls);
}

void GMQuizScene::DeleteResultPicture() {
    if (!resultPicture)
        return;
    // Taken off the stage before it is deleted; clearing the pointer makes a repeated call do
    // nothing.
    resultPicture->Hide();
    delete resultPicture;
    resultPicture = nullptr;
}

long GMQuizScene::OnTopicChosen(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    ShowIf(evalButton, false);
    ShowIf(retakeButton, false);
    DeleteResultPicture();
    if (VLRadioButton* selected = topicGroup ? topicGroup->GetSelected() : nullptr)
        currentTopic = selected->GetTag();
    // Stopped before MakeInterface deletes it.
    if (quizInterface)
        quizInterface->Stop();
    MakeInterface();
    if (slider)
        slider->SetValue(0, true);
    if (quizInterface)
        quizInterface->Play();
    UpdateScrollControls();
    return 0;
}

long GMQuizScene::OnAnswerChosen(uintptr_t) {
    if (!quizInterface || !evalButton)
        return 0;
    if (clickSound)
        clickSound->Play();
    // Changing an answer never leaves a question open, so once shown the button stays through
    // later changes.
    ShowIf(evalButton, quizInterface->AllAnswered());
    return 0;
}

long GMQuizScene::OnEvaluate(uintptr_t) {
    if (dingSound)
        dingSound->Play();
    if (quizInterface) {
        // Stopping clears the area for the picture but keeps the widgets, so the answers can still
        // be read on the next line and shown again by OnRetake.
        quizInterface->Stop();
        const char* file = quizInterface->GetResultFile();
        if (file) {
            DebugPrintf("The result file is \"%s\"", file);
            DeleteResultPicture();
            // A name that leaves the media folder is never opened, and a missing file is not asked
            // about: either shows as a picture that does not load.
            if (IsContainedMediaName(file) && MediaFilePresent(file)) {
                resultPicture = new VLPicture(file, kQuizArea.x, kQuizArea.y, 0, this, 0);
                resultPicture->Load();
                resultPicture->Show();
            }
        } else {
            DebugPrintf("The result file is NULL");
        }
    }
    // The buttons change places even when there was no result, so the user can still get back to
    // the questions.
    ShowIf(evalButton, false);
    ShowIf(retakeButton, true);
    // The controls go at once, because IsRunning already counts the pending stop as stopped.
    UpdateScrollControls();
    return 0;
}

// Plays the same interface again instead of making one, which is why the answers survive. Eval is
// shown without a check because all questions were answered to get here.
long GMQuizScene::OnRetake(uintptr_t) {
    if (dingSound)
        dingSound->Play();
    DeleteResultPicture();
    ShowIf(retakeButton, false);
    ShowIf(evalButton, true);
    if (quizInterface) {
        // A stop not yet finished by an idle pass would make this play do nothing.
        if (quizInterface->GetState() & kSceneStopPending)
            quizInterface->Idle();
        quizInterface->Play();
    }
    UpdateScrollControls();
    // The slider kept its value during the evaluation, so this returns the list to where it was
    // left.
    OnSlider(0);
    return 0;
}

long GMQuizScene::OnSlider(uintptr_t) {
    if (quizInterface && slider)
        quizInterface->ScrollVerticalTo(slider->GetValue());
    return 0;
}

long GMQuizScene::OnScrollUp(uintptr_t) {
    // The notification calls OnSlider, which moves the list: a value of 9 becomes 6.
    if (slider)
        slider->SetValue(slider->GetValue() - kScrollStep, true);
    return 0;
}

long GMQuizScene::OnScrollDown(uintptr_t) {
    if (slider)
        slider->SetValue(slider->GetValue() + kScrollStep, true);
    return 0;
}

long GMQuizScene::OnQuit(uintptr_t) {
    if (Alert("Are you sure you want to quit Corvella?", 0) && gApplication)
        gApplication->DoAction(kQuitAction, nullptr);
    return 0;
}

void GMQuizScene::Stop() {
    // The interface is a separate scene and would otherwise play on. It is kept until the next
    // start replaces it.
    if (quizInterface)
        quizInterface->Stop();
    TScene::Stop();
}

long GMQuizScene::HandleEvent(TEvent* event) {
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown) {
        if (event->GetX() == kEnterKey && mainButton) {
            // A simulated click runs whatever actions are connected to the button, so key and
            // mouse cannot drift apart. Returning 1 marks the key as handled.
            mainButton->SimulateClick(true);
            return 1;
        }
        if (event->GetX() == kQKey && (event->GetModifiers() & kModCtrl) && quitButton) {
            quitButton->SimulateClick(true);
            return 1;
        }
    }
    return TScene::HandleEvent(event);
}

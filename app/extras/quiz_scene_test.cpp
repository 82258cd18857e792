// The quiz scene on the sample media's quizzes: the three-question ones such as "crush" fit the quiz
// area, "notice" is a little taller and "backtoschool" far taller; "flick" is a mostly quiz.
#include "app/extras/quiz_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/extras/quiz.h"
#include "app/extras/quiz_scene_test_support.h"
#include "app/text_widgets.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "engine/elements/slider.h"
#include "host/headless/headless.h"
#include "host/headless/headless_dialogs.h"

namespace {

// Topic numbers count from 1, so the scene's arrays are indexed with one less.
constexpr long kNotice = 1, kCrush = 3, kBackToSchool = 5, kFlick = 9, kSummer = 11;

// Gives each test its own scene over the sample media. Helpers that reach the list need Scene() to
// have been called first.
class QuizSceneTest : public scenetest::TitleSceneTest {
protected:
    QuizSceneTest() : TitleSceneTest({"QuizScene", "Fonts", "Sounds"}) {}
    void DeleteScenes() override {
        delete fScene;
        fScene = nullptr;
    }
    // Playing loads the quizzes, so a test that changes or removes a quiz file must do so before
    // this call. The step lets the start settle.
    GMQuizScene* Scene() {
        fScene = new GMQuizScene(0);
        fTitle->quizScene = fScene;
        fScene->Play();
        Step();
        return fScene;
    }
    GMQuizInterface* List() const { return fScene->quizInterface; }
    // Binary mode keeps the "\r\n" line ends exactly as the test wrote them.
    void WriteQuiz(const char* name, const std::string& text) {
        std::ofstream(fRoot + "Media/QuizScene/Quizzes/" + name + ".qz", std::ios::binary) << text;
    }
    // Turning the button on runs the topic callback, which replaces the interface; pointers to
    // widgets of the old list are dead afterwards.
    void ChooseTopic(long topic) {
        fScene->topicButtons[topic - 1]->SetOn(true);
        Step();
    }
    VLRadioButton* AnswerButton(size_t question, size_t answer) const {
        return List()->GetQuestionGroups()[question]->answers[answer].button;
    }
    // Sends the button the same action a click on the answer's words sends. No mouse position is
    // involved, so it also reaches answers scrolled out of view.
    void Answer(size_t question, size_t answer) { AnswerButton(question, answer)->DoAction("down", nullptr); }
    // Every question must have an answer at this index, as nothing checks it.
    void AnswerAll(size_t answer) {
        for (size_t q = 0; q < List()->GetQuestionGroups().size(); ++q)
            Answer(q, answer);
    }
    VLRadioButton* Chosen(size_t question) const {
        return List()->GetQuestionGroups()[question]->answerGroup->GetSelected();
    }
    bool ScrollControlsShown() const {
        return Shown(fScene->slider) && Shown(fScene->scrollUpButton) && Shown(fScene->scrollDownButton);
    }
    // The stage point at the middle of a widget of the list, where the list shows it now.
    TPoint OnScreen(VLGraphic* widget) const {
        // The bounds are in the list's own coordinates; LocalToGlobal turns the point into a stage
        // position. The x is only 4 pixels in from the left edge, so short words are still hit.
        TRect b = Bounds(widget);
        TPoint p{b.x + 4, b.y + b.height / 2};
        List()->LocalToGlobal(p);
        return p;
    }

    GMQuizScene* fScene = nullptr;
};

TEST_F(QuizSceneTest, ATopicBuildsAFreshListAtItsTopWithScrollControlsOnlyWhenTaller) {
    GMQuizScene* scene = Scene();
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetQuiz(), scene->quizzes[kNotice - 1]);
    EXPECT_EQ(List()->GetQuestionGroups().size(), 4u);
    EXPECT_EQ(List()->GetScrollOffset().y, 0);
    EXPECT_TRUE(ScrollControlsShown());
    EXPECT_TRUE(Shown(scene->topicButtons[0]) && scene->topicButtons[0]->IsOn());
    // Nothing is chosen yet, and both buttons of the quiz area are hidden.
    for (size_t q = 0; q < 4; ++q)
        EXPECT_EQ(Chosen(q), nullptr);
    // The engine's group turns its first button on as it joins, so this fails if AddButton stops
    // undoing that.
    EXPECT_FALSE(AnswerButton(0, 0)->IsOn());
    EXPECT_FALSE(Shown(scene->evalButton));
    EXPECT_FALSE(Shown(scene->retakeButton));
    // The widgets run down the area: each question's text, then its answers with their buttons.
    const auto& first = *List()->GetQuestionGroups()[0];
    ASSERT_EQ(first.texts.size(), 1u);
    EXPECT_EQ(Bounds(first.texts[0]).y, 0);
    EXPECT_EQ(Bounds(first.answers[0].text).x, 20);
    // Matches the layout, which places each button at y - 2 and its text at y.
    EXPECT_EQ(Bounds(first.answers[0].button).y, Bounds(first.answers[0].text).y - 2);
    EXPECT_GT(Bounds(first.answers[1].text).y, Bounds(first.answers[0].text).y);

    // Five steps of 3 move the first list away from its top, so the zeros checked after the topic
    // change show a real reset.
    for (int i = 0; i < 5; ++i)
        scene->OnScrollDown(0);
    ASSERT_LT(List()->GetScrollOffset().y, 0);
    ChooseTopic(kBackToSchool);
    EXPECT_EQ(scene->currentTopic, kBackToSchool);
    EXPECT_EQ(List()->GetQuiz(), scene->quizzes[kBackToSchool - 1]);
    EXPECT_EQ(List()->GetQuestionGroups().size(), 10u);
    EXPECT_EQ(List()->GetScrollOffset().y, 0);
    EXPECT_TRUE(ScrollControlsShown());
    EXPECT_EQ(scene->slider->GetValue(), 0);
    ChooseTopic(kCrush);
    EXPECT_EQ(List()->GetQuestionGroups().size(), 3u);
    EXPECT_FALSE(ScrollControlsShown());
}

// "notice" has four questions: three answers must leave eval hidden and the fourth must bring it
// up.
TEST_F(QuizSceneTest, TheLastOpenQuestionShowsEvalAChangeKeepsItAndANewTopicHidesIt) {
    GMQuizScene* scene = Scene();
    for (size_t q = 0; q < 3; ++q) {
        Answer(q, 1);
        EXPECT_FALSE(Shown(scene->evalButton)) << q;
    }
    Answer(3, 2);
    EXPECT_TRUE(List()->AllAnswered());
    EXPECT_TRUE(Shown(scene->evalButton));
    // Changing an answer moves the selection inside one group, so no question becomes open again
    // and eval has to stay.
    Answer(3, 0);
    EXPECT_TRUE(Shown(scene->evalButton));
    EXPECT_EQ(Chosen(3), AnswerButton(3, 0));
    EXPECT_FALSE(AnswerButton(3, 2)->IsOn());
    ChooseTopic(kFlick);
    EXPECT_FALSE(Shown(scene->evalButton));
    EXPECT_FALSE(List()->AllAnswered());
}

// Uses real clicks at stage positions, so it covers the text's action, the button and the group
// together.
TEST_F(QuizSceneTest, AClickOnTheWordsOfAnAnswerChoosesItAndClearsTheQuestionsOtherAnswer) {
    Scene();
    VLGraphic* words = List()->GetQuestionGroups()[1]->answers[2].text;
    TPoint at = OnScreen(words);
    Click(at.x, at.y);
    EXPECT_EQ(Chosen(1), AnswerButton(1, 2));
    EXPECT_TRUE(AnswerButton(1, 2)->IsOn());
    // The first answer's first click also counts, though the engine's group holds it first.
    words = List()->GetQuestionGroups()[1]->answers[0].text;
    at = OnScreen(words);
    Click(at.x, at.y);
    EXPECT_EQ(Chosen(1), AnswerButton(1, 0));
    EXPECT_TRUE(AnswerButton(1, 0)->IsOn());
    EXPECT_FALSE(AnswerButton(1, 2)->IsOn());
    // A click on a button itself does the same.
    at = OnScreen(AnswerButton(1, 1));
    Click(at.x, at.y);
    EXPECT_EQ(Chosen(1), AnswerButton(1, 1));
    EXPECT_FALSE(AnswerButton(1, 0)->IsOn());
    // Every question has its own group, so clicks in question 1 must leave question 0 unanswered.
    EXPECT_EQ(Chosen(0), nullptr);
}

TEST_F(QuizSceneTest, EvaluateShowsTheResultAtTheAreasCornerAndBackToQuizKeepsTheAnswersAtTheSlider) {
    GMQuizScene* scene = Scene();
    ChooseTopic(kBackToSchool);
    // AnswerAll takes an index, not a value: index 1 is the second answer of each question.
    AnswerAll(1); // ten answers worth 2: 20 points, the second result
    std::vector<VLRadioButton*> chosen;
    for (size_t q = 0; q < 10; ++q)
        chosen.push_back(Chosen(q));
    for (int i = 0; i < 8; ++i)
        scene->OnScrollDown(0);
    // Slider value and list offset are both noted, since going back must restore the two together.
    const long value = scene->slider->GetValue();
    const int32_t offset = List()->GetScrollOffset().y;
    EXPECT_GT(value, 0);
    EXPECT_LT(offset, 0); // the content moved up

    scene->OnEvaluate(0);
    EXPECT_TRUE(Diagnosed("The result file is \"QuizScene\\Results\\backtoschool_2.plr\""));
    ASSERT_NE(scene->resultPicture, nullptr);
    EXPECT_TRUE(Shown(scene->resultPicture));
    // Only the corner comes from the scene; the size is the picture's own, so the sample picture
    // has to fill the area exactly.
    EXPECT_EQ(Bounds(scene->resultPicture), TRect(266, 42, 322, 386));
    EXPECT_TRUE(Shown(scene->retakeButton));
    EXPECT_FALSE(Shown(scene->evalButton));
    // Checked before the step on purpose: the controls must go while the list's stop is still
    // pending.
    EXPECT_FALSE(ScrollControlsShown());
    // The playing bit clears only once a pass has finished the stop.
    Step();
    EXPECT_FALSE(List()->GetState() & kScenePlaying);

    scene->OnRetake(0);
    Step();
    EXPECT_EQ(scene->resultPicture, nullptr);
    EXPECT_FALSE(Shown(scene->retakeButton));
    EXPECT_TRUE(Shown(scene->evalButton));
    EXPECT_TRUE(ScrollControlsShown());
    EXPECT_EQ(scene->slider->GetValue(), value);
    EXPECT_EQ(List()->GetScrollOffset().y, offset);
    for (size_t q = 0; q < 10; ++q) {
        // Compares button pointers, which shows that the list was kept and not built again with
        // equal answers.
        EXPECT_EQ(Chosen(q), chosen[q]) << q;
        EXPECT_TRUE(chosen[q]->IsOn()) << q;
        EXPECT_TRUE(Shown(chosen[q])) << q;
    }
}

// Answer 2 is picked twice, answers 1 and 0 once each, and category 2 wins. Categories count from
// 0 and the picture names from 1, hence flick_3.
TEST_F(QuizSceneTest, AMostlyQuizGivesTheMostChosenCategory) {
    GMQuizScene* scene = Scene();
    ChooseTopic(kFlick);
    Answer(0, 2);
    Answer(1, 1);
    Answer(2, 2);
    Answer(3, 0);
    EXPECT_EQ(List()->ComputeScore(), 2);
    scene->OnEvaluate(0);
    EXPECT_TRUE(Diagnosed("The result file is \"QuizScene\\Results\\flick_3.plr\""));
    EXPECT_TRUE(Shown(scene->resultPicture));
}

// Quizzes the sample media do not hold, put in place of "summer".
struct BadQuiz {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* what;
    const char* text; // null: the file is missing
    // How many questions can be read before the file's first error.
    size_t questions;
    const char* diagnostic;
};

class QuizSceneFailureTest : public QuizSceneTest, public ::testing::WithParamInterface<BadQuiz> {};

// In each case the evaluation must end with the area empty and the way back on offer, without a
// message box.
TEST_P(QuizSceneFailureTest, NoResultLeavesNoPictureAndTheBackButton) {
    const BadQuiz& c = GetParam();
    const std::string path = fRoot + "Media/QuizScene/Quizzes/summer.qz";
    // The file is changed before the scene exists, because the scene loads all its quizzes as it
    // starts.
    if (c.text)
        WriteQuiz("summer", c.text);
    else
        std::filesystem::remove(path);
    GMQuizScene* scene = Scene();
    // The other topics and the scene's media are there all the same.
    EXPECT_TRUE(Shown(scene->background));
    // The scene opens on "notice", whose four questions must not suffer from a bad "summer".
    EXPECT_EQ(List()->GetQuestionGroups().size(), 4u);
    ChooseTopic(kSummer);
    EXPECT_EQ(List()->GetQuestionGroups().size(), c.questions);
    // Picks the first answer, which the engine's group already holds from the adding, so this
    // takes the branch of Select that does the change itself.
    if (c.questions > 0)
        AnswerAll(0);
    scene->OnEvaluate(0);
    EXPECT_TRUE(Diagnosed(c.diagnostic)) << testsupport::LastDiagnostic();
    EXPECT_FALSE(Shown(scene->resultPicture));
    EXPECT_TRUE(Shown(scene->retakeButton));
    EXPECT_FALSE(Shown(scene->evalButton));
    // Opening a missing file would put up the engine's box, so an empty list shows that the
    // presence check came first.
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());
}

// In AboveEveryThreshold the score is 5 and the only threshold 4, so nothing is at or above it. In
// Damaged the score of 1 would match threshold 9, but reading stops before the results. The last
// two cases do match 9, so a name is reported though no picture is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuizSceneFailureTest,
    ::testing::Values(BadQuiz{"Missing", nullptr, 0, "The result file is NULL"},
                      BadQuiz{"AboveEveryThreshold",
                              "{\r\nQ\r\n@\r\nA=5\r\n}\r\n[\r\nQuizScene\\Results\\summer_1.plr=4\r\n]\r\n",
                              1, "The result file is NULL"},
                      // Read up to the second "{" inside the open question: one question, and no results.
                      BadQuiz{"Damaged", "{\r\nQ1\r\n@\r\nA=1\r\n}\r\n{\r\nQ2\r\n{\r\n[\r\nx.plr=9\r\n]\r\n",
                              1, "The result file is NULL"},
                      // A result outside the media folder is named but never opened.
                      // A result picture that does not load leaves the area empty, and nobody is asked.
                      BadQuiz{"PictureMissing",
                              "{\r\nQ\r\n@\r\nA=1\r\n}\r\n[\r\nQuizScene\\gone.plr=9\r\n]\r\n", 1,
                              "The result file is \"QuizScene\\gone.plr\""},
                      BadQuiz{"OutsideTheMedia",
                              "{\r\nQ\r\n@\r\nA=1\r\n}\r\n[\r\n..\\..\\secret.plr=9\r\n]\r\n", 1,
                              "The result file is \"..\\..\\secret.plr\""}),
    [](const ::testing::TestParamInfo<BadQuiz>& info) { return std::string(info.param.what); });

TEST_F(QuizSceneTest, AMissingQuizIsNamedInTheDiagnostics) {
    std::filesystem::remove(fRoot + "Media/QuizScene/Quizzes/psychic.qz");
    GMQuizScene* scene = Scene();
    // The message has to come from the start alone, before anyone chooses the topic.
    EXPECT_TRUE(DiagnosedPart("Media: QuizScene\\Quizzes\\psychic.qz missing"));
    EXPECT_FALSE(scene->quizzes[5]->IsLoaded());
    EXPECT_TRUE(scene->quizzes[0]->IsLoaded());
    // "psychic" is topic 6, which is quizzes[5].
    ChooseTopic(6);
    EXPECT_FALSE(List()->IsBuilt());
    // False here because nothing was built; a built list without questions would answer true.
    EXPECT_FALSE(List()->AllAnswered());
    EXPECT_EQ(List()->GetResultFile(), nullptr);
}

TEST_F(QuizSceneTest, AHeldScrollDownButtonMovesTheListAtEachRepeat) {
    GMQuizScene* scene = Scene();
    ChooseTopic(kBackToSchool);
    TRect b = Bounds(scene->scrollDownButton);
    Offer(kEventMouseDown, b.x + b.width / 2, b.y + b.height / 2);
    // The first values are taken after the press, so any movement from the press itself is not
    // counted as a repeat.
    std::vector<long> values{scene->slider->GetValue()};
    std::vector<int32_t> offsets{List()->GetScrollOffset().y};
    // After 250 ms, then every 50 ms.
    for (uint32_t ms : {250u, 50u, 50u, 50u}) {
        Step(ms);
        values.push_back(scene->slider->GetValue());
        offsets.push_back(List()->GetScrollOffset().y);
    }
    Offer(kEventMouseUp, b.x + b.width / 2, b.y + b.height / 2);
    for (size_t i = 1; i < values.size(); ++i) {
        // A repeat moves the slider by 3 units, with a difference of one allowed either way.
        EXPECT_NEAR(values[i] - values[i - 1], 3, 1) << i;
        EXPECT_LT(offsets[i], offsets[i - 1]) << i;
    }
}

TEST_F(QuizSceneTest, TheSliderIsLiveAndTheScrollUpButtonMovesBack) {
    GMQuizScene* scene = Scene();
    ChooseTopic(kBackToSchool);
    // The notification scrolls the list inside this call, so the offset can be read without a
    // step.
    scene->slider->SetValue(100, true);
    const int32_t bottom = List()->GetScrollOffset().y;
    EXPECT_LT(bottom, 0);
    scene->OnScrollUp(0);
    // Offsets are negative below the top, so moving back up makes the value greater.
    EXPECT_GT(List()->GetScrollOffset().y, bottom);
}

TEST_F(QuizSceneTest, LeavingAndComingBackGivesAFreshListOfTheSameTopic) {
    GMQuizScene* scene = Scene();
    ChooseTopic(3);
    // Gives the old list answers and a result, so that the empty list after the return proves a
    // new one was made.
    AnswerAll(0);
    scene->OnEvaluate(0);
    ASSERT_TRUE(Shown(scene->resultPicture));
    scene->Stop();
    Step();
    EXPECT_FALSE(Shown(scene->resultPicture));
    // Starting again replaces the interface, while currentTopic lives in the scene and survives
    // the stop.
    scene->Play();
    Step();
    EXPECT_EQ(scene->currentTopic, 3);
    EXPECT_EQ(List()->GetQuiz(), scene->quizzes[2]);
    EXPECT_TRUE(List()->IsBuilt());
    for (size_t q = 0; q < List()->GetQuestionGroups().size(); ++q)
        EXPECT_EQ(Chosen(q), nullptr);
    EXPECT_FALSE(Shown(scene->resultPicture));
    EXPECT_FALSE(Shown(scene->evalButton));
    EXPECT_FALSE(Shown(scene->retakeButton));
    EXPECT_TRUE(scene->topicButtons[2]->IsOn());
}

TEST_F(QuizSceneTest, EnterLeavesTheSceneAndCtrlQAsksBeforeQuitting) {
    GMQuizScene* scene = Scene();
    // Queued before the key press, because the box asks for its answer while the key is being
    // handled.
    host::headless::ScriptMessageBoxAnswers({2}); // Cancel
    Key(81, kModCtrl);
    ASSERT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(host::headless::MessageBoxCalls()[0].text, "Are you sure you want to quit Corvella?");
    Key(81); // Q alone does nothing
    // Still one box in total, so the second key press opened none.
    EXPECT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_TRUE(scene->GetState() & kScenePlaying);
    // Enter clicks the main button, whose stop action ends the scene; the step completes the stop.
    Key(13);
    Step();
    EXPECT_FALSE(scene->GetState() & kScenePlaying);
    // The list is a scene of its own, so this holds only because the quiz scene's Stop passes the
    // stop on.
    EXPECT_FALSE(List()->GetState() & kScenePlaying);
}

} // namespace

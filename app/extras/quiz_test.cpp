/*
 * Checks how quiz text becomes questions, answers and results, and how chosen answer values become
 * a score and then a result name. Most tests write bytes into the test's media folder, load a
 * GMQuiz from them and compare Dump's text, so a difference in content or order shows as a string
 * mismatch. The load state is checked apart from the lists, because a refused file can leave
 * partial lists behind. Scoring takes two steps: ComputeScore reduces the chosen values to one
 * number, and GetResult turns it into a result's text, by threshold in a points quiz and by
 * equality in a mostly quiz.
 */
#include "app/extras/quiz.h"

#include <string>
#include <vector>

#include "app/extras/extras_test_support.h"
#include "app/extras/quiz_test_support.h"
#include "engine/core/exceptions.h"

namespace {

using quiztest::Dump;

// Records the scripts a quiz runs.
class ScriptLog : public TScriptable {
public:
    // Keeps the name alone, in call order, and answers 1 whatever the action.
    long DoAction(TAction action, void*) override {
        log.push_back(action.GetName());
        return 1;
    }
    // Compared as a whole sequence, so a script run twice fails a test as surely as one not run.
    std::vector<std::string> log;
};

// The comment line at the top never reaches the lists. Scores up to 2 give calm.plr, 3 to 99 give
// busy.plr, and 100 or more give no result.
const std::string kPointsQuiz = "# topic: weekend\r\n"
                                "{\r\n"
                                "What do you do on Saturday?\r\n"
                                "@\r\n"
                                "Sleep late=1\r\n"
                                "Go shopping=3\r\n"
                                "}\r\n"
                                "[\r\n"
                                "calm.plr=2\r\n"
                                "busy.plr=99\r\n"
                                "]\r\n";

// The fixture owns the quiz read last; the pointer Read returns is only borrowed.
class QuizTest : public extrastest::ExtrasFileTest {
protected:
    // A quiz of the media folder holding bytes, loaded once.
    GMQuiz* Read(const std::string& bytes, const char* name = "q.qz") {
        // The file has to be on disk before Load, which looks it up by name.
        Put(std::string("Media/") + name, bytes);
        // The assignment destroys the quiz of an earlier Read, so a pointer kept from that call
        // dangles from here on.
        fQuiz = std::make_unique<GMQuiz>(name, 0, nullptr, 0);
        fQuiz->Load();
        return fQuiz.get();
    }
    std::unique_ptr<GMQuiz> fQuiz;
};

// The accepted rows fix the parsing rules. Blanks before a line are dropped and those after it
// stay, so "  Line  " gives <Line  >. Text splits at the first =, so a=b=3 has the text a and the
// unreadable value b=3, which counts as 0, while " -7z" gives -7.
TEST_F(QuizTest, ReaderTable) {
    // These probe the line buffer from both sides: 511 characters fit, 512 do not. The longer line
    // ends the reading, so the results block after it is missing from the expected dump.
    const std::string l511(511, 'x'), l512(512, 'y');
    // The load state and the dump are separate expectations: a { in the results refuses the file,
    // yet leaves [(a=1)] behind. The row's description is printed on failure, since many dumps
    // look alike.
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
        std::string dump;
    } cases[] = {
        {"the points example", kPointsQuiz, true,
         "{<What do you do on Saturday?>(Sleep late=1)(Go shopping=3)}[(calm.plr=2)(busy.plr=99)]"},
        {"CR-only ends, indented markers, tabs", "\t{\r  Line  \r\t@ answers\r  A =4\r}\r", true,
         "{<Line  >(A =4)}[]"},
        {"values in letters, signs and blanks", "{\n@\nx=four\ny= -7z\nz=+ 3\n}\n", true,
         "{(x=0)(y=-7)(z=0)}[]"},
        {"values held to 32 bits", "{\n@\nbig=99999999999\nsmall=-99999999999\n}\n", true,
         "{(big=2147483647)(small=-2147483648)}[]"},
        {"the first = splits", "{\n@\na=b=3\n}\n", true, "{(a=0)}[]"},
        {"blank lines count only after a text line and before @", "{\n\n  \nOne\n\n\t\nTwo\n@\n\nA=1\n\n}\n",
         true, "{<One><><><Two>(A=1)}[]"},
        {"a comment inside a question", "{\n# not text\nText\n@\n#not an answer\nA=1\n}\n", true,
         "{<Text>(A=1)}[]"},
        {"a question without answers, a quiz without results", "{\nOnly text\n}\n", true, "{<Only text>}[]"},
        {"no questions", "[\nr.plr=1\n]\n", true, "[(r.plr=1)]"},
        {"an empty file", "", true, "[]"},
        {"[+ directly: mostly", "[+ more text\nr=0\n]\n", true, "+[(r=0)]"},
        {"[ then blank and +: points", "[ +\nr=0\n]\n", true, "[(r=0)]"},
        {"several results blocks, the last decides", "[+\na=0\n]\n{\nQ\n}\n[\nb=1\n]\n", true,
         "{<Q>}[(a=0)(b=1)]"},
        {"the last block mostly", "[\na=0\n]\n[+\nb=1\n]\n", true, "+[(a=0)(b=1)]"},
        {"a line that fits the buffer", "{\n" + l511 + "\n}\n", true, "{<" + l511 + ">}[]"},
        // Refused: what came before the error stays, the question being read goes.
        {"an answer that begins with =", "{\nQ\n@\n=4\n}\n", false, "[]"},
        {"an answer without =", "{\n@\nnothing\n}\n", false, "[]"},
        {"a result without =", "{\nQ\n}\n[\nr.plr\n]\n", false, "{<Q>}[]"},
        {"{ inside a question", "{\nQ\n}\n{\nR\n{\n}\n", false, "{<Q>}[]"},
        {"@ twice", "{\n@\n@\n}\n", false, "[]"},
        {"@ outside a question", "@\n", false, "[]"},
        {"@ in the results", "[\n@\n]\n", false, "[]"},
        {"} outside a question", "}\n", false, "[]"},
        {"} in the results", "[\n}\n", false, "[]"},
        {"[ inside a question", "{\n[\n}\n", false, "[]"},
        {"{ in the results", "[\na=1\n{\n", false, "[(a=1)]"},
        {"] without [", "]\n", false, "[]"},
        {"] inside a question", "{\n]\n}\n", false, "[]"},
        {"content outside any block", "{\nQ\n}\nstray\n", false, "{<Q>}[]"},
        {"the end of the file inside {", "{\nQ\n@\nA=1\n", false, "[]"},
        {"the end of the file inside [", "{\nQ\n}\n[\nr=1\n", false, "{<Q>}[(r=1)]"},
        {"a line longer than the buffer", "{\nQ\n}\n{\n" + l512 + "\n}\n[\nr=1\n]\n", false, "{<Q>}[]"},
    };
    // Each pass gets a new quiz object, so no list carries over from the row before.
    for (const Case& c : cases) {
        GMQuiz* quiz = Read(c.bytes);
        EXPECT_EQ(quiz->IsLoaded(), c.loaded) << c.what;
        EXPECT_EQ(Dump(*quiz), c.dump) << c.what;
    }
}

TEST_F(QuizTest, AMissingFileThrowsAndStaysUnloaded) {
    GMQuiz quiz("QuizScene\\Quizzes\\gone.qz", 0, nullptr, 0);
    // Caught by hand because the message is compared too: it holds the name as given to the
    // constructor, backslashes included.
    try {
        quiz.Load();
        FAIL() << "no exception";
    } catch (const VLMissingMediaException& e) {
        EXPECT_EQ(e.GetMessage(), "Vistrel 2 Exception: Media: QuizScene\\Quizzes\\gone.qz missing");
    }
    EXPECT_FALSE(quiz.IsLoaded());
    // The dump is "null" and not "[]": no list was made, which sets a missing file apart from an
    // empty one.
    EXPECT_EQ(Dump(quiz), "null");
    // Scoring a missing quiz finds no result and names the file, without throwing.
    EXPECT_EQ(quiz.GetResult(0), nullptr);
    EXPECT_TRUE(Diagnosed("Vistrel 2 Exception: Media: QuizScene\\Quizzes\\gone.qz missing"));
}

TEST_F(QuizTest, NamesAreFoundWithoutRegardToCaseAndFastMediaReadsTheFastFolder) {
    // Written with forward slashes and asked for below with backslashes and other letter case; the
    // lookup has to bridge both differences.
    Put("Media/QuizScene/Quizzes/notice.qz", kPointsQuiz);
    GMQuiz media("quizscene\\QUIZZES\\Notice.qz", 0, nullptr, 0);
    media.Load();
    EXPECT_TRUE(media.IsLoaded());

    Put("Fast/fast.qz", "[\nfast.plr=1\n]\n");
    GMQuiz fast("fast.qz", k_FastMedia, nullptr, 0);
    fast.Load();
    EXPECT_EQ(Dump(fast), "[(fast.plr=1)]");
    // Without k_FastMedia the same name is not found: the flag chooses the folder, and there is no
    // falling back to the Fast one.
    GMQuiz notInMedia("fast.qz", 0, nullptr, 0);
    EXPECT_THROW(notInMedia.Load(), VLMissingMediaException);
}

TEST_F(QuizTest, ADamagedQuizIsReadAgainOnEveryUseWithTheSameOutcome) {
    // The answer beginning with = stops the reading inside the second question. The first question
    // and the low.plr result come before it and are kept.
    const std::string damaged = "{\nFirst\n@\nA=1\n}\n[\nlow.plr=5\n]\n{\nSecond\n@\n=2\n}\n";
    GMQuiz* quiz = Read(damaged);
    ScriptLog scripts;
    // Attached after the first failed load. The single "load" found in the log further down shows
    // that the failed reads in between do not run the script.
    quiz->AddAction("load", &scripts, "load");
    quiz->AddAction("unload", &scripts, "unload");
    const std::string first = Dump(*quiz);
    EXPECT_EQ(first, "{<First>(A=1)}[(low.plr=5)]");

    // Reading again must replace the lists; if it appended, the dump would hold First twice.
    quiz->Load();
    EXPECT_FALSE(quiz->IsLoaded());
    EXPECT_EQ(Dump(*quiz), first);
    // It is scored against the results read before the error.
    EXPECT_STREQ(quiz->GetResult(3), "low.plr");
    // The only threshold read is 5, so 3 finds low.plr while 6 lies above it.
    EXPECT_EQ(quiz->GetResult(6), nullptr);
    // Unload does nothing to a quiz that never became loaded.
    quiz->Unload();
    EXPECT_EQ(Dump(*quiz), first);

    // Mended, the next use replaces the lists and marks it loaded.
    Put("Media/q.qz", "[+\nmended.plr=0\n]\n");
    // There is no Load call here: GetResult reads the file itself while the quiz is not loaded.
    // The new text is a mostly quiz, so 0 is matched as a category.
    EXPECT_STREQ(quiz->GetResult(0), "mended.plr");
    EXPECT_TRUE(quiz->IsLoaded());
    EXPECT_EQ(Dump(*quiz), "+[(mended.plr=0)]");
    EXPECT_EQ(scripts.log, (std::vector<std::string>{"load"}));

    // On a loaded quiz Unload drops the lists and runs its script; the earlier call on the damaged
    // quiz left no entry in the log.
    quiz->Unload();
    EXPECT_FALSE(quiz->IsLoaded());
    EXPECT_EQ(Dump(*quiz), "null");
    EXPECT_EQ(scripts.log, (std::vector<std::string>{"load", "unload"}));
}

TEST_F(QuizTest, TheMostlyDiagnosticNamesTheFile) {
    // The blank between [ and + makes this a points quiz, so the line must not appear.
    Read("[ +\nr=0\n]\n", "points.qz");
    EXPECT_FALSE(Diagnosed("'points.qz' is a mostly quiz"));
    Read("[+\nr=0\n]\n", "mostly.qz");
    EXPECT_TRUE(Diagnosed("'mostly.qz' is a mostly quiz"));
}

TEST_F(QuizTest, TypeTag) {
    GMQuiz quiz("q.qz", 0, nullptr, 0);
    // IsType is wider than GetTypeTag: it accepts MEDM as well as the quiz's own tag.
    EXPECT_EQ(quiz.GetTypeTag(), FourCC("Quiz"));
    EXPECT_TRUE(quiz.IsType(FourCC("Quiz")));
    EXPECT_TRUE(quiz.IsType(FourCC("MEDM")));
    EXPECT_FALSE(quiz.IsType(FourCC("PICT")));
}

TEST_F(QuizTest, PointsQuizTakesTheSmallestThresholdAtOrAboveTheScore) {
    // The thresholds are out of order so that taking the first one that fits would fail: 5 would
    // give thirty. Of the two results at 20 the earlier wins, so 11 gives "twenty".
    GMQuiz* quiz = Read("[\nthirty=30\nten=10\ntwenty=20\nsecond twenty=20\n]\n");
    struct Case {
        long score;
        const char* result;
    } cases[] = {
        {-1000, "ten"}, {10, "ten"},    {11, "twenty"}, {15, "twenty"},       {20, "twenty"},
        {21, "thirty"}, {30, "thirty"}, {31, nullptr},  {INT32_MAX, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = quiz->GetResult(c.score);
        if (c.result)
            EXPECT_STREQ(got, c.result) << c.score;
        else
            EXPECT_EQ(got, nullptr) << c.score;
    }
}

TEST_F(QuizTest, PointsScoresAreSummedWithoutOverflow) {
    GMQuiz* quiz = Read(kPointsQuiz);
    // In the last row the whole sum is 2147483646. Holding each step to 32 bits would stop at
    // 2147483647 after two values and end at -1.
    struct Case {
        std::vector<int32_t> values;
        long score;
    } cases[] = {
        {{}, 0},
        {{1, 3}, 4},
        {{-5, 2}, -3},
        {{INT32_MAX, INT32_MAX}, INT32_MAX},
        {{INT32_MIN, -1}, INT32_MIN},
        // The whole sum is held to 32 bits, not each step.
        {{INT32_MAX, INT32_MAX, INT32_MIN}, INT32_MAX - 1},
    };
    // The empty row may pass a null pointer with a count of 0, which ComputeScore has to accept.
    for (const Case& c : cases)
        EXPECT_EQ(quiz->ComputeScore(c.values.data(), c.values.size()), c.score) << c.values.size();
    // The example's answers: 1 + 3 lies above "calm" and within "busy".
    const int32_t chosen[] = {1, 3};
    EXPECT_STREQ(quiz->GetResult(quiz->ComputeScore(chosen, 2)), "busy.plr");
}

TEST_F(QuizTest, MostlyQuizTakesTheMostChosenCategory) {
    // Four results make 0 to 3 the countable categories, whatever values they carry: none has the
    // value 3, yet {3, 3, 0} scores 3.
    GMQuiz* quiz = Read("[+\nzero=0\none=1\ntwo=2\nanother two=2\n]\n");
    // Both scoring steps depend on this flag, so the checks below mean nothing without it.
    ASSERT_TRUE(quiz->mostly);
    struct Case {
        std::vector<int32_t> values;
        long category;
    } cases[] = {
        {{2, 1, 2}, 2},  {{1, 2}, 1}, // a tie goes to the lower number
        {{5}, 0},                     // out of range, not counted
        {{-1, 7, 1}, 1},              // below 0 and beyond the four results: not counted
        {{}, 0},         {{3, 3, 0}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiz->ComputeScore(c.values.data(), c.values.size()), c.category) << c.values.size();
    // Two results carry 2 and the first in the file is taken. There is no nearest match as in a
    // points quiz, where -1 would find the lowest threshold.
    EXPECT_STREQ(quiz->GetResult(2), "two");
    EXPECT_STREQ(quiz->GetResult(0), "zero");
    EXPECT_EQ(quiz->GetResult(3), nullptr);
    EXPECT_EQ(quiz->GetResult(-1), nullptr);
}

TEST_F(QuizTest, AMostlyQuizWithoutResultsScoresZeroAndFindsNothing) {
    // Without results no category is in range, so the score falls back to 0, and GetResult has
    // nothing to match it with.
    GMQuiz* quiz = Read("{\nQ\n@\nA=0\n}\n[+\n]\n");
    const int32_t chosen[] = {0, 0};
    EXPECT_EQ(quiz->ComputeScore(chosen, 2), 0);
    EXPECT_EQ(quiz->GetResult(0), nullptr);
}

// The fixtures are the seeds of the quiz harness, which takes the quiz bytes as they stand.
TEST(QuizSeeds, TheCorpusHoldsTheFixtures) {
    // An edit of kPointsQuiz also changes the bytes expected for points.qz. Two seeds are files
    // the reader refuses: damaged.qz has an answer beginning with =, and the 600 letters in
    // long_line.qz exceed the 511 that fit.
    extrastest::ExpectCorpus("quiz", {
                                         {"points.qz", kPointsQuiz},
                                         {"mostly.qz", "# categories\n{\n  What now?\n\n  More text  \n@\n"
                                                       "\tRun=0\n\tHide =1\n\tWait= 2\n}\n{\nAgain?\n@\n"
                                                       "Yes=1\nNo=0\n}\n[+\nrun.plr=0\nhide.plr=1\n"
                                                       "wait.plr=2\n]\n"},
                                         {"cr_only.qz", "{\rQ\r@\rA=4\r}\r[\rr=9\r]\r"},
                                         {"damaged.qz", "{\nFirst\n@\nA=1\n}\n[\nlow.plr=5\n]\n{\n=2\n}\n"},
                                         {"long_line.qz", "{\n" + std::string(600, 'L') + "\n}\n"},
                                         {"several_blocks.qz", "[+\na=0\n]\n[\nb=1\n]\n[ +\nc=x\n]\n"},
                                     });
}

} // namespace

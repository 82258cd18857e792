// The recorded session replayed on the sample media on the headless backend, and the reading of
// recordings.
#include "tests/e2e/session_replay.h"
#include "tests/e2e/session_script.h"

#include "engine/core/test_support.h"
#include "host/headless/headless.h"
#include "tools/samplemedia/samplemedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Both strings are literals; the whole message has to match, not just a part of it.
struct BadLine {
    const char* text;
    const char* error;
};

TEST(SessionScript, ALineThatCannotBeReadStopsTheReadingWithItsNumber) {
    const BadLine cases[] = {
        {"0 move 1 2\nsoon move 1 2\n", "line 2: 'soon' is not a time in milliseconds"},
        {"# a comment\n\n10 jump 1 2\n", "line 3: unknown event 'jump'"},
        {"10 move 1\n", "line 1: move takes x and y"},
        {"10 move 1 2 3\n", "line 1: move takes x and y"},
        {"10 click 99999 2\n", "line 1: click takes x and y"},
        {"20 key 1\n10 key 2\n", "line 2: the time goes back"},
        {"10 key f13\n", "line 1: key takes a key name or a virtual-key code"},
        {"10 key 256\n", "line 1: key takes a key name or a virtual-key code"},
        {"10 press middle\n", "line 1: press takes left or right"},
        {"10 box 0\n", "line 1: box takes a button id from 1 to 11"},
        {"10 color red\n", "line 1: color takes 0xRRGGBB or cancel"},
        {"10 open\n", "line 1: open takes a path or cancel"},
        {"expect ended\n", "line 1: an expectation belongs after a check line"},
        {"10 check a\nexpect playing\n", "line 2: expect playing needs a name"},
        {"10 check a\nexpect ended now\n", "line 2: expect ended takes nothing more"},
        {"10 check a\nexpect frame\n", "line 2: unknown expectation 'frame'"},
        {"10 check\n", "line 1: check takes one name"},
        {"10 print yes\n", "line 1: print takes ok or cancel"},
        {"10 check a\nexpect printed two\n", "line 2: expect printed takes a number of pages"},
        {"10 check a\nexpect picture\n", "line 2: expect picture needs a name"},
        {"10\n", "line 1: a time needs an event"},
        {"99999999999 key esc\n", "line 1: '99999999999' is not a time in milliseconds"},
        {"2147483000 key 1\n+1000 key 2\n", "line 2: the time is too far"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the streamed
    // text shows which one it was.
    for (const BadLine& c : cases) {
        // A new script and error for each case, so a message left by the previous case cannot
        // satisfy this one.
        e2e::Script script;
        std::string error;
        EXPECT_FALSE(e2e::ParseScript(c.text, &script, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SessionScript, ClicksAndKeysBecomePressAndReleaseAndTimesAddUp) {
    e2e::Script script;
    std::string error;
    ASSERT_TRUE(e2e::ParseScript("100 click 10 20\r\n+20 key esc\n+0 save Scrapbook/a b.cvb\n"
                                 "+5 color 0xFF8000\n+5 box 6\n+5 open cancel\n+5 check done\n"
                                 "  expect asked Do you want\n  expect ended\n  expect printed 2\n"
                                 "+5 print ok\n+5 restart Scrapbook/a.cvb\n+5 restart\n",
                                 &script, &error))
        << error;
    // A click gives three steps (move, press, release) and a key two. With save, color, box, open,
    // check, print and two restarts at one each, that makes 3 + 2 + 8 = 13. Expect lines add no
    // step; they hang on the check before them.
    ASSERT_EQ(script.steps.size(), 13u);
    const auto& s = script.steps;
    EXPECT_EQ(s[0].kind, e2e::Step::kMove);
    EXPECT_EQ(s[0].x, 10);
    EXPECT_EQ(s[0].y, 20);
    EXPECT_EQ(s[1].kind, e2e::Step::kPress);
    EXPECT_EQ(s[1].atMs, 100u);
    EXPECT_EQ(s[2].kind, e2e::Step::kRelease);
    // The release follows the press by 80 ms: 100 + 80.
    EXPECT_EQ(s[2].atMs, 180u);
    EXPECT_EQ(s[3].kind, e2e::Step::kKeyDown);
    EXPECT_EQ(s[3].key, 0x1B);
    // A relative time counts from the last step made, the release at 180, and not from the line's
    // own 100: 180 + 20 = 200.
    EXPECT_EQ(s[3].atMs, 200u);
    EXPECT_EQ(s[4].kind, e2e::Step::kKeyUp);
    EXPECT_EQ(s[4].atMs, 280u);
    // The rest of the line is the path, so a space inside it survives.
    EXPECT_EQ(s[5].text, "Scrapbook/a b.cvb");
    EXPECT_EQ(s[6].value, 0xFF8000);
    EXPECT_EQ(s[7].value, 6);
    EXPECT_EQ(s[8].kind, e2e::Step::kAnswerOpen);
    // Cancel is kept as an empty text.
    EXPECT_TRUE(s[8].text.empty());
    EXPECT_EQ(s[9].kind, e2e::Step::kCheck);
    // From the key release at 280: +0 for save, then +5 each for color, box, open and check, which
    // gives 300.
    EXPECT_EQ(s[9].atMs, 300u);
    ASSERT_EQ(s[9].expectations.size(), 3u);
    EXPECT_EQ(s[9].expectations[0].text, "Do you want");
    EXPECT_EQ(s[9].expectations[1].kind, e2e::Expectation::kEnded);
    EXPECT_EQ(s[9].expectations[2].value, 2);
    EXPECT_EQ(s[10].kind, e2e::Step::kAnswerPrint);
    EXPECT_EQ(s[10].value, 1);
    EXPECT_EQ(s[11].text, "Scrapbook/a.cvb");
    EXPECT_EQ(s[12].kind, e2e::Step::kRestart);
    // A restart without a document is told from one with a document by its empty text.
    EXPECT_TRUE(s[12].text.empty());
}

// The sample media in a scratch program folder, on a clean headless backend.
class SessionTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetDiagnosticsSwitch(false);
        // The desktop run names the folder, so both runs show the same path in the scrapbook.
        if (const char* given = std::getenv("E2E_PROGRAM_FOLDER"); given && *given) {
            // create_directories answers false for a folder that is already there. The test then
            // stops before root is set, so TearDown does not delete a folder this run did not
            // make.
            ASSERT_TRUE(fs::create_directories(given)) << given << " exists already";
            root = std::string(given) + "/";
        } else {
            // mkdtemp overwrites the six X in place, hence the modifiable string.
            std::string pattern = (fs::temp_directory_path() / "corvella-e2e-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            root = pattern + "/";
        }
        std::string error;
        ASSERT_TRUE(samplemedia::WriteAll(root, &error)) << error;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(root, ec);
        EngineTest::TearDown();
    }
    // With the variable unset the script path is relative to the working directory.
    static std::string SourceFolder() {
        const char* dir = std::getenv("CORVELLA_SOURCE_DIR");
        return dir ? std::string(dir) + "/" : std::string();
    }
    std::string root;
};

TEST_F(SessionTest, TheRecordedSessionCrossesTheTitle) {
    e2e::Script script;
    std::string error;
    ASSERT_TRUE(e2e::ReadScriptFile(SourceFolder() + "tests/e2e/session.txt", &script, &error)) << error;
    // The desktop run keeps the frames it compares with apart from the stand-alone run's, which
    // may run at the same time.
    const char* folder = std::getenv("E2E_FRAME_FOLDER");
    // A variable that is set but empty counts as unset.
    e2e::SessionReplay replay({root, folder && *folder ? folder : E2E_FRAME_DIR "/headless"});
    // Fatal on failure, because Play needs a title that is running.
    ASSERT_TRUE(replay.Start());
    std::vector<std::string> failures;
    replay.Play(script, &failures);
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    // Without this a replay that kept no frames at all could still pass.
    EXPECT_FALSE(replay.Frames().empty());
}

} // namespace

/*
 * Runs the diagnostics calls against the headless host and checks the text, windows, keys and
 * clock they leave behind, then checks how exception messages are built. A test first holds keys
 * down, or schedules key changes at later clock times, and then makes one call. That order matters
 * because DebugPrintf and DebugPause look at the keys themselves and may not return until a
 * scheduled change arrives. Pauses are measured as differences of host::Milliseconds, so a call
 * that doesn't wait leaves the clock unchanged.
 */
#include "engine/core/debug.h"

#include "engine/core/exceptions.h"
#include "engine/core/test_support.h"
#include "host/clock.h"
#include "host/input.h"

#include <string>

namespace {

using namespace testsupport;
namespace headless = host::headless;

class DebugTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Away from any resume an earlier test made, so no pause starts inside its grace.
        headless::AdvanceClock(1000);
    }
};

TEST_F(DebugTest, SwitchOffShowsNothingAndChecksNoKeys) {
    SetDiagnosticsSwitch(false);
    host::input::SetKeyDown(host::kVK_RBUTTON, true); // would pause with the switch on
    DebugPrintf("hidden %d", 1);
    DebugMessage(5, 5, "hidden");
    DebugPause();
    // With the switch off the windows are not even made, so the list is empty instead of holding
    // blank windows.
    EXPECT_TRUE(host::DebugWindows().empty());
}

TEST_F(DebugTest, FirstMessageMakesBothWindows) {
    DebugPrintf("value %d", 42);
    auto* scrolling = DebugWindowTitled("Debug & Diagnostics");
    auto* fixed = DebugWindowTitled("Debug & Diagnostics -Static");
    ASSERT_NE(scrolling, nullptr);
    ASSERT_NE(fixed, nullptr);
    int w, h;
    host::DebugWindowSize(scrolling, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(DiagnosticLines(), std::vector<std::string>{"value 42"});
    // The first DebugPrintf makes the fixed window too but puts nothing in it; text gets there
    // through DebugMessage, which keeps its position.
    EXPECT_TRUE(host::DebugWindowContents(fixed).empty());
    DebugMessage(10, 20, "at %d", 7);
    auto placed = host::DebugWindowContents(fixed);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].x, 10);
    EXPECT_EQ(placed[0].y, 20);
    EXPECT_EQ(placed[0].text, "at 7");
}

TEST_F(DebugTest, TextIsDataAndBounded) {
    // The percent signs arrive as an argument and must come out unchanged, which shows that the
    // finished text is not used as a format again.
    DebugPrintf("%s", "100%s %n");
    EXPECT_EQ(LastDiagnostic(), "100%s %n");
    // 2000 characters come back as 511, the most that is kept of one message.
    std::string longText(2000, 'x');
    DebugPrintf("%s", longText.c_str());
    EXPECT_EQ(LastDiagnostic(), std::string(511, 'x'));
}

TEST_F(DebugTest, RightButtonPausesUntilCtrlRightClick) {
    uint32_t start = host::Milliseconds();
    host::input::SetKeyDown(host::kVK_RBUTTON, true);
    // The button starts the pause and is let go at 40 ms. Ctrl goes down at 100 and the button
    // again at 120, the first moment both are held, so the call can't return sooner.
    headless::ScheduleKeyState(start + 40, host::kVK_RBUTTON, false);
    headless::ScheduleKeyState(start + 100, host::kVK_CONTROL, true);
    headless::ScheduleKeyState(start + 120, host::kVK_RBUTTON, true);
    DebugPrintf("stop here");
    EXPECT_EQ(DiagnosticLines(),
              (std::vector<std::string>{
                  "stop here", "<<< PAUSED.  CTRL-Right-Click Anywhere (or Press CTRL-R) to Resume ... >>>",
                  "<<< UN-PAUSED >>>"}));
    EXPECT_GE(host::Milliseconds() - start, 120u);
}

TEST_F(DebugTest, CtrlWithRightButtonDoesNotPause) {
    // Ctrl with the right button is the resume chord, so it must not start a pause; the unchanged
    // clock shows there was no wait.
    host::input::SetKeyDown(host::kVK_CONTROL, true);
    host::input::SetKeyDown(host::kVK_RBUTTON, true);
    uint32_t start = host::Milliseconds();
    DebugPrintf("goes on");
    EXPECT_EQ(DiagnosticLines(), std::vector<std::string>{"goes on"});
    EXPECT_EQ(host::Milliseconds(), start);
}

TEST_F(DebugTest, ResumeKeysCountOnlyAfterTheGrace) {
    uint32_t start = host::Milliseconds();
    host::input::SetKeyDown(host::kVK_CONTROL, true);
    host::input::SetKeyDown('R', true);
    DebugPause(); // resumes at once: the last resume is long ago
    uint32_t resumed = host::Milliseconds();
    EXPECT_EQ(resumed, start);
    DebugPause(); // the keys are still held, yet the pause lasts the grace
    EXPECT_EQ(host::Milliseconds() - resumed, 250u);
    // Two pauses, each writing one line when it starts and one when it ends.
    EXPECT_EQ(DiagnosticLines().size(), 4u);
}

TEST_F(DebugTest, CtrlQForceQuits) {
    // Two hides put the cursor two levels down, so showing it just once would not bring the count
    // to the 0 checked at the end.
    host::ShowCursor(false);
    host::ShowCursor(false);
    host::input::SetKeyDown(host::kVK_CONTROL, true);
    host::input::SetKeyDown('Q', true);
    try {
        DebugPrintf("last words");
        // Reached only if DebugPrintf returns; under test the process exit arrives as a
        // ProcessExit exception.
        FAIL() << "no exit";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text,
              "*** You Have Just Press << CTRL-Q >> to Force Quit this Application ***");
    EXPECT_EQ(headless::MessageBoxCalls()[0].caption, "Vistrel2");
    EXPECT_EQ(headless::MessageBoxCalls()[0].flags, 0x1010u);
    EXPECT_EQ(host::GetCursorDisplayCount(), 0);
}

TEST_F(DebugTest, CtrlQInsideAPauseForceQuits) {
    uint32_t start = host::Milliseconds();
    // No key is held when the pause starts, so the quit has to be noticed by the waiting loop
    // itself, at 500 ms.
    headless::ScheduleKeyState(start + 500, host::kVK_CONTROL, true);
    headless::ScheduleKeyState(start + 500, 'Q', true);
    EXPECT_THROW(DebugPause(), ProcessExit);
    EXPECT_GE(host::Milliseconds() - start, 500u);
}

TEST_F(DebugTest, WindowSizeChangeRemakesTheScrollingWindow) {
    DebugPrintf("one");
    auto* first = DebugWindowTitled("Debug & Diagnostics");
    // Asking for the size already in use keeps the window; only a real change closes it, and the
    // next message makes the new one.
    SetDebugWindowSize(400, 600);
    EXPECT_TRUE(host::IsDebugWindow(first));
    SetDebugWindowSize(600, 400);
    EXPECT_FALSE(host::IsDebugWindow(first));
    DebugPrintf("two");
    int w, h;
    host::DebugWindowSize(DebugWindowTitled("Debug & Diagnostics"), w, h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 400);
    // The size outlives the window, so the 400 by 600 that FirstMessageMakesBothWindows expects is
    // put back.
    SetDebugWindowSize(400, 600);
}

// Each class puts its own words before the detail it is given: 100 becomes "100 byte allocation
// failed", then gains "Memory: " and last the program's prefix.
TEST(Exceptions, MessagesAndFamily) {
    EXPECT_EQ(VLAllocFailedException(100).GetMessage(),
              "Vistrel 2 Exception: Memory: 100 byte allocation failed");
    EXPECT_EQ(VLMissingMediaException("Hats\\hats.idx").GetMessage(),
              "Vistrel 2 Exception: Media: Hats\\hats.idx missing");
    try {
        throw VLMissingMediaException("x");
    } catch (const VLMediaException& e) {
        EXPECT_EQ(e.GetMessage(), "Vistrel 2 Exception: Media: x missing");
    }
    // Caught as the base class the text is still whole, because the message is stored there.
    try {
        throw VLAllocFailedException(8);
    } catch (const VLException& e) {
        EXPECT_EQ(e.GetMessage(), "Vistrel 2 Exception: Memory: 8 byte allocation failed");
    }
    char buffer[128];
    // The buffer holds 128 bytes, so 300 characters are cut to 127 and a terminator.
    EXPECT_STREQ(LoadResourceString(buffer, 100, std::string(300, 'a').c_str()),
                 std::string(127, 'a').c_str());
}

} // namespace

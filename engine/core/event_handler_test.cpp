/*
 * Feeds simulated mouse, key and paint input to a started engine and checks which events reach a
 * playing scene. Moving the mouse only changes the cursor position, which is noticed at the next
 * poll, while buttons, keys and repaints wait as messages until PumpMessages runs. Seen() holds
 * the events recorded so far, so it is cleared between steps to let each check cover its own
 * input.
 */
#include "engine/core/event_handler.h"

#include "engine/core/test_app.h"
#include "engine/display/stage.h"
#include "engine/display/window.h"
#include "host/debug.h"
#include "host/headless/headless_screen.h"
#include "host/input.h"
#include "host/window.h"

namespace {

using namespace testsupport;
namespace headless = host::headless;

class EventHandlerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(fApp->StartEngine());
        // Showing the stage hooks the event handler to its window, as the main loop does.
        fApp->GetStage()->ShowWindow();
        fScene = new TestScene("s");
        fScene->Play();
        // Starting and showing the stage leaves messages waiting; they are run and their events
        // dropped so that each test starts from an empty record.
        PumpMessages();
        Seen().clear();
    }
    TestScene* fScene = nullptr;
};

TEST_F(EventHandlerTest, StillMouseMakesNoMoves) {
    headless::MoveMouse(30, 40);
    gEventHandler->PollMouse();
    ASSERT_EQ(SeenTypes(), std::vector<long>{kEventMouseMove});
    EXPECT_EQ(Seen()[0].x, 30);
    EXPECT_EQ(Seen()[0].y, 40);
    // Each poll finds the cursor where the last one left it, so the count stays at one.
    for (int i = 0; i < 10; ++i)
        gEventHandler->PollMouse();
    EXPECT_EQ(Seen().size(), 1u);
    headless::MoveMouse(5000, -7); // clamped to the screen
    gEventHandler->PollMouse();
    // The screen is 640 wide, so its last column is 639, and the negative y becomes 0.
    EXPECT_EQ(Seen().back().x, 639);
    EXPECT_EQ(Seen().back().y, 0);
}

TEST_F(EventHandlerTest, ClicksAndTheMoveBeforeThem) {
    headless::MoveMouse(10, 10);
    // This poll uses up the move; otherwise the press would send it first and the list below would
    // have three entries.
    gEventHandler->PollMouse();
    Seen().clear();
    headless::PressButton(host::kVK_LBUTTON);
    headless::ReleaseButton(host::kVK_LBUTTON);
    PumpMessages();
    ASSERT_EQ(SeenTypes(), (std::vector<long>{kEventMouseDown, kEventMouseUp}));
    EXPECT_EQ(Seen()[0].x, 10);
    EXPECT_EQ(Seen()[1].y, 10);
    Seen().clear();
    // No poll follows this time, so the press has to find the new position itself and send the
    // move before the button event.
    headless::MoveMouse(50, 60);
    headless::PressButton(host::kVK_LBUTTON);
    PumpMessages();
    EXPECT_EQ(SeenTypes(), (std::vector<long>{kEventMouseMove, kEventMouseDown}));
    EXPECT_EQ(Seen()[1].x, 50);
    // The mask is read when the message is handled, so the button must still be held during
    // PumpMessages; that is why the release comes later.
    EXPECT_TRUE(Seen()[1].modifiers & kModLeftButton);
    EXPECT_EQ(host::GetCapture(), fApp->GetStage()->GetWindow()->GetHandle());
    headless::ReleaseButton(host::kVK_LBUTTON);
    PumpMessages();
    EXPECT_EQ(host::GetCapture(), nullptr);
}

TEST_F(EventHandlerTest, ModifierMask) {
    struct Case {
        std::vector<int> held;
        uint32_t mask;
    };
    // A right-hand key must set its generic bit as well, while the plain Shift code sets the
    // generic bit alone.
    for (const Case& c : std::vector<Case>{
             {{host::kVK_RCONTROL}, kModCtrl | kModRightCtrl},
             {{host::kVK_LCONTROL}, kModCtrl},
             {{host::kVK_RMENU}, kModAlt | kModRightAlt},
             {{host::kVK_LSHIFT, host::kVK_RSHIFT}, kModShift | kModRightShift},
             {{host::kVK_SHIFT}, kModShift},
             {{host::kVK_MBUTTON, host::kVK_RBUTTON}, kModMiddleButton | kModRightButton},
             {{}, 0},
         }) {
        // Without this the keys of one case would still be down in the next and add their bits to
        // its mask.
        host::input::ResetInput();
        for (int vk : c.held)
            host::input::SetKeyDown(vk, true);
        EXPECT_EQ(GetModifierState(), c.mask);
    }
    host::input::ResetInput();
    host::input::SetKeyDown('A', true);
    EXPECT_EQ(IsKeyDown('A'), 1);
    host::input::SetKeyDown('A', false);
    EXPECT_EQ(IsKeyDown('A'), 0); // a key counts only while it is down
}

TEST_F(EventHandlerTest, KeysMakeDownCharacterUpAndAltMakesNone) {
    headless::PressKey('A');
    headless::ReleaseKey('A');
    PumpMessages();
    ASSERT_EQ(SeenTypes(), (std::vector<long>{kEventKeyDown, kEventChar, kEventKeyUp}));
    EXPECT_EQ(Seen()[0].x, 'A');
    // The key events carry the key code 'A', but the character event carries the typed letter,
    // lower case because Shift is up.
    EXPECT_EQ(Seen()[1].x, 'a');
    Seen().clear();
    // While Alt is down the host sends F as system key messages, which the handler traces without
    // making events.
    headless::PressKey(host::kVK_LMENU);
    headless::PressKey('F');
    headless::ReleaseKey('F');
    headless::ReleaseKey(host::kVK_LMENU);
    PumpMessages();
    EXPECT_TRUE(Seen().empty());
}

// Key traces go to the debug sink, where tests read them; a user's terminal sees them only when the
// diagnostics switch is on.
TEST_F(EventHandlerTest, KeyTracesReachTheTerminalOnlyWithDiagnosticsOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        SetDiagnosticsSwitch(on);
        // Emptied on each pass, so the text compared below comes from one press and release.
        host::ClearDebugOutput();
        ::testing::internal::CaptureStderr();
        headless::PressKey('A');
        headless::ReleaseKey('A');
        PumpMessages();
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        // 65 is the code of the A key and 97 the character 'a'. The sink gets the same text on
        // both passes; only standard error depends on the switch.
        EXPECT_EQ(host::DebugOutputText(), "KD+* 65\nCH+* 97\nKU+* 65\n");
        EXPECT_EQ(terminal, on ? host::DebugOutputText() : "");
    }
}

TEST_F(EventHandlerTest, WithoutAStageButtonsMakeNoEvents) {
    TEventHandler handler(nullptr);
    host::Window* window = fApp->GetStage()->GetWindow()->GetHandle();
    // Given straight to this handler instead of going through WindowProc. With no application
    // there is no stage to ask for an origin, so both the poll and the button event stop early.
    handler.HandleWindowMessage(window, host::kWM_LBUTTONDOWN, 0, 0);
    handler.HandleWindowMessage(window, host::kWM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(Seen().empty());
}

TEST_F(EventHandlerTest, PaintGoesToTheStageAlone) {
    // Copies made while the stage was first shown are forgotten, so one found later must come from
    // this paint.
    host::headless::ClearScreenRecord();
    host::InvalidateRect(fApp->GetStage()->GetWindow()->GetHandle(), nullptr);
    PumpMessages();
    // The paint copied the stage to its window; no scene saw it.
    ASSERT_FALSE(host::headless::ScreenCopies().empty());
    EXPECT_EQ(host::headless::ScreenCopies().back().window, fApp->GetStage()->GetWindow()->GetHandle());
    // Painting also polls the mouse, but the cursor hasn't moved, so not even a move is recorded.
    EXPECT_TRUE(Seen().empty());
}

} // namespace

/*
 * Exercises key translation, the message queue, window handles, drop handles and the clock against
 * the headless backend, where the tests themselves supply the input and move the time. The fixture
 * resets that backend around every test, but the list of messages its window procedure records is
 * static and is not part of the reset. A test that reads the list therefore clears it first.
 */
#include "host/window.h"

#include "host/backend.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/input.h"

#include <gtest/gtest.h>

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { host::headless::Reset(); }
    void TearDown() override { host::headless::Reset(); }
    // Answers 7 so that a result handed back through SendMessage or DispatchMessage differs from
    // the 0 that a stale window gives.
    static intptr_t Proc(host::Window*, uint32_t message, uintptr_t, intptr_t) {
        sMessages.push_back(message);
        return 7;
    }
    // Static because a WindowProc is a plain function pointer and has no test object to write
    // into.
    static inline std::vector<uint32_t> sMessages;
};

TEST_F(WindowTest, TranslationMakesCharactersAsTheSystemDoes) {
    using namespace host;
    struct Case {
        std::vector<int> held;
        int key;
        unsigned character; // 0: none
    };
    for (const Case& c : std::vector<Case>{
             {{}, 'A', 'a'},
             {{kVK_LSHIFT}, 'A', 'A'},
             {{kVK_LCONTROL}, 'C', 3},
             {{kVK_RCONTROL}, 'Q', 17},
             {{}, '1', '1'},
             {{kVK_SHIFT}, '1', '!'},
             {{}, kVK_RETURN, 13},
             {{}, kVK_ESCAPE, 27},
             {{}, kVK_OEM_2, '/'},
             {{kVK_SHIFT}, kVK_OEM_2, '?'},
             {{}, kVK_F1, 0},
             {{}, kVK_LEFT, 0},
         }) {
        // Drops the keys held by the row before; otherwise Shift from the second row would still
        // be down for Ctrl+C.
        headless::Reset();
        for (int vk : c.held)
            input::SetKeyDown(vk, true);
        // Handed straight to TranslateMessage and never queued, so only a character message can
        // turn up in the queue.
        Message m{nullptr, kWM_KEYDOWN, uintptr_t(c.key), 1};
        EXPECT_EQ(TranslateMessage(m), c.character != 0) << c.key;
        Message out;
        if (c.character) {
            ASSERT_TRUE(PeekMessage(out, true));
            EXPECT_EQ(out.message, kWM_CHAR);
            EXPECT_EQ(out.wParam, c.character) << c.key;
        }
        // For a row with a character this shows that just one was posted, for the others that none
        // was.
        EXPECT_FALSE(PeekMessage(out, false));
    }
    // The last row held no keys, so Caps Lock alone must make the capital.
    input::SetCapsLock(true);
    Message m{nullptr, kWM_KEYDOWN, 'B', 1};
    TranslateMessage(m);
    Message out;
    ASSERT_TRUE(PeekMessage(out, true));
    EXPECT_EQ(out.wParam, 'B');
}

TEST_F(WindowTest, AltKeysAreSystemKeys) {
    using namespace host;
    // Alt's own press is queued first, so the second message taken is the X, and that one is
    // translated.
    headless::PressKey(kVK_LMENU);
    headless::PressKey('X');
    Message m;
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, kWM_SYSKEYDOWN);
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, kWM_SYSKEYDOWN);
    EXPECT_TRUE(m.lParam & kKeyAltContext);
    EXPECT_TRUE(TranslateMessage(m));
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, kWM_SYSCHAR);
}

TEST_F(WindowTest, QueueSendDispatchAndStaleHandles) {
    using namespace host;
    sMessages.clear();
    Window* w = CreateWindow("t", Proc, 640, 480);
    EXPECT_EQ(sMessages, std::vector<uint32_t>{kWM_CREATE});
    EXPECT_EQ(SendMessage(w, kWM_PAINT, 0, 0), 7);
    PostMessage(w, kWM_KEYDOWN, 'A', 0);
    Message m;
    // Peeks without removing, so the GetMessage that follows must still find the same message.
    ASSERT_TRUE(PeekMessage(m, false));
    EXPECT_EQ(GetMessage(m), 1);
    EXPECT_EQ(DispatchMessage(m), 7);
    EXPECT_EQ(GetMessage(m), -1); // empty: the headless queue has nothing to wait for
    PostQuitMessage(3);
    EXPECT_EQ(GetMessage(m), 0);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(sMessages.back(), kWM_DESTROY);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    Window* again = CreateWindow("u", Proc, 640, 480);
    EXPECT_NE(again, w); // a kept handle never names a newer window
    // The old handle is refused by PostMessage, and SendMessage gives 0 and not Proc's 7.
    EXPECT_FALSE(PostMessage(w, kWM_PAINT, 0, 0));
    EXPECT_EQ(SendMessage(w, kWM_PAINT, 0, 0), 0);
    // The default handling of kWM_CLOSE destroys the window, as the next check shows.
    EXPECT_EQ(DefWindowProc(again, kWM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(again));
}

TEST_F(WindowTest, DropHandles) {
    using namespace host;
    uintptr_t drop = backend::NewDrop({"/one", "/a/longer/path"}, 4, 5);
    EXPECT_EQ(DragQueryFileCount(drop), 2u);
    char small[6];
    // The answer is the full length, 14, although the 6-byte buffer takes only 5 characters and
    // the terminator.
    EXPECT_EQ(DragQueryFile(drop, 1, small, sizeof small), 14u);
    EXPECT_STREQ(small, "/a/lo");
    EXPECT_EQ(DragQueryFile(drop, 2, small, sizeof small), 0u);
    int32_t x, y;
    EXPECT_TRUE(DragQueryPoint(drop, x, y));
    EXPECT_EQ(x, 4);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileCount(drop), 0u);
    EXPECT_FALSE(DragQueryPoint(drop, x, y));
}

TEST_F(WindowTest, HeadlessClockWrapsAndRunsScheduledInput) {
    using namespace host;
    EXPECT_EQ(Milliseconds(), headless::kStartMilliseconds);
    // 16 ms before the counter wraps. The first wait reaches 0xFFFFFFFA, still short of the wrap;
    // the second ends at 4, past the due time of 3. Comparing the plain numbers would press the
    // key at once, as 3 is less than 0xFFFFFFF0.
    headless::SetClock(0xFFFFFFF0u);
    headless::ScheduleKeyState(3, 'K', true); // due after the wrap
    Wait(10);
    EXPECT_EQ(GetAsyncKeyState('K'), 0);
    Wait(10);
    EXPECT_EQ(Milliseconds(), 4u);
    EXPECT_NE(GetAsyncKeyState('K'), 0);
}

} // namespace

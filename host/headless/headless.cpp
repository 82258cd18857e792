// The headless backend: no system at all. The clock is virtual and moves only when a test moves
// it or something waits; input is what the test scripts.
#include "host/headless/headless.h"

#include "host/backend.h"
#include "host/clock.h"
#include "host/debug.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_screen.h"
#include "host/input.h"
#include "host/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

struct ScheduledKey {
    // An absolute clock value, not a delay.
    uint32_t at;
    int vk;
    bool down;
};

struct HeadlessState {
    uint32_t now = headless::kStartMilliseconds;
    std::vector<ScheduledKey> schedule;
    // Grows only in Wait and returns to zero when scheduled input is applied.
    uint64_t waitedSinceInput = 0;
};

HeadlessState& State() {
    static HeadlessState state;
    return state;
}

// The signed difference keeps the comparison right when the 32-bit clock wraps: at 0xFFFFFFFB and
// now 5 differ by 10, so the key is due. A time more than about 24.8 days ahead would count as
// past.
bool Due(uint32_t at, uint32_t now) {
    return int32_t(now - at) >= 0;
}

// Due keys are applied in the order they were scheduled, not by their times. If one clock jump
// passes both a press and a release of the same key, the one scheduled last decides its state.
void ApplyDueInput() {
    auto& s = State();
    auto due = [&](const ScheduledKey& k) { return Due(k.at, s.now); };
    for (const auto& k : s.schedule)
        if (due(k))
            input::SetKeyDown(k.vk, k.down);
    auto before = s.schedule.size();
    s.schedule.erase(std::remove_if(s.schedule.begin(), s.schedule.end(), due), s.schedule.end());
    if (s.schedule.size() != before)
        s.waitedSinceInput = 0;
}

void PostButton(int vk, bool down) {
    uint32_t message = vk == kVK_RBUTTON ? (down ? kWM_RBUTTONDOWN : kWM_RBUTTONUP)
                                         : (down ? kWM_LBUTTONDOWN : kWM_LBUTTONUP);
    int32_t x, y;
    GetCursorPos(x, y);
    // x goes into the low 16 bits and y above them: x 10, y 20 gives 1310730. The mask keeps a
    // negative x from overwriting y.
    PostMessage(backend::InputWindow(), message, 0, intptr_t((y << 16) | (x & 0xFFFF)));
}

} // namespace

uint32_t Milliseconds() {
    return State().now;
}

// Returns at once; waiting only moves the virtual clock, which lets polling loops meet their
// scheduled keys.
void Wait(uint32_t ms) {
    auto& s = State();
    s.now += ms;
    s.waitedSinceInput += ms;
    ApplyDueInput();
    // A busy wait that nothing scripted will end would hang the test run.
    if (s.schedule.empty() && s.waitedSinceInput > 3600u * 1000u) {
        std::fputs("headless: a wait went on for an hour of virtual time with no input scheduled\n", stderr);
        std::abort();
    }
}

Window* CreateWindow(const char* title, WindowProc proc, int width, int height) {
    // A screen driver already in place is kept.
    if (!GetScreenDriver())
        headless::InstallScreen();
    return backend::NewWindow(title, proc, width, height);
}

bool PeekMessage(Message& out, bool remove) {
    return backend::TakeMessage(out, remove);
}

// Answers -1 on an empty queue instead of blocking, since nothing could arrive during the block. A
// quit message gives 0 and is still handed out and removed.
int GetMessage(Message& out) {
    if (!backend::TakeMessage(out, true))
        return -1;
    return out.message == kWM_QUIT ? 0 : 1;
}

bool OpenBackend(std::string&) {
    return true;
}
void CloseBackend() {}

namespace headless {

void Reset() {
    State() = HeadlessState{};
    backend::ResetWindows();
    input::ResetInput();
    for (DebugWindow* w : DebugWindows())
        DestroyDebugWindow(w);
    ClearDebugOutput();
    ResetMessageBoxes();
    SetExitHandler(nullptr);
    for (int c = 0; c < int(Component::kCount); ++c) {
        SetComponentFailure(Component(c), false);
        StopComponent(Component(c));
    }
    // The driver goes in before the mode is set, and the record is cleared after that, so a test
    // starts with an empty record and recording on.
    InstallScreen();
    ResetScreen(640, 480, PixelFormat::Rgb565());
    ClearScreenRecord();
    SetScreenRecording(true);
}

// The clock may also go back, but keys already applied are not undone. Neither this nor
// AdvanceClock counts towards the hour limit in Wait.
void SetClock(uint32_t ms) {
    State().now = ms;
    ApplyDueInput();
}

void AdvanceClock(uint32_t ms) {
    State().now += ms;
    ApplyDueInput();
}

void ScheduleKeyState(uint32_t atMs, int vk, bool down) {
    State().schedule.push_back({atMs, vk, down});
    // A time that has already come takes effect here, without waiting for the clock to move.
    ApplyDueInput();
}

void PressKey(int vk) {
    input::SetKeyDown(vk, true);
    backend::PostKey(vk, true);
}

void ReleaseKey(int vk) {
    input::SetKeyDown(vk, false);
    backend::PostKey(vk, false);
}

// Changes the position only and posts no message.
void MoveMouse(int32_t x, int32_t y) {
    input::SetMousePosition(x, y);
}

void PressButton(int vk) {
    input::SetKeyDown(vk, true);
    PostButton(vk, true);
}

void ReleaseButton(int vk) {
    input::SetKeyDown(vk, false);
    PostButton(vk, false);
}

uintptr_t DropFiles(std::vector<std::string> paths, int32_t x, int32_t y) {
    // The handle travels as the message's first parameter, so the receiver and the test hold the
    // same value.
    uintptr_t drop = backend::NewDrop(std::move(paths), x, y);
    PostMessage(backend::InputWindow(), kWM_DROPFILES, drop, 0);
    return drop;
}

} // namespace headless
} // namespace host

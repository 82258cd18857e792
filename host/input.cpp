// The input state the backend reports and the engine asks for.
#include "host/input.h"

#include <algorithm>

namespace host {
namespace {

// The defaults are the reset state: nothing held, mouse at the top left, and a cursor count of 0,
// which means shown.
struct InputState {
    bool keys[256] = {};
    bool capsLock = false;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int cursorCount = 0;
};

InputState& State() {
    static InputState state;
    return state;
}

bool Down(int vk) {
    // The range test comes first and guards the index, so unknown codes simply read as up.
    return vk >= 0 && vk < 256 && State().keys[vk];
}

} // namespace

int16_t GetAsyncKeyState(int vk) {
    bool down = Down(vk);
    // Works one way only: a held left Shift also reports the generic code, but setting the generic
    // code does not report either side.
    if (vk == kVK_SHIFT)
        down = down || Down(kVK_LSHIFT) || Down(kVK_RSHIFT);
    else if (vk == kVK_CONTROL)
        down = down || Down(kVK_LCONTROL) || Down(kVK_RCONTROL);
    else if (vk == kVK_MENU)
        down = down || Down(kVK_LMENU) || Down(kVK_RMENU);
    return down ? int16_t(0x8000) : int16_t(0);
}

bool IsCapsLockOn() {
    return State().capsLock;
}

void GetCursorPos(int32_t& x, int32_t& y) {
    x = State().mouseX;
    y = State().mouseY;
}

void SetCursorPos(int32_t x, int32_t y) {
    input::SetMousePosition(x, y);
}

int ShowCursor(bool show) {
    // The count has no limits, so two hides need two shows before the cursor is back.
    return State().cursorCount += show ? 1 : -1;
}
int GetCursorDisplayCount() {
    return State().cursorCount;
}

namespace input {

void SetKeyDown(int vk, bool down) {
    if (vk >= 0 && vk < 256)
        State().keys[vk] = down;
}

void SetCapsLock(bool on) {
    State().capsLock = on;
}

void SetMousePosition(int32_t x, int32_t y) {
    // An x of 700 is stored as 639, so readers need no clamping of their own.
    State().mouseX = std::clamp<int32_t>(x, 0, kScreenWidth - 1);
    State().mouseY = std::clamp<int32_t>(y, 0, kScreenHeight - 1);
}

void ResetInput() {
    // Also returns the cursor count to 0, not just the keys and mouse.
    State() = InputState{};
}

} // namespace input
} // namespace host

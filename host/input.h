// Held keys and buttons by Windows virtual-key code, and the mouse in logical 640x480
// coordinates. The backend keeps the state current; the engine only asks.
#pragma once

#include <cstdint>

namespace host {

enum : int {
    kVK_LBUTTON = 0x01,
    kVK_RBUTTON = 0x02,
    kVK_MBUTTON = 0x04,
    kVK_BACK = 0x08,
    kVK_TAB = 0x09,
    kVK_RETURN = 0x0D,
    kVK_SHIFT = 0x10,
    kVK_CONTROL = 0x11,
    kVK_MENU = 0x12,
    kVK_PAUSE = 0x13,
    kVK_CAPITAL = 0x14,
    kVK_ESCAPE = 0x1B,
    kVK_SPACE = 0x20,
    kVK_PRIOR = 0x21,
    kVK_NEXT = 0x22,
    kVK_END = 0x23,
    kVK_HOME = 0x24,
    kVK_LEFT = 0x25,
    kVK_UP = 0x26,
    kVK_RIGHT = 0x27,
    kVK_DOWN = 0x28,
    kVK_INSERT = 0x2D,
    kVK_DELETE = 0x2E,
    kVK_0 = 0x30, // '0' to '9' are 0x30 to 0x39
    kVK_A = 0x41, // 'A' to 'Z' are 0x41 to 0x5A
    kVK_NUMPAD0 = 0x60,
    kVK_MULTIPLY = 0x6A,
    kVK_ADD = 0x6B,
    kVK_SUBTRACT = 0x6D,
    kVK_DECIMAL = 0x6E,
    kVK_DIVIDE = 0x6F,
    kVK_F1 = 0x70, // F1 to F12 are 0x70 to 0x7B
    kVK_LSHIFT = 0xA0,
    kVK_RSHIFT = 0xA1,
    kVK_LCONTROL = 0xA2,
    kVK_RCONTROL = 0xA3,
    kVK_LMENU = 0xA4,
    kVK_RMENU = 0xA5,
    kVK_OEM_1 = 0xBA, // ;:
    kVK_OEM_PLUS = 0xBB,
    kVK_OEM_COMMA = 0xBC,
    kVK_OEM_MINUS = 0xBD,
    kVK_OEM_PERIOD = 0xBE,
    kVK_OEM_2 = 0xBF, // /?
    kVK_OEM_3 = 0xC0, // `~
    kVK_OEM_4 = 0xDB, // [{
    kVK_OEM_5 = 0xDC, // \|
    kVK_OEM_6 = 0xDD, // ]}
    kVK_OEM_7 = 0xDE, // '"
};

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// High bit (0x8000) set while the key or button is down, else 0. The generic Shift, Control
// and Menu codes are down while either of their left and right keys is.
int16_t GetAsyncKeyState(int virtualKey);
bool IsCapsLockOn();

// The mouse position on the logical screen, clamped to it.
void GetCursorPos(int32_t& x, int32_t& y);
// Moves the mouse (clamped to the screen).
void SetCursorPos(int32_t x, int32_t y);
// The system cursor's display counter: shown while it is 0 or more. Answers the new count.
int ShowCursor(bool show);
int GetCursorDisplayCount();

// The backend side: what the system reports. Out-of-range codes are ignored.
namespace input {
void SetKeyDown(int virtualKey, bool down);
void SetCapsLock(bool on);
void SetMousePosition(int32_t x, int32_t y);
void ResetInput();
} // namespace input

} // namespace host

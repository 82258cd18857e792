// Windows and the message queue. Message codes keep their Win32 meanings, since the engine's
// window procedures are written against them; the queue, the window table and the translation of
// keys into characters are shared by every backend.
#pragma once

#include <cstdint>

namespace host {

struct Window;

using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

enum : uint32_t {
    kWM_CREATE = 0x0001,
    kWM_DESTROY = 0x0002,
    kWM_PAINT = 0x000F,
    kWM_CLOSE = 0x0010,
    kWM_QUIT = 0x0012,
    kWM_ACTIVATEAPP = 0x001C,
    kWM_KEYDOWN = 0x0100,
    kWM_KEYUP = 0x0101,
    kWM_CHAR = 0x0102,
    kWM_SYSKEYDOWN = 0x0104,
    kWM_SYSKEYUP = 0x0105,
    kWM_SYSCHAR = 0x0106,
    kWM_SYSCOMMAND = 0x0112,
    kWM_MOUSEMOVE = 0x0200,
    kWM_LBUTTONDOWN = 0x0201,
    kWM_LBUTTONUP = 0x0202,
    kWM_RBUTTONDOWN = 0x0204,
    kWM_RBUTTONUP = 0x0205,
    kWM_DROPFILES = 0x0233,
};

// Key messages carry the key's repeat count in the low word of lParam and, as on Win32, bit 29
// when Alt was held.
constexpr intptr_t kKeyAltContext = intptr_t(1) << 29;

struct Message {
    Window* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Creates a window of the logical 640x480 screen with the given procedure, which receives
// kWM_CREATE before this returns. Null when the system cannot make one.
Window* CreateWindow(const char* title, WindowProc proc, int width, int height);
// Sends kWM_DESTROY to the procedure, then forgets the window. False when it is not a window.
bool DestroyWindow(Window* window);
bool IsWindow(Window* window);

intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);

// Looks at the next message; with remove it is taken off the queue. False when none waits.
bool PeekMessage(Message& out, bool remove);
// Takes the next message: 1 for a message, 0 for the quit message, -1 when the queue is empty
// and the system has nothing to wait for (the headless backend).
int GetMessage(Message& out);
// Posts the character message that a key-down message makes (Ctrl+letter included). True when
// one was posted.
bool TranslateMessage(const Message& message);
intptr_t DispatchMessage(const Message& message);
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void SetCapture(Window* window);
void ReleaseCapture();
Window* GetCapture();

// Dropped files: a window that accepts them gets kWM_DROPFILES with a drop handle in wParam.
void DragAcceptFiles(Window* window, bool accept);
bool AcceptsDroppedFiles(Window* window);
unsigned DragQueryFileCount(uintptr_t drop);
// Copies the path of file index into buffer (cut to size - 1 bytes) and answers its full length;
// 0 for a bad handle or index.
unsigned DragQueryFile(uintptr_t drop, unsigned index, char* buffer, unsigned size);
bool DragQueryPoint(uintptr_t drop, int32_t& x, int32_t& y);
void DragFinish(uintptr_t drop);

} // namespace host

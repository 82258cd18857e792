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
// Sends kWM_DESTROY to the procedure (its child windows first), then forgets the window. False
// when it is not a window.
bool DestroyWindow(Window* window);
bool IsWindow(Window* window);

// Window geometry on the logical screen. A top-level window starts at (0, 0) and shown; a child
// window has no system window of its own: it is a rectangle of its parent's client area drawn
// above the parent, hidden until shown unless made visible.
struct WindowRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
Window* CreateChildWindow(Window* parent, const char* title, WindowProc proc, int x, int y, int width,
                          int height, bool visible);
Window* GetParent(Window* window);
// Replaces the window's procedure and answers the old one (null for a bad window).
WindowProc SetWindowProc(Window* window, WindowProc proc);
enum : unsigned { kSWP_NOSIZE = 0x1, kSWP_NOMOVE = 0x2 };
// Position in the parent's client area (the screen's for a top-level window) and size.
bool SetWindowPos(Window* window, int32_t x, int32_t y, int32_t width, int32_t height, unsigned flags);
// The window's rectangle in screen coordinates.
bool GetWindowRect(Window* window, WindowRect& out);
bool ShowWindow(Window* window, bool show);
bool IsWindowVisible(Window* window);
void ClientToScreen(Window* window, int32_t& x, int32_t& y);
void ScreenToClient(Window* window, int32_t& x, int32_t& y);
// The update region, kept as one rectangle in client coordinates: what a paint must copy.
// Showing a window makes all of it invalid and posts kWM_PAINT.
void InvalidateRect(Window* window, const WindowRect* rect);
bool GetUpdateRect(Window* window, WindowRect& out);
// Answers the update rectangle and validates it (empty when there was none).
WindowRect BeginPaint(Window* window);
void EndPaint(Window* window);
// The parts of rect (screen coordinates) where the window is seen: inside its own rectangle and
// its parents', less the shown child windows above it. Writes at most max parts; answers how many.
int VisibleRects(Window* window, const WindowRect& rect, WindowRect* out, int max);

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

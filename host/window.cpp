// The window table, the message queue, the key translation and the drops, shared by every
// backend. Everything runs on the one window thread.
#include "host/window.h"

#include "host/backend.h"
#include "host/input.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace host {

namespace {

// A window handle is an id that is never given out again, so a handle kept after its window
// went can never name a newer window.
struct WindowRecord {
    std::string title;
    WindowProc proc = nullptr;
    int width = 0;
    int height = 0;
    bool acceptsDrops = false;
};

struct Drop {
    std::vector<std::string> paths;
    int32_t x = 0;
    int32_t y = 0;
};

struct WindowState {
    std::map<uintptr_t, WindowRecord> windows;
    std::vector<Window*> order;
    uintptr_t nextWindow = 0x1000;
    std::deque<Message> queue;
    std::map<uintptr_t, Drop> drops;
    uintptr_t nextDrop = 1;
    Window* capture = nullptr;
};

WindowState& State() {
    static WindowState state;
    return state;
}

WindowRecord* Record(Window* window) {
    auto& w = State().windows;
    auto it = w.find(reinterpret_cast<uintptr_t>(window));
    return it == w.end() ? nullptr : &it->second;
}

bool Alive(Window* window) {
    return Record(window) != nullptr;
}

const Drop* FindDrop(uintptr_t handle) {
    auto it = State().drops.find(handle);
    return it == State().drops.end() ? nullptr : &it->second;
}

bool Held(int vk) {
    return GetAsyncKeyState(vk) != 0;
}

// The character a key makes on a US keyboard with the modifiers held now, as the system's
// translation gives it; 0 when the key makes none.
unsigned KeyCharacter(int vk) {
    bool shift = Held(kVK_SHIFT);
    bool ctrl = Held(kVK_CONTROL);
    if (vk >= kVK_A && vk <= kVK_A + 25) {
        if (ctrl)
            return unsigned(vk - kVK_A + 1);
        bool upper = shift != IsCapsLockOn();
        return unsigned(upper ? vk : vk + 32);
    }
    switch (vk) {
    case kVK_SPACE:
        return ' ';
    case kVK_RETURN:
        return ctrl ? 10 : 13;
    case kVK_BACK:
        return ctrl ? 127 : 8;
    case kVK_TAB:
        return ctrl ? 0 : 9;
    case kVK_ESCAPE:
        return 27;
    default:
        break;
    }
    if (vk >= kVK_NUMPAD0 && vk <= kVK_NUMPAD0 + 9)
        return unsigned('0' + vk - kVK_NUMPAD0);
    static const struct {
        int vk;
        char plain, shifted, control;
    } kTable[] = {
        {kVK_MULTIPLY, '*', '*', 0},   {kVK_ADD, '+', '+', 0},       {kVK_SUBTRACT, '-', '-', 0},
        {kVK_DECIMAL, '.', '.', 0},    {kVK_DIVIDE, '/', '/', 0},    {kVK_OEM_1, ';', ':', 0},
        {kVK_OEM_PLUS, '=', '+', 0},   {kVK_OEM_COMMA, ',', '<', 0}, {kVK_OEM_MINUS, '-', '_', 31},
        {kVK_OEM_PERIOD, '.', '>', 0}, {kVK_OEM_2, '/', '?', 0},     {kVK_OEM_3, '`', '~', 0},
        {kVK_OEM_4, '[', '{', 27},     {kVK_OEM_5, '\\', '|', 28},   {kVK_OEM_6, ']', '}', 29},
        {kVK_OEM_7, '\'', '"', 0},
    };
    for (const auto& k : kTable)
        if (k.vk == vk)
            return unsigned(uint8_t(ctrl ? k.control : shift ? k.shifted : k.plain));
    if (vk >= kVK_0 && vk <= kVK_0 + 9) {
        if (ctrl)
            return 0;
        static const char kShifted[] = ")!@#$%^&*(";
        return unsigned(uint8_t(shift ? kShifted[vk - kVK_0] : char(vk)));
    }
    return 0;
}

} // namespace

bool IsWindow(Window* window) {
    return Alive(window);
}

bool DestroyWindow(Window* window) {
    return backend::DeleteWindow(window);
}

intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowRecord* record = Record(window);
    if (!record || !record->proc)
        return 0;
    return record->proc(window, message, wParam, lParam);
}

bool PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window && !Alive(window))
        return false;
    backend::PushMessage({window, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int exitCode) {
    backend::PushMessage({nullptr, kWM_QUIT, uintptr_t(exitCode), 0});
}

bool TranslateMessage(const Message& message) {
    if (message.message != kWM_KEYDOWN && message.message != kWM_SYSKEYDOWN)
        return false;
    // Ctrl with Alt is a layout's third level, which this keyboard does not have.
    if (message.message == kWM_SYSKEYDOWN && Held(kVK_CONTROL))
        return false;
    unsigned c = KeyCharacter(int(message.wParam));
    if (c == 0)
        return false;
    uint32_t type = message.message == kWM_KEYDOWN ? kWM_CHAR : kWM_SYSCHAR;
    // As on the system, the character is the next message taken.
    backend::PushFrontMessage({message.window, type, c, message.lParam});
    return true;
}

intptr_t DispatchMessage(const Message& message) {
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t, intptr_t) {
    if (message == kWM_CLOSE)
        DestroyWindow(window);
    return 0;
}

void SetCapture(Window* window) {
    State().capture = Alive(window) ? window : nullptr;
}
void ReleaseCapture() {
    State().capture = nullptr;
}
Window* GetCapture() {
    return Alive(State().capture) ? State().capture : nullptr;
}

void DragAcceptFiles(Window* window, bool accept) {
    if (WindowRecord* record = Record(window))
        record->acceptsDrops = accept;
}
bool AcceptsDroppedFiles(Window* window) {
    WindowRecord* record = Record(window);
    return record && record->acceptsDrops;
}

unsigned DragQueryFileCount(uintptr_t drop) {
    const Drop* d = FindDrop(drop);
    return d ? unsigned(d->paths.size()) : 0;
}

unsigned DragQueryFile(uintptr_t drop, unsigned index, char* buffer, unsigned size) {
    const Drop* d = FindDrop(drop);
    if (!d || index >= d->paths.size())
        return 0;
    const std::string& path = d->paths[index];
    if (buffer && size > 0) {
        size_t n = std::min<size_t>(path.size(), size - 1);
        std::memcpy(buffer, path.data(), n);
        buffer[n] = 0;
    }
    return unsigned(path.size());
}

bool DragQueryPoint(uintptr_t drop, int32_t& x, int32_t& y) {
    const Drop* d = FindDrop(drop);
    if (!d)
        return false;
    x = d->x;
    y = d->y;
    return true;
}

void DragFinish(uintptr_t drop) {
    State().drops.erase(drop);
}

namespace backend {

Window* NewWindow(const char* title, WindowProc proc, int width, int height) {
    auto& s = State();
    auto* window = reinterpret_cast<Window*>(s.nextWindow);
    s.nextWindow += 0x10;
    s.windows[reinterpret_cast<uintptr_t>(window)] =
        WindowRecord{title ? title : "", proc, width, height, false};
    s.order.push_back(window);
    SendMessage(window, kWM_CREATE, 0, 0);
    return window;
}

bool DeleteWindow(Window* window) {
    if (!Alive(window))
        return false;
    SendMessage(window, kWM_DESTROY, 0, 0);
    auto& s = State();
    s.windows.erase(reinterpret_cast<uintptr_t>(window));
    s.order.erase(std::remove(s.order.begin(), s.order.end(), window), s.order.end());
    if (s.capture == window)
        s.capture = nullptr;
    return true;
}

Window* InputWindow() {
    return State().order.empty() ? nullptr : State().order.back();
}

void PushMessage(const Message& message) {
    State().queue.push_back(message);
}
void PushFrontMessage(const Message& message) {
    State().queue.push_front(message);
}

bool TakeMessage(Message& out, bool remove) {
    auto& q = State().queue;
    if (q.empty())
        return false;
    out = q.front();
    if (remove)
        q.pop_front();
    return true;
}

void ClearQueue() {
    State().queue.clear();
}

uintptr_t NewDrop(std::vector<std::string> paths, int32_t x, int32_t y) {
    auto& s = State();
    uintptr_t handle = s.nextDrop++;
    s.drops[handle] = Drop{std::move(paths), x, y};
    return handle;
}

void PostKey(int vk, bool down) {
    bool alt = Held(kVK_MENU);
    bool isAlt = vk == kVK_MENU || vk == kVK_LMENU || vk == kVK_RMENU;
    bool system = isAlt || vk == kVK_F1 + 9 || (alt && !Held(kVK_CONTROL));
    uint32_t type = down ? (system ? kWM_SYSKEYDOWN : kWM_KEYDOWN) : (system ? kWM_SYSKEYUP : kWM_KEYUP);
    intptr_t lParam = 1 | (alt ? kKeyAltContext : 0) | (down ? 0 : (intptr_t(3) << 30));
    backend::PushMessage({InputWindow(), type, uintptr_t(vk), lParam});
}

void ResetWindows() {
    auto& s = State();
    s.windows.clear();
    s.order.clear();
    s.queue.clear();
    s.drops.clear();
    s.capture = nullptr;
}

} // namespace backend
} // namespace host

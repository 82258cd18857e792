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
    // Position is relative to the parent, or to the screen when parent is null. An update
    // rectangle without width or height means that nothing waits to be painted.
    std::string title;
    WindowProc proc = nullptr;
    int width = 0;
    int height = 0;
    bool acceptsDrops = false;
    int x = 0;
    int y = 0;
    Window* parent = nullptr;
    bool visible = true;
    WindowRect update;
};

// The files of one drop and the point where they fell, kept under a handle from NewDrop until
// DragFinish.
struct Drop {
    std::vector<std::string> paths;
    int32_t x = 0;
    int32_t y = 0;
};

struct WindowState {
    std::map<uintptr_t, WindowRecord> windows;
    // Windows in the order they were made. It serves as the stacking order too: VisibleRects lets
    // a later sibling cover an earlier one, and InputWindow searches from the end.
    std::vector<Window*> order;
    // Handles are these numbers cast to Window*. They are looked up and never dereferenced.
    uintptr_t nextWindow = 0x1000;
    std::deque<Message> queue;
    std::map<uintptr_t, Drop> drops;
    uintptr_t nextDrop = 1;
    Window* capture = nullptr;
};

// The state is built on first use, so it is ready even for a call made while other static objects
// are being constructed.
WindowState& State() {
    static WindowState state;
    return state;
}

// Null, stale and unknown handles all give null. The pointer stays good while other windows come
// and go, since map nodes do not move, but not once this window is deleted.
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
        // Ctrl is tested first and overrides Shift and Caps Lock: Ctrl+A gives 1 and Ctrl+Z gives
        // 26.
        if (ctrl)
            return unsigned(vk - kVK_A + 1);
        // Shift and Caps Lock cancel each other, so both together give a small letter; adding 32
        // turns the capital's code into it.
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
    // Ctrl wins over Shift, and a 0 in the control column means that the key makes no character
    // with Ctrl.
    for (const auto& k : kTable)
        if (k.vk == vk)
            return unsigned(uint8_t(ctrl ? k.control : shift ? k.shifted : k.plain));
    if (vk >= kVK_0 && vk <= kVK_0 + 9) {
        if (ctrl)
            return 0;
        // Indexed by the digit, so it starts with the sign over 0: Shift+2 takes index 2, '@'.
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

// Needs a live parent and sizes that are not negative; otherwise null is returned and no
// kWM_CREATE is sent.
Window* CreateChildWindow(Window* parent, const char* title, WindowProc proc, int x, int y, int width,
                          int height, bool visible) {
    if (!Alive(parent) || width < 0 || height < 0)
        return nullptr;
    return backend::NewChildWindow(parent, title, proc, x, y, width, height, visible);
}

Window* GetParent(Window* window) {
    WindowRecord* record = Record(window);
    return record ? record->parent : nullptr;
}

// Returns the replaced procedure so that the new one can hand messages on to it. Null can mean an
// unknown window or one that had no procedure.
WindowProc SetWindowProc(Window* window, WindowProc proc) {
    WindowRecord* record = Record(window);
    if (!record)
        return nullptr;
    WindowProc old = record->proc;
    record->proc = proc;
    return old;
}

// Changes the record only: no message is sent and nothing is marked for painting. Each flag keeps
// the old position or size, and negative sizes become 0.
bool SetWindowPos(Window* window, int32_t x, int32_t y, int32_t width, int32_t height, unsigned flags) {
    WindowRecord* record = Record(window);
    if (!record)
        return false;
    if (!(flags & kSWP_NOMOVE)) {
        record->x = x;
        record->y = y;
    }
    if (!(flags & kSWP_NOSIZE)) {
        record->width = std::max(0, int(width));
        record->height = std::max(0, int(height));
    }
    return true;
}

// Adds up the offsets from the window to its top-level ancestor. In a child at 10,20 of a window
// at 100,50 the point 5,5 becomes 115,75. An unknown window leaves the point unchanged.
void ClientToScreen(Window* window, int32_t& x, int32_t& y) {
    for (WindowRecord* r = Record(window); r; r = Record(r->parent)) {
        x += r->x;
        y += r->y;
    }
}

void ScreenToClient(Window* window, int32_t& x, int32_t& y) {
    for (WindowRecord* r = Record(window); r; r = Record(r->parent)) {
        x -= r->x;
        y -= r->y;
    }
}

bool GetWindowRect(Window* window, WindowRect& out) {
    WindowRecord* record = Record(window);
    if (!record)
        return false;
    int32_t x = 0, y = 0;
    ClientToScreen(window, x, y);
    out = WindowRect{x, y, record->width, record->height};
    return true;
}

// The answer tells whether the window exists, not whether it was visible before.
bool ShowWindow(Window* window, bool show) {
    WindowRecord* record = Record(window);
    if (!record)
        return false;
    record->visible = show;
    if (show)
        InvalidateRect(window, nullptr);
    return true;
}

void InvalidateRect(Window* window, const WindowRect* rect) {
    WindowRecord* record = Record(window);
    if (!record)
        return;
    WindowRect all{0, 0, record->width, record->height};
    WindowRect r = rect ? *rect : all;
    if (r.width <= 0 || r.height <= 0)
        return;
    // One rectangle gathers all waiting areas by growing to enclose them: {0,0,10,10} and
    // {20,5,10,10} become {0,0,30,15}, including the gap between them.
    WindowRect& u = record->update;
    bool hadRegion = u.width > 0 && u.height > 0;
    if (!hadRegion) {
        u = r;
    } else {
        int32_t l = std::min(u.x, r.x), t = std::min(u.y, r.y);
        int32_t ri = std::max(u.x + u.width, r.x + r.width), b = std::max(u.y + u.height, r.y + r.height);
        u = WindowRect{l, t, ri - l, b - t};
    }
    // Only the first area posts a paint message; later ones just widen it. The handler must call
    // BeginPaint to empty the area, or further calls here post nothing.
    if (!hadRegion)
        PostMessage(window, kWM_PAINT, 0, 0);
}

bool GetUpdateRect(Window* window, WindowRect& out) {
    WindowRecord* record = Record(window);
    if (!record || record->update.width <= 0 || record->update.height <= 0)
        return false;
    out = record->update;
    return true;
}

WindowRect BeginPaint(Window* window) {
    WindowRecord* record = Record(window);
    if (!record)
        return WindowRect{};
    // The area is taken and cleared in one step, so an invalidation during painting counts as new
    // and posts its own message. GetUpdateRect looks without clearing.
    WindowRect r = record->update;
    record->update = WindowRect{};
    return r;
}

// Nothing is left to do, as BeginPaint has already cleared the area.
void EndPaint(Window*) {}

// A hidden ancestor hides the window as well. The check at the end is for unknown handles, for
// which the loop never runs.
bool IsWindowVisible(Window* window) {
    for (WindowRecord* r = Record(window); r; r = Record(r->parent))
        if (!r->visible)
            return false;
    return Alive(window);
}

namespace {

WindowRect Intersect(const WindowRect& a, const WindowRect& b) {
    int32_t l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    int32_t r = std::min(a.x + a.width, b.x + b.width), bo = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch share no pixel and count as apart.
    if (r <= l || bo <= t)
        return WindowRect{};
    return WindowRect{l, t, r - l, bo - t};
}

bool Empty(const WindowRect& r) {
    return r.width <= 0 || r.height <= 0;
}

// Cuts hole out of the parts in place (each part gives at most four), keeping at most max.
int Subtract(WindowRect* parts, int count, const WindowRect& hole, int max) {
    // The pieces are gathered aside because one part can become four, which would overwrite parts
    // not yet read. Pieces beyond 64 or max are dropped.
    WindowRect kept[64];
    int n = 0;
    auto keep = [&](const WindowRect& r) {
        if (!Empty(r) && n < 64)
            kept[n++] = r;
    };
    for (int i = 0; i < count; ++i) {
        const WindowRect& p = parts[i];
        WindowRect in = Intersect(p, hole);
        if (Empty(in)) {
            keep(p);
            continue;
        }
        // The strips above and below take the full width, those at the sides only the height of
        // the hole, so no pieces overlap. Part {0,0,10,10} with hole {3,4,2,2} leaves {0,0,10,4},
        // {0,6,10,4}, {0,4,3,2} and {5,4,5,2}; keep drops empty strips.
        keep({p.x, p.y, p.width, in.y - p.y});
        keep({p.x, in.y + in.height, p.width, p.y + p.height - (in.y + in.height)});
        keep({p.x, in.y, in.x - p.x, in.height});
        keep({in.x + in.width, in.y, p.x + p.width - (in.x + in.width), in.height});
    }
    n = std::min(n, max);
    std::copy(kept, kept + n, parts);
    return n;
}

} // namespace

int VisibleRects(Window* window, const WindowRect& rect, WindowRect* out, int max) {
    if (!out || max <= 0 || !IsWindowVisible(window))
        return 0;
    WindowRect area = rect;
    // A child shows only inside its ancestors, so the area is cut to the bounds of each one.
    // Bounds are in screen coordinates, and rect must be too.
    for (Window* w = window; w; w = GetParent(w)) {
        WindowRect bounds;
        GetWindowRect(w, bounds);
        area = Intersect(area, bounds);
    }
    if (Empty(area))
        return 0;
    out[0] = area;
    int count = 1;
    // Child windows are drawn above their parent, the later made above the earlier.
    auto& s = State();
    auto self = std::find(s.order.begin(), s.order.end(), window);
    for (auto it = s.order.begin(); it != s.order.end() && count > 0; ++it) {
        Window* other = *it;
        if (other == window || !IsWindowVisible(other))
            continue;
        bool above = false;
        // Climbs from the other window to see whether this one is among its ancestors; descendants
        // at any depth cover it.
        for (Window* p = GetParent(other); p && !above; p = GetParent(p))
            above = p == window;
        // Siblings compare by their place in order. Windows without a parent fail the test, so
        // top-level windows do not cover one another here.
        if (!above && GetParent(other) && GetParent(other) == GetParent(window))
            above = it > self;
        if (!above)
            continue;
        WindowRect bounds;
        GetWindowRect(other, bounds);
        // Each covering window cuts what the earlier ones left; once nothing is left the loop ends
        // and the answer is 0.
        count = Subtract(out, count, bounds, max);
    }
    return count;
}

// Runs the procedure at once and returns its answer. An unknown window or one without a procedure
// gives 0, so a message still queued for a deleted window does nothing when dispatched. The record
// is not used after the call, because the procedure may delete the window.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowRecord* record = Record(window);
    if (!record || !record->proc)
        return 0;
    return record->proc(window, message, wParam, lParam);
}

bool PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // A null window is accepted and queued; only a handle that names no live window is refused.
    if (window && !Alive(window))
        return false;
    backend::PushMessage({window, message, wParam, lParam});
    return true;
}

// Goes to the back of the queue, so messages already waiting are taken first. The exit code
// travels in wParam.
void PostQuitMessage(int exitCode) {
    backend::PushMessage({nullptr, kWM_QUIT, uintptr_t(exitCode), 0});
}

bool TranslateMessage(const Message& message) {
    if (message.message != kWM_KEYDOWN && message.message != kWM_SYSKEYDOWN)
        return false;
    // Ctrl with Alt is a layout's third level, which this keyboard does not have.
    if (message.message == kWM_SYSKEYDOWN && Held(kVK_CONTROL))
        return false;
    // Uses the modifiers held at the time of this call, not those held when the key was posted.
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

// A procedure that wants to stay open on kWM_CLOSE must keep that message from reaching this one,
// which destroys the window.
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
// Looks the handle up again, so a window that no longer exists is never reported.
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

// Returns the full length without the terminator even when the buffer is too small, so a null
// buffer asks for the size. "/a/pic.bmp" with size 5 stores "/a/p" and returns 10.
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

// Frees the paths, after which the handle finds nothing; an unknown handle is ignored.
void DragFinish(uintptr_t drop) {
    State().drops.erase(drop);
}

namespace backend {

Window* NewWindow(const char* title, WindowProc proc, int width, int height) {
    return NewChildWindow(nullptr, title, proc, 0, 0, width, height, true);
}

Window* NewChildWindow(Window* parent, const char* title, WindowProc proc, int x, int y, int width,
                       int height, bool visible) {
    auto& s = State();
    auto* window = reinterpret_cast<Window*>(s.nextWindow);
    s.nextWindow += 0x10;
    WindowRecord record;
    record.title = title ? title : "";
    record.proc = proc;
    record.width = width;
    record.height = height;
    record.x = x;
    record.y = y;
    record.parent = parent;
    record.visible = visible;
    s.windows[reinterpret_cast<uintptr_t>(window)] = record;
    s.order.push_back(window);
    // The record and the place in order must exist before this call, so that the procedure can
    // already use the handle while it handles creation.
    SendMessage(window, kWM_CREATE, 0, 0);
    return window;
}

bool DeleteWindow(Window* window) {
    if (!Alive(window))
        return false;
    // Child windows go with their parent, as the system destroys them.
    for (;;) {
        // The search starts afresh for each child because the recursive call erases from order,
        // which invalidates iterators into it.
        auto& order = State().order;
        auto child =
            std::find_if(order.begin(), order.end(), [&](Window* w) { return GetParent(w) == window; });
        if (child == order.end())
            break;
        DeleteWindow(*child);
    }
    // Sent while the record still exists, so the handler can ask for the window's size, parent or
    // position; the children are already gone.
    SendMessage(window, kWM_DESTROY, 0, 0);
    auto& s = State();
    s.windows.erase(reinterpret_cast<uintptr_t>(window));
    s.order.erase(std::remove(s.order.begin(), s.order.end(), window), s.order.end());
    if (s.capture == window)
        s.capture = nullptr;
    return true;
}

// Null when no top-level window exists; PostKey then queues its message with no window.
Window* InputWindow() {
    // Child windows have no system window, so input goes to the newest top-level one.
    auto& order = State().order;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (!GetParent(*it))
            return *it;
    return nullptr;
}

void PushMessage(const Message& message) {
    State().queue.push_back(message);
}
void PushFrontMessage(const Message& message) {
    State().queue.push_front(message);
}

// With remove false the message is only looked at and stays at the front for the next call.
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
    // Handles count up from 1, so 0 never names a drop.
    uintptr_t handle = s.nextDrop++;
    s.drops[handle] = Drop{std::move(paths), x, y};
    return handle;
}

void PostKey(int vk, bool down) {
    bool alt = Held(kVK_MENU);
    bool isAlt = vk == kVK_MENU || vk == kVK_LMENU || vk == kVK_RMENU;
    // System keys are Alt itself, F10 (kVK_F1 + 9), and any key pressed with Alt unless Ctrl is
    // held too.
    bool system = isAlt || vk == kVK_F1 + 9 || (alt && !Held(kVK_CONTROL));
    uint32_t type = down ? (system ? kWM_SYSKEYDOWN : kWM_KEYDOWN) : (system ? kWM_SYSKEYUP : kWM_KEYUP);
    // Carries a repeat count of 1. A release also sets bits 30 and 31, which say that the key was
    // down before and is now going up.
    intptr_t lParam = 1 | (alt ? kKeyAltContext : 0) | (down ? 0 : (intptr_t(3) << 30));
    backend::PushMessage({InputWindow(), type, uintptr_t(vk), lParam});
}

// Drops everything without sending kWM_DESTROY. The handle counters are not set back, so handles
// from before the reset cannot match windows or drops made afterwards.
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

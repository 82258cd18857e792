// The SDL backend's platform part: the one window, its events turned into Win32-meaning messages
// on the shared queue, keys as virtual-key codes, the SDL clock and SDL's message boxes. What the
// window shows is the presenter's (sdl_presenter.cpp).
#include "host/audio.h"
#include "host/backend.h"
#include "host/clock.h"
#include "host/dialogs.h"
#include "host/file_dialogs.h"
#include "host/input.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/sdl/sdl_presenter.h"
#include "host/text_wrap.h"
#include "host/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace host {
namespace {

struct SdlState {
    bool open = false;
    SDL_Window* window = nullptr;
    Window* owner = nullptr;
    bool dropping = false;
    std::vector<std::string> dropped;
    int cursorShown = -1;
    // On X11 the connection shows when there is something to pump; null elsewhere (SDL's own wait).
    Display* xDisplay = nullptr;
    uint32_t lastPump = 0;
};

SdlState& State() {
    static SdlState state;
    return state;
}

// The virtual-key code of a key, and for the modifier keys the sided code the held state keeps.
struct KeyCodes {
    int message = 0;
    int held = 0;
};

KeyCodes MapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return {int(kVK_A + (key - SDLK_a)), int(kVK_A + (key - SDLK_a))};
    if (key >= SDLK_0 && key <= SDLK_9)
        return {int(kVK_0 + (key - SDLK_0)), int(kVK_0 + (key - SDLK_0))};
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return {int(kVK_F1 + (key - SDLK_F1)), int(kVK_F1 + (key - SDLK_F1))};
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return {int(kVK_NUMPAD0 + 1 + (key - SDLK_KP_1)), int(kVK_NUMPAD0 + 1 + (key - SDLK_KP_1))};
    static const struct {
        SDL_Keycode key;
        int message, held;
    } kTable[] = {
        {SDLK_RETURN, kVK_RETURN, kVK_RETURN},
        {SDLK_KP_ENTER, kVK_RETURN, kVK_RETURN},
        {SDLK_ESCAPE, kVK_ESCAPE, kVK_ESCAPE},
        {SDLK_BACKSPACE, kVK_BACK, kVK_BACK},
        {SDLK_TAB, kVK_TAB, kVK_TAB},
        {SDLK_SPACE, kVK_SPACE, kVK_SPACE},
        {SDLK_LEFT, kVK_LEFT, kVK_LEFT},
        {SDLK_RIGHT, kVK_RIGHT, kVK_RIGHT},
        {SDLK_UP, kVK_UP, kVK_UP},
        {SDLK_DOWN, kVK_DOWN, kVK_DOWN},
        {SDLK_HOME, kVK_HOME, kVK_HOME},
        {SDLK_END, kVK_END, kVK_END},
        {SDLK_PAGEUP, kVK_PRIOR, kVK_PRIOR},
        {SDLK_PAGEDOWN, kVK_NEXT, kVK_NEXT},
        {SDLK_INSERT, kVK_INSERT, kVK_INSERT},
        {SDLK_DELETE, kVK_DELETE, kVK_DELETE},
        {SDLK_PAUSE, kVK_PAUSE, kVK_PAUSE},
        {SDLK_CAPSLOCK, kVK_CAPITAL, kVK_CAPITAL},
        {SDLK_LSHIFT, kVK_SHIFT, kVK_LSHIFT},
        {SDLK_RSHIFT, kVK_SHIFT, kVK_RSHIFT},
        {SDLK_LCTRL, kVK_CONTROL, kVK_LCONTROL},
        {SDLK_RCTRL, kVK_CONTROL, kVK_RCONTROL},
        {SDLK_LALT, kVK_MENU, kVK_LMENU},
        {SDLK_RALT, kVK_MENU, kVK_RMENU},
        {SDLK_KP_0, kVK_NUMPAD0, kVK_NUMPAD0},
        {SDLK_KP_MULTIPLY, kVK_MULTIPLY, kVK_MULTIPLY},
        {SDLK_KP_PLUS, kVK_ADD, kVK_ADD},
        {SDLK_KP_MINUS, kVK_SUBTRACT, kVK_SUBTRACT},
        {SDLK_KP_PERIOD, kVK_DECIMAL, kVK_DECIMAL},
        {SDLK_KP_DIVIDE, kVK_DIVIDE, kVK_DIVIDE},
        {SDLK_SEMICOLON, kVK_OEM_1, kVK_OEM_1},
        {SDLK_EQUALS, kVK_OEM_PLUS, kVK_OEM_PLUS},
        {SDLK_COMMA, kVK_OEM_COMMA, kVK_OEM_COMMA},
        {SDLK_MINUS, kVK_OEM_MINUS, kVK_OEM_MINUS},
        {SDLK_PERIOD, kVK_OEM_PERIOD, kVK_OEM_PERIOD},
        {SDLK_SLASH, kVK_OEM_2, kVK_OEM_2},
        {SDLK_BACKQUOTE, kVK_OEM_3, kVK_OEM_3},
        {SDLK_LEFTBRACKET, kVK_OEM_4, kVK_OEM_4},
        {SDLK_BACKSLASH, kVK_OEM_5, kVK_OEM_5},
        {SDLK_RIGHTBRACKET, kVK_OEM_6, kVK_OEM_6},
        {SDLK_QUOTE, kVK_OEM_7, kVK_OEM_7},
    };
    for (const auto& k : kTable)
        if (k.key == key)
            return {k.message, k.held};
    return {};
}

int ButtonKey(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kVK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return kVK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return kVK_MBUTTON;
    default:
        return 0;
    }
}

void CloseWindow() {
    SdlState& s = State();
    sdl::ClosePresenter();
    if (s.window)
        SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.owner = nullptr;
    s.xDisplay = nullptr;
}

void PostButton(const SDL_MouseButtonEvent& e, bool down) {
    int vk = ButtonKey(e.button);
    if (!vk)
        return;
    input::SetKeyDown(vk, down);
    input::SetMousePosition(e.x, e.y);
    int32_t x, y;
    GetCursorPos(x, y);
    uint32_t message = 0;
    if (vk == kVK_LBUTTON)
        message = down ? kWM_LBUTTONDOWN : kWM_LBUTTONUP;
    else if (vk == kVK_RBUTTON)
        message = down ? kWM_RBUTTONDOWN : kWM_RBUTTONUP;
    if (message)
        PostMessage(State().owner, message, 0, intptr_t((y << 16) | (x & 0xFFFF)));
}

void FinishDrop() {
    SdlState& s = State();
    s.dropping = false;
    if (s.dropped.empty())
        return;
    if (AcceptsDroppedFiles(s.owner)) {
        int32_t x, y;
        GetCursorPos(x, y);
        uintptr_t drop = backend::NewDrop(std::move(s.dropped), x, y);
        PostMessage(s.owner, kWM_DROPFILES, drop, 0);
    }
    s.dropped.clear();
}

void Translate(const SDL_Event& e) {
    SdlState& s = State();
    switch (e.type) {
    case SDL_QUIT:
        PostMessage(s.owner, kWM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            PostMessage(s.owner, kWM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostMessage(s.owner, kWM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostMessage(s.owner, kWM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            sdl::Redraw();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            sdl::UpdateScaling();
            sdl::Redraw();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyCodes k = MapKey(e.key.keysym.sym);
        bool down = e.type == SDL_KEYDOWN;
        input::SetCapsLock((SDL_GetModState() & KMOD_CAPS) != 0);
        if (!k.message)
            break;
        input::SetKeyDown(k.held, down);
        backend::PostKey(k.message, down);
        break;
    }
    case SDL_MOUSEMOTION:
        input::SetMousePosition(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        PostButton(e.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        PostButton(e.button, false);
        break;
    case SDL_DROPBEGIN:
        s.dropping = true;
        s.dropped.clear();
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            s.dropped.emplace_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        if (!s.dropping)
            FinishDrop();
        break;
    case SDL_DROPCOMPLETE:
        FinishDrop();
        break;
    default:
        break;
    }
}

void Pump() {
    SdlState& s = State();
    if (!s.open)
        return;
    if (s.window && !IsWindow(s.owner))
        CloseWindow();
    int shown = GetCursorDisplayCount() >= 0 ? SDL_ENABLE : SDL_DISABLE;
    if (shown != s.cursorShown) {
        SDL_ShowCursor(shown);
        s.cursorShown = shown;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Translate(e);
    s.lastPump = SDL_GetTicks();
    // Copies made outside a frame (a paint, a flush before a dialog) show too.
    PresentScreen();
}

// Pumping SDL costs a dozen reads of the X connection even when nothing came. An idle pass pumps
// only when the connection has data or Xlib holds events already read, when SDL's queue holds
// events pushed by its own threads, and every 25 ms regardless (signals, device changes).
// Waits waitMs at most for the connection.
bool PumpDue(int waitMs) {
    SdlState& s = State();
    if (XEventsQueued(s.xDisplay, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
    constexpr uint32_t kPumpEveryMs = 25;
    if (SDL_GetTicks() - s.lastPump >= kPumpEveryMs)
        return true;
    pollfd fd{ConnectionNumber(s.xDisplay), POLLIN, 0};
    return poll(&fd, 1, waitMs) > 0;
}

// Held state straight from the devices, for loops that poll keys without taking messages.
void SnapshotInput() {
    SDL_PumpEvents();
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc) {
        KeyCodes k = MapKey(SDL_GetKeyFromScancode(SDL_Scancode(sc)));
        if (k.held)
            input::SetKeyDown(k.held, keys[sc] != 0);
    }
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    input::SetKeyDown(kVK_LBUTTON, buttons & SDL_BUTTON(SDL_BUTTON_LEFT));
    input::SetKeyDown(kVK_RBUTTON, buttons & SDL_BUTTON(SDL_BUTTON_RIGHT));
    input::SetKeyDown(kVK_MBUTTON, buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE));
}

// A native dialog cannot sit over a full-screen window: leave full screen while it is up, and
// drop the clicks and keys that reached our window meanwhile so they do not act on the stage.
bool sFullScreenBeforeDialog = false;

void BeforeNativeDialog() {
    SdlState& s = State();
    sFullScreenBeforeDialog = s.window && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (sFullScreenBeforeDialog)
        sdl::Presenter().SetFullScreen(false);
}

void AfterNativeDialog() {
    if (sFullScreenBeforeDialog)
        sdl::Presenter().SetFullScreen(true);
    sFullScreenBeforeDialog = false;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

} // namespace

bool OpenBackend(std::string& error) {
    SdlState& s = State();
    if (s.open)
        return true;
    // Without a desktop session SDL would fall back to an invisible window; say so instead.
    bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display available: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (!chosen && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display available (") + SDL_GetError() + ")";
        return false;
    }
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        error =
            "no display available (could not reach " +
            std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY")) +
            ")";
        return false;
    }
    s.open = true;
    SetScreenDriver(&sdl::Presenter());
    SetNativeDialogHooks(BeforeNativeDialog, AfterNativeDialog);
    return true;
}

void CloseBackend() {
    SdlState& s = State();
    if (!s.open)
        return;
    CloseWindow();
    SetScreenDriver(nullptr);
    // The sound device goes before SDL does, also when the run ended without its shut-down pass.
    audio::CloseDevice();
    SDL_Quit();
    s.open = false;
}

Window* CreateWindow(const char* title, WindowProc proc, int width, int height) {
    SdlState& s = State();
    if (!s.open)
        return nullptr;
    if (!s.window) {
        // Windowed as the largest whole multiple of the logical screen that fits the desktop.
        int scale = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min(usable.w / width, usable.h / height));
        s.window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width * scale, height * scale, 0);
        if (!s.window)
            return nullptr;
        sdl::OpenPresenter(s.window);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(s.window, &info) && info.subsystem == SDL_SYSWM_X11)
            s.xDisplay = info.info.x11.display;
    }
    Window* window = backend::NewWindow(title, proc, width, height);
    if (!s.owner)
        s.owner = window;
    return window;
}

bool PeekMessage(Message& out, bool remove) {
    if (!State().xDisplay) {
        Pump();
        if (backend::TakeMessage(out, remove))
            return true;
        // An empty queue waits for the next event instead of spinning, a millisecond at most, so
        // every idle pass that a timer, a movie frame, a key repeat or a sound refill needs still
        // comes on time.
        if (State().open && SDL_WaitEventTimeout(nullptr, 1))
            Pump();
        return backend::TakeMessage(out, remove);
    }
    // On X11 the same wait watches the connection: SDL is pumped only when something came.
    if (backend::TakeMessage(out, remove))
        return true;
    if (PumpDue(1))
        Pump();
    else
        PresentScreen();
    return backend::TakeMessage(out, remove);
}

int GetMessage(Message& out) {
    Pump();
    while (!backend::TakeMessage(out, true)) {
        if (!State().open)
            return -1;
        SDL_WaitEventTimeout(nullptr, 10);
        Pump();
    }
    return out.message == kWM_QUIT ? 0 : 1;
}

uint32_t Milliseconds() {
    return SDL_GetTicks();
}

void Wait(uint32_t ms) {
    SDL_Delay(ms);
    if (State().open)
        SnapshotInput();
}

int MessageBox(const char* text, const char* caption, unsigned flags) {
    struct Choice {
        int id;
        const char* label;
    };
    std::vector<Choice> choices;
    switch (flags & 0xF) {
    case kMB_OKCANCEL:
        choices = {{kIDOK, "OK"}, {kIDCANCEL, "Cancel"}};
        break;
    case kMB_ABORTRETRYIGNORE:
        choices = {{kIDABORT, "Abort"}, {kIDRETRY, "Retry"}, {kIDIGNORE, "Ignore"}};
        break;
    case kMB_YESNOCANCEL:
        choices = {{kIDYES, "Yes"}, {kIDNO, "No"}, {kIDCANCEL, "Cancel"}};
        break;
    case kMB_YESNO:
        choices = {{kIDYES, "Yes"}, {kIDNO, "No"}};
        break;
    case kMB_RETRYCANCEL:
        choices = {{kIDRETRY, "Retry"}, {kIDCANCEL, "Cancel"}};
        break;
    default:
        choices = {{kIDOK, "OK"}};
        break;
    }
    size_t defaultIndex = (flags & kMB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < choices.size(); ++i) {
        Uint32 bflags = 0;
        if (i == defaultIndex)
            bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (choices[i].id == kIDCANCEL || (choices.size() == 1))
            bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({bflags, choices[i].id, choices[i].label});
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    switch (flags & 0xF0) {
    case kMB_ICONHAND:
        kind = SDL_MESSAGEBOX_ERROR;
        break;
    case kMB_ICONEXCLAMATION:
        kind = SDL_MESSAGEBOX_WARNING;
        break;
    default:
        break;
    }
    // SDL's box does not wrap: a long question would run off both edges of the screen.
    const std::string shown = WrapForBox(text ? text : "", 60);
    SDL_MessageBoxData data{
        kind, nullptr, caption ? caption : "", shown.c_str(), int(buttons.size()), buttons.data(), nullptr};
    int answer = -1;
    if (SDL_ShowMessageBox(&data, &answer) != 0) {
        // No box could be shown: the text still reaches the user.
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        answer = choices[defaultIndex].id;
    } else if (answer < 0) {
        // Closed without a button: what Escape would have chosen.
        answer = choices.back().id == kIDCANCEL ? kIDCANCEL : choices[defaultIndex].id;
    }
    return answer;
}

} // namespace host

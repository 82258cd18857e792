// Diagnostics: the two debug windows, the debugger output, and the key check after each
// message that lets a tester pause, resume or force-quit the program.
#include "engine/core/debug.h"

#include "engine/core/application.h"
#include "engine/core/standin_hooks.h"
#include "host/clock.h"
#include "host/debug.h"
#include "host/dialogs.h"
#include "host/input.h"
#include "host/process.h"

#include <cstdarg>
#include <cstdio>

namespace {

// vsnprintf cuts longer messages to 511 characters and the terminator.
constexpr int kTextSize = 512;
// In milliseconds: after a resume at 1000, a new pause ignores the resume keys until 1250.
constexpr uint32_t kResumeGrace = 250;
const char kPausedText[] = "<<< PAUSED.  CTRL-Right-Click Anywhere (or Press CTRL-R) to Resume ... >>>";
const char kUnpausedText[] = "<<< UN-PAUSED >>>";
const char kForceQuitText[] = "*** You Have Just Press << CTRL-Q >> to Force Quit this Application ***";

struct Diagnostics {
    bool on = true;
    host::DebugWindow* scrolling = nullptr;
    host::DebugWindow* fixed = nullptr;
    long scrollingWidth = 400;
    long scrollingHeight = 600;
    bool paused = false;
    uint32_t lastResume = 0;
};

// A local static is built on first use, so a message sent from another file's static initialiser
// finds it ready.
Diagnostics& State() {
    static Diagnostics state;
    return state;
}

bool Held(int vk) {
    return host::GetAsyncKeyState(vk) != 0;
}

// Palette and cursor are put back first, because ExitProcess follows the box and nothing here runs
// after it.
[[noreturn]] void ForceQuit() {
    RestoreSystemPalette();
    ShowCursorExact();
    host::MessageBox(kForceQuitText, "Vistrel2", host::kMB_ICONHAND | host::kMB_SYSTEMMODAL);
    host::ExitProcess(1);
}

void CheckKeys() {
    bool ctrl = Held(host::kVK_CONTROL);
    // The right button pauses only without Ctrl, since together with Ctrl it is the resume
    // gesture.
    if ((ctrl && Held('S')) || (Held(host::kVK_RBUTTON) && !ctrl))
        DebugPause();
    // Ctrl is read afresh because DebugPause may have waited a long time since the first reading.
    if (Held(host::kVK_CONTROL) && Held('Q'))
        ForceQuit();
}

void EnsureWindows() {
    Diagnostics& d = State();
    // Tested before each message, so a window that has gone is created again.
    if (!host::IsDebugWindow(d.fixed))
        d.fixed =
            host::CreateDebugWindow(host::DebugWindowKind::kStatic, "Debug & Diagnostics -Static", 600, 300);
    if (!host::IsDebugWindow(d.scrolling))
        d.scrolling = host::CreateDebugWindow(host::DebugWindowKind::kScrolling, "Debug & Diagnostics",
                                              int(d.scrollingWidth), int(d.scrollingHeight));
}

void Show(long x, long y, const char* text) {
    Diagnostics& d = State();
    EnsureWindows();
    if (host::IsDebugWindow(d.scrolling)) {
        // The position -1, -1 means the scrolling window; any other position draws in the fixed
        // one.
        if (x == -1 && y == -1)
            host::ScrollDebugText(d.scrolling, text);
        else
            host::DrawDebugText(d.fixed, int(x), int(y), text);
        host::DebugOutput(text);
        host::DebugOutput("\n");
    }
    // Outside a pause the keys are polled only as messages are shown, so with diagnostics off or
    // no messages coming they have no effect.
    CheckKeys();
}

} // namespace

void SetDiagnosticsSwitch(bool on) {
    State().on = on;
    host::SetDebugOutputShown(on);
}
bool GetDiagnosticsSwitch() {
    return State().on;
}

void DebugPrintf(const char* format, ...) {
    if (!State().on)
        return;
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Handed on as data: a '%' in the text is never read as a format again.
    DebugMessage(-1, -1, "%s", text);
}

void DebugMessage(long x, long y, const char* format, ...) {
    if (!State().on)
        return;
    // A null format shows an empty text and still polls the keys.
    char text[kTextSize] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    Show(x, y, text);
}

void DebugPause() {
    Diagnostics& d = State();
    if (d.paused || !d.on)
        return;
    // Set before the message, because Show runs CheckKeys, which can call DebugPause again; the
    // test above then returns at once.
    d.paused = true;
    DebugMessage(-1, -1, "%s", kPausedText);
    host::Beep();
    // The keys of the last resume may still be held; they must not end this pause at once.
    while (host::Milliseconds() - d.lastResume < kResumeGrace)
        host::Wait(1);
    while (true) {
        bool ctrl = Held(host::kVK_CONTROL);
        if (ctrl && (Held(host::kVK_RBUTTON) || Held('R')))
            break;
        if (ctrl && Held('Q'))
            ForceQuit();
        host::Wait(1);
    }
    d.lastResume = host::Milliseconds();
    // paused is still set here, so keys still held cannot start another pause while this message
    // is shown.
    DebugMessage(-1, -1, "%s", kUnpausedText);
    d.paused = false;
}

void SetDebugWindowSize(long width, long height) {
    Diagnostics& d = State();
    if (width == d.scrollingWidth && height == d.scrollingHeight)
        return;
    d.scrollingWidth = width;
    d.scrollingHeight = height;
    // The next message creates the window again at the new size, through EnsureWindows.
    host::DestroyDebugWindow(d.scrolling);
    d.scrolling = nullptr;
}

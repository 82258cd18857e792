/*
 * Turns host window messages into engine events and hands them over at once, to the application
 * or, for creation and painting, to the stage. WindowProc passes each message to the handler in
 * sWindowHandler; HandleWindowMessage sends the matching event and then, except for a close
 * request, lets DefWindowProc finish. Mouse moves are found by comparing the polled cursor with
 * fMouse. Button events take their position from fMouse too, so PollMouse has to run before them.
 */
#include "engine/core/event_handler.h"

#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/display/stage.h"
#include "host/clock.h"
#include "host/debug.h"
#include "host/input.h"
#include "host/window.h"

#include <cstdio>

// Neither the constructor nor the destructor touches this pointer; window messages are routed by
// sWindowHandler instead.
TEventHandler* gEventHandler = nullptr;

namespace {

TEventHandler* sWindowHandler = nullptr;

// Key traces go to the debug sink whatever the diagnostics switch says; it shows them only when asked.
void Trace(const char* format, uintptr_t code) {
    // Room enough for the traces used here: a five-character prefix, at most 11 characters of
    // number, the newline and the terminator make 18.
    char text[32];
    std::snprintf(text, sizeof text, format, int(code));
    host::DebugOutput(text);
}

void TraceSystemKey(const char* format, uintptr_t code) {
    Trace(format, code);
    if (code == uintptr_t(host::kVK_TAB))
        host::DebugOutput("Got Tab!!!!!!");
}

TEvent MakeEvent(long type, intptr_t x, intptr_t y) {
    TEvent event;
    // Time and modifiers are read while the message is handled, so they may differ from those at
    // the moment it was posted.
    event.Set(type, x, y, host::Milliseconds(), GetModifierState());
    return event;
}

} // namespace

TEventHandler::TEventHandler(TApplication* application) : fApplication(application) {
    sWindowHandler = this;
}

TEventHandler::~TEventHandler() {
    // An older handler going away must not unhook a newer one that has taken its place.
    if (sWindowHandler == this)
        sWindowHandler = nullptr;
}

void TEventHandler::GetMousePos(TPoint& out) {
    // The position of the last poll in screen coordinates, without the stage origin taken off.
    out = fMouse;
}

void TEventHandler::SetMousePos(long x, long y) {
    // fMouse is left alone, so the next PollMouse sees the jump and reports it as a move.
    host::SetCursorPos(int32_t(x), int32_t(y));
}

void TEventHandler::ToApplication(long type, intptr_t x, intptr_t y) {
    if (!fApplication)
        return;
    // The event lives on the stack and is gone when HandleEvent returns.
    TEvent event = MakeEvent(type, x, y);
    fApplication->HandleEvent(&event);
}

void TEventHandler::ToStage(long type) {
    TStage* stage = fApplication ? fApplication->GetStage() : nullptr;
    if (!stage)
        return;
    TEvent event = MakeEvent(type, 0, 0);
    stage->HandleWindowEvent(&event);
}

void TEventHandler::PollMouse() {
    TStage* stage = fApplication ? fApplication->GetStage() : nullptr;
    // Returns before fMouse is updated, so movement made without a window is reported by the first
    // poll that has one.
    if (!stage || !stage->GetWindow())
        return;
    TPoint last = fMouse;
    // The window covers the logical screen from its corner, so screen and client coordinates agree.
    host::GetCursorPos(fMouse.x, fMouse.y);
    if (fMouse.x == last.x && fMouse.y == last.y)
        return;
    // Events use stage coordinates: a cursor at 110, 60 with the origin at 100, 50 is sent as 10,
    // 10. The comparison above uses screen positions, so a changed origin alone makes no move.
    TPoint origin;
    stage->GetOrigin(origin);
    ToApplication(kEventMouseMove, fMouse.x - origin.x, fMouse.y - origin.y);
}

void TEventHandler::ButtonEvent(long type) {
    TStage* stage = fApplication ? fApplication->GetStage() : nullptr;
    if (!stage)
        return;
    TPoint origin;
    stage->GetOrigin(origin);
    ToApplication(type, fMouse.x - origin.x, fMouse.y - origin.y);
}

intptr_t TEventHandler::HandleWindowMessage(host::Window* window, uint32_t message, uintptr_t wParam,
                                            intptr_t lParam) {
    switch (message) {
    case host::kWM_CREATE:
        ToStage(kEventWindowCreated);
        PollMouse();
        break;
    case host::kWM_DESTROY:
        ToApplication(kEventWindowDestroyed, 0, 0);
        host::PostQuitMessage(0);
        break;
    case host::kWM_PAINT:
        ToStage(kEventPaint);
        PollMouse();
        break;
    case host::kWM_CLOSE:
        // The application destroys the window itself when it accepts the request.
        ToApplication(kEventCloseRequest, 0, 0);
        // Returning here skips DefWindowProc, which would destroy the window even if the
        // application had refused.
        return 0;
    case host::kWM_ACTIVATEAPP:
        ToApplication(wParam ? kEventActivated : kEventDeactivated, 0, 0);
        break;
    case host::kWM_KEYDOWN:
        Trace("KD+* %d\n", wParam);
        ToApplication(kEventKeyDown, intptr_t(wParam), 0);
        break;
    case host::kWM_KEYUP:
        Trace("KU+* %d\n", wParam);
        ToApplication(kEventKeyUp, intptr_t(wParam), 0);
        break;
    case host::kWM_CHAR:
        Trace("CH+* %d\n", wParam);
        ToApplication(kEventChar, intptr_t(wParam), 0);
        break;
    // Key presses made with Alt arrive as system messages; they are traced but make no engine
    // event.
    case host::kWM_SYSKEYDOWN:
        TraceSystemKey("SD+* %d\n", wParam);
        break;
    case host::kWM_SYSKEYUP:
    case host::kWM_SYSCHAR:
        TraceSystemKey("SU+* %d\n", wParam);
        break;
    case host::kWM_SYSCOMMAND:
        Trace("SC+* %d\n", wParam);
        break;
    case host::kWM_LBUTTONDOWN:
        // Polling first sends any pending move ahead of the press and gives both the same
        // position. The capture then keeps the release coming to this window even if the mouse
        // leaves it.
        PollMouse();
        host::SetCapture(window);
        ButtonEvent(kEventMouseDown);
        break;
    case host::kWM_LBUTTONUP:
        PollMouse();
        host::ReleaseCapture();
        ButtonEvent(kEventMouseUp);
        break;
    case host::kWM_DROPFILES:
        ToApplication(kEventFilesDropped, intptr_t(wParam), 0);
        break;
    default:
        break;
    }
    return host::DefWindowProc(window, message, wParam, lParam);
}

intptr_t TEventHandler::WindowProc(host::Window* window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
    // The window can get messages while no handler exists, and these take the default handling.
    if (!sWindowHandler)
        return host::DefWindowProc(window, message, wParam, lParam);
    return sWindowHandler->HandleWindowMessage(window, message, wParam, lParam);
}

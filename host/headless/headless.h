// Test control of the headless backend: the virtual clock, scripted input and a clean start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::headless {

constexpr uint32_t kStartMilliseconds = 1000000;

// Forgets windows, messages, drops, input, debug windows, scheduled input, message boxes, the
// exit handler, component failures and the screen's mode and records; the clock starts again at
// kStartMilliseconds.
void Reset();

void SetClock(uint32_t ms);
// Moves the clock on (wrapping) and applies the scheduled input that falls due.
void AdvanceClock(uint32_t ms);

// A key or button becomes held or released when the clock reaches atMs (state only, no
// message: what a busy wait that polls keys sees).
void ScheduleKeyState(uint32_t atMs, int virtualKey, bool down);

// Held state and the key message, as the system gives a key press and release.
void PressKey(int virtualKey);
void ReleaseKey(int virtualKey);

void MoveMouse(int32_t x, int32_t y);
// kVK_LBUTTON or kVK_RBUTTON: held state and the button message to the input window.
void PressButton(int virtualKey);
void ReleaseButton(int virtualKey);

// Posts kWM_DROPFILES with a new drop handle, which it answers.
uintptr_t DropFiles(std::vector<std::string> paths, int32_t x, int32_t y);

} // namespace host::headless

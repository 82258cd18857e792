// Diagnostics: printf-style messages for the people building and testing the title, shown only
// while the diagnostics switch is on.
#pragma once

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugMessage(long x, long y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DebugPause();
void SetDebugWindowSize(long width, long height);

// The diagnostics switch: on when the program starts; the application's PreInit sets it. Setting
// it also shows or hides the debugger output on standard error (host/debug.h), which stays hidden
// until then.
void SetDiagnosticsSwitch(bool on);
bool GetDiagnosticsSwitch();

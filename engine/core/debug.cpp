// Placeholder until the diagnostics land: messages go to standard error.
#include "engine/core/debug.h"

#include <cstdarg>
#include <cstdio>

static bool sDiagnostics = true;

void SetDiagnosticsSwitch(bool on) { sDiagnostics = on; }
bool GetDiagnosticsSwitch() { return sDiagnostics; }

void DebugPrintf(const char* format, ...) {
    if (!sDiagnostics)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugMessage(-1, -1, "%s", text);
}

void DebugMessage(long, long, const char* format, ...) {
    if (!sDiagnostics)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void DebugPause() {}
void SetDebugWindowSize(long, long) {}

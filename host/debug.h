// The debug sink: the debugger output and the two debug windows, kept as text surfaces. A backend
// may show the windows; the headless one keeps them for tests to read. The debugger output is kept
// too, and reaches standard error only when it is shown: by the engine's diagnostics switch, or
// whatever that says, with the environment variable CORVELLA_DIAGNOSTICS set to a value other
// than 0 (a user who started the program never sees traces unasked).
#pragma once

#include <string>
#include <vector>

namespace host {

void DebugOutput(const char* text);
void SetDebugOutputShown(bool shown);
bool IsDebugOutputShown();
// The latest debugger output, shown or not (the last 64 KB at most); for tests.
const std::string& DebugOutputText();
void ClearDebugOutput();
// The default beep of a pause.
void Beep();

enum class DebugWindowKind { kScrolling, kStatic };

struct DebugWindow;

struct DebugText {
    int x = 0;
    int y = 0;
    std::string text;
};

DebugWindow* CreateDebugWindow(DebugWindowKind kind, const char* title, int width, int height);
void DestroyDebugWindow(DebugWindow* window);
bool IsDebugWindow(DebugWindow* window);
// Height in pixels that text takes word-wrapped to the window's width (one line at least).
int MeasureDebugText(DebugWindow* window, const char* text);
// Scrolling window: the text becomes the newest line at the bottom; old lines scroll off.
void ScrollDebugText(DebugWindow* window, const char* text);
// Static window: the text is drawn from (x, y), replacing what stood in its band.
void DrawDebugText(DebugWindow* window, int x, int y, const char* text);

// What a debug window shows now, oldest first; empty for a window that is gone.
std::vector<DebugText> DebugWindowContents(DebugWindow* window);
// The windows that exist, in creation order (for tests and a backend that shows them).
std::vector<DebugWindow*> DebugWindows();
const char* DebugWindowTitle(DebugWindow* window);
void DebugWindowSize(DebugWindow* window, int& width, int& height);

} // namespace host

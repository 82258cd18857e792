// The debug sink: the debugger output (standard error here) and the two debug windows, kept as
// text surfaces. A backend may show them; the headless one keeps them for tests to read.
#pragma once

#include <string>
#include <vector>

namespace host {

void DebugOutput(const char* text);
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

// The debugger output and the debug windows as text surfaces. Text is measured with a fixed
// cell of 8 x 16 pixels, enough to lay out the lines a tester reads.
#include "host/debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace host {

namespace {

// Handles are ids never given out again, so a kept handle of a closed window names nothing.
struct DebugWindowRecord {
    // The scroll and draw functions do not look at the kind; either works on any window.
    DebugWindowKind kind;
    std::string title;
    int width;
    int height;
    // Oldest first, with y measured from the window's top.
    std::vector<DebugText> texts;
};

constexpr int kCellWidth = 8;
constexpr int kLineHeight = 16;

// The handles are made-up addresses that are compared but not dereferenced. Starting at 0x1000
// keeps null from naming a window.
struct DebugState {
    std::vector<std::pair<DebugWindow*, DebugWindowRecord>> windows;
    uintptr_t next = 0x1000;
};

DebugState& State() {
    static DebugState state;
    return state;
}

// The record stays in place only until a window is created or destroyed, since the vector may then
// move its elements.
DebugWindowRecord* Find(DebugWindow* window) {
    for (auto& [handle, record] : State().windows)
        if (handle == window)
            return &record;
    return nullptr;
}

} // namespace

namespace {

struct OutputState {
    bool shown = false;
    std::string kept;
};

OutputState& Output() {
    static OutputState state;
    return state;
}

// The environment is read once, at the first call; a later change has no effect.
bool ShownByEnvironment() {
    static const bool shown = [] {
        const char* v = std::getenv("CORVELLA_DIAGNOSTICS");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return shown;
}

constexpr size_t kKeptOutput = 64 * 1024;

} // namespace

void DebugOutput(const char* text) {
    if (!text)
        return;
    OutputState& o = Output();
    o.kept += text;
    // Trimming goes down to half the limit, so that a full buffer is not shifted on every call:
    // 65537 bytes are cut to the last 32768.
    if (o.kept.size() > kKeptOutput)
        o.kept.erase(0, o.kept.size() - kKeptOutput / 2);
    if (IsDebugOutputShown())
        std::fputs(text, stderr);
}

void SetDebugOutputShown(bool shown) {
    Output().shown = shown;
}

bool IsDebugOutputShown() {
    return Output().shown || ShownByEnvironment();
}

// A reference to the live text, which later output and ClearDebugOutput change.
const std::string& DebugOutputText() {
    return Output().kept;
}

void ClearDebugOutput() {
    Output().kept.clear();
}

// Silent when standard error is a file or pipe, so no control character ends up in a log.
void Beep() {
    if (isatty(STDERR_FILENO))
        std::fputc('\a', stderr);
}

DebugWindow* CreateDebugWindow(DebugWindowKind kind, const char* title, int width, int height) {
    auto* window = reinterpret_cast<DebugWindow*>(State().next);
    State().next += 0x10;
    // Sizes are raised to at least 1, and a null title becomes an empty one.
    State().windows.push_back(
        {window, DebugWindowRecord{kind, title ? title : "", std::max(width, 1), std::max(height, 1), {}}});
    return window;
}

// A handle that names no window is ignored.
void DestroyDebugWindow(DebugWindow* window) {
    auto& w = State().windows;
    w.erase(std::remove_if(w.begin(), w.end(), [&](const auto& e) { return e.first == window; }), w.end());
}

bool IsDebugWindow(DebugWindow* window) {
    return Find(window) != nullptr;
}

int MeasureDebugText(DebugWindow* handle, const char* text) {
    DebugWindowRecord* window = Find(handle);
    if (!window || !text)
        return kLineHeight;
    // Wrapping counts characters, not words. A window 80 pixels wide holds 10 a line, so 25
    // characters take 3 lines, or 48 pixels.
    size_t perLine = size_t(std::max(window->width / kCellWidth, 1));
    int lines = 0;
    const char* p = text;
    // Each hard line wraps on its own.
    while (true) {
        const char* end = std::strchr(p, '\n');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        // An empty line still takes one line, so "a\n" measures 32 pixels.
        lines += int(std::max<size_t>(1, (n + perLine - 1) / perLine));
        if (!end)
            break;
        p = end + 1;
    }
    return lines * kLineHeight;
}

void ScrollDebugText(DebugWindow* handle, const char* text) {
    DebugWindowRecord* window = Find(handle);
    if (!window || !text)
        return;
    // In a window 100 pixels high, one-line texts enter at y = 84 and move up by 16 with each new
    // one. At y = 4 the next scroll takes a text to -12 and it is dropped.
    int h = MeasureDebugText(handle, text);
    for (auto& t : window->texts)
        t.y -= h;
    auto& texts = window->texts;
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const DebugText& t) { return t.y < 0; }),
                texts.end());
    // Added after the removal, so a text taller than the window, whose y is negative, is kept
    // until the next scroll.
    texts.push_back({0, window->height - h, text});
}

void DrawDebugText(DebugWindow* handle, int x, int y, const char* text) {
    DebugWindowRecord* window = Find(handle);
    if (!window || !text)
        return;
    int h = MeasureDebugText(handle, text);
    auto& texts = window->texts;
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [&](const DebugText& t) {
                                   int th = MeasureDebugText(handle, t.text.c_str());
                                   // Removes texts that start at x or further right and overlap
                                   // the new band. Edges that merely touch do not count: a line at
                                   // y = 0 ends at 16 and survives drawing at y = 16. Texts
                                   // starting left of x stay.
                                   return t.x >= x && t.y < y + h && t.y + th > y;
                               }),
                texts.end());
    texts.push_back({x, y, text});
}

std::vector<DebugText> DebugWindowContents(DebugWindow* handle) {
    DebugWindowRecord* window = Find(handle);
    return window ? window->texts : std::vector<DebugText>{};
}

std::vector<DebugWindow*> DebugWindows() {
    std::vector<DebugWindow*> out;
    for (auto& e : State().windows)
        out.push_back(e.first);
    return out;
}

// The pointer belongs to the window's record; copy it before creating or destroying windows.
const char* DebugWindowTitle(DebugWindow* handle) {
    DebugWindowRecord* window = Find(handle);
    return window ? window->title.c_str() : "";
}

// A window that is gone has size 0 x 0, which a live one cannot have.
void DebugWindowSize(DebugWindow* handle, int& width, int& height) {
    DebugWindowRecord* window = Find(handle);
    width = window ? window->width : 0;
    height = window ? window->height : 0;
}

} // namespace host

// What the shared host code offers the backends: the queue, the window table and the drops.
// Only host/ backends include this.
#pragma once

#include "host/window.h"

#include <string>
#include <vector>

namespace host::backend {

// The window records behind CreateWindow and DestroyWindow; the backend adds its own system
// window around them.
Window* NewWindow(const char* title, WindowProc proc, int width, int height);
Window* NewChildWindow(Window* parent, const char* title, WindowProc proc, int x, int y, int width,
                       int height, bool visible);
// kWM_DESTROY to the procedure, then the record goes.
bool DeleteWindow(Window* window);
// The window that gets input (the newest live top-level one), or null.
Window* InputWindow();

void PushMessage(const Message& message);
// Ahead of everything queued: the next message taken.
void PushFrontMessage(const Message& message);
bool TakeMessage(Message& out, bool remove);
void ClearQueue();

// A drop handle for the files, to post with kWM_DROPFILES.
uintptr_t NewDrop(std::vector<std::string> paths, int32_t x, int32_t y);

// Key messages as the system makes them: key down or up with the Alt context bit.
void PostKey(int virtualKey, bool down);

// Forgets every window, message and drop (tests start clean).
void ResetWindows();

} // namespace host::backend

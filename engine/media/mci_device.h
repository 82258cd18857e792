// The stand-in for the system's "avivideo" media-control device: it opens an AVI file, plays it
// into a child window by itself (catching up with the clock whenever it is asked anything, which
// the movie element does every idle pass) and posts its completion notification to the callback
// window, as the system device did. Positions are frame numbers.
#pragma once

#include <cstdint>
#include <string>

class TWindow;

namespace mci {

using DeviceId = uint32_t;

// The notification message and its wParam codes.
constexpr uint32_t kMM_MCINOTIFY = 0x3B9;
constexpr uintptr_t kMCI_NOTIFY_SUCCESSFUL = 0x1;
constexpr uintptr_t kMCI_NOTIFY_SUPERSEDED = 0x2;
constexpr uintptr_t kMCI_NOTIFY_ABORTED = 0x4;
constexpr uintptr_t kMCI_NOTIFY_FAILURE = 0x8;

// Opens the file hidden, with its output in window; 0 with *error when the device cannot open it.
DeviceId Open(TWindow* window, const char* path, std::string* error);
// Each answers false for a device that is not open.
bool Close(DeviceId device);
// From the current position to the end; the notification goes to callback when the end is reached.
bool Play(DeviceId device, TWindow* callback);
// Halts where it is; a pending notification is answered "aborted".
bool Stop(DeviceId device);
bool Seek(DeviceId device, int64_t frame);
bool Position(DeviceId device, int64_t* frame);
bool SourceSize(DeviceId device, int32_t* width, int32_t* height);
// Paints the current frame into the window.
bool Update(DeviceId device);
// Whether the movie's sound is playing on our mixer now.
bool IsSoundPlaying(DeviceId device);
// The text of the last failure of a command.
std::string ErrorText();
// Devices open now (for tests).
int OpenDevices();

} // namespace mci

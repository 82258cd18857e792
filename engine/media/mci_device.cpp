/*
 * Keeps the open devices in a table by id and plays their movies without a timer or thread. Time
 * passes for a device only when a command calls Step, which takes the time from the sound while
 * that is timing and otherwise from the clock, paints the frame due and ends the play at the
 * movie's end. Commands that depend on the position therefore step first and act afterwards. A
 * command on an unknown id fails and leaves its text for ErrorText.
 */
#include "engine/media/mci_device.h"

#include "engine/display/dd_buffer.h"
#include "engine/display/window.h"
#include "engine/media/movie.h"
#include "engine/media/movie_sound.h"
#include "engine/media/stream_sound.h"
#include "host/clock.h"
#include "host/movie.h"
#include "host/window.h"

#include <algorithm>
#include <map>
#include <memory>

namespace mci {
namespace {

struct Device {
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    // The sound was made from the movie and is deleted here, before the movie member is destroyed.
    // Copying is forbidden because two devices would delete the same sound.
    ~Device() { delete sound; }
    std::unique_ptr<host::MovieFile> movie;
    TMovieSound* sound = nullptr; // through our mixer, so the shared sound object stays
    TWindow* window = nullptr;
    TWindow* callback = nullptr;
    bool playing = false;
    int64_t frame = 0;       // the position while not playing
    int64_t startFrame = 0;  // where the play began
    uint32_t startClock = 0; // and when
    // The last frame painted successfully; -1 matches no frame and so forces the next paint.
    int64_t drawn = -1;
};

// Map entries do not move when others are added, so a pointer from Find holds until that device is
// closed.
std::map<DeviceId, Device>& Devices() {
    static std::map<DeviceId, Device> devices;
    return devices;
}
// Ids start at 1 because 0 is Open's answer for failure.
DeviceId gNext = 1;
std::string gError;

Device* Find(DeviceId id) {
    auto it = Devices().find(id);
    if (it == Devices().end()) {
        gError = "The specified device is not open or is not recognized by MCI.";
        return nullptr;
    }
    return &it->second;
}

// Clears the callback whether or not a message could be posted, so one play is answered at most
// once.
void Notify(Device& d, uintptr_t code, DeviceId id) {
    if (d.callback && d.callback->GetHandle())
        host::PostMessage(d.callback->GetHandle(), kMM_MCINOTIFY, code, intptr_t(id));
    d.callback = nullptr;
}

void Paint(Device& d) {
    if (!d.window || d.movie->FrameCount() == 0)
        return;
    const int64_t f = std::clamp<int64_t>(d.frame, 0, d.movie->FrameCount() - 1);
    std::string error;
    // The frame is noted only when both decoding and drawing worked, so a failed one is tried
    // again at the next paint.
    if (f != d.drawn && d.movie->DecodeFrame(f, &error) && DrawMovieFrame(*d.movie, d.window, 0, 0))
        d.drawn = f;
}

// Brings a playing device up to the clock: the frame due is drawn, and at the end it stops and
// tells its callback window.
void Step(Device& d, DeviceId id) {
    if (!d.playing)
        return;
    if (d.sound)
        d.sound->Feed();
    // The unsigned 32-bit difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms.
    const int64_t elapsed = int64_t(uint32_t(host::Milliseconds() - d.startClock));
    const int64_t ms =
        d.sound && d.sound->IsTiming() ? d.sound->TimeMs() : d.movie->FrameTimeMs(d.startFrame) + elapsed;
    const int64_t last = d.movie->FrameCount() - 1;
    d.frame = std::min(last, d.movie->FrameAtMs(ms));
    Paint(d);
    // The end is the movie's duration, not the arrival at the last frame, so that frame keeps its
    // full time on the screen.
    if (ms >= d.movie->DurationMs()) {
        d.playing = false;
        d.frame = std::max<int64_t>(0, last);
        Notify(d, kMCI_NOTIFY_SUCCESSFUL, id);
    }
}

} // namespace

DeviceId Open(TWindow* window, const char* path, std::string* error) {
    std::string why;
    auto movie = path && !host::IsQuickTimeName(path) ? host::MovieFile::Open(path, &why) : nullptr;
    if (!movie || movie->FrameCount() == 0) {
        gError = "The specified file cannot be played on the specified MCI device.";
        if (error)
            *error = gError + (why.empty() ? "" : " (" + why + ")");
        return 0;
    }
    // The device draws on the screen through a surface of the window's own.
    if (window && window->GetSurfaceBuffer() && !window->GetSurfaceBuffer()->GetSurface())
        window->Create(movie->Width(), movie->Height());
    const DeviceId id = gNext++;
    Device& d = Devices()[id];
    d.movie = std::move(movie);
    d.window = window;
    // Made once the movie is in its final place, since the sound works from it. It may be null,
    // and the movie then goes by the clock.
    d.sound = TMovieSound::Make(d.movie.get());
    return id;
}

bool Close(DeviceId id) {
    Device* d = Find(id);
    if (!d)
        return false;
    // Must come before the erase, which destroys the device along with its callback.
    if (d->playing)
        Notify(*d, kMCI_NOTIFY_ABORTED, id);
    Devices().erase(id);
    return true;
}

bool Play(DeviceId id, TWindow* callback) {
    Device* d = Find(id);
    if (!d)
        return false;
    // Brings a running play up to now, so the new one goes on from the frame due. If this reaches
    // the end, the old callback is told of success and there is nothing left to supersede.
    Step(*d, id);
    if (d->callback && d->callback != callback)
        Notify(*d, kMCI_NOTIFY_SUPERSEDED, id);
    d->callback = callback;
    if (d->frame >= d->movie->FrameCount() - 1 && d->movie->FrameCount() > 1)
        d->frame = d->movie->FrameCount() - 1;
    d->startFrame = d->frame;
    d->startClock = host::Milliseconds();
    d->playing = true;
    if (d->sound)
        d->sound->Start(d->movie->FrameTimeMs(d->frame));
    Paint(*d);
    return true;
}

bool Stop(DeviceId id) {
    Device* d = Find(id);
    if (!d)
        return false;
    // When this step finishes the movie, success has been posted and playing is false, so no abort
    // follows.
    Step(*d, id);
    if (d->sound)
        d->sound->Pause();
    if (d->playing) {
        d->playing = false;
        Notify(*d, kMCI_NOTIFY_ABORTED, id);
    }
    return true;
}

bool Seek(DeviceId id, int64_t frame) {
    Device* d = Find(id);
    if (!d)
        return false;
    // Stopping first also brings the frame up to date, which the comparison with the target below
    // relies on.
    Stop(id);
    // Out-of-range targets are pulled in: with 30 frames, 50 becomes 29 and -1 becomes 0.
    const int64_t to = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, d->movie->FrameCount() - 1));
    // The sound follows to the start or stays where the picture stayed; anywhere else the movie
    // goes on by the clock alone.
    if (d->sound && to == 0) {
        d->sound->Rewind();
    } else if (d->sound && to != d->frame) {
        // The device stays silent from here on, even after a later seek to the start, because only
        // Open makes a sound.
        delete d->sound;
        d->sound = nullptr;
    }
    d->frame = to;
    Paint(*d);
    return true;
}

bool Position(DeviceId id, int64_t* frame) {
    Device* d = Find(id);
    if (!d)
        return false;
    Step(*d, id);
    *frame = d->frame;
    return true;
}

bool SourceSize(DeviceId id, int32_t* width, int32_t* height) {
    Device* d = Find(id);
    if (!d)
        return false;
    *width = d->movie->Width();
    *height = d->movie->Height();
    return true;
}

bool Update(DeviceId id) {
    Device* d = Find(id);
    if (!d)
        return false;
    // Without this, Paint would skip a frame it has already drawn, and a window that lost its
    // picture would stay blank.
    d->drawn = -1;
    Paint(*d);
    return true;
}

bool IsSoundPlaying(DeviceId id) {
    Device* d = Find(id);
    return d && d->sound && d->sound->GetStream() && d->sound->IsTiming();
}

// A later success does not clear the text, so it means something only right after a failed
// command.
std::string ErrorText() {
    return gError;
}

int OpenDevices() {
    return int(Devices().size());
}

} // namespace mci

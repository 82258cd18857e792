// host/audio.h on the process's mixer. The device is a system component, so a test can make its
// opening fail the way a machine without sound does.
#include "host/audio.h"

#include "host/audio_mixer.h"
#include "host/process.h"

#include <atomic>

namespace host::audio {
namespace {

std::atomic<bool> sOpen{false};
std::atomic<void (*)()> sSync{nullptr};

// The device catches up before anything of the mixer is read or changed.
Mixer& Synced() {
    if (auto sync = sSync.load())
        sync();
    return ProcessMixer();
}

} // namespace

namespace backend {

Result OpenDeviceWith(Result (*open)(), void (*sync)()) {
    if (IsDeviceOpen())
        return Result::kOk;
    if (!StartComponent(Component::kSound))
        return Result::kNoDriver;
    Result r = open();
    if (r != Result::kOk) {
        StopComponent(Component::kSound);
        return r;
    }
    sSync = sync;
    sOpen = true;
    return Result::kOk;
}

void CloseDeviceWith(void (*close)()) {
    if (!sOpen)
        return;
    sOpen = false;
    sSync = nullptr;
    close();
    StopComponent(Component::kSound);
}

} // namespace backend

bool IsDeviceOpen() {
    // A backend reset stops the component: the device is then gone with it.
    return sOpen && IsComponentStarted(Component::kSound);
}

uint32_t GetLineVolume(Line line) {
    return Synced().GetLineVolume(line);
}

void SetLineVolume(Line line, uint32_t value) {
    Synced().SetLineVolume(line, value);
}

Buffer* CreateBuffer(const Format& format, uint32_t bytes, Result* result) {
    return Synced().CreateBuffer(format, bytes, Line::kWaveOut, result);
}

Buffer* CreateStreamBuffer(const Format& format, uint32_t bytes, Line line, Result* result) {
    return Synced().CreateBuffer(format, bytes, line, result);
}

void DestroyBuffer(Buffer* buffer) {
    if (buffer)
        Synced().DestroyBuffer(buffer);
}

uint32_t GetBufferBytes(const Buffer* buffer) {
    return ProcessMixer().GetBufferBytes(buffer);
}

bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, Span& first, Span& second) {
    return Synced().Lock(buffer, offset, bytes, first, second);
}

bool Unlock(Buffer* buffer, const Span& first, const Span& second) {
    return Synced().Unlock(buffer, first, second);
}

bool SetPosition(Buffer* buffer, uint32_t offset) {
    return Synced().SetPosition(buffer, offset);
}

bool GetCursors(Buffer* buffer, uint32_t* play, uint32_t* write) {
    return Synced().GetCursors(buffer, play, write);
}

bool Play(Buffer* buffer, bool loop) {
    return Synced().Play(buffer, loop);
}

bool Stop(Buffer* buffer) {
    return Synced().Stop(buffer);
}

bool GetStatus(Buffer* buffer, uint32_t* status) {
    return Synced().GetStatus(buffer, status);
}

bool SetVolume(Buffer* buffer, int32_t volume) {
    return Synced().SetVolume(buffer, volume);
}

bool SetPan(Buffer* buffer, int32_t pan) {
    return Synced().SetPan(buffer, pan);
}

} // namespace host::audio

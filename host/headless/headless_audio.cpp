#include "host/headless/headless_audio.h"

#include "host/audio_mixer.h"
#include "host/clock.h"
#include "host/process.h"

#include <algorithm>
#include <mutex>

namespace host {
namespace {

constexpr uint64_t kRecordSeconds = 60;

struct HeadlessAudio {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    bool clockDriven = true;
    uint32_t lastMs = 0;
    // Milliseconds not yet turned into whole frames, times the rate.
    uint64_t pending = 0;
    std::vector<int16_t> output;
};

HeadlessAudio& State() {
    static HeadlessAudio state;
    return state;
}

// Every audio call catches the device up first, from whichever thread makes it (the CD stand-in's
// decode thread among them): the device's record is shared, so it is changed under this lock.
std::mutex& StateLock() {
    static std::mutex lock;
    return lock;
}

audio::Result Open() {
    std::lock_guard<std::mutex> hold(StateLock());
    auto& s = State();
    s.lastMs = Milliseconds();
    s.pending = 0;
    s.output.clear();
    audio::ProcessMixer().SetDeviceFormat({s.rate, s.channels, audio::SampleType::kS16});
    return audio::Result::kOk;
}

void Close() {}

void Sync() {
    std::lock_guard<std::mutex> hold(StateLock());
    auto& s = State();
    // A backend reset stops the component, and the device with it.
    if (!s.clockDriven || !IsComponentStarted(Component::kSound))
        return;
    const uint32_t now = Milliseconds();
    const int32_t elapsed = int32_t(now - s.lastMs);
    s.lastMs = now;
    // A clock set back makes no sound.
    if (elapsed <= 0)
        return;
    s.pending += uint64_t(elapsed) * s.rate;
    uint64_t frames = s.pending / 1000;
    s.pending %= 1000;
    auto& mixer = audio::ProcessMixer();
    const uint64_t limit = kRecordSeconds * s.rate * s.channels;
    while (frames > 0 && s.output.size() < limit) {
        const uint32_t n = uint32_t(std::min<uint64_t>(frames, 4096));
        const size_t at = s.output.size();
        s.output.resize(at + size_t(n) * s.channels);
        mixer.Mix(s.output.data() + at, n);
        frames -= n;
    }
    if (frames > 0)
        mixer.Skip(frames);
}

} // namespace

namespace audio {

Result OpenDevice() {
    return backend::OpenDeviceWith(Open, Sync);
}

void CloseDevice() {
    backend::CloseDeviceWith(Close);
}

} // namespace audio

namespace headless {

void SetAudioDeviceFormat(uint32_t rate, uint16_t channels) {
    std::lock_guard<std::mutex> hold(StateLock());
    State().rate = rate;
    State().channels = channels;
}

void SetAudioClockDriven(bool on) {
    Sync();
    std::lock_guard<std::mutex> hold(StateLock());
    State().clockDriven = on;
    State().lastMs = Milliseconds();
}

const std::vector<int16_t>& AudioOutput() {
    Sync();
    return State().output;
}

void ClearAudioOutput() {
    Sync();
    std::lock_guard<std::mutex> hold(StateLock());
    State().output.clear();
}

void ResetAudio() {
    audio::CloseDevice();
    audio::ProcessMixer().Reset();
    std::lock_guard<std::mutex> hold(StateLock());
    State() = HeadlessAudio{};
}

} // namespace headless
} // namespace host

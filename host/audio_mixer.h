// Our mixer: sums the playing buffers into the device's format, converting their rate, sample
// size and channels, with each buffer's gain and pan and its line's volume. All its state sits
// behind one lock; the device's thread calls only Mix (or Skip). host/audio.h is the process's
// mixer seen from the engine; a backend opens the device and feeds it from ProcessMixer().
#pragma once

#include "host/audio.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace host::audio {

enum class SampleType { kS16, kF32 };

// What the device takes: interleaved frames of channels samples (1 or 2).
struct DeviceFormat {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    SampleType type = SampleType::kS16;
};

uint32_t BytesPerFrame(const DeviceFormat& format);

class Mixer {
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Buffers keep their positions; a rate of 0 or more than 2 channels is refused.
    bool SetDeviceFormat(const DeviceFormat& format);
    DeviceFormat GetDeviceFormat() const;

    // The next frames of sound into out (BytesPerFrame each); every playing buffer moves on.
    void Mix(void* out, uint32_t frames);
    // Moves the playing buffers on by frames of the device without making their sound.
    void Skip(uint64_t frames);

    uint32_t GetLineVolume(Line line) const;
    void SetLineVolume(Line line, uint32_t value);

    Buffer* CreateBuffer(const Format& format, uint32_t bytes, Line line, Result* result);
    void DestroyBuffer(Buffer* buffer);
    // Destroys every buffer and puts the lines back to full.
    void Reset();

    uint32_t GetBufferBytes(const Buffer* buffer) const;
    bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, Span& first, Span& second);
    bool Unlock(Buffer* buffer, const Span& first, const Span& second);
    bool SetPosition(Buffer* buffer, uint32_t offset);
    bool GetCursors(Buffer* buffer, uint32_t* play, uint32_t* write);
    bool Play(Buffer* buffer, bool loop);
    bool Stop(Buffer* buffer);
    bool GetStatus(Buffer* buffer, uint32_t* status);
    bool SetVolume(Buffer* buffer, int32_t volume);
    bool SetPan(Buffer* buffer, int32_t pan);

private:
    bool Known(const Buffer* buffer) const;
    void MixVoice(Buffer& b, int32_t* acc, uint32_t frames);
    void SkipVoice(Buffer& b, uint64_t frames);
    uint64_t StepOf(const Buffer& b) const;

    mutable std::mutex fLock;
    DeviceFormat fFormat;
    uint32_t fLines[2] = {kLineMaximum, kLineMaximum};
    std::vector<Buffer*> fBuffers;
    std::vector<int32_t> fAccumulator;
    std::vector<int16_t> fScratch;
};

// The one mixer behind host/audio.h.
Mixer& ProcessMixer();

// For each backend's OpenDevice and CloseDevice. open runs only when the device is not open and
// the sound component starts; it opens the system's device, sets ProcessMixer()'s device format
// to what it runs at, and starts it taking sound. sync, when given, runs before every other call
// of host/audio.h while the device is open: the headless device mixes what its clock has made
// due. close runs only when the device is open.
namespace backend {
Result OpenDeviceWith(Result (*open)(), void (*sync)());
void CloseDeviceWith(void (*close)());
} // namespace backend

} // namespace host::audio

// The sound players behind the sound element: TSound, the player interface with the process-wide
// master volume (the mixer's wave-out line), and TDirectSound, which holds a whole sound file in
// one static buffer of the host's mixer. The shared sound object is the host's sound device: made
// at start-up on the stage's window, dropped at shut-down; without it no sound loads.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/media/sound_files.h"

namespace host {
struct Window;
namespace audio {
struct Buffer;
}
} // namespace host

class TSound : public TBase {
public:
    static constexpr uint32_t kPlaying = 0x1;
    static constexpr uint32_t kLoaded = 0x4;
    static constexpr uint32_t kPaused = 0x8;
    // The wave-out volume control was found when the player was made.
    static constexpr uint32_t kVolumeControl = 0x10;

    TSound(long volume, long pan);
    // Frees the format.
    ~TSound() override;

    virtual long GetVolume() = 0;
    virtual long GetPan() = 0;
    virtual void Play(bool loop, uint32_t position) {}
    virtual void Stop() {}
    virtual void Pause() {}
    virtual void Resume(bool loop) {}
    virtual long Loadsound(const char* name, int32_t location) { return 0; }
    virtual bool IsDone() { return false; }
    virtual void SetVolume(long percent) {}
    virtual void SetPan(long percent) {}
    virtual void Update() {}

    // Picks the reader by the extension of the name's last component (".wav" or ".aif", in any
    // case), fills the format and hands over the sample block (FreeMemory frees it). 1 or 0.
    long LoadSoundFile(const char* name, int32_t location, uint32_t* size, uint8_t** data);
    const TWaveFormatEx* GetFormat() const { return fFormat; }

    bool IsPlaying() const { return (fState & kPlaying) != 0; }
    bool IsLoaded() const { return (fState & kLoaded) != 0; }
    bool IsPaused() const { return (fState & kPaused) != 0; }

    // The wave-out line in percent: set clamped to 0..100 as trunc(p% of the control's span); read
    // truncated. A control without a span reads 100.
    static void SetMasterVolume(long percent);
    static long GetMasterVolume();

protected:
    int32_t fVolume;
    int32_t fPan;
    TWaveFormatEx* fFormat = nullptr;
};

class TDirectSound : public TSound {
public:
    TDirectSound(long volume, long pan);
    ~TDirectSound() override;

    long GetVolume() override { return fVolume; }
    long GetPan() override { return fPan; }
    void Play(bool loop, uint32_t position) override;
    void Stop() override;
    void Pause() override;
    void Resume(bool loop) override;
    long Loadsound(const char* name, int32_t location) override;
    bool IsDone() override;
    void SetVolume(long percent) override;
    void SetPan(long percent) override;
    void Update() override {}

    host::audio::Buffer* GetBuffer() const { return fBuffer; }
    uint32_t GetPosition() const { return fPosition; }

protected:
    host::audio::Buffer* fBuffer = nullptr;
    // Where the last Play started, and the play position a Pause kept.
    uint32_t fPosition = 0;
};

// The shared sound object. Creating an existing one does nothing; a failure is reported in the
// diagnostics and the program goes on silent.
void CreateGlobalDirectSound(host::Window* window);
void ReleaseGlobalDirectSound();
bool GlobalDirectSoundExists();

// The percentages of a level that the buffers take, in hundredths of a decibel.
int32_t BufferVolumeOf(long percent);
int32_t BufferPanOf(long percent);

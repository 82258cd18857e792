// The scriptable sound medium: plays one sound file through a player it owns while loaded, and
// carries the process-wide sound controls (master volume, the shared sound object).
#pragma once

#include <cstdint>

#include "engine/core/medium.h"

class TSound;

namespace host {
struct Window;
}

class VLSound : public TMedium {
public:
    static constexpr uint32_t kPlaying = 0x1;
    static constexpr uint32_t kLoaded = 0x4;
    static constexpr uint32_t kPaused = 0x8;

    VLSound(const char* file, long flags, TScene* owner);
    ~VLSound() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override { return FourCC("SOND"); }
    void Load() override;
    void Unload() override;
    void Kill() override;
    void Idle() override;

    virtual void Play();
    virtual void Stop();
    virtual void Pause();
    virtual void Unpause();
    virtual void Done();
    virtual TSound* GetSound() { return fPlayer; }
    // The element keeps what it is given; the player applies it clamped to 0..100.
    virtual void AdjustVolume(long delta);
    virtual void SetVolume(long percent);
    virtual void AdjustPan(long delta);
    virtual void SetPan(long percent);
    // The one place that decides the player class.
    virtual TSound* CreateSound();

    long DoAction(TAction action, void* params) override;

    long GetVolume() const { return fVolume; }
    long GetPan() const { return fPan; }
    bool IsPlaying() const { return (fState & kPlaying) != 0; }
    bool IsLoaded() const { return (fState & kLoaded) != 0; }
    bool IsPaused() const { return (fState & kPaused) != 0; }

    static void SetMasterVolume(long percent);
    static long GetMasterVolume();
    static void InitDirectSound(host::Window* window);
    static void ExitDirectSound();

private:
    int32_t fVolume = 100;
    int32_t fPan = 50;
    TSound* fPlayer = nullptr;
};

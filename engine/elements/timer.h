// A medium that draws nothing: once played it measures the time since its start against a
// duration, polled from its scene's idle pass, and runs its "done" script when that has passed.
#pragma once

#include <cstdint>

#include "engine/core/medium.h"

class VLTimer : public TMedium {
public:
    static constexpr uint32_t kPlaying = 0x1;
    static constexpr uint32_t kPaused = 0x8;

    VLTimer();
    VLTimer(unsigned long duration, long flags, TScene* scene);
    ~VLTimer() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override { return FourCC("TIMR"); }
    void Kill() override;
    void Idle() override;

    virtual void Play();
    virtual void Stop();
    virtual void Done();
    virtual void Pause();
    virtual void Unpause();
    virtual void SetDuration(unsigned long ms) { fDuration = uint32_t(ms); }
    virtual unsigned long GetDuration() { return fDuration; }

    long DoAction(TAction action, void* params) override;
    VLExemplar* CreateCopy(const TObjectDesc& desc, TScene* owner) override;
    bool IsTypeOf(const TObjectDesc& desc) override;

    bool IsPlaying() const { return (fState & kPlaying) != 0; }
    bool IsPaused() const { return (fState & kPaused) != 0; }
    uint32_t GetStartTime() const { return fStartTime; }

private:
    // Leaves the playing state and the IDLE list; false when the timer was not playing.
    bool EndPlaying();

    uint32_t fStartTime = 0;
    uint32_t fPauseTime = 0;
    uint32_t fDuration = 0;
};

// Fades of an 8-bit screen to black and back without touching a pixel: darker copies of the
// palette, one step per due frame by the millisecond clock, shown through the stage's second
// palette.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/list.h"

class TPalette;
class TStage;

class TPaletteFader : public TBase {
public:
    // The stage's state bit while it is faded out (set by BlackOut, cleared by Restore).
    static constexpr uint32_t kStageFadedOut = 0x40;

    explicit TPaletteFader(TStage* stage);
    ~TPaletteFader() override;
    TPaletteFader(const TPaletteFader&) = delete;
    TPaletteFader& operator=(const TPaletteFader&) = delete;

    virtual void FadeOut(long steps, long interval);
    virtual void FadeInFrom(TPalette* source, long steps, long interval);
    virtual void FadeIn(long steps, long interval);
    virtual void BlackOut();
    virtual void Restore();
    virtual void Finish();
    // One step of the running fade when its interval has passed; the stage calls it once a frame.
    virtual void StepColors();
    // During a fade on a screen of more than 256 colours a palette change shows only when the
    // pixels are copied again: the whole area becomes the only update.
    virtual void ForceFullUpdate(TList<TRect>* updates, TRect area);

    virtual long SetSteps(long steps) { return fSteps = int32_t(steps); }
    virtual long SetInterval(long interval) { return fInterval = uint32_t(interval); }
    virtual TPalette* SetSourcePalette(TPalette* palette) { return fSourcePalette = palette; }
    virtual long GetSteps() { return fSteps; }
    virtual long GetInterval() { return long(fInterval); }
    virtual TPalette* GetSourcePalette() { return fSourcePalette; }
    virtual bool IsNotFaded() { return sFaded == 0; }
    virtual bool IsFaded() { return sFaded != 0; }
    virtual long GetFaded() { return sFaded; }
    virtual bool IsFading() { return sFadingOut != 0 || sFadingIn != 0; }
    virtual void OnFadedIn() {}
    virtual void OnFadedOut() {}

    bool IsFadingOut() const { return sFadingOut != 0; }
    bool IsFadingIn() const { return sFadingIn != 0; }
    int32_t GetStepCounter() const { return fStepCounter; }
    TPalette* GetWorkingPalette() const { return fWorkingPalette; }
    TPalette* GetSavedPalette() const { return fSavedPalette; }

private:
    // The full colours take the palette's entries.
    void TakeFullColours(TPalette* palette);
    // Shows step k of the fade: every colour c becomes c - (k * c) / steps.
    void ShowStep(int32_t k);
    // The working colours go to the working palette and the stage shows it.
    void ShowWorking();
    // True (and the last step time moved on) when a step is due.
    bool StepDue();

    int32_t fSteps = 0;
    uint32_t fInterval = 0;
    TPalette* fSourcePalette = nullptr;
    TStage* fStage = nullptr;
    uint32_t fLastStepTime = 0;
    int32_t fStepCounter = 0;
    uint32_t fEntryCount = 0;
    uint8_t fFullColours[256 * 4] = {};
    uint8_t fWorkingColours[256 * 4] = {};
    TPalette* fWorkingPalette = nullptr;
    TPalette* fSavedPalette = nullptr;

    // One fade state for every fader of the process.
    static int32_t sFaded;
    static int32_t sFadingOut;
    static int32_t sFadingIn;
};

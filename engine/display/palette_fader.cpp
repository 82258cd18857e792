/*
 * Runs a fade as a small state machine driven by the frame loop. FadeOut and FadeIn only record
 * the full colours, set the step counter and raise a flag; StepColors then shows one scaled
 * palette per due interval until the counter leaves its range, and Finish ends in BlackOut or
 * Restore. The flags are static, so a fade begun on one fader counts as running for the others
 * too.
 */
#include "engine/display/palette_fader.h"

#include <cstring>

#include "engine/core/application.h"
#include "engine/display/palette.h"
#include "engine/display/stage.h"
#include "host/clock.h"

int32_t TPaletteFader::sFaded = 0;
int32_t TPaletteFader::sFadingOut = 0;
int32_t TPaletteFader::sFadingIn = 0;

TPaletteFader::TPaletteFader(TStage* stage) : fStage(stage) {
    fWorkingPalette = new TPalette;
}

TPaletteFader::~TPaletteFader() {
    delete fWorkingPalette;
    delete fSavedPalette;
}

void TPaletteFader::TakeFullColours(TPalette* palette) {
    fEntryCount = palette->GetEntryCount() > 256 ? 256 : palette->GetEntryCount();
    // Clearing first leaves the entries past a short palette's count black.
    std::memset(fFullColours, 0, sizeof fFullColours);
    palette->GetEntries(fFullColours, 0, int16_t(fEntryCount));
}

void TPaletteFader::ShowWorking() {
    fWorkingPalette->SetFromRGBQuads(fWorkingColours, 256);
    fStage->SetSecondPalette(fWorkingPalette);
}

// With 30 steps, k 15 turns 200 into 200 - 3000 / 30 = 100; k 0 gives the full colour and k equal
// to the step count gives 0. A step count of zero divides by 1 instead.
void TPaletteFader::ShowStep(int32_t k) {
    const int32_t n = fSteps == 0 ? 1 : fSteps;
    std::memset(fWorkingColours, 0, sizeof fWorkingColours);
    for (uint32_t i = 0; i < fEntryCount; ++i)
        for (int c = 0; c < 3; ++c) {
            const int32_t full = fFullColours[i * 4 + c];
            const int64_t value = full - (int64_t(k) * full) / n;
            fWorkingColours[i * 4 + c] = uint8_t(value < 0 ? 0 : value);
        }
    ShowWorking();
}

void TPaletteFader::FadeOut(long steps, long interval) {
    if (!fStage || sFadingOut)
        return;
    fSteps = int32_t(steps);
    fInterval = uint32_t(interval);
    TPalette* p = fStage->GetPalette();
    if (!p)
        return;
    fEntryCount = p->GetEntryCount();
    if (!fSavedPalette)
        fSavedPalette = new TPalette;
    if (fSavedPalette)
        fSavedPalette->SetFromRGBQuads(p->GetRGBQuads(), 256);
    if (!fWorkingPalette)
        return;
    TakeFullColours(p);
    // The second palette starts as the stage's own, so switching to it below causes no visible
    // jump before the first step.
    fStage->SetSecondPalette(p);
    fStepCounter = 0;
    sFadingOut = 1;
    sFadingIn = 0;
    sFaded = 0;
    fStage->SetUseSecondPalette(1);
    fLastStepTime = host::Milliseconds();
}

void TPaletteFader::FadeInFrom(TPalette* source, long steps, long interval) {
    SetSourcePalette(source);
    FadeIn(steps, interval);
}

void TPaletteFader::FadeIn(long steps, long interval) {
    if (!fStage || sFadingIn)
        return;
    fSteps = int32_t(steps);
    fInterval = uint32_t(interval);
    TPalette* target = fSourcePalette ? fSourcePalette : fStage->GetPalette();
    if (!target)
        target = fSavedPalette;
    if (!target || !fWorkingPalette)
        return;
    TakeFullColours(target);
    // A source palette serves one fade only; the next fade-in goes back to the stage's palette.
    fSourcePalette = nullptr;
    // Starts one step short of black and counts down to 0: 30 steps begin at 29, where 150 shows
    // as 150 - 145 = 5. Zero steps give -1, so the first due step restores at once.
    fStepCounter = fSteps - 1;
    sFadingIn = 1;
    sFadingOut = 0;
    sFaded = 1;
    fStage->SetUseSecondPalette(1);
    fLastStepTime = host::Milliseconds();
}

void TPaletteFader::BlackOut() {
    if (!fStage)
        return;
    TPalette* p = IsFading() ? fStage->GetSecondPalette() : fStage->GetPalette();
    if (!p || !fWorkingPalette)
        return;
    fEntryCount = p->GetEntryCount();
    std::memset(fWorkingColours, 0, sizeof fWorkingColours);
    ShowWorking();
    fStage->SetUseSecondPalette(1);
    sFadingOut = sFadingIn = 0;
    sFaded = 1;
    fStage->SetState(kStageFadedOut);
}

void TPaletteFader::Restore() {
    if (!fStage || !fStage->GetPalette())
        return;
    fStage->SetUseSecondPalette(0);
    // The window and the composition buffer get the stage palette back.
    fStage->SetPalette(fStage->GetPalette());
    fSourcePalette = nullptr;
    sFaded = sFadingOut = sFadingIn = 0;
    fStage->ClearState(kStageFadedOut);
}

// The hooks run after BlackOut or Restore, with the fading flags normally down again, so an
// override of OnFadedOut can start a fade-in directly.
void TPaletteFader::Finish() {
    if (sFadingOut) {
        BlackOut();
        OnFadedOut();
    } else if (sFadingIn) {
        Restore();
        OnFadedIn();
    }
}

bool TPaletteFader::StepDue() {
    // Unsigned clock differences hold across the 32-bit clock's wrap.
    const uint32_t now = host::Milliseconds();
    if (now - fLastStepTime < fInterval)
        return false;
    // Counting from now, not from the missed due time, gives a late frame one step instead of a
    // burst to catch up.
    fLastStepTime = now;
    return true;
}

void TPaletteFader::StepColors() {
    if (sFadingOut) {
        if (!StepDue())
            return;
        // Steps 0 to fSteps are all shown and the end waits one more interval, so 30 steps finish
        // at the 32nd due time.
        if (fStepCounter <= fSteps)
            ShowStep(fStepCounter++);
        else
            Finish();
    } else if (sFadingIn) {
        if (!StepDue())
            return;
        if (fStepCounter >= 0)
            ShowStep(fStepCounter--);
        else
            Finish();
    }
}

void TPaletteFader::ForceFullUpdate(TList<TRect>* updates, TRect area) {
    if (!IsFading() || !updates)
        return;
    long colours = 0;
    GetDisplayCaps(&colours, nullptr, nullptr);
    if (colours <= 256)
        return;
    // Takes the head until the list is empty, so no removed node is ever stepped from.
    while (TListNode* node = updates->GetHead())
        updates->RemoveNode(node);
    updates->append(area);
}

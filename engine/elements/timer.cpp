/*
 * Runs a countdown by polling: Play stamps the clock and asks for idle calls, and Idle compares
 * the elapsed time with the duration and calls Done once it has passed. A pause is taken out by
 * moving the start stamp forward. Done and Kill both go through EndPlaying, so a run ends by one
 * of them and not by both.
 */
#include "engine/elements/timer.h"

#include "engine/core/debug.h"
#include "host/clock.h"

VLTimer::VLTimer() = default;

VLTimer::VLTimer(unsigned long duration, long flags, TScene* scene)
    : TMedium(flags, scene, 0), fDuration(uint32_t(duration)) {}

bool VLTimer::IsType(uint32_t tag) const {
    return tag == FourCC("TIMR") || TMedium::IsType(tag);
}

void VLTimer::Play() {
    if (IsPlaying())
        return;
    fStartTime = host::Milliseconds();
    // A timer can be paused before it is played. Counting that pause from the start stamp makes
    // Unpause add only the time since Play.
    if (IsPaused())
        fPauseTime = fStartTime;
    SetState(kPlaying);
    SetFlags(k_WantsIdle);
    RunScript(kPlayAction);
}

void VLTimer::Stop() {
    if (IsPlaying())
        Done();
}

bool VLTimer::EndPlaying() {
    if (!IsPlaying())
        return false;
    ClearState(kPlaying);
    ClearFlags(k_WantsIdle);
    return true;
}

// The playing state is already cleared when the script runs, so a script that calls Play starts a
// fresh run.
void VLTimer::Done() {
    if (EndPlaying())
        RunScript(kDoneAction);
}

void VLTimer::Kill() {
    if (EndPlaying())
        TMedium::Kill();
}

void VLTimer::Pause() {
    if (IsPaused())
        return;
    fPauseTime = host::Milliseconds();
    SetState(kPaused);
    RunScript(kPauseAction);
}

void VLTimer::Unpause() {
    if (!IsPaused())
        return;
    // The paused time does not count; unsigned differences hold across the clock's wrap.
    if (IsPlaying())
        fStartTime += host::Milliseconds() - fPauseTime;
    ClearState(kPaused);
    RunScript(kUnpauseAction);
}

void VLTimer::Idle() {
    if (!IsPlaying() || IsPaused())
        return;
    // Strictly greater: with a duration of 1000 and a start at 5000, a pass at 6000 goes on and
    // one at 6001 ends the run.
    if (uint32_t(host::Milliseconds() - fStartTime) > fDuration)
        Done();
}

long VLTimer::DoAction(TAction action, void* params) {
    if (action.Is("play")) {
        Play();
        return 1;
    }
    if (action.Is("stop")) {
        Stop();
        return 1;
    }
    if (action.Is("pause")) {
        Pause();
        return 1;
    }
    if (action.Is("unpause")) {
        Unpause();
        return 1;
    }
    if (action.Is("set duration")) {
        // Without its parameter block there is no duration to take: the timer keeps its own.
        if (!params) {
            DebugPrintf("VLTimer: set duration without a duration");
            return 0;
        }
        // The block is read as one uintptr_t, so a caller must pass the address of a value that
        // wide.
        SetDuration(static_cast<unsigned long>(*static_cast<const uintptr_t*>(params)));
        return 1;
    }
    return TMedium::DoAction(action, params);
}

bool VLTimer::IsTypeOf(const TObjectDesc& desc) {
    return desc.type == FourCC("timr");
}

VLExemplar* VLTimer::CreateCopy(const TObjectDesc& desc, TScene* owner) {
    if (!IsTypeOf(desc))
        return nullptr;
    const auto& p = desc.params;
    if (p.size() == 2 && p[0].kind == TObjectParam::kNumber && p[1].kind == TObjectParam::kString)
        return new VLTimer(static_cast<unsigned long>(p[0].number), long(ParseMediumFlags(p[1].text)), owner);
    DebugPrintf("VLTimer::CreateCopy didn't get any Parameters");
    return new VLTimer();
}

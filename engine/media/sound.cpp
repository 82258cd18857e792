/*
 * Plays one sound file as a scriptable medium by driving a player object that exists only while
 * the sound is loaded. Play loads on demand, then sets the playing state and the idle flag; Idle
 * updates the player and, once it is done, ends the sound through Stop and Done. The playing and
 * paused bits are set only while there is a player, so methods that test them may use it directly.
 * Volume and pan are also kept here and thus reach a player created later.
 */
#include "engine/media/sound.h"

#include "engine/core/debug.h"
#include "engine/core/media_path.h"
#include "engine/core/standin_hooks.h"
#include "engine/media/sound_player.h"

VLSound::VLSound(const char* file, long flags, TScene* owner) : TMedium(file, flags, owner, 0) {}

VLSound::~VLSound() {
    delete fPlayer;
}

bool VLSound::IsType(uint32_t tag) const {
    return tag == FourCC("SOND") || TMedium::IsType(tag);
}

TSound* VLSound::CreateSound() {
    return new TDirectSound(fVolume, fPan);
}

void VLSound::Load() {
    if (IsLoaded())
        return;
    fPlayer = CreateSound();
    if (!fPlayer)
        return;
    const int32_t location = (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia;
    if (fPlayer->Loadsound(GetFileName(), location)) {
        // Set before the script runs, so that a script asking for the state finds the sound
        // loaded.
        SetState(kLoaded);
        RunScript(kLoadAction);
        return;
    }
    DebugPrintf("VLSound: could not load sound '%s'", GetFileName() ? GetFileName() : "");
    // Back to the unloaded state, so a later Load can try again from the start.
    delete fPlayer;
    fPlayer = nullptr;
}

void VLSound::Play() {
    if (!IsLoaded())
        Load();
    // Load returns nothing; its failure shows only in the state, hence the second test.
    if (!IsLoaded())
        return;
    // A new play is not paused, so the next pause takes effect.
    ClearState(kPaused);
    fPlayer->Play((fFlags & k_Loop) != 0, 0);
    SetState(kPlaying);
    SetFlags(k_WantsIdle);
    RunScript(kPlayAction);
}

void VLSound::Stop() {
    if (!IsPlaying())
        return;
    fPlayer->Stop();
    // Done acts only while the playing bit is set. Clearing the bit here first would skip the
    // script and leave the idle flag on.
    Done();
}

void VLSound::Done() {
    if (!IsPlaying())
        return;
    ClearState(kPlaying | kPaused);
    ClearFlags(k_WantsIdle);
    RunScript(kDoneAction);
}

void VLSound::Idle() {
    if (!IsPlaying())
        return;
    fPlayer->Update();
    if (fPlayer->IsDone())
        Stop();
}

void VLSound::Pause() {
    if (!IsPlaying() || IsPaused())
        return;
    fPlayer->Pause();
    SetState(kPaused);
    RunScript(kPauseAction);
}

void VLSound::Unpause() {
    if (!IsPaused())
        return;
    fPlayer->Resume((fFlags & k_Loop) != 0);
    ClearState(kPaused);
    RunScript(kUnpauseAction);
}

// Ends the sound without running kDoneAction here, then unloads it unless k_DontDispose is set.
void VLSound::Kill() {
    if (!IsPlaying())
        return;
    fPlayer->Stop();
    ClearState(kPlaying);
    ClearFlags(k_WantsIdle);
    TMedium::Kill();
    if (!(fFlags & k_DontDispose))
        Unload();
}

void VLSound::Unload() {
    if (!IsLoaded())
        return;
    if (IsPlaying()) {
        fPlayer->Stop();
        // Nothing is left to idle for.
        ClearFlags(k_WantsIdle);
    }
    delete fPlayer;
    fPlayer = nullptr;
    ClearState(kPaused);
    ClearState(kPlaying);
    ClearState(kLoaded);
    TMedium::Unload();
}

void VLSound::SetVolume(long percent) {
    fVolume = int32_t(percent);
    if (fPlayer)
        fPlayer->SetVolume(percent);
}

void VLSound::AdjustVolume(long delta) {
    // Works from the value kept here, which may lie outside 0..100: after 120, a delta of -30
    // gives 90.
    SetVolume(fVolume + delta);
}

void VLSound::SetPan(long percent) {
    fPan = int32_t(percent);
    if (fPlayer)
        fPlayer->SetPan(percent);
}

void VLSound::AdjustPan(long delta) {
    SetPan(fPan + delta);
}

long VLSound::DoAction(TAction action, void* params) {
    if (!action.IsNamed())
        return TMedium::DoAction(action, params);
    struct Plain {
        const char* name;
        void (VLSound::*run)();
    };
    // These point to virtual methods, so a subclass's override is the one that runs. A known name
    // is answered with 1 even when the method finds nothing to do, such as a stop while nothing
    // plays.
    static const Plain kPlain[] = {{"play", &VLSound::Play},   {"stop", &VLSound::Stop},
                                   {"load", &VLSound::Load},   {"unload", &VLSound::Unload},
                                   {"pause", &VLSound::Pause}, {"unpause", &VLSound::Unpause}};
    for (const Plain& p : kPlain) {
        if (action.Is(p.name)) {
            (this->*p.run)();
            return 1;
        }
    }
    if (action.Is("set volume") || action.Is("set pan")) {
        if (!params)
            return 0;
        // For these two actions params must point to a long.
        const long value = *static_cast<const long*>(params);
        if (action.Is("set volume"))
            SetVolume(value);
        else
            SetPan(value);
        return 1;
    }
    return TMedium::DoAction(action, params);
}

void VLSound::SetMasterVolume(long percent) {
    TSound::SetMasterVolume(percent);
}

long VLSound::GetMasterVolume() {
    return TSound::GetMasterVolume();
}

void VLSound::InitDirectSound(host::Window* window) {
    CreateGlobalDirectSound(window);
}

void VLSound::ExitDirectSound() {
    ReleaseGlobalDirectSound();
}

// What the engine's start-up calls.
bool InitDirectSound(host::Window* window) {
    VLSound::InitDirectSound(window);
    return GlobalDirectSoundExists();
}

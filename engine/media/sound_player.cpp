/*
 * Plays whole sound files through the host's mixer. Data runs from a file reader through
 * TSound::LoadSoundFile, which keeps the format, into a mixer buffer that TDirectSound::Loadsound
 * fills; Play, Pause, Resume and Stop then drive that buffer and keep the state bits beside it.
 * CreateGlobalDirectSound has to succeed before a load, since Loadsound gives up without the
 * device. A player does not notice by itself that its sound has run out: the caller polls IsDone
 * and then calls Stop. The master volume goes straight to the mixer's line and needs no sound
 * object.
 */
#include "engine/media/sound_player.h"

#include <cstring>
#include <strings.h>

#include "engine/core/debug.h"
#include "host/audio.h"

namespace {

// The mixer's wave-out line and its volume control, found once for the whole program.
struct WaveOutControl {
    bool found = false;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
};

const WaveOutControl& WaveOut() {
    static WaveOutControl control;
    if (!control.found) {
        control.minimum = host::audio::kLineMinimum;
        control.maximum = host::audio::kLineMaximum;
        control.found = true;
    }
    return control;
}

bool sDirectSound = false;

long Clamp100(long v) {
    return v < 0 ? 0 : v > 100 ? 100 : v;
}

host::audio::Format HostFormat(const TWaveFormatEx& f) {
    host::audio::Format h;
    h.formatTag = f.wFormatTag;
    h.channels = f.nChannels;
    h.samplesPerSec = f.nSamplesPerSec;
    h.avgBytesPerSec = f.nAvgBytesPerSec;
    h.blockAlign = f.nBlockAlign;
    h.bitsPerSample = f.wBitsPerSample;
    return h;
}

// Gives null for a result without a text; CreateGlobalDirectSound then prints only its general
// message.
const char* ResultText(host::audio::Result r) {
    switch (r) {
    case host::audio::Result::kInvalidParam:
        return "An invalid parameter was passed to the returning function.";
    case host::audio::Result::kOutOfMemory:
        return "The DirectSound subsystem couldn't allocate sufficient memory to complete the caller's "
               "request.";
    case host::audio::Result::kAllocated:
        return "The function failed because resources (such as a priority level) were already in use by "
               "another "
               "caller.";
    case host::audio::Result::kNoDriver:
        return "No sound driver is available for use.";
    default:
        return nullptr;
    }
}

// The extension is what follows the last dot of the last component, so a folder with a dot in
// its name does not hide its sounds.
const char* Extension(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/')
            last = p + 1;
    // The result keeps its dot, and is null when the last component has none: "Sounds.v2\plain"
    // gives null, not ".v2\plain".
    return std::strrchr(last, '.');
}

} // namespace

// Maps 0..100 onto -10000..0, so 25 gives 100 * 25 - 10000 = -7500. Clamping comes first: 150
// gives 0, not a positive level.
int32_t BufferVolumeOf(long percent) {
    return int32_t(100 * Clamp100(percent) - 10000);
}

// Twice the slope of the volume, which puts the centre at 50: 0 gives -10000, 50 gives 0 and 100
// gives 10000.
int32_t BufferPanOf(long percent) {
    return int32_t(200 * Clamp100(percent) - 10000);
}

// ---- the shared sound object

void CreateGlobalDirectSound(host::Window* window) {
    WaveOut();
    // An object whose device the host took away counts as missing here, so the device is opened
    // again.
    if (GlobalDirectSoundExists())
        return;
    host::audio::Result r = host::audio::OpenDevice();
    if (r != host::audio::Result::kOk) {
        sDirectSound = false;
        SetDebugWindowSize(600, 400);
        DebugPrintf("<<< Failed to create global DirectSound Object... >>>");
        if (const char* text = ResultText(r))
            DebugPrintf("%s", text);
        DebugPause();
        return;
    }
    // The device is bound to the window that owns the program's sound; without one it goes again.
    if (!window) {
        host::audio::CloseDevice();
        sDirectSound = false;
        return;
    }
    sDirectSound = true;
}

void ReleaseGlobalDirectSound() {
    if (!sDirectSound)
        return;
    host::audio::CloseDevice();
    sDirectSound = false;
}

bool GlobalDirectSoundExists() {
    // A host reset (between tests) takes the device away under the object.
    return sDirectSound && host::audio::IsDeviceOpen();
}

// ---- TSound

TSound::TSound(long volume, long pan) : fVolume(int32_t(volume)), fPan(int32_t(pan)) {
    if (WaveOut().found)
        SetState(kVolumeControl);
}

TSound::~TSound() {
    if (fFormat)
        FreeMemory(fFormat);
}

void TSound::SetMasterVolume(long percent) {
    const WaveOutControl& c = WaveOut();
    const double span = double(c.maximum - c.minimum);
    host::audio::SetLineVolume(host::audio::Line::kWaveOut,
                               uint32_t(double(Clamp100(percent)) * 0.01 * span));
}

long TSound::GetMasterVolume() {
    const WaveOutControl& c = WaveOut();
    // Keeps the division below from a zero span, and the unsigned subtraction from wrapping.
    if (c.maximum <= c.minimum)
        return 100;
    const uint32_t value = host::audio::GetLineVolume(host::audio::Line::kWaveOut);
    // Setting and reading both truncate, so a round trip can lose one: 50 is written as 32767,
    // which is 49.999 percent and reads as 49.
    return long(double(value) / double(c.maximum - c.minimum) * 100.0);
}

long TSound::LoadSoundFile(const char* name, int32_t location, uint32_t* size, uint8_t** data) {
    if (!name || !size || !data)
        return 0;
    const char* extension = Extension(name);
    if (!extension)
        return 0;
    TWaveFormatEx* format = nullptr;
    long ok = 0;
    if (strcasecmp(extension, ".wav") == 0) {
        WaveReader reader(name, location);
        ok = reader.WaveLoadFile(size, &format, data);
    } else if (strcasecmp(extension, ".aif") == 0) {
        AIFFReader reader(name, location);
        ok = reader.ReadAIFF(size, &format, data);
    }
    if (!ok)
        return 0;
    // The old format goes only once the new file has been read, so a file that can't be read
    // leaves GetFormat as it was.
    if (fFormat)
        FreeMemory(fFormat);
    fFormat = format;
    return 1;
}

// ---- TDirectSound

TDirectSound::TDirectSound(long volume, long pan) : TSound(volume, pan) {}

// The sound is stopped before its buffer goes; the base destructor then frees the format.
TDirectSound::~TDirectSound() {
    if (IsPlaying())
        Stop();
    host::audio::DestroyBuffer(fBuffer);
}

long TDirectSound::Loadsound(const char* name, int32_t location) {
    if (!GlobalDirectSoundExists())
        return 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (!LoadSoundFile(name, location, &size, &data))
        return 0;
    // Frees the sample block on each return below, success included, since the samples are copied
    // into the mixer's buffer.
    struct Block {
        uint8_t* p;
        ~Block() { FreeMemory(p); }
    } block{data};
    host::audio::DestroyBuffer(fBuffer);
    fBuffer = host::audio::CreateBuffer(HostFormat(*fFormat), size);
    if (!fBuffer) {
        DebugPrintf("TDirectSound::0 returning 0 Loadsound");
        return 0;
    }
    host::audio::Span first, second;
    if (!host::audio::Lock(fBuffer, 0, size, first, second)) {
        DebugPrintf("TDirectSound::1 returning 0 Loadsound");
        return 0;
    }
    std::memcpy(first.data, data, first.bytes);
    // A lock can come back in two pieces; the second takes the samples from where the first ended.
    if (second.bytes)
        std::memcpy(second.data, data + first.bytes, second.bytes);
    if (!host::audio::Unlock(fBuffer, first, second)) {
        DebugPrintf("TDirectSound::2 returning 0 Loadsound");
        return 0;
    }
    SetState(kLoaded);
    return 1;
}

void TDirectSound::Play(bool loop, uint32_t position) {
    // Playback never waits on a volume control: the mixer's lines are always there.
    if (IsPlaying() || !IsLoaded() || !fBuffer)
        return;
    ClearState(kPaused);
    // Levels set before the load reached only the fields, and the constructor stores its levels
    // unclamped. These calls clamp them and hand them to the buffer.
    SetVolume(fVolume);
    SetPan(fPan);
    // The position is a byte offset into the samples. A refused one leaves fPosition and the
    // playing bit alone, and its last message is the one a refused start gives.
    if (!host::audio::SetPosition(fBuffer, position)) {
        DebugPrintf("TDirectSound::Play 0 returning 0 ");
        DebugPrintf("TDirectSound::Play 1 returning 0");
        return;
    }
    fPosition = position;
    if (host::audio::Play(fBuffer, loop))
        SetState(kPlaying);
    else
        DebugPrintf("TDirectSound::Play 1 returning 0");
}

void TDirectSound::Stop() {
    // A stopped sound is no longer paused, so a later pause takes effect.
    ClearState(kPaused);
    // The playing bit goes only when the host has stopped the buffer. fPosition is not touched.
    if (IsPlaying() && host::audio::Stop(fBuffer))
        ClearState(kPlaying);
}

void TDirectSound::Pause() {
    if (!IsPlaying() || IsPaused())
        return;
    // Stopping first makes the cursor stand still for the read below. It also clears the paused
    // bit, so that bit has to be set afterwards; if the cursor can't be read, the sound is merely
    // stopped and Resume does nothing.
    Stop();
    uint32_t play = 0;
    if (host::audio::GetCursors(fBuffer, &play, nullptr)) {
        fPosition = play;
        SetState(kPaused);
    }
}

void TDirectSound::Resume(bool loop) {
    if (!IsPaused())
        return;
    // The caller passes loop again because the player does not remember it.
    Play(loop, fPosition);
    ClearState(kPaused);
}

// The playing bit says that Play started the buffer, the host's status whether it still runs.
// After the end this stays true on every poll until Stop clears the bit.
bool TDirectSound::IsDone() {
    uint32_t status = 0;
    if (!IsPlaying() || !host::audio::GetStatus(fBuffer, &status))
        return false;
    return (status & (host::audio::kStatusPlaying | host::audio::kStatusLooping)) == 0;
}

// The field takes the clamped value, so GetVolume gives 0..100 afterwards. Before a load nothing
// else changes.
void TDirectSound::SetVolume(long percent) {
    percent = Clamp100(percent);
    if (IsLoaded())
        host::audio::SetVolume(fBuffer, BufferVolumeOf(percent));
    fVolume = int32_t(percent);
}

void TDirectSound::SetPan(long percent) {
    percent = Clamp100(percent);
    if (IsLoaded())
        host::audio::SetPan(fBuffer, BufferPanOf(percent));
    fPan = int32_t(percent);
}

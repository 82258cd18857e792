// The desktop sound device: SDL's audio device at its own rate and sample format, fed from SDL's
// audio thread by our mixer. That thread touches nothing but the mixer's locked state.
#include "host/audio_mixer.h"
#include "host/debug.h"

#include <SDL.h>
#include <dlfcn.h>

namespace host::audio {
namespace {

SDL_AudioDeviceID sDevice = 0;
uint32_t sFrameBytes = 4;

void SDLCALL Feed(void*, Uint8* stream, int len) {
    ProcessMixer().Mix(stream, uint32_t(len) / sFrameBytes);
}

SDL_AudioDeviceID OpenWith(SDL_AudioSpec& have, int allowed) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Feed;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its own complaints to the terminal when a machine has no sound device.
// Unless traces were asked for, they go nowhere: the program then simply runs silent.
void QuietAlsa() {
    if (IsDebugOutputShown())
        return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
    // The library stays loaded: SDL opens the same one, with the handler in place.
}

Result Open() {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Result::kNoDriver;
    SDL_AudioSpec have{};
    // The device's own rate and, when the mixer can make it, its own sample format.
    SDL_AudioDeviceID device =
        OpenWith(have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    if (device && have.format != AUDIO_S16SYS && have.format != AUDIO_F32SYS) {
        SDL_CloseAudioDevice(device);
        device = OpenWith(have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Result::kNoDriver;
    }
    DeviceFormat format;
    format.rate = uint32_t(have.freq);
    format.channels = uint16_t(have.channels);
    format.type = have.format == AUDIO_F32SYS ? SampleType::kF32 : SampleType::kS16;
    if (!ProcessMixer().SetDeviceFormat(format)) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Result::kNoDriver;
    }
    sFrameBytes = BytesPerFrame(format);
    sDevice = device;
    SDL_PauseAudioDevice(sDevice, 0);
    return Result::kOk;
}

void Close() {
    if (!sDevice)
        return;
    SDL_CloseAudioDevice(sDevice);
    sDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

Result OpenDevice() {
    return backend::OpenDeviceWith(Open, nullptr);
}

void CloseDevice() {
    backend::CloseDeviceWith(Close);
}

} // namespace host::audio

// Our mixer's CPU time per second of sound for 1, 8 and 32 voices into a 48000 Hz stereo 16-bit
// device, mixed as the device asks (1024 frames a call): voices of 22050 Hz mono 16-bit (rate
// and channel conversion), and the same voices already in the device's format, beside a plain
// SDL_MixAudioFormat loop over those device-format voices. Where the work is the same the two
// outputs are compared before timing.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/audio_mixer.h"

namespace {

using namespace host::audio;

constexpr uint32_t kDeviceRate = 48000;
constexpr uint32_t kChunk = 1024;
// Small enough that 32 voices never clip, so every way of summing gives the same samples.
constexpr double kAmplitude = 1000.0;

Format Pcm(uint16_t channels, uint32_t rate) {
    Format f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = 16;
    f.blockAlign = uint16_t(channels * 2);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

// One second of a voice's tone, its own pitch, as interleaved 16-bit samples.
std::vector<int16_t> Tone(int voice, uint32_t rate, int channels) {
    std::vector<int16_t> s(size_t(rate) * channels);
    const double hz = 220.0 + 37.0 * voice;
    for (uint32_t i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i) * channels + c] =
                int16_t(std::lround(kAmplitude * std::sin(2 * M_PI * hz * i / rate + c + voice)));
    return s;
}

struct Voices {
    Mixer mixer;
    std::vector<std::vector<int16_t>> data;
    Voices(int count, uint32_t rate, int channels) {
        mixer.SetDeviceFormat({kDeviceRate, 2, SampleType::kS16});
        for (int v = 0; v < count; ++v) {
            data.push_back(Tone(v, rate, channels));
            const auto& d = data.back();
            Buffer* b = mixer.CreateBuffer(Pcm(uint16_t(channels), rate), uint32_t(d.size() * 2),
                                           Line::kWaveOut, nullptr);
            Span first, second;
            mixer.Lock(b, 0, uint32_t(d.size() * 2), first, second);
            std::memcpy(first.data, d.data(), first.bytes);
            mixer.Unlock(b, first, second);
            mixer.Play(b, true);
        }
    }
    // One second of the device, a chunk a call.
    void Second(std::vector<int16_t>& out) {
        for (uint32_t at = 0; at < kDeviceRate; at += kChunk)
            mixer.Mix(out.data() + size_t(at) * 2, std::min(kChunk, kDeviceRate - at));
    }
};

// The yardstick: each voice added into the chunk by SDL, at full volume.
void SdlSecond(const std::vector<std::vector<int16_t>>& voices, std::vector<int16_t>& out) {
    for (uint32_t at = 0; at < kDeviceRate; at += kChunk) {
        const uint32_t n = std::min(kChunk, kDeviceRate - at);
        auto* dst = reinterpret_cast<Uint8*>(out.data() + size_t(at) * 2);
        std::memset(dst, 0, size_t(n) * 4);
        for (const auto& v : voices)
            SDL_MixAudioFormat(dst, reinterpret_cast<const Uint8*>(v.data() + size_t(at) * 2), AUDIO_S16SYS,
                               n * 4, SDL_MIX_MAXVOLUME);
    }
}

void BM_MixerConverting(benchmark::State& state) {
    Voices voices(int(state.range(0)), 22050, 1);
    std::vector<int16_t> out(size_t(kDeviceRate) * 2);
    voices.Second(out);
    bool heard = false;
    for (int16_t s : out)
        heard |= s != 0;
    if (!heard)
        state.SkipWithError("the converted voices made no sound");
    for (auto _ : state) {
        voices.Second(out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_MixerDeviceFormat(benchmark::State& state) {
    Voices voices(int(state.range(0)), kDeviceRate, 2);
    std::vector<int16_t> out(size_t(kDeviceRate) * 2), sdl(out.size());
    voices.Second(out);
    SdlSecond(voices.data, sdl);
    if (out != sdl)
        state.SkipWithError("our mix differs from SDL's on the same voices");
    for (auto _ : state) {
        voices.Second(out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_SdlMixAudioFormat(benchmark::State& state) {
    std::vector<std::vector<int16_t>> voices;
    for (int v = 0; v < state.range(0); ++v)
        voices.push_back(Tone(v, kDeviceRate, 2));
    std::vector<int16_t> out(size_t(kDeviceRate) * 2);
    SdlSecond(voices, out);
    bool heard = false;
    for (int16_t s : out)
        heard |= s != 0;
    if (!heard)
        state.SkipWithError("SDL made no sound");
    for (auto _ : state) {
        SdlSecond(voices, out);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_MixerConverting)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixerDeviceFormat)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlMixAudioFormat)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

// The mixer fed from a device thread, as SDL's audio callback does, while the window thread makes,
// writes, plays, changes and destroys buffers.
#include "host/audio_mixer.h"

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace host::audio;

Format Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    Format f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

// Runs 3000 random operations against a thread that mixes without pause. Only this thread makes
// and destroys buffers, so a pointer in live stays valid between two calls, while cursors and play
// state may change under it.
TEST(AudioMixerThreadTest, TheDeviceThreadMixesWhileBuffersComeAndGo) {
    Mixer mixer;
    mixer.SetDeviceFormat({48000, 2, SampleType::kS16});
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> mixed{0};
    std::thread device([&] {
        std::vector<int16_t> out(2 * 512);
        while (!stop) {
            mixer.Mix(out.data(), 512);
            mixed += 512;
            std::this_thread::yield();
        }
    });

    // The fixed seed repeats the same operations on every run; only their timing against the
    // device thread differs.
    std::mt19937 random(5);
    std::vector<Buffer*> live;
    for (int i = 0; i < 3000; ++i) {
        switch (random() % 6) {
        case 0: {
            const uint16_t channels = uint16_t(1 + random() % 2);
            const uint16_t bits = random() % 2 ? 16 : 8;
            const uint32_t rates[] = {8000, 11025, 22050, 44100, 48000, 96000};
            // Sizes run from 4 to 20003 bytes and are not rounded to whole frames, yet each
            // creation must succeed.
            Buffer* b = mixer.CreateBuffer(Pcm(channels, rates[random() % 6], bits), 4 + random() % 20000,
                                           random() % 2 ? Line::kWaveOut : Line::kCDAudio, nullptr);
            ASSERT_NE(b, nullptr);
            live.push_back(b);
            break;
        }
        case 1:
            if (!live.empty()) {
                const size_t at = random() % live.size();
                mixer.DestroyBuffer(live[at]);
                // The pointer leaves the list with its buffer, so no later step picks a destroyed
                // one.
                live.erase(live.begin() + long(at));
            }
            break;
        case 2:
            if (!live.empty()) {
                Buffer* b = live[random() % live.size()];
                const uint32_t size = mixer.GetBufferBytes(b);
                Span a, c;
                // The offset stays below the size and the length runs from 1 to the size, so both
                // are in range and the span often wraps. The second span is filled only when it
                // did.
                if (mixer.Lock(b, random() % size, 1 + random() % size, a, c)) {
                    std::memset(a.data, int(random() % 256), a.bytes);
                    if (c.bytes)
                        std::memset(c.data, int(random() % 256), c.bytes);
                    EXPECT_TRUE(mixer.Unlock(b, a, c));
                }
            }
            break;
        case 3:
            if (!live.empty()) {
                Buffer* b = live[random() % live.size()];
                mixer.SetPosition(b, random() % mixer.GetBufferBytes(b));
                mixer.Play(b, random() % 2);
            }
            break;
        case 4:
            if (!live.empty()) {
                Buffer* b = live[random() % live.size()];
                // Volume covers 0 to -10000 and pan -10000 to 10000, the full ranges the setters
                // accept.
                mixer.SetVolume(b, -int32_t(random() % 10001));
                mixer.SetPan(b, int32_t(random() % 20001) - 10000);
                uint32_t play = 0, write = 0, status = 0;
                EXPECT_TRUE(mixer.GetCursors(b, &play, &write));
                // Wherever the device thread has moved it, the play cursor must lie inside the
                // buffer, never at its end.
                EXPECT_LT(play, mixer.GetBufferBytes(b));
                EXPECT_TRUE(mixer.GetStatus(b, &status));
                if (random() % 3 == 0)
                    mixer.Stop(b);
            }
            break;
        default:
            // Values reach 69999, so some exceed the maximum and go through the clamp.
            mixer.SetLineVolume(random() % 2 ? Line::kWaveOut : Line::kCDAudio, uint32_t(random() % 70000));
            break;
        }
    }
    // The device thread has been taking sound all along; let it take some more before stopping.
    const uint64_t seen = mixed;
    // Waits for four more blocks of 512 frames; if Mix were stuck on the lock, the test would hang
    // here.
    while (mixed < seen + 2048)
        std::this_thread::yield();
    stop = true;
    // After the join nothing else calls Mix, so the exact samples checked at the end cannot be
    // taken by the device thread.
    device.join();
    for (Buffer* b : live)
        mixer.DestroyBuffer(b);

    // And the mixer still mixes what it is given.
    mixer.SetLineVolume(Line::kWaveOut, kLineMaximum);
    // Eight bytes are two stereo frames at the device's own rate, so they come out unchanged and
    // the third frame is silence.
    Buffer* b = mixer.CreateBuffer(Pcm(2, 48000, 16), 8, Line::kWaveOut, nullptr);
    Span a, c;
    ASSERT_TRUE(mixer.Lock(b, 0, 8, a, c));
    const int16_t frames[4] = {100, -100, 200, -200};
    std::memcpy(a.data, frames, 8);
    mixer.Unlock(b, a, c);
    mixer.Play(b, false);
    int16_t out[6];
    mixer.Mix(out, 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{100, -100, 200, -200, 0, 0}));
}

} // namespace

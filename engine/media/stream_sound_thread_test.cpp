// The streamed ring read by a device thread at random moments and in random amounts, as SDL's
// callback reads it, while the window thread queues blocks and updates: the device hears the
// stream byte for byte, and Sample agrees with what it heard.
#include "engine/media/stream_sound.h"

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "engine/media/sound_test_support.h"
#include "host/audio_mixer.h"

namespace {

using namespace soundtest;
namespace headless = host::headless;

TSndBlock* Block(const std::vector<int16_t>& samples) {
    auto* block = new TSndBlock;
    const size_t bytes = samples.size() * 2;
    auto* data = static_cast<uint8_t*>(AllocateMemory((unsigned long)bytes));
    std::memcpy(data, samples.data(), bytes);
    block->Set(data, int32_t(bytes));
    return block;
}

class StreamSoundThreadTest : public SoundTest {};

TEST_F(StreamSoundThreadTest, ADeviceThreadHearsTheStreamWhole) {
    // The device's own format, 1000 frames a second: the ring holds 8000 frames.
    headless::SetAudioDeviceFormat(1000, 1);
    OpenSound();
    headless::SetAudioClockDriven(false);
    TWaveFormatEx f = {};
    f.wFormatTag = 1;
    f.nChannels = 1;
    f.nSamplesPerSec = 1000;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 2000;
    TStreamSound sound(&f, 100, 50);
    ASSERT_TRUE(sound.HasRing());

    uint64_t next = 0;
    std::mt19937 random(11);
    auto queue = [&](size_t n) {
        std::vector<int16_t> v(n);
        for (auto& x : v)
            x = int16_t(next++ % 30000);
        sound.AddBlock(Block(v));
    };
    queue(9000);
    sound.Play(false, 0);

    // The device thread always leaves some of what the writer has put in the ring, so it never
    // runs dry (a play cursor past the last byte written is an underrun, caught up by skipping);
    // everything else about its timing is left to chance.
    std::atomic<uint64_t> written{sound.GetTotalWritten() / 2};
    std::atomic<bool> stop{false};
    std::vector<int16_t> heard;
    std::thread device([&] {
        std::mt19937 r(23);
        std::vector<int16_t> out(400);
        while (!stop) {
            const uint32_t n = 1 + r() % 400;
            if (heard.size() + n < written) {
                host::audio::ProcessMixer().Mix(out.data(), n);
                heard.insert(heard.end(), out.begin(), out.begin() + n);
            }
            std::this_thread::yield();
        }
    });

    const uint64_t total = 60000;
    while (next < total) {
        if (next < sound.GetTotalWritten() / 2 + 9000)
            queue(1 + random() % 700);
        sound.Update();
        written = sound.GetTotalWritten() / 2;
        if (random() % 8 == 0)
            std::this_thread::yield();
    }
    while (written > 0 && sound.GetTotalWritten() / 2 < total) {
        sound.Update();
        written = sound.GetTotalWritten() / 2;
    }
    // Let the device drain most of what was written, then stop it.
    while (true) {
        sound.Update();
        written = sound.GetTotalWritten() / 2;
        if (uint64_t(sound.Sample(1)) + 500 >= total)
            break;
        std::this_thread::yield();
    }
    stop = true;
    device.join();

    EXPECT_EQ(uint64_t(sound.Sample(1)), heard.size());
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], int16_t(i % 30000)) << "sample " << i;
    sound.Stop();
}

} // namespace

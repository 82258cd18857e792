// The virtual disc's decode thread, with the test's own thread in the sound device's place.
#include "host/av/virtual_disc.h"

#include <chrono>
#include <thread>

#include "host/audio_mixer.h"
#include "host/av/virtual_disc_test_support.h"

namespace host {
namespace {

using namespace av::testing;

TEST_F(DiscTest, TheDecodeThreadKeepsTheRingFilledAcrossTracks) {
    // Two tracks longer together than the ring, so the thread must refill it as the sound goes.
    const uint32_t trackMs = 2500;
    Put("CDAudio/track01.wav", LevelWave(trackMs, 1000));
    Put("CDAudio/track02.wav", LevelWave(trackMs, 2000));
    host::headless::SetAudioClockDriven(false);
    VirtualDisc disc(Disc(), true);
    ASSERT_EQ(disc.Open(), kCDOk);
    ASSERT_EQ(disc.Play(1, 0), kCDOk);

    // The device takes sound at four times its pace, so the thread has a second of slack each
    // time before the ring (four seconds) would run dry.
    std::vector<int16_t> heard;
    std::vector<int16_t> chunk(441 * 2);
    const size_t total = size_t(2 * trackMs + 300) * kDiscRate / 1000;
    long halfway = 0;
    while (heard.size() / 2 < total) {
        audio::ProcessMixer().Mix(chunk.data(), 441);
        heard.insert(heard.end(), chunk.begin(), chunk.end());
        if (halfway == 0 && heard.size() / 2 >= size_t(trackMs / 2) * kDiscRate / 1000) {
            ASSERT_EQ(disc.CurrentTrack(&halfway), kCDOk);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2500));
    }
    EXPECT_EQ(halfway, 1);
    CDMode mode = CDMode::kPlaying;
    for (int tries = 0; tries < 2000 && mode == CDMode::kPlaying; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(disc.Mode(&mode), kCDOk);
    }
    EXPECT_EQ(mode, CDMode::kStopped);
    long track = 0;
    ASSERT_EQ(disc.CurrentTrack(&track), kCDOk);
    EXPECT_EQ(track, 2);

    // Every stretch is the track it should be; nothing stale from the ring is heard again.
    auto level = [&](uint32_t ms) { return heard[size_t(uint64_t(ms) * kDiscRate / 1000) * 2]; };
    for (uint32_t ms = 10; ms < trackMs - 10; ms += 10)
        ASSERT_NEAR(level(ms), 1000, 2) << ms;
    for (uint32_t ms = trackMs + 10; ms < 2 * trackMs - 10; ms += 10)
        ASSERT_NEAR(level(ms), 2000, 2) << ms;
    for (uint32_t ms = 2 * trackMs + 10; ms < 2 * trackMs + 290; ms += 10)
        ASSERT_EQ(level(ms), 0) << ms;
    EXPECT_EQ(disc.Close(), kCDOk);
}

} // namespace
} // namespace host

// The CD-music player on the virtual disc, stepped by the virtual clock on the headless mixer.
#include <gtest/gtest.h>

#include "app/extras/cd_audio.h"
#include "app/extras/cd_player.h"
#include "host/av/virtual_disc.h"
#include "host/av/virtual_disc_test_support.h"
#include "host/clock.h"

namespace {

using namespace host::av::testing;

class CDDiscTest : public DiscTest {
protected:
    void SetUp() override {
        DiscTest::SetUp();
        CDResetModule();
    }
    void TearDown() override {
        CDResetModule();
        host::SetCDDrive(nullptr);
        DiscTest::TearDown();
    }
};

TEST_F(CDDiscTest, ADiscThatBeginsWithDataPlaysItsAudioTracksInTurn) {
    // No file for track 1: a data track, so audio track 1 is the disc's second.
    Put("CDAudio/track02.wav", LevelWave(300, 2000));
    Put("CDAudio/track03.wav", LevelWave(300, 3000));
    host::VirtualDisc disc(Disc(), false);
    host::SetCDDrive(&disc);
    GMCDPlayer player;
    ASSERT_TRUE(CDIsOpen());
    long count = 0;
    ASSERT_TRUE(player.GetTrackCount(&count));
    EXPECT_EQ(count, 2);

    host::headless::ClearAudioOutput();
    const uint32_t start = host::Milliseconds();
    ASSERT_TRUE(player.PlayTrack(1));
    std::vector<long> heardTracks;
    for (uint32_t t = 0; t < 1500; t += 10) {
        host::headless::SetClock(start + t);
        player.Idle();
        long track = 0;
        // 0 between tracks, for as long as an end is not yet noticed, is left out.
        if (player.GetCurrentTrack(&track) && track != 0 &&
            (heardTracks.empty() || heardTracks.back() != track))
            heardTracks.push_back(track);
    }
    // After the last track the player starts over.
    EXPECT_EQ(heardTracks, (std::vector<long>{1, 2, 1}));
    const auto& out = host::headless::AudioOutput();
    auto level = [&](uint32_t ms) { return out[size_t(uint64_t(ms) * kDiscRate / 1000) * 2]; };
    EXPECT_NEAR(level(150), 2000, 2);
    EXPECT_EQ(level(400), 0); // the end is noticed at the next poll, 500 ms after the play
    EXPECT_NEAR(level(600), 3000, 2);
    player.Stop();
    EXPECT_TRUE(player.Close());
}

} // namespace

// The AVI player with its sound on the headless device, which plays by the virtual clock.
#include "engine/media/avi_sound.h"

#include "engine/media/avi_movie.h"
#include "engine/media/movie_test_support.h"
#include "engine/media/sound_player.h"
#include "engine/media/stream_sound.h"
#include "host/headless/headless_audio.h"
#include "host/window.h"

#include <gtest/gtest.h>

namespace {

using namespace host::av::testing;
using movietest::FrameInBuffer;
using movietest::MovieTest;

// A window procedure that answers 0 to every message; the window is needed only to create the
// shared sound object.
intptr_t Quiet(host::Window*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// Lets a test move the picture's clock away from the sound's.
class ClockedMovie : public TMovie {
public:
    using TMovie::TMovie;
    // The base is subtracted from the clock, so a negative value moves the picture forward: -300
    // makes it three frames later.
    void MoveClock(int32_t ms) { fClockBase += uint32_t(ms); }
};

class AviSoundTest : public MovieTest {
protected:
    // The device format is set after the reset and before the shared sound object is created, so
    // the object finds the 11025 Hz mono device.
    void SetUp() override {
        MovieTest::SetUp();
        host::headless::ResetAudio();
        host::headless::SetAudioDeviceFormat(11025, 1);
        fWindow = host::CreateWindow("movie sound", Quiet, 640, 480);
        CreateGlobalDirectSound(fWindow);
        ASSERT_TRUE(GlobalDirectSoundExists());
    }
    // The player goes first because its sound plays through the shared sound object. Left to the
    // fixture's destructor, it would be destroyed only after that object was released.
    void TearDown() override {
        fPlayer.reset();
        ReleaseGlobalDirectSound();
        host::headless::ResetAudio();
        MovieTest::TearDown();
    }
    ClockedMovie& OpenWithSound(const char* name, int frames) {
        auto spec = TestSpec(64, 40, frames, true);
        spec.soundRate = 11025;
        // The tone lasts as long as the picture: 60 frames at ten a second need 66150 samples, six
        // seconds.
        spec.sound = TestTone(11025 * frames / 10, 1);
        WriteMovie(name, spec);
        fPlayer = std::make_unique<ClockedMovie>(&fTarget);
        EXPECT_EQ(fPlayer->Open(name, kLocationMedia), 1);
        return *fPlayer;
    }
    void Advance(uint32_t ms) {
        host::headless::AdvanceClock(ms);
        fPlayer->Idle();
    }

    TBuffer fTarget;
    host::Window* fWindow = nullptr;
    std::unique_ptr<ClockedMovie> fPlayer;
};

TEST_F(AviSoundTest, TheFirstTwentyFramesFollowTheClockThenTheSound) {
    ClockedMovie& player = OpenWithSound("s.avi", 60);
    ASSERT_FALSE(player.IsVideoOnly());
    ASSERT_NE(player.GetSound(), nullptr);
    player.Play(0);
    EXPECT_TRUE(player.GetSound()->IsPlaying());
    EXPECT_EQ(player.AudioLeadUnits(), 5u); // the file sets none: half a second of 100 ms units
    // The whole lead is written by Play itself, before the clock has moved: 11030 bytes.
    EXPECT_EQ(player.GetSound()->GetTotalWritten(), 5u * 2206u);
    for (int f = 1; f <= 10; ++f)
        Advance(100);
    EXPECT_EQ(player.GetPosition(), 10);
    // Before frame 20 the clock rules: moving it on by 300 ms skips three frames.
    player.MoveClock(-300);
    // The picture's time is now 1000 + 300 + 100 ms, hence frame 14, while the sound has played
    // 1100 ms.
    Advance(100);
    EXPECT_EQ(player.GetPosition(), 14);
    for (int f = 0; f < 8; ++f)
        Advance(100);
    // The sound is still 300 ms behind the shifted clock when it takes over at frame 20, so the
    // exact frame is not fixed here and only the lower bound is tested.
    const long at = player.GetPosition();
    EXPECT_GE(at, 20);
    // From frame 20 on the sound rules: the clock moved on by two seconds changes nothing.
    player.MoveClock(-2000);
    Advance(100);
    // By the clock this would be some twenty frames further on; by the sound, 100 ms is one frame
    // at most.
    EXPECT_LE(player.GetPosition(), at + 1);
    for (int f = 0; f < 5; ++f)
        Advance(100);
    EXPECT_GT(player.GetPosition(), at);
    // Six steps of 100 ms since the position was noted allow six frames at most.
    EXPECT_LE(player.GetPosition(), at + 6);
    EXPECT_EQ(FrameInBuffer(&fTarget), player.GetPosition());
}

// The next unit to queue is the two initial units plus the current frame, so the sound stays two
// units ahead: at frame 1 it is 3, at frame 5 it is 7.
TEST_F(AviSoundTest, OneAudioUnitIsQueuedPerNewFrameAheadOfThePicture) {
    const std::vector<std::vector<uint8_t>> sound(9, std::vector<uint8_t>(2204, 0x11));
    WriteBytes("u.avi", BuildRLE8Avi(64, 16, 9, 4, sound, WaveFormat(11025, 1, 16)));
    fPlayer = std::make_unique<ClockedMovie>(&fTarget);
    ASSERT_EQ(fPlayer->Open("u.avi", kLocationMedia), 1);
    ASSERT_NE(fPlayer->GetSound(), nullptr);
    fPlayer->PreRoll();
    EXPECT_EQ(fPlayer->GetNextAudioBlock(), 2); // two initial units
    fPlayer->Play(0);
    // Play after PreRoll must not queue the initial units a second time.
    EXPECT_EQ(fPlayer->GetSound()->GetTotalWritten(), 2u * 2204u);
    Advance(100);
    EXPECT_EQ(fPlayer->GetNextAudioBlock(), 3);
    Advance(100);
    EXPECT_EQ(fPlayer->GetNextAudioBlock(), 4);
    // Three frames late: the frames skipped bring their units too.
    Advance(300);
    EXPECT_EQ(fPlayer->GetPosition(), 5);
    EXPECT_EQ(fPlayer->GetNextAudioBlock(), 7);
}

// The sound has to follow each change of the movie's state, or it would run on while the picture
// stands still.
TEST_F(AviSoundTest, PauseAndResumePauseTheSoundAndStopRewindsIt) {
    ClockedMovie& player = OpenWithSound("p.avi", 30);
    player.Play(0);
    Advance(200);
    player.Pause();
    EXPECT_TRUE(player.GetSound()->IsPaused());
    player.Resume(0);
    EXPECT_FALSE(player.GetSound()->IsPaused());
    player.Stop();
    EXPECT_FALSE(player.GetSound()->IsPlaying());
    EXPECT_EQ(player.GetPosition(), 0);
}

TEST_F(AviSoundTest, WithoutTheSharedSoundObjectTheMoviePlaysAsVideoOnly) {
    // SetUp created the object; releasing it before the movie opens leaves the player no way to
    // make a sound. The picture then keeps to the clock, and 300 ms gives frame 3.
    ReleaseGlobalDirectSound();
    ClockedMovie& player = OpenWithSound("v.avi", 10);
    EXPECT_TRUE(player.IsVideoOnly());
    EXPECT_EQ(player.GetSound(), nullptr);
    player.Play(0);
    Advance(300);
    EXPECT_EQ(FrameInBuffer(&fTarget), 3);
}

} // namespace

/*
 * Tests TQTMovie, directly and through the VLMovie element, with small generated movies and a
 * virtual clock that moves only when told to. A test writes a movie, opens it, starts it, then
 * advances the clock and calls Idle, after which position and picture are checked. The expected
 * values rest on frames of 100 ms, with positions counted from one and FrameInBuffer from zero.
 * The second fixture adds a headless sound device, so that the sound's own position can time the
 * picture.
 */
#include "engine/media/qt_movie.h"

#include "engine/media/movie_test_support.h"
#include "engine/media/sound_player.h"
#include "engine/media/stream_sound.h"
#include "host/headless/headless_audio.h"
#include "host/headless/headless_dialogs.h"
#include "host/process.h"
#include "host/window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using host::av::testing::TestSpec;
using movietest::FrameInBuffer;
using movietest::MovieTest;

class QTMovieTest : public MovieTest {
protected:
    std::unique_ptr<TQTMovie> OpenPlayer(const char* name, int frames, int width = 64, int height = 40) {
        WriteMovie(name, TestSpec(width, height, frames, false));
        auto player = std::make_unique<TQTMovie>(&fTarget, 0, 0, false);
        EXPECT_EQ(player->Open(name, kLocationMedia), 1);
        return player;
    }
    // The players that tests make directly are given its address. As a fixture member it outlives
    // them, whether they are locals of a test or the member of the derived fixture below.
    TBuffer fTarget;
};

TEST_F(QTMovieTest, OpenSizesTheTargetAndPositionCountsFramesFromOne) {
    auto player = OpenPlayer("a.mov", 6, 160, 120);
    long w = 0, h = 0;
    player->GetSize(&w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    EXPECT_EQ(fTarget.GetWidth(), 160);
    EXPECT_EQ(fTarget.GetHeight(), 120);
    EXPECT_EQ(player->GetPosition(), 1);
    player->Play(0);
    // Play itself draws the first picture; no Idle has run yet.
    EXPECT_EQ(FrameInBuffer(&fTarget), 0);
    // 250 ms at 100 ms a frame falls in the third frame: position 3, frame index 2.
    host::headless::AdvanceClock(250);
    player->Idle();
    EXPECT_EQ(player->GetPosition(), 3);
    EXPECT_EQ(FrameInBuffer(&fTarget), 2);
    // A second play finds the player playing and restarts nothing.
    player->Play(0);
    EXPECT_EQ(player->GetPosition(), 3);
    // 250 + 400 = 650 ms is past the 600 ms of six frames. Without a loop the player stops and its
    // last picture, index 5, stays in the buffer.
    host::headless::AdvanceClock(400);
    player->Idle();
    EXPECT_TRUE(player->IsStopped());
    EXPECT_FALSE(player->GetState() & kQTPlaying);
    EXPECT_EQ(FrameInBuffer(&fTarget), 5);
}

TEST_F(QTMovieTest, ALoopingMovieRewindsAtItsEnd) {
    auto player = OpenPlayer("l.mov", 4);
    player->Play(1);
    // Four frames last 400 ms, so one millisecond before the end the fourth must still be showing.
    host::headless::AdvanceClock(399);
    player->Idle();
    EXPECT_EQ(player->GetPosition(), 4);
    host::headless::AdvanceClock(1);
    player->Idle(); // at the end: back to the beginning within this pass
    EXPECT_EQ(player->GetPosition(), 1);
    EXPECT_FALSE(player->IsStopped());
    EXPECT_TRUE(player->GetState() & kQTPlaying);
    host::headless::AdvanceClock(100);
    player->Idle();
    EXPECT_EQ(player->GetPosition(), 2);
    EXPECT_EQ(FrameInBuffer(&fTarget), 1);
}

TEST_F(QTMovieTest, PauseHoldsThePositionAndResumeGoesOn) {
    auto player = OpenPlayer("p.mov", 10);
    player->Play(0);
    host::headless::AdvanceClock(200);
    player->Pause();
    EXPECT_TRUE(player->GetState() & kQTPaused);
    EXPECT_TRUE(player->GetState() & kQTPlaying);
    // Time spent paused must not count, even five seconds of it. The 200 ms before the pause and
    // the 100 ms after Resume make 300 ms, which is position 4.
    host::headless::AdvanceClock(5000);
    player->Idle();
    EXPECT_EQ(player->GetPosition(), 3);
    player->Resume(0);
    host::headless::AdvanceClock(100);
    player->Idle();
    EXPECT_EQ(player->GetPosition(), 4);
    EXPECT_EQ(FrameInBuffer(&fTarget), 3);
}

TEST_F(QTMovieTest, PrerollAndLoadAllMarkThePlayerAndLoadAllReadsTheFileIntoMemory) {
    auto player = OpenPlayer("m.mov", 5);
    player->PreRoll();
    EXPECT_TRUE(player->GetState() & kQTPrerolled);
    player->Load();
    EXPECT_TRUE(player->GetState() & kQTLoaded);
    // With the file removed, playing must not need to open it again.
    std::filesystem::remove(fRoot + "Media/m.mov");
    player->Play(0);
    host::headless::AdvanceClock(300);
    player->Idle();
    EXPECT_EQ(FrameInBuffer(&fTarget), 3);
}

TEST_F(QTMovieTest, VolumeMapsPercentOntoTheMovieScale) {
    auto player = OpenPlayer("v.mov", 2);
    // The last column is the limited percentage of 255, rounded down: 50 gives 127.5 and so 127, 1
    // gives 2.55 and so 2.
    struct Case {
        long in, stored, movie;
    } cases[] = {{100, 100, 255}, {50, 50, 127}, {101, 100, 255}, {-5, 0, 0}, {1, 1, 2}};
    for (const Case& c : cases) {
        player->SetVolume(c.in);
        EXPECT_EQ(player->GetVolume(), c.stored);
        EXPECT_EQ(player->GetMovieVolume(), c.movie);
    }
    player->SetPan(140);
    EXPECT_EQ(player->GetPan(), 100);
}

TEST_F(QTMovieTest, TheElementsVolumeActionsReachThePlayer) {
    WriteMovie("e.mov", TestSpec(64, 40, 3, false));
    TScene* scene = NewScene();
    VLMovie movie("e.mov", 0, 0, 0, scene);
    movie.Load();
    long v = 40;
    movie.DoAction("set volume", &v);
    // 40 - 15 = 25 must reach the player. The pan below ends at 80 because it starts from the
    // middle, 50.
    movie.AdjustVolume(-15);
    EXPECT_EQ(movie.GetPlayer()->GetVolume(), 25);
    movie.AdjustPan(30);
    EXPECT_EQ(movie.GetPlayer()->GetPan(), 80);
}

TEST_F(QTMovieTest, DamagedAndTruncatedFilesFailToOpenAndNothingIsDrawn) {
    WriteMovie("good.mov", TestSpec(64, 40, 3, false));
    auto bytes = host::av::testing::FileBytes(fRoot + "Media/good.mov");
    WriteBytes("cut.mov", std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 3)));
    WriteBytes("noise.mov", std::vector<uint8_t>(3000, 0x61));
    for (const char* name : {"cut.mov", "noise.mov"}) {
        SCOPED_TRACE(name);
        TScene* scene = NewScene();
        VLMovie movie(name, 0, 0, 0, scene);
        // Play comes without a Load before it, so the failed load has to be handled within Play,
        // leaving no buffer behind.
        movie.Play();
        EXPECT_FALSE(movie.IsLoaded());
        EXPECT_EQ(movie.GetBuffer(), nullptr);
        EXPECT_EQ(testsupport::LastDiagnostic(), std::string("VLMovie: Could not load movie '") + name + "'");
    }
}

TEST_F(QTMovieTest, AFailedStartUpShowsItsBoxAndNoMovieOpens) {
    // Shut down first, so that the next start-up does its work again and can meet the simulated
    // failure.
    QuickTimeShutdown();
    host::SetComponentFailure(host::Component::kQuickTime, true);
    EXPECT_EQ(QuickTimeStartup(), 0);
    const auto& boxes = host::headless::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "QT Initialize failure");
    WriteMovie("s.mov", TestSpec(64, 40, 3, false));
    TQTMovie player(&fTarget, 0, 0, false);
    EXPECT_EQ(player.Open("s.mov", kLocationMedia), 0);
    // Switched off again so that the simulated failure does not outlast this test.
    host::SetComponentFailure(host::Component::kQuickTime, false);
}

} // namespace

namespace {

intptr_t QuietWindow(host::Window*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// A QuickTime movie with sound, on the headless device that plays by the virtual clock.
class QTSoundTest : public QTMovieTest {
protected:
    void SetUp() override {
        QTMovieTest::SetUp();
        host::headless::ResetAudio();
        // Set before the shared sound object is created. The device runs at twice the 11025 Hz of
        // the movies' sound.
        host::headless::SetAudioDeviceFormat(22050, 2);
        CreateGlobalDirectSound(host::CreateWindow("movie sound", QuietWindow, 640, 480));
        ASSERT_TRUE(GlobalDirectSoundExists());
    }
    void TearDown() override {
        // The player goes first, while the shared sound object that its sound plays through still
        // exists. The rest is undone in the reverse order of SetUp.
        fPlayer.reset();
        ReleaseGlobalDirectSound();
        host::headless::ResetAudio();
        QTMovieTest::TearDown();
    }
    TQTMovie& OpenWithSound(const char* name, int frames, int soundMs) {
        auto spec = TestSpec(64, 40, frames, false);
        spec.soundRate = 11025;
        // 2000 ms gives 22050 samples; 500 ms gives 5512, the half sample being dropped by the
        // integer division.
        spec.sound = host::av::testing::TestTone(11025 * soundMs / 1000, 1);
        WriteMovie(name, spec);
        fPlayer = std::make_unique<TQTMovie>(&fTarget, 0, 0, false);
        EXPECT_EQ(fPlayer->Open(name, kLocationMedia), 1);
        return *fPlayer;
    }
    std::unique_ptr<TQTMovie> fPlayer;
};

TEST_F(QTSoundTest, TheSoundPlaysOnTheMixerAndItsPositionTimesTheMovie) {
    TQTMovie& player = OpenWithSound("s.mov", 20, 2000);
    ASSERT_NE(player.GetSound(), nullptr);
    player.Play(0);
    EXPECT_TRUE(player.IsTimedBySound());
    EXPECT_TRUE(player.GetSound()->IsPlaying());
    host::headless::AdvanceClock(350);
    player.Idle();
    EXPECT_EQ(player.GetPosition(), 4);
    EXPECT_EQ(FrameInBuffer(&fTarget), 3);
    // Paused, the sound stops and the picture holds.
    player.Pause();
    EXPECT_TRUE(player.GetSound()->IsPaused());
    host::headless::AdvanceClock(1000);
    player.Idle();
    EXPECT_EQ(player.GetPosition(), 4);
    player.Resume(0);
    // The paused second does not count: 350 + 100 = 450 ms, the fifth frame.
    host::headless::AdvanceClock(100);
    player.Idle();
    EXPECT_EQ(player.GetPosition(), 5);
    // The sound left the device: not silence.
    bool sound = false;
    for (int16_t v : host::headless::AudioOutput())
        sound = sound || v != 0;
    EXPECT_TRUE(sound);
}

TEST_F(QTSoundTest, AfterAShortSoundTheClockTimesTheRest) {
    TQTMovie& player = OpenWithSound("short.mov", 20, 500);
    player.Play(0);
    // Small steps let Idle run across the sound's end at 500 ms. The clock must then carry on from
    // the same place: 800 ms is position 9, and the twelve steps further down reach 2000 ms, the
    // end of the twentieth frame.
    for (int i = 0; i < 8; ++i) {
        host::headless::AdvanceClock(100);
        player.Idle();
    }
    EXPECT_FALSE(player.IsTimedBySound());
    EXPECT_EQ(player.GetPosition(), 9);
    for (int i = 0; i < 12; ++i) {
        host::headless::AdvanceClock(100);
        player.Idle();
    }
    EXPECT_TRUE(player.IsStopped());
}

TEST_F(QTSoundTest, ALoopRewindsTheSoundWithThePicture) {
    TQTMovie& player = OpenWithSound("loop.mov", 5, 500);
    player.Play(1);
    for (int i = 0; i < 5; ++i) {
        host::headless::AdvanceClock(100);
        player.Idle();
    }
    // One more pass without moving the clock lets the rewind finish, while nothing of the second
    // round has played yet.
    player.Idle();
    EXPECT_EQ(player.GetPosition(), 1);
    EXPECT_TRUE(player.IsTimedBySound());
    host::headless::AdvanceClock(200);
    player.Idle();
    EXPECT_EQ(player.GetPosition(), 3);
}

} // namespace

namespace {

TEST_F(QTSoundTest, AMovieOfSoundAloneReportsFrameOneAndEndsWithItsSound) {
    // Only sound is set, about half a second of it, so there is no picture to count and the
    // position has to stay at 1 until the end.
    samplemedia::MovieSpec spec;
    spec.soundRate = 11025;
    spec.sound = host::av::testing::TestTone(11025 / 2, 1);
    WriteMovie("sound.mov", spec);
    fPlayer = std::make_unique<TQTMovie>(&fTarget, 0, 0, false);
    ASSERT_EQ(fPlayer->Open("sound.mov", kLocationMedia), 1);
    fPlayer->Play(0);
    EXPECT_EQ(fPlayer->GetPosition(), 1);
    EXPECT_TRUE(fPlayer->IsTimedBySound());
    host::headless::AdvanceClock(300);
    fPlayer->Idle();
    EXPECT_EQ(fPlayer->GetPosition(), 1);
    EXPECT_FALSE(fPlayer->IsStopped());
    for (int i = 0; i < 5; ++i) {
        host::headless::AdvanceClock(100);
        fPlayer->Idle();
    }
    EXPECT_TRUE(fPlayer->IsStopped());
}

} // namespace

/*
 * Runs the MCI player, alone and behind a movie element, against a headless host whose clock the
 * tests move by hand. The test movies show a frame for 100 ms, so a position follows from the time
 * advanced: 250 ms gives frame 2. The end of a play takes two steps, a position query in which the
 * device posts its notification and a Pump that delivers it to the player's window.
 */
#include "engine/media/mci_movie.h"

#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/stage_test_support.h"
#include "engine/display/window.h"
#include "engine/media/movie.h"
#include "engine/media/movie_test_support.h"
#include "engine/media/sound_player.h"
#include "host/av/av_test_support.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/headless/headless_audio.h"
#include "host/input.h"
#include "host/window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using host::av::testing::TestSpec;

using movietest::StageMovieTest;

class MCIMovieTest : public StageMovieTest {
protected:
    TMCIMovie* NewPlayer() {
        fWindows.push_back(
            std::make_unique<TChildWin>(stage->GetWindow(), long(kWS_CHILD), "", 20, 30, 100, 100, 0));
        fPlayers.push_back(std::make_unique<TMCIMovie>(fWindows.back().get()));
        return fPlayers.back().get();
    }
    void TearDown() override {
        // Players go before their windows because a player's destructor still uses its window.
        fPlayers.clear();
        fWindows.clear();
        StageMovieTest::TearDown();
    }
    std::vector<std::unique_ptr<TChildWin>> fWindows;
    std::vector<std::unique_ptr<TMCIMovie>> fPlayers;
};

TEST_F(MCIMovieTest, PlaysInItsChildWindowAndEndsByTheDevicesNotification) {
    Write("a.avi", 5);
    TMCIMovie* player = NewPlayer();
    ASSERT_EQ(player->Open("a.avi", kLocationMedia), 1);
    long w = 0, h = 0;
    player->GetSize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 40);
    player->PreRoll();
    player->Play(0);
    EXPECT_TRUE(host::IsWindowVisible(fWindows[0]->GetHandle()));
    EXPECT_EQ(TMCIMovie::Current(), player);
    Advance(250);
    EXPECT_EQ(player->GetPosition(), 2);
    EXPECT_EQ(ScreenFrame(20, 30, 64, 40), 2); // the device drew into the child window
    // This makes 550 ms in all, past the 500 ms that five frames last.
    Advance(300);
    player->GetPosition(); // the device sees its end and posts the notification
    // The state changes in Notify, which runs when the message is delivered, so the player still
    // counts as playing here.
    EXPECT_FALSE(player->IsStopped());
    Pump();
    EXPECT_TRUE(player->IsStopped());
    EXPECT_EQ(player->GetDevice(), 0u);
    EXPECT_FALSE(host::IsWindowVisible(fWindows[0]->GetHandle()));
    EXPECT_EQ(TMCIMovie::Current(), nullptr);
    EXPECT_EQ(mci::OpenDevices(), 0);
}

TEST_F(MCIMovieTest, ALoopingMovieReopensTheDeviceEachTimeItCompletes) {
    Write("l.avi", 3);
    TMCIMovie* player = NewPlayer();
    ASSERT_EQ(player->Open("l.avi", kLocationMedia), 1);
    player->Play(1);
    const mci::DeviceId first = player->GetDevice();
    // Three frames last 300 ms, so 400 ms is past the end.
    Advance(400);
    player->GetPosition();
    Pump();
    EXPECT_FALSE(player->IsStopped());
    EXPECT_NE(player->GetDevice(), 0u);
    // A new id shows that the device was closed and opened again, not just rewound; the count
    // below shows that the old one did not stay open.
    EXPECT_NE(player->GetDevice(), first);
    EXPECT_EQ(player->GetPosition(), 0);
    EXPECT_EQ(mci::OpenDevices(), 1);
}

TEST_F(MCIMovieTest, OneAtATime) {
    Write("a.avi", 20);
    Write("b.avi", 20);
    TMCIMovie* a = NewPlayer();
    TMCIMovie* b = NewPlayer();
    ASSERT_EQ(a->Open("a.avi", kLocationMedia), 1);
    ASSERT_EQ(b->Open("b.avi", kLocationMedia), 1);
    a->Play(0);
    // Both devices are open by now; starting b calls a's Stop, which closes a's device and sets
    // its id to 0.
    b->Play(0);
    EXPECT_TRUE(a->IsStopped());
    EXPECT_EQ(a->GetDevice(), 0u);
    EXPECT_FALSE(b->IsStopped());
    EXPECT_EQ(TMCIMovie::Current(), b);
}

TEST_F(MCIMovieTest, UnpauseGoesOnFromThePausedFrame) {
    Write("p.avi", 30);
    TMCIMovie* player = NewPlayer();
    ASSERT_EQ(player->Open("p.avi", kLocationMedia), 1);
    player->Resume(0); // no pause before: nothing
    player->Play(0);
    Advance(300);
    player->Pause();
    EXPECT_EQ(player->GetPosition(), 3);
    // A second passes without a new frame, and after Resume 200 ms add two: 3 + 2 = 5.
    Advance(1000);
    EXPECT_EQ(player->GetPosition(), 3);
    EXPECT_FALSE(player->IsStopped());
    player->Resume(0);
    Advance(200);
    EXPECT_EQ(player->GetPosition(), 5);
    Pump(); // the pause's aborted play is only reported
    EXPECT_FALSE(player->IsStopped());
}

TEST_F(MCIMovieTest, LoadAllOnlyReportsAndVolumeDoesNothing) {
    Write("v.avi", 3);
    TMCIMovie* player = NewPlayer();
    ASSERT_EQ(player->Open("v.avi", kLocationMedia), 1);
    player->Load();
    EXPECT_EQ(testsupport::LastDiagnostic(), "TMCIMovie: Load not yet implemented");
    player->SetVolume(10);
    EXPECT_EQ(player->GetVolume(), 0);
}

TEST_F(MCIMovieTest, TheMovieElementPlaysAnMCIMovieOnScreenAndHidesAtItsEnd) {
    Write("e.avi", 4);
    TScene scene(TRect(0, 0, 640, 480));
    VLMovie movie("e.avi", 40, 50, long(k_MCI), &scene);
    EXPECT_TRUE(movie.IsOnScreen());
    movie.Play();
    ASSERT_TRUE(movie.IsPlaying());
    auto* player = dynamic_cast<TMCIMovie*>(movie.GetPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(stage->IsProtected());
    EXPECT_EQ(stage->GetProtectedRect(), TRect(40, 50, 64, 40)); // the window took the movie's size
    // Four frames last 400 ms, and the end may take a further round: Idle asks for the position,
    // Pump delivers the notification and the next Idle sees the stopped player. The limit of six
    // makes a movie that does not end fail the test instead of hanging it.
    for (int i = 0; i < 6 && movie.IsPlaying(); ++i) {
        Advance(100);
        movie.Idle();
        Pump();
    }
    movie.Idle();
    EXPECT_FALSE(movie.IsPlaying());
    // Without k_DontHide and k_DontDispose the end both hides the movie and unloads it.
    EXPECT_FALSE(movie.IsLoaded());
    EXPECT_FALSE(stage->IsProtected());
}

TEST_F(MCIMovieTest, AFileTheDeviceCannotOpenFailsOpen) {
    // A failed Open calls DebugPause before it returns, so the key presses have to be scheduled
    // ahead of it.
    host::headless::ScheduleKeyState(host::Milliseconds() + 300, host::kVK_CONTROL, true);
    host::headless::ScheduleKeyState(host::Milliseconds() + 300, 'R', true);
    TMCIMovie* player = NewPlayer();
    EXPECT_EQ(player->Open("missing.avi", kLocationMedia), 0);
    bool reported = false;
    for (const auto& line : testsupport::DiagnosticLines())
        reported = reported || line == "*****TMCIMovie: AVIOpen Failed***";
    EXPECT_TRUE(reported);
}

intptr_t QuietWindow(host::Window*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

TEST_F(MCIMovieTest, TheSoundPlaysThroughOurMixerAndTheSharedSoundObjectStays) {
    host::headless::ResetAudio();
    host::headless::SetAudioDeviceFormat(22050, 1);
    CreateGlobalDirectSound(host::CreateWindow("mci sound", QuietWindow, 640, 480));
    ASSERT_TRUE(GlobalDirectSoundExists());
    auto spec = TestSpec(64, 40, 20, true);
    // This differs from the 22050 set for the audio device, so the test covers unequal rates.
    spec.soundRate = 11025;
    spec.sound = host::av::testing::TestTone(22050, 1);
    ASSERT_TRUE(host::av::testing::WriteTestMovie(fRoot + "Media/s.avi", spec));
    TMCIMovie* player = NewPlayer();
    ASSERT_EQ(player->Open("s.avi", kLocationMedia), 1);
    player->Play(0);
    EXPECT_TRUE(GlobalDirectSoundExists());
    Advance(300);
    EXPECT_EQ(player->GetPosition(), 3);
    EXPECT_TRUE(mci::IsSoundPlaying(player->GetDevice()));
    bool sound = false;
    for (int16_t v : host::headless::AudioOutput())
        sound = sound || v != 0;
    EXPECT_TRUE(sound);
    player->Stop();
    EXPECT_TRUE(GlobalDirectSoundExists());
    // The player goes while the sound object still exists; TearDown then finds the list empty.
    fPlayers.clear();
    ReleaseGlobalDirectSound();
    host::headless::ResetAudio();
}

} // namespace

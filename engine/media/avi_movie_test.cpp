/*
 * Plays small generated AVI files on the headless host and checks which frame ends up in the
 * target buffer. A test writes a file, opens it in a player, starts it, then moves a virtual clock
 * and gives the player an idle pass, so timing is exact and nothing waits. The generated movies
 * run at ten frames a second, so 100 ms is one frame. Besides the buffer, the tests read the
 * player's counters and the diagnostic lines it reports.
 */
#include "engine/media/avi_movie.h"

#include "engine/display/palette.h"
#include "engine/display/pixel_test_support.h"
#include "engine/media/movie_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace host::av::testing;
using movietest::FrameInBuffer;
using movietest::MovieTest;

// Compares whole lines against every diagnostic kept so far, so a line still counts when later
// ones have followed it.
bool Reported(const std::string& line) {
    for (const auto& l : testsupport::DiagnosticLines())
        if (l == line)
            return true;
    return false;
}

// The target buffer belongs to the fixture and so outlives the players, which are locals of the
// tests and hold a pointer to it.
class AviMovieTest : public MovieTest {
protected:
    std::unique_ptr<TMovie> OpenAvi(const char* name, int frames, uint32_t flags = 0) {
        WriteMovie(name, TestSpec(64, 40, frames, true));
        return OpenExisting(name, flags);
    }
    // A failed open is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the caller gets the player either way.
    std::unique_ptr<TMovie> OpenExisting(const char* name, uint32_t flags = 0) {
        auto player = std::make_unique<TMovie>(&fTarget);
        player->SetFlags(flags);
        EXPECT_EQ(player->Open(name, kLocationMedia), 1);
        return player;
    }
    // Moving the clock alone changes nothing in the player: it looks at the time in Idle, so one
    // call is one idle pass however large the step.
    void Advance(TMovie& player, uint32_t ms) {
        host::headless::AdvanceClock(ms);
        player.Idle();
    }
    TBuffer fTarget;
};

TEST_F(AviMovieTest, FramesFollowTheClockAndALateMovieCatchesUp) {
    auto player = OpenAvi("a.avi", 12);
    EXPECT_TRUE(player->IsVideoOnly());
    long w = 0, h = 0;
    player->GetSize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 40);
    player->Play(0);
    EXPECT_EQ(FrameInBuffer(&fTarget), 0);
    Advance(*player, 50);
    EXPECT_EQ(player->GetPosition(), 0); // not due yet
    Advance(*player, 50);
    EXPECT_EQ(player->GetPosition(), 1);
    EXPECT_EQ(FrameInBuffer(&fTarget), 1);
    // The clock now stands at 400 ms, which makes frame 4 due while frame 1 is showing: three
    // frames to catch up.
    Advance(*player, 300);
    EXPECT_EQ(testsupport::LastDiagnostic(), "Catching up by 3 frames");
    EXPECT_EQ(player->GetPosition(), 4);
    EXPECT_EQ(FrameInBuffer(&fTarget), 4);
    // The two are frames 1 and 4; frame 0, shown by Play itself, is not in the count.
    EXPECT_EQ(player->GetFramesDrawn(), 2); // only the newest frame was drawn
}

// The clock is not moved here at all: with the flag set, each idle pass goes on by exactly one
// frame.
TEST_F(AviMovieTest, PlayAllFramesShowsEveryFrameWhateverTheClock) {
    auto player = OpenAvi("all.avi", 5, k_PlayAllFrames);
    player->Play(0);
    for (int f = 1; f < 5; ++f) {
        player->Idle();
        EXPECT_EQ(FrameInBuffer(&fTarget), f);
    }
}

// Three frames last 300 ms, so the third step reaches the end. The report counts frames 1 and 2,
// then position and count return to zero and the clock starts afresh: 100 ms later frame 1 is due
// again.
TEST_F(AviMovieTest, ALoopReportsItsStatisticsAndStartsAgain) {
    auto player = OpenAvi("loop.avi", 3);
    player->Play(1);
    Advance(*player, 100);
    Advance(*player, 100);
    Advance(*player, 100);
    EXPECT_TRUE(Reported("played 2, 100 percent skipped myfault 0 / 2"));
    EXPECT_FALSE(player->IsStopped());
    EXPECT_EQ(player->GetPosition(), 0);
    EXPECT_EQ(player->GetFramesDrawn(), 0);
    Advance(*player, 100);
    EXPECT_EQ(FrameInBuffer(&fTarget), 1);
    // Without the loop flag the end stops the movie.
    auto once = OpenAvi("once.avi", 1);
    once->Play(0);
    Advance(*once, 100);
    EXPECT_TRUE(Reported("played 0, 0 percent skipped myfault 0 / 0"));
    EXPECT_TRUE(once->IsStopped());
}

// The pauses last 1000, 2000 and 3000 ms, and after each the movie runs 100 ms more, giving frames
// 2, 3 and 4. Were an earlier pause taken off again by a later resume, the position would fall
// behind.
TEST_F(AviMovieTest, EachResumeMovesTheClockByThatPauseOnly) {
    auto player = OpenAvi("p.avi", 20);
    player->Play(0);
    Advance(*player, 100);
    for (int round = 0; round < 3; ++round) {
        player->Pause();
        Advance(*player, 1000 * (round + 1));
        player->Resume(0);
        Advance(*player, 100);
        EXPECT_EQ(player->GetPosition(), 2 + round);
    }
    // A resume that shifted the clock without a pause would spoil the sum: 500 ms of actual play
    // make frame 5.
    player->Resume(0); // not paused: nothing changes
    Advance(*player, 100);
    EXPECT_EQ(player->GetPosition(), 5);
}

TEST_F(AviMovieTest, StopRewindsAndTheNextPlayStartsAtTheFirstFrame) {
    auto player = OpenAvi("s.avi", 10);
    player->Play(0);
    Advance(*player, 500);
    player->Stop();
    EXPECT_TRUE(player->IsStopped());
    EXPECT_EQ(player->GetPosition(), 0);
    player->Play(0);
    EXPECT_EQ(FrameInBuffer(&fTarget), 0);
}

// The file has nine frames with a key frame at every fourth, so a jump to frame 6 has to begin at
// key frame 4. Skipping a delta would leave pixels of an older picture in the buffer.
TEST_F(AviMovieTest, RunLengthModeOnAPaletteScreenAppliesTheDeltasSinceTheKeyFrame) {
    ScopedScreenFormat screen(1, false);
    TPalette palette;
    std::vector<uint8_t> quads;
    // A grey ramp: index i has the colour (i, i, i), so each index can be told from its colour.
    for (int i = 0; i < 256; ++i)
        quads.insert(quads.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    palette.SetFromRGBQuads(quads.data(), 256);
    gCurrentPalette = &palette;
    WriteBytes("r.avi", BuildRLE8Avi(64, 16, 9, 4));
    auto player = OpenExisting("r.avi");
    EXPECT_TRUE(player->IsRLEMode());
    player->Play(0);
    EXPECT_EQ(FrameInBuffer(&fTarget, &palette), 0);
    Advance(*player, 600); // frame 6: frames 4 and 5 are applied first
    EXPECT_EQ(FrameInBuffer(&fTarget, &palette), 6);
    const std::vector<uint8_t> expected = RLE8Frame(6, 64, 16);
    fTarget.Lock();
    const auto* bits = static_cast<const uint8_t*>(fTarget.GetBits());
    // One column is compared in all 16 rows. The buffer is stepped by its own row length, which
    // need not equal the width, while the expected picture is packed at 64 bytes a row.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(bits[y * fTarget.GetRowBytes() + 3], expected[size_t(y) * 64 + 3]);
    fTarget.Unlock();
    Advance(*player, 100);
    EXPECT_EQ(FrameInBuffer(&fTarget, &palette), 7);
    // The palette is local to this test, so the global pointer must be cleared before it goes out
    // of scope.
    gCurrentPalette = nullptr;
}

// The same kind of file without the palette screen: run-length mode stays off and frame 7 still
// comes out right after a jump from frame 0.
TEST_F(AviMovieTest, RunLengthFramesOnADeeperScreenAreDecodedWhole) {
    WriteBytes("r16.avi", BuildRLE8Avi(64, 16, 9, 4));
    auto player = OpenExisting("r16.avi");
    EXPECT_FALSE(player->IsRLEMode());
    player->Play(0);
    Advance(*player, 700);
    EXPECT_EQ(FrameInBuffer(&fTarget), 7);
}

// Both files must still open and play their picture; an unsuitable sound format costs the sound,
// not the movie. The number closing the diagnostic is the format size found, 18.
TEST_F(AviMovieTest, OnlyA16ByteAudioFormatIsTakenAndOneStreamIsVideoOnly) {
    const std::vector<std::vector<uint8_t>> sound(9, std::vector<uint8_t>(2204, 0));
    WriteBytes("one.avi", BuildRLE8Avi(64, 16, 9, 4));
    WriteBytes("odd.avi", BuildRLE8Avi(64, 16, 9, 4, sound, WaveFormat(11025, 1, 16, 18)));
    auto one = OpenExisting("one.avi");
    EXPECT_TRUE(one->IsVideoOnly());
    EXPECT_EQ(one->GetAudioStream(), nullptr);
    auto odd = OpenExisting("odd.avi");
    EXPECT_TRUE(odd->IsVideoOnly());
    EXPECT_TRUE(Reported("Waveformat from audio stream is not PCMWAVEFORMAT in file : " + fRoot +
                         "Media\\odd.avi 18"));
}

// Both files expect 2204 but reach it differently: the first from its own suggested size, the
// second, whose size is 0, by calculation. A tenth of 22050 is 2205, cut down to a multiple of the
// 2-byte sample.
TEST_F(AviMovieTest, AudioUnitsWithoutASuggestedSizeAreATenthOfASecond) {
    const std::vector<std::vector<uint8_t>> sound(9, std::vector<uint8_t>(2204, 0));
    auto bytes = BuildRLE8Avi(64, 16, 9, 4, sound, WaveFormat(11025, 1, 16));
    WriteBytes("u.avi", bytes);
    auto player = OpenExisting("u.avi");
    ASSERT_NE(player->GetAudioStream(), nullptr);
    EXPECT_EQ(player->AudioUnitBytes(), 2204u); // the file's own
    WriteBytes("z.avi", BuildRLE8Avi(64, 16, 9, 4, sound, WaveFormat(11025, 1, 16), 0));
    auto zero = OpenExisting("z.avi");
    ASSERT_NE(zero->GetAudioStream(), nullptr);
    EXPECT_EQ(zero->AudioUnitBytes(), 2204u); // 22050 bytes a second: a tenth, in whole samples
}

// There is no window to draw in, yet after 400 ms and a stop the buffer must hold frame 4, not the
// first frame.
TEST_F(AviMovieTest, ADirectMovieLeavesItsLastFrameInTheBuffer) {
    WriteMovie("d.avi", TestSpec(64, 40, 10, true));
    TDirectMovie player(&fTarget, nullptr, 10, 10);
    ASSERT_EQ(player.Open("d.avi", kLocationMedia), 1);
    player.Play(0);
    Advance(player, 300);
    Advance(player, 100);
    player.Stop();
    EXPECT_EQ(FrameInBuffer(&fTarget), 4);
}

// A file cut to its first 100 bytes and a missing file both make Open answer 0, and neither may
// leave a movie counted as open. The movie element given the same cut file must come through Play
// unloaded.
TEST_F(AviMovieTest, DamagedFilesFailToOpenWithTheDiagnostic) {
    ResumeSoon();
    WriteMovie("g.avi", TestSpec(64, 40, 3, true));
    auto bytes = FileBytes(fRoot + "Media/g.avi");
    WriteBytes("cut.avi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    TMovie player(&fTarget);
    EXPECT_EQ(player.Open("cut.avi", kLocationMedia), 0);
    EXPECT_TRUE(Reported("LoadTheMovie Failed in AVIFileOpen on file " + fRoot + "Media\\cut.avi"));
    EXPECT_EQ(player.Open("none.avi", kLocationMedia), 0);
    EXPECT_EQ(TMovie::OpenMovies(), 0);
    TScene* scene = NewScene();
    VLMovie movie("cut.avi", 0, 0, 0, scene);
    movie.Play();
    EXPECT_FALSE(movie.IsLoaded());
}

} // namespace

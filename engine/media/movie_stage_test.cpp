// Movies that draw straight into the stage's window: the direct QuickTime and AVI players.
#include "engine/core/scene.h"
#include "engine/media/avi_movie.h"
#include "engine/media/movie.h"
#include "engine/media/movie_test_support.h"
#include "engine/media/qt_movie.h"

#include <gtest/gtest.h>

namespace {

using movietest::FrameInBuffer;
using movietest::StageMovieTest;

// The movie is written with 100 ms frames numbered from 0, so 250 ms in, frame 2 is due. Five
// frames end at 500 ms; the second advance reaches 550 ms, past the end, and the stage's
// protection must go with the movie.
TEST_F(StageMovieTest, ADirectQuickTimeMovieDrawsAtItsPlaceAndProtectsItsOwnRectangle) {
    Write("d.mov", 5, false);
    TScene scene(TRect(0, 0, 640, 480));
    VLMovie movie("d.mov", 40, 50, long(k_Direct), &scene);
    ASSERT_TRUE(movie.IsOnScreen());
    movie.Play();
    ASSERT_TRUE(movie.IsPlaying());
    EXPECT_EQ(stage->GetProtectedRect(), TRect(40, 50, 64, 40));
    EXPECT_EQ(ScreenFrame(40, 50, 64, 40), 0);
    Advance(250);
    movie.Idle();
    EXPECT_EQ(ScreenFrame(40, 50, 64, 40), 2);
    Advance(300);
    movie.Idle();
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_FALSE(stage->IsProtected());
}

// At 300 ms frame 3 is on the screen. Because of k_DontHide, Stop leaves the movie loaded, and its
// buffer must hold that same frame even though playback drew into the window.
TEST_F(StageMovieTest, ADirectAviMovieDrawsIntoTheWindowAndKeepsItsLastFrame) {
    Write("d.avi", 10);
    TScene scene(TRect(0, 0, 640, 480));
    VLMovie movie("d.avi", 100, 60, long(k_Direct | k_DontHide), &scene);
    movie.Play();
    ASSERT_TRUE(movie.IsPlaying());
    EXPECT_EQ(stage->GetProtectedRect(), TRect(100, 60, 64, 40));
    Advance(300);
    movie.Idle();
    EXPECT_EQ(ScreenFrame(100, 60, 64, 40), 3);
    movie.Stop();
    EXPECT_TRUE(movie.IsLoaded());
    EXPECT_EQ(FrameInBuffer(movie.GetBuffer()), 3);
}

} // namespace

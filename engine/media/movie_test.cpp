/*
 * Checks the movie element against small written movies on a clock that moves only when a test
 * steps it. Recorders bound to the element's triggers log which scripts ran and in what order, and
 * TakeLog hands over the entries since it was last called. Pixel checks read the number stamped in
 * each frame, counted from 0, while GetLastFrame counts from 1.
 */
#include "engine/media/movie.h"

#include "engine/display/sprite.h"
#include "engine/media/avi_movie.h"
#include "engine/media/movie_test_support.h"
#include "engine/media/qt_movie.h"

#include <gtest/gtest.h>

namespace {

using host::av::testing::TestSpec;
using movietest::FrameInBuffer;
using movietest::MovieTest;

// None of these files is written, so the choice must rest on name and flags alone. The extension
// counts in either case, but only after a dot and at the very end of the name. k_Direct changes
// the player for AVI names; a .mov name keeps the QuickTime player.
TEST_F(MovieTest, TheFileNameAndFlagsChooseThePlayer) {
    struct Case {
        const char* file;
        uint32_t flags;
        bool quickTime;
        const char* player;
    } cases[] = {
        {"a.mov", 0, true, "qt"},        {"B.MOV", 0, true, "qt"},       {"c.Qt", 0, true, "qt"},
        {"qt", 0, false, "avi"},         {"v", 0, false, "avi"},         {"d.avi", 0, false, "avi"},
        {"e.mp4", 0, false, "avi"},      {"f.mov.bak", 0, false, "avi"}, {"g.AVI", k_Direct, false, "direct"},
        {"h.mov", k_Direct, true, "qt"},
    };
    TScene* scene = NewScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(VLMovie::IsQuickTimeFile(c.file), c.quickTime);
        VLMovie movie(c.file, 0, 0, long(c.flags), scene);
        TBaseMovie* player = movie.CreatePlayer();
        ASSERT_NE(player, nullptr);
        const std::string kind = dynamic_cast<TQTMovie*>(player)       ? "qt"
                                 : dynamic_cast<TDirectMovie*>(player) ? "direct"
                                 : dynamic_cast<TMovie*>(player)       ? "avi"
                                                                       : "?";
        EXPECT_EQ(kind, c.player);
        // The player belongs to the caller of CreatePlayer, so the test deletes it.
        delete player;
    }
    VLMovie all("x.avi", 0, 0, long(k_PlayAllFrames), scene);
    TBaseMovie* player = all.CreatePlayer();
    // The element's flags must reach the player it creates.
    EXPECT_TRUE(player->GetFlags() & k_PlayAllFrames);
    delete player;
}

TEST_F(MovieTest, AMovieThatEndsRunsDoneOnceHidesAndUnloads) {
    WriteMovie("Intro/a.mov", TestSpec(64, 40, 5, false));
    TScene* scene = NewScene();
    VLMovie movie("Intro\\a.mov", 10, 20, long(k_Opaque), scene);
    BindMovieScripts(&movie, "m");
    movie.Play();
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m load", "m show", "m play"}));
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_TRUE(movie.GetFlags() & k_WantsIdle);
    TRect bounds;
    movie.GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(10, 20, 64, 40));
    EXPECT_EQ(FrameInBuffer(movie.GetBuffer()), 0);
    // Emptied so that the count below covers just the next step, which must invalidate the stage
    // once.
    fStage.fInvalid.clear();
    Step(&movie, 150);
    // At 150 ms the second frame is due: position 2, stamped number 1.
    EXPECT_EQ(movie.GetLastFrame(), 2);
    EXPECT_EQ(FrameInBuffer(movie.GetBuffer()), 1);
    EXPECT_EQ(fStage.fInvalid.size(), 1u);
    // 400 ms in total: the fifth and last frame is due, and the movie runs on until 500 ms, so no
    // end script may run yet.
    Step(&movie, 250);
    EXPECT_EQ(FrameInBuffer(movie.GetBuffer()), 4);
    EXPECT_TRUE(TakeLog().empty());
    Step(&movie, 200);
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m hide", "m unload", "m done"}));
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsLoaded());
    EXPECT_FALSE(movie.GetFlags() & k_WantsIdle);
    // Idle passes and a Stop after the end must not run the done script a second time.
    Step(&movie, 200);
    movie.Stop(); // not playing: nothing runs
    EXPECT_TRUE(TakeLog().empty());
    // The next play opens the file again.
    movie.Play();
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m load", "m show", "m play"}));
}

TEST_F(MovieTest, DontHideKeepsTheLastFrameLoadedAndShown) {
    WriteMovie("b.mov", TestSpec(64, 40, 3, false));
    TScene* scene = NewScene();
    VLMovie movie("b.mov", 0, 0, long(k_DontHide), scene);
    BindMovieScripts(&movie, "m");
    movie.Play();
    TakeLog();
    // Three frames end at 300 ms, so this one step passes the end. With k_DontHide only the done
    // script runs, without hide or unload.
    Step(&movie, 400);
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m done"}));
    EXPECT_TRUE(movie.IsLoaded());
    EXPECT_TRUE(movie.IsVisible());
    EXPECT_EQ(FrameInBuffer(movie.GetBuffer()), 2);
}

TEST_F(MovieTest, StopKillAndUnload) {
    WriteMovie("c.mov", TestSpec(64, 40, 10, false));
    TScene* scene = NewScene();
    VLMovie movie("c.mov", 0, 0, 0, scene);
    BindMovieScripts(&movie, "m");
    movie.Play();
    TakeLog();
    // Kill stops and hides the element but runs neither the hide nor the done script, and the
    // movie stays loaded.
    movie.Kill();
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m kill"}));
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsVisible());
    EXPECT_TRUE(movie.IsLoaded());
    movie.Play();
    TakeLog();
    // Stop goes through the same three scripts, in the same order, as a movie that reaches its
    // end.
    movie.Stop();
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m hide", "m unload", "m done"}));
    movie.Play();
    TakeLog();
    // Unloading a playing movie kills it first, so the kill script comes before unload and done
    // does not run. The player and the buffer are both gone afterwards.
    movie.Unload();
    EXPECT_EQ(TakeLog(), (elementtest::Strings{"m kill", "m unload"}));
    EXPECT_EQ(movie.GetPlayer(), nullptr);
    EXPECT_EQ(movie.GetBuffer(), nullptr);
}

TEST_F(MovieTest, AMissingFileLeavesTheMovieUnloadedAndSilent) {
    TScene* scene = NewScene();
    VLMovie movie("missing.mov", 0, 0, 0, scene);
    BindMovieScripts(&movie, "m");
    movie.Play();
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLMovie: Could not load movie 'missing.mov'");
    EXPECT_FALSE(movie.IsLoaded());
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_TRUE(TakeLog().empty());
    long volume = 30;
    // The action still counts as handled (1) although there is no player to take the volume.
    EXPECT_EQ(movie.DoAction("set volume", &volume), 1);
    EXPECT_EQ(movie.DoAction("pause", nullptr), 1);
    EXPECT_TRUE(TakeLog().empty()); // no player: ignored
}

TEST_F(MovieTest, ActionsWithoutTheirParameterAreNotHandled) {
    TScene* scene = NewScene();
    VLMovie movie("x.mov", 0, 0, 0, scene);
    // A null parameter gives 0, not handled, for each action that needs a value.
    EXPECT_EQ(movie.DoAction("set path", nullptr), 0);
    EXPECT_EQ(movie.DoAction("set volume", nullptr), 0);
    EXPECT_EQ(movie.DoAction("set pan", nullptr), 0);
    // The element answers to the picture type as well as its own, but its tag is the movie type.
    EXPECT_TRUE(movie.IsType(FourCC("MOVI")));
    EXPECT_TRUE(movie.IsType(FourCC("PICT")));
    EXPECT_EQ(movie.GetTypeTag(), FourCC("MOVI"));
}

TEST_F(MovieTest, ThePathFollowsTheFramesUpAndBackDownAcrossALoop) {
    WriteMovie("p.mov", TestSpec(64, 40, 4, false));
    std::vector<TPoint> points;
    // Point i is (i * 10, 100 + i), so the element's position tells which point was applied last:
    // x = 30 means point 3.
    for (int i = 0; i < 8; ++i)
        points.push_back(TPoint{i * 10, 100 + i});
    TPath path(0, int32_t(points.size()), points.data());
    TScene* scene = NewScene();
    VLMovie movie("p.mov", 0, 0, long(k_Loop), scene);
    // The action takes the address of the path pointer, not the path itself.
    TPath* given = &path;
    EXPECT_EQ(movie.DoAction("set path", &given), 1);
    movie.Play();
    EXPECT_EQ(movie.GetLastFrame(), 1);
    Step(&movie, 250); // frame 3: the points of frames 2 and 3 were applied
    TRect b;
    movie.GetBounds(b);
    EXPECT_EQ(movie.GetLastFrame(), 3);
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(b.y, 103);
    Step(&movie, 100);
    EXPECT_EQ(movie.GetLastFrame(), 4);
    Step(&movie, 100); // the end: the movie rewinds
    // The clock stands still here; this extra pass lets the element take up the rewound position.
    Step(&movie, 0);
    EXPECT_EQ(movie.GetLastFrame(), 1);
    movie.GetBounds(b);
    EXPECT_EQ(b.x, 10); // down from 3 to 1: the last point applied is frame 1's
    EXPECT_EQ(b.y, 101);
    EXPECT_TRUE(movie.IsPlaying());
}

} // namespace

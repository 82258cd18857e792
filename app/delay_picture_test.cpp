/*
 * Checks the delayed picture against a clock that the tests set by hand, so no real time passes. A
 * test asks for the picture, moves the clock, runs the scene's idle pass and looks at visibility,
 * the idle list and the script log. The cases cover hiding, repeated asks, a delay of 0, a stopped
 * scene, unloading and the clock's wrap.
 */
#include "app/delay_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/elements/element_test_support.h"
#include "host/clock.h"
#include "host/headless/headless.h"

namespace {

using namespace elementtest;

class DelayPictureTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        WritePlanar("Media/Menu/caption.plr", 6, 4, [](int32_t, int32_t) { return 0xFFFF0000u; });
        fScene = NewScene();
        fScene->SetState(kScenePlaying);
    }
    GMDelayPicture* Caption(unsigned long delay) {
        auto* caption = new GMDelayPicture("Menu\\caption.plr", 10, 20, 0, delay, fScene, 0);
        fScripts.Bind(caption, "caption");
        return caption;
    }
    // The clock at start + ms, then the scene's idle pass.
    void IdleAt(uint32_t ms) {
        host::headless::SetClock(fStart + ms);
        fScene->Idle();
    }
    bool Idling(TMedium* m) { return fScene->GetIdleList()->FindNode(m) != nullptr; }
    // The log also holds a show that was followed by a hide, which visibility alone would miss.
    bool Shown() {
        Strings log = ScriptLog();
        return std::find(log.begin(), log.end(), "caption show") != log.end();
    }

    TScene* fScene = nullptr;
    // A member and not a constant, because the wrap test moves the start.
    uint32_t fStart = host::headless::kStartMilliseconds;
};

TEST_F(DelayPictureTest, HiddenBeforeTheDelayItIsNeverDrawn) {
    GMDelayPicture* caption = Caption(350);
    host::headless::SetClock(fStart);
    caption->Show();
    EXPECT_TRUE(caption->IsPending());
    EXPECT_TRUE(Idling(caption));
    EXPECT_FALSE(caption->IsVisible());
    IdleAt(100);
    host::headless::SetClock(fStart + 200);
    caption->Hide();
    EXPECT_FALSE(caption->IsPending());
    EXPECT_FALSE(Idling(caption));
    // The passes run well beyond 350, when the cancelled show would have been due.
    for (uint32_t t = 300; t <= 1000; t += 50)
        IdleAt(t);
    EXPECT_FALSE(caption->IsVisible());
    EXPECT_FALSE(Shown());
}

TEST_F(DelayPictureTest, RepeatedShowsKeepTheFirstDueTime) {
    GMDelayPicture* caption = Caption(350);
    // The last ask comes at 340. If asks restarted the wait, the due time would be 690 and the
    // pass at 350 would show nothing.
    for (uint32_t t = 0; t < 350; t += 10) {
        host::headless::SetClock(fStart + t);
        caption->Show();
        fScene->Idle();
        ASSERT_FALSE(caption->IsVisible()) << t;
    }
    IdleAt(350);
    EXPECT_TRUE(caption->IsVisible());
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(Idling(caption));
    EXPECT_FALSE(caption->GetFlags() & k_WantsIdle);
    // A shown caption stays shown, and asking again changes nothing.
    caption->Show();
    EXPECT_FALSE(caption->IsPending());
    IdleAt(2000);
    EXPECT_TRUE(caption->IsVisible());
}

// The ask just marks the picture as pending. At the next pass 0 ms have gone by, which already
// meets a delay of 0.
TEST_F(DelayPictureTest, DelayZeroShowsAtTheNextIdlePassNotAtTheCall) {
    GMDelayPicture* caption = Caption(0);
    host::headless::SetClock(fStart);
    caption->Show();
    EXPECT_FALSE(caption->IsVisible());
    fScene->Idle();
    EXPECT_TRUE(caption->IsVisible());
}

TEST_F(DelayPictureTest, AStoppedSceneKillsAPendingCaption) {
    GMDelayPicture* caption = Caption(350);
    // The scene plays again after its stop, so it must outlive it.
    fScene->SetFlags(k_DontDispose);
    host::headless::SetClock(fStart);
    caption->Show();
    IdleAt(100);
    fScene->Stop();
    IdleAt(200); // the stop completes
    EXPECT_FALSE(fScene->GetState() & kScenePlaying);
    // Playing again later does not bring the old caption back.
    fScene->SetState(kScenePlaying);
    // Past the old due time of 350, so a show still pending from before the stop would happen
    // here.
    IdleAt(400);
    IdleAt(1000);
    EXPECT_FALSE(caption->IsVisible());
    EXPECT_FALSE(caption->IsPending());
    EXPECT_FALSE(Shown());
}

TEST_F(DelayPictureTest, UnloadAndKillCancelAPendingShow) {
    for (bool kill : {false, true}) {
        GMDelayPicture* caption = Caption(100);
        host::headless::SetClock(fStart);
        caption->Show();
        if (kill)
            caption->Kill();
        else
            caption->Unload();
        EXPECT_FALSE(caption->IsPending()) << kill;
        EXPECT_FALSE(Idling(caption)) << kill;
        // Five times the delay, so a show that was still waiting would have come by now.
        IdleAt(500);
        EXPECT_FALSE(caption->IsVisible()) << kill;
        delete caption;
    }
}

TEST_F(DelayPictureTest, TheDelayRunsAcrossTheClocksWrap) {
    // Comparing the clock with the due time would show each of these at once; the second's due
    // time reads 0 and must still count as pending.
    for (uint32_t start : {0xFFFFFF00u, 0u - 350u, 0u - 1u}) {
        fStart = start;
        GMDelayPicture* caption = Caption(350);
        host::headless::SetClock(start);
        caption->Show();
        IdleAt(1);
        // One millisecond short of the delay it must still wait, and the pass at 350 must show it,
        // on either side of the wrap.
        IdleAt(349);
        EXPECT_FALSE(caption->IsVisible()) << start;
        IdleAt(350);
        EXPECT_TRUE(caption->IsVisible()) << start;
        delete caption;
    }
}

TEST_F(DelayPictureTest, TypeTag) {
    GMDelayPicture* caption = Caption(350);
    EXPECT_EQ(caption->GetTypeTag(), FourCC("GMdp"));
    EXPECT_TRUE(caption->IsType(FourCC("GMdp")));
    // The base picture's tag is accepted too, by way of the base class's check.
    EXPECT_TRUE(caption->IsType(FourCC("PICT")));
    EXPECT_FALSE(caption->IsType(FourCC("BUTN")));
}

} // namespace

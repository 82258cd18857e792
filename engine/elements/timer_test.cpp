#include "engine/elements/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/test_graphic.h"
#include "engine/core/test_support.h"
#include "host/clock.h"
#include "host/headless/headless.h"

namespace {

using Strings = std::vector<std::string>;

// Collects the scripts a timer runs, in order.
struct Recorder : TScriptable {
    long DoAction(TAction action, void*) override {
        seen.push_back(action.GetName());
        return 1;
    }
    Strings seen;
};

class TimerTest : public testsupport::SceneStageTest {
protected:
    void SetUp() override {
        SceneStageTest::SetUp();
        scene.SetState(kScenePlaying);
    }
    VLTimer* Make(unsigned long duration) {
        auto* timer = new VLTimer(duration, 0, &scene);
        for (const char* name : {"play", "done", "kill", "pause", "unpause"})
            timer->AddAction(name, &log, name);
        return timer;
    }
    // Moves the virtual clock to start + ms and runs the scene's idle pass.
    void IdleAt(uint32_t ms) {
        host::headless::SetClock(start + ms);
        scene.Idle();
    }
    bool Idling(VLTimer* t) { return scene.GetIdleList()->FindNode(t) != nullptr; }

    Recorder log; // outlives the scene, whose end kills its timers
    TScene scene;
    uint32_t start = host::headless::kStartMilliseconds;
};

TEST_F(TimerTest, EndsAtTheFirstIdlePassPastItsDurationAndLeavesTheIdleList) {
    VLTimer* t = Make(1000);
    EXPECT_FALSE(Idling(t));
    t->Play();
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_TRUE(Idling(t));
    EXPECT_TRUE(t->GetFlags() & k_WantsIdle);
    IdleAt(999);
    IdleAt(1000); // strictly greater: exactly the duration does not end it
    EXPECT_TRUE(t->IsPlaying());
    IdleAt(1001);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_FALSE(Idling(t));
    EXPECT_FALSE(t->GetFlags() & k_WantsIdle);
    EXPECT_EQ(log.seen, (Strings{"play", "done"}));
}

TEST_F(TimerTest, PausedTimeDoesNotCount) {
    VLTimer* t = Make(1000);
    t->Play();
    IdleAt(300);
    t->Pause();
    IdleAt(800); // paused: nothing happens
    t->Unpause();
    IdleAt(1500);
    EXPECT_TRUE(t->IsPlaying());
    IdleAt(1501);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_EQ(log.seen, (Strings{"play", "pause", "unpause", "done"}));
    // A pause that spans the deadline holds the timer until it is unpaused.
    log.seen.clear();
    t->Play(); // at 1501
    t->Pause();
    IdleAt(9000);
    EXPECT_TRUE(t->IsPlaying());
    t->Unpause();
    IdleAt(9000 + 1000);
    EXPECT_TRUE(t->IsPlaying());
    IdleAt(9000 + 1001);
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TimerTest, ClockDifferencesHoldAcrossTheWrap) {
    start = 0xFFFFFF00u; // 256 ms before the 32-bit clock wraps
    host::headless::SetClock(start);
    VLTimer* t = Make(1000);
    t->Play();
    IdleAt(600); // the clock now reads 344
    EXPECT_TRUE(t->IsPlaying());
    t->Pause();
    IdleAt(700);
    t->Unpause(); // 100 ms paused
    IdleAt(1100);
    EXPECT_TRUE(t->IsPlaying());
    IdleAt(1101);
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TimerTest, PlayStopKillAndPauseFollowTheirStates) {
    VLTimer* t = Make(1000);
    t->Play();
    IdleAt(500);
    t->Play(); // already playing: no restart, no second "play"
    EXPECT_EQ(t->GetStartTime(), start);
    t->Stop();
    EXPECT_EQ(log.seen, (Strings{"play", "done"}));
    t->Stop(); // not playing: nothing
    t->Done();
    t->Kill();
    EXPECT_EQ(log.seen, (Strings{"play", "done"}));

    log.seen.clear();
    t->Play();
    t->Kill(); // "kill", no "done"
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_FALSE(Idling(t));
    EXPECT_EQ(log.seen, (Strings{"play", "kill"}));

    // Pause works without playing, and the paused bit survives the end of a run: a timer played
    // again while paused does not run until it is unpaused.
    log.seen.clear();
    t->Pause();
    t->Pause();
    t->Play();
    EXPECT_TRUE(t->IsPaused());
    IdleAt(5000);
    EXPECT_TRUE(t->IsPlaying());
    t->Unpause();
    t->Unpause();
    EXPECT_EQ(log.seen, (Strings{"pause", "play", "unpause"}));
}

TEST_F(TimerTest, ZeroDurationEndsOnceAMillisecondHasPassed) {
    VLTimer* t = Make(0);
    t->Play();
    IdleAt(0);
    EXPECT_TRUE(t->IsPlaying());
    IdleAt(1);
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TimerTest, ActionsAndTheExemplar) {
    VLTimer* t = Make(1000);
    uintptr_t duration = 50;
    EXPECT_EQ(t->DoAction("set duration", &duration), 1);
    EXPECT_EQ(t->GetDuration(), 50u);
    EXPECT_EQ(t->DoAction("set duration", nullptr), 0); // no block: kept
    EXPECT_EQ(t->GetDuration(), 50u);
    EXPECT_EQ(t->DoAction("play", nullptr), 1);
    EXPECT_EQ(t->DoAction("pause", nullptr), 1);
    EXPECT_EQ(t->DoAction("unpause", nullptr), 1);
    EXPECT_EQ(t->DoAction("Stop", nullptr), 0); // names are case-sensitive
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(t->DoAction("stop", nullptr), 1);
    EXPECT_EQ(t->DoAction("kill", nullptr), 1); // TMedium's
    EXPECT_EQ(log.seen, (Strings{"play", "pause", "unpause", "done"}));

    EXPECT_TRUE(t->IsType(FourCC("TIMR")));
    EXPECT_TRUE(t->IsType(FourCC("MEDM")));
    EXPECT_FALSE(t->IsType(FourCC("BUTN")));
    EXPECT_EQ(t->GetTypeTag(), FourCC("TIMR"));

    TObjectDesc desc{FourCC("timr"), {}};
    desc.params.push_back({TObjectParam::kNumber, 250, nullptr});
    desc.params.push_back({TObjectParam::kString, 0, "k_WantsNotify"});
    EXPECT_TRUE(t->IsTypeOf(desc));
    auto* copy = static_cast<VLTimer*>(t->CreateCopy(desc, &scene));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDuration(), 250u);
    EXPECT_EQ(copy->GetFlags(), uint32_t(k_WantsNotify));
    EXPECT_EQ(copy->GetScene(), &scene);

    desc.params.pop_back();
    auto* empty = static_cast<VLTimer*>(t->CreateCopy(desc, &scene));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetScene(), nullptr);
    EXPECT_EQ(empty->GetDuration(), 0u);
    EXPECT_EQ(testsupport::LastDiagnostic(), "VLTimer::CreateCopy didn't get any Parameters");
    delete empty;
    EXPECT_EQ(t->CreateCopy(TObjectDesc{FourCC("medm"), {}}, &scene), nullptr);
}

} // namespace

/*
 * Checks the sound element, VLSound, from outside: a test sends it actions or calls its methods,
 * then compares its state marks and the scripts it ran. Each element made here has its scripts
 * tied to one recorder, so the order of the scripts can be checked as well as their number. Time
 * moves only through the headless clock, and the element notices the end of a sound in Idle, so
 * the tests advance the clock first and call Idle after it. The player underneath is looked at
 * where its levels may differ from the element's.
 */
#include "engine/media/sound.h"

#include "engine/media/sound_player.h"
#include "engine/media/sound_test_support.h"
#include "host/headless/headless.h"

namespace {

using namespace soundtest;
using namespace testsupport;
namespace headless = host::headless;

// Receives what the element's scripts send.
class Recorder : public TScriptable {
public:
    long DoAction(TAction action, void*) override {
        seen.push_back(action.GetName());
        return 1;
    }
    std::vector<std::string> seen;
};

// 11025 samples at 22050 Hz last 500 ms, the length against which the clock steps below are set.
Bytes HalfSecond16() {
    return Wave(1, 22050, 16, Samples16(std::vector<int16_t>(11025, 2000)));
}

class SoundElementTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        OpenSound();
        PutMedia("Sounds\\click_1.wav", HalfSecond16());
        // Stored outside the usual media folder, so that only an element with the fast flag finds
        // it.
        PutFile("Fast", "Sounds\\fast.wav", HalfSecond16());
    }
    VLSound* Make(const char* file, long flags = k_Preload) {
        auto* sound = new VLSound(file, flags, nullptr);
        // Each script sends an action of its own name to the recorder. There is none for "stop":
        // stopping shows up as "done".
        for (const char* name : {"play", "load", "unload", "pause", "unpause", "kill", "done"})
            sound->AddAction(name, &fRecorder, name);
        fSounds.emplace_back(sound);
        return sound;
    }
    // Hands over the names and empties the list, so each call reports only what ran since the one
    // before. Tests also call it just to drop the scripts of their preparation.
    std::vector<std::string> Seen() {
        auto seen = fRecorder.seen;
        fRecorder.seen.clear();
        return seen;
    }
    // The marks: playing, loaded, paused; and whether the scene would give it idle passes.
    std::string Marks(VLSound* s) {
        std::string m;
        m += s->IsPlaying() ? 'P' : '-';
        m += s->IsLoaded() ? 'L' : '-';
        m += s->IsPaused() ? 'Z' : '-';
        m += (s->GetFlags() & k_WantsIdle) ? 'I' : '-';
        return m;
    }
    void TearDown() override {
        // The elements go while the base fixture's set-up still stands, and before the recorder
        // that their scripts point to.
        fSounds.clear();
        SoundTest::TearDown();
    }
    Recorder fRecorder;
    std::vector<std::unique_ptr<VLSound>> fSounds;
};

using Strings = std::vector<std::string>;

TEST_F(SoundElementTest, ActionsWalkTheStateTable) {
    VLSound* s = Make("Sounds\\click_1.wav");
    EXPECT_TRUE(s->IsType(FourCC("SOND")));
    EXPECT_TRUE(s->IsType(FourCC("MEDM")));
    EXPECT_EQ(s->GetTypeTag(), FourCC("SOND"));
    struct Step {
        const char* action;
        std::string marks;
        Strings scripts;
    };
    // The rows build on each other: each starts in the state the row above left, so a row can't be
    // moved or removed alone. A paused element still counts as playing, unlike the player, whose
    // Pause clears its playing bit. The last row plays an unloaded sound, which loads it first and
    // so runs two scripts.
    for (const Step& step : std::vector<Step>{
             {"load", "-L--", {"load"}},
             {"load", "-L--", {}},
             {"play", "PL-I", {"play"}},
             {"play", "PL-I", {"play"}}, // the script again; the sound goes on
             {"pause", "PLZI", {"pause"}},
             {"pause", "PLZI", {}},
             {"unpause", "PL-I", {"unpause"}},
             {"unpause", "PL-I", {}},
             {"pause", "PLZI", {"pause"}},
             {"stop", "-L--", {"done"}}, // a stopped pause is no longer paused
             {"stop", "-L--", {}},
             {"play", "PL-I", {"play"}},
             {"pause", "PLZI", {"pause"}}, // so pausing works again
             {"play", "PL-I", {"play"}},   // a play while paused starts over, unpaused
             {"unload", "----", {"unload"}},
             {"pause", "----", {}},
             {"play", "PL-I", {"load", "play"}},
         }) {
        // The action counts as handled even where it changes nothing, as in a second "load" or a
        // "pause" while unloaded.
        EXPECT_EQ(s->DoAction(step.action, nullptr), 1) << step.action;
        EXPECT_EQ(Marks(s), step.marks) << step.action;
        EXPECT_EQ(Seen(), step.scripts) << step.action;
    }
}

TEST_F(SoundElementTest, KillStopsAndUnloadsUnlessKeptLoaded) {
    VLSound* s = Make("Sounds\\click_1.wav");
    s->Load();
    Seen();
    EXPECT_EQ(s->DoAction("kill", nullptr), 1);
    EXPECT_EQ(Marks(s), "-L--") << "a kill of a sound that is not playing does nothing";
    EXPECT_EQ(Seen(), Strings{});
    s->Play();
    s->DoAction("kill", nullptr);
    EXPECT_EQ(Marks(s), "----");
    // The kill script runs before the unload script.
    EXPECT_EQ(Seen(), (Strings{"play", "kill", "unload"}));

    // With k_DontDispose a kill only stops the sound: the player stays, and no unload script runs.
    VLSound* kept = Make("Sounds\\click_1.wav", k_Preload | k_DontDispose);
    kept->Play();
    Seen();
    kept->Kill();
    EXPECT_EQ(Marks(kept), "-L--");
    EXPECT_EQ(Seen(), Strings{"kill"});
    EXPECT_NE(kept->GetSound(), nullptr);
}

TEST_F(SoundElementTest, TheNaturalEndRunsDoneOnceAndALoopNeverEnds) {
    VLSound* s = Make("Sounds\\click_1.wav");
    s->Play();
    Seen();
    // 400 ms fall short of the 500 ms sound; the next 200 pass its end.
    headless::AdvanceClock(400);
    s->Idle();
    EXPECT_EQ(Marks(s), "PL-I");
    headless::AdvanceClock(200);
    s->Idle();
    EXPECT_EQ(Marks(s), "-L--");
    // A further pass after the end must not run the done script again.
    s->Idle();
    EXPECT_EQ(Seen(), Strings{"done"});

    VLSound* loop = Make("Sounds\\click_1.wav", k_Preload | k_Loop);
    loop->Play();
    // Twenty steps of 450 ms are 9 seconds, eighteen times the sound's length.
    for (int i = 0; i < 20; ++i) {
        headless::AdvanceClock(450);
        loop->Idle();
    }
    EXPECT_EQ(Marks(loop), "PL-I");
}

TEST_F(SoundElementTest, PauseAndUnpauseKeepThePlace) {
    VLSound* s = Make("Sounds\\click_1.wav");
    s->Play();
    headless::AdvanceClock(300);
    s->Pause();
    headless::AdvanceClock(1000);
    s->Idle();
    EXPECT_EQ(Marks(s), "PLZI") << "a paused sound does not end";
    s->Unpause();
    // Only played time counts: 300 + 150 = 450 ms is still inside the sound and another 100 passes
    // its end. Had the paused second counted, the sound would be over here.
    headless::AdvanceClock(150);
    s->Idle();
    EXPECT_TRUE(s->IsPlaying());
    headless::AdvanceClock(100);
    s->Idle();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SoundElementTest, ALoadFailureIsADiagnosticAndLeavesNoPlayer) {
    // Making the element loads nothing, even with k_Preload, so the failure appears only at Play.
    // Neither the load nor the play script runs then.
    VLSound* s = Make("Sounds\\missing.wav");
    s->Play();
    EXPECT_EQ(Marks(s), "----");
    EXPECT_EQ(s->GetSound(), nullptr);
    EXPECT_EQ(LastDiagnostic(), "VLSound: could not load sound 'Sounds\\missing.wav'");
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    EXPECT_EQ(Seen(), Strings{});

    // Fast media are sought under the fast path.
    VLSound* fast = Make("Sounds\\fast.wav", k_Preload | k_FastMedia);
    fast->Load();
    EXPECT_TRUE(fast->IsLoaded());
    VLSound* notFast = Make("Sounds\\fast.wav");
    notFast->Load();
    EXPECT_FALSE(notFast->IsLoaded());
}

TEST_F(SoundElementTest, VolumeAndPanAreTheElementsOwnUnclampedCopies) {
    VLSound* s = Make("Sounds\\click_1.wav");
    EXPECT_EQ(s->GetVolume(), 100);
    EXPECT_EQ(s->GetPan(), 50);
    long v = 40;
    // The level comes through the data pointer; a null one is answered with 0 and changes nothing.
    EXPECT_EQ(s->DoAction("set volume", nullptr), 0);
    EXPECT_EQ(s->DoAction("set pan", nullptr), 0);
    EXPECT_EQ(s->GetVolume(), 100);
    EXPECT_EQ(s->DoAction("set volume", &v), 1);
    long p = 10;
    EXPECT_EQ(s->DoAction("set pan", &p), 1);
    s->Load();
    ASSERT_NE(s->GetSound(), nullptr);
    EXPECT_EQ(s->GetSound()->GetVolume(), 40) << "the values before the first load start the player";
    EXPECT_EQ(s->GetSound()->GetPan(), 10);

    s->SetVolume(100);
    // The element goes to 130 while its player clamps to 100. The next step starts from 130 and
    // gives 110; had the element taken over the clamped value, it would give 80.
    s->AdjustVolume(30);
    EXPECT_EQ(s->GetVolume(), 130);
    EXPECT_EQ(s->GetSound()->GetVolume(), 100);
    s->AdjustVolume(-20);
    EXPECT_EQ(s->GetVolume(), 110);
    EXPECT_EQ(s->GetSound()->GetVolume(), 100);
    // 10 - 70 = -60 stays in the element, and the player gets 0.
    s->AdjustPan(-70);
    EXPECT_EQ(s->GetPan(), -60);
    EXPECT_EQ(s->GetSound()->GetPan(), 0);
}

TEST_F(SoundElementTest, OtherActionsGoToTheMedium) {
    VLSound* s = Make("Sounds\\click_1.wav");
    // The known action is "play" in small letters, so this one falls through and leaves a
    // diagnostic.
    EXPECT_EQ(s->DoAction("Play", nullptr), 0) << "names compare exactly";
    EXPECT_EQ(LastDiagnostic(), "Unhandled Action Play");
    EXPECT_EQ(s->DoAction(TAction(7L), nullptr), 0);
}

TEST_F(SoundElementTest, MasterVolumeStaticsReachTheLine) {
    VLSound::SetMasterVolume(20);
    EXPECT_EQ(VLSound::GetMasterVolume(), 20);
    // 20 percent of 65535 is exactly 13107, so nothing is lost to truncation and the value reads
    // back as 20.
    EXPECT_EQ(host::audio::GetLineVolume(host::audio::Line::kWaveOut), 13107u);
    VLSound::ExitDirectSound();
    EXPECT_FALSE(GlobalDirectSoundExists());
    VLSound::InitDirectSound(fWindow);
    EXPECT_TRUE(GlobalDirectSoundExists());
}

// The sample media's sounds: 22050 Hz WAVE, 16-bit mono, and one 8-bit.
TEST_F(SoundElementTest, SampleMediaSoundsLoadAndPlay) {
    // 2205 samples last 100 ms, so the 50 ms step below ends while the sound is still playing.
    PutMedia("Sounds\\roll.wav", Wave(1, 22050, 16, Samples16(std::vector<int16_t>(2205, -3000))));
    // 8-bit WAVE samples are unsigned with silence at 128, so a steady 200 is a signal.
    PutMedia("Sounds\\ding.wav", Wave(1, 22050, 8, Bytes(2205, 200)));
    for (const char* name : {"Sounds\\click_1.wav", "Sounds\\roll.wav", "Sounds\\ding.wav"}) {
        // Drops the output of the sound before, which would otherwise pass for this one's.
        headless::ClearAudioOutput();
        VLSound* s = Make(name);
        s->Play();
        ASSERT_TRUE(s->IsPlaying()) << name;
        headless::AdvanceClock(50);
        bool heard = false;
        for (int16_t v : headless::AudioOutput())
            heard |= v != 0;
        EXPECT_TRUE(heard) << name;
        // The element lives on until TearDown, so it has to be stopped here or it would be heard
        // in the next round.
        s->Stop();
    }
}

} // namespace

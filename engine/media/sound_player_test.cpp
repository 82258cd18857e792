/*
 * Checks the players against the headless host, whose clock moves only when a test advances it, so
 * play positions can be compared exactly. The fixture opens the sound object and stores a
 * one-second file before each test. The tests cover the level and master volume arithmetic, the
 * choice of reader, loading failures, the play, pause and stop states, and running without a
 * device. Diagnostics are read back as text, so the wording of the players' messages is part of
 * what is checked.
 */
#include "engine/media/sound_player.h"

#include "engine/media/sound_test_support.h"
#include "host/headless/headless.h"

namespace {

using namespace soundtest;
using namespace testsupport;
namespace headless = host::headless;

// One second of 22050 Hz 16-bit mono: on the 44100 Hz device a millisecond is 22.05 frames.
Bytes OneSecond() {
    // At two bytes a sample this is 44100 bytes, the unit in which the players give positions.
    return Wave(1, 22050, 16, Samples16(std::vector<int16_t>(22050, 1000)));
}

class SoundPlayerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        OpenSound();
        PutMedia("Sounds\\one.wav", OneSecond());
    }
};

// The rows at 150 and -10 must match those at 100 and 0, in the buffer's units as well as in the
// stored percentage. No file is loaded, so the setters change only the fields.
TEST_F(SoundPlayerTest, LevelsMapToHundredthsOfADecibelAndClamp) {
    struct Case {
        long percent;
        int32_t volume, pan;
        long stored;
    };
    for (const Case& c : std::vector<Case>{{100, 0, 10000, 100},
                                           {50, -5000, 0, 50},
                                           {25, -7500, -5000, 25},
                                           {0, -10000, -10000, 0},
                                           {150, 0, 10000, 100},
                                           {-10, -10000, -10000, 0}}) {
        EXPECT_EQ(BufferVolumeOf(c.percent), c.volume) << c.percent;
        EXPECT_EQ(BufferPanOf(c.percent), c.pan) << c.percent;
        TDirectSound sound(100, 50);
        sound.SetVolume(c.percent);
        sound.SetPan(c.percent);
        EXPECT_EQ(sound.GetVolume(), c.stored) << c.percent;
        EXPECT_EQ(sound.GetPan(), c.stored) << c.percent;
    }
}

TEST_F(SoundPlayerTest, MasterVolumeIsTheWaveOutLine) {
    EXPECT_EQ(TSound::GetMasterVolume(), 100) << "the line starts at full";
    struct Case {
        long set;
        uint32_t line;
        long read;
    };
    // Both directions truncate. For 50 the line gets 32767 of 32767.5 and reads back as 49; for 1
    // it gets 655 of 655.35, just under one percent, and reads back as 0.
    for (const Case& c : std::vector<Case>{
             {50, 32767, 49}, {100, 65535, 100}, {150, 65535, 100}, {0, 0, 0}, {-5, 0, 0}, {1, 655, 0}}) {
        TSound::SetMasterVolume(c.set);
        EXPECT_EQ(host::audio::GetLineVolume(host::audio::Line::kWaveOut), c.line) << c.set;
        EXPECT_EQ(TSound::GetMasterVolume(), c.read) << c.set;
    }
    // Only the wave-out line may move; the CD line is still at its maximum after all the settings
    // above.
    EXPECT_EQ(host::audio::GetLineVolume(host::audio::Line::kCDAudio), host::audio::kLineMaximum);
    // The players can always play: the control is there from the start.
    TDirectSound sound(100, 50);
    EXPECT_TRUE(sound.GetState() & TSound::kVolumeControl);
}

TEST_F(SoundPlayerTest, TheExtensionOfTheLastComponentPicksTheReader) {
    PutMedia("Sounds\\caps.WAV", OneSecond());
    PutMedia("Sounds\\tone.aif", Aiff({Comm(1, 8, Extended(22050)), Ssnd({1, 2, 3, 4})}));
    PutMedia("Sounds\\tone.aifc", Aiff({Comm(1, 8, Extended(22050)), Ssnd({1, 2, 3, 4})}));
    PutMedia("Sounds\\plain", OneSecond());
    PutMedia("Sounds.v2\\click.wav", OneSecond());
    // AIFF data under a .wav name: the name alone picks the reader, and the WAVE reader must
    // refuse the content.
    PutMedia("Sounds\\aif.wav", Aiff({Comm(1, 8, Extended(22050)), Ssnd({1, 2, 3, 4})}));
    struct Case {
        const char* name;
        long loads;
    };
    // "tone.aifc" holds the same bytes as "tone.aif" and fails by its name alone, because the
    // whole extension is compared and not just its start.
    for (const Case& c : std::vector<Case>{{"Sounds\\caps.WAV", 1},
                                           {"Sounds\\tone.aif", 1},
                                           {"Sounds\\tone.aifc", 0},
                                           {"Sounds\\plain", 0},
                                           {"Sounds.v2\\click.wav", 1},
                                           {".\\Sounds\\one.wav", 1},
                                           {"Sounds\\aif.wav", 0}}) {
        TDirectSound sound(100, 50);
        EXPECT_EQ(sound.Loadsound(c.name, kLocationMedia), c.loads) << c.name;
        EXPECT_EQ(sound.IsLoaded(), c.loads != 0) << c.name;
    }
}

TEST_F(SoundPlayerTest, LoadFailuresSayWhere) {
    Bytes adpcm = FormatFields(2, 1, 22050, 8);
    PutLE(adpcm, 0, 2);
    PutMedia("Sounds\\adpcm.wav", Riff({Chunk("fmt ", adpcm), Chunk("data", Bytes(100, 1))}));
    TDirectSound refused(100, 50);
    EXPECT_EQ(refused.Loadsound("Sounds\\adpcm.wav", kLocationMedia), 0);
    EXPECT_EQ(LastDiagnostic(), "TDirectSound::0 returning 0 Loadsound");
    // LoadSoundFile stores the format before the mixer is asked for a buffer, so it outlives the
    // refusal.
    ASSERT_NE(refused.GetFormat(), nullptr) << "the format was read; the mixer refused it";
    EXPECT_EQ(refused.GetFormat()->wFormatTag, 2);

    // Without the sound object Loadsound returns before it looks for the file, and Play on an
    // unloaded player does nothing.
    ReleaseGlobalDirectSound();
    TDirectSound silent(100, 50);
    EXPECT_EQ(silent.Loadsound("Sounds\\one.wav", kLocationMedia), 0);
    silent.Play(false, 0);
    EXPECT_FALSE(silent.IsPlaying());
}

TEST_F(SoundPlayerTest, PauseKeepsThePositionAndTheEndIsReportedOnce) {
    TDirectSound sound(100, 50);
    ASSERT_EQ(sound.Loadsound("Sounds\\one.wav", kLocationMedia), 1);
    sound.Play(false, 0);
    EXPECT_TRUE(sound.IsPlaying());
    headless::AdvanceClock(250);
    sound.Pause();
    EXPECT_TRUE(sound.IsPaused());
    EXPECT_FALSE(sound.IsPlaying());
    const uint32_t paused = sound.GetPosition();
    // 250 ms at 22050 Hz are 5512.5 samples; the whole ones count, at two bytes each, which makes
    // 11024.
    EXPECT_EQ(paused, 5512u * 2);
    headless::AdvanceClock(300);
    sound.Pause(); // not playing: the first pause's position stays
    EXPECT_EQ(sound.GetPosition(), paused);
    EXPECT_FALSE(sound.IsDone()) << "a paused player is never done";
    sound.Resume(false);
    EXPECT_FALSE(sound.IsPaused());
    EXPECT_TRUE(sound.IsPlaying());
    // The 300 ms spent paused do not count: 250 + 700 = 950 ms have been played, and the next 60
    // pass the end at 1000.
    headless::AdvanceClock(700);
    EXPECT_FALSE(sound.IsDone());
    headless::AdvanceClock(60);
    EXPECT_TRUE(sound.IsDone());
    // The playing bit outlasts the natural end, so IsDone is true until this call clears it.
    sound.Stop();
    EXPECT_FALSE(sound.IsDone());
}

TEST_F(SoundPlayerTest, StopClearsPauseSoTheNextPauseWorks) {
    TDirectSound sound(100, 50);
    ASSERT_EQ(sound.Loadsound("Sounds\\one.wav", kLocationMedia), 1);
    sound.Play(false, 0);
    sound.Pause();
    sound.Stop();
    EXPECT_FALSE(sound.IsPaused());
    sound.Play(false, 0);
    headless::AdvanceClock(100);
    sound.Pause();
    EXPECT_TRUE(sound.IsPaused());
    // 100 ms are 2205 samples. The second run started at 0, so nothing of the first pause's
    // position may show here.
    EXPECT_EQ(sound.GetPosition(), 2205u * 2);
}

TEST_F(SoundPlayerTest, ALoopingSoundNeverEnds) {
    TDirectSound sound(100, 50);
    ASSERT_EQ(sound.Loadsound("Sounds\\one.wav", kLocationMedia), 1);
    sound.Play(true, 0);
    // Ten steps of 700 ms go round the one-second sound seven times.
    for (int i = 0; i < 10; ++i) {
        headless::AdvanceClock(700);
        EXPECT_FALSE(sound.IsDone());
    }
    sound.Play(true, 0); // a play during play is ignored
    EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(SoundPlayerTest, APositionBeyondTheSoundPlaysNothing) {
    TDirectSound sound(100, 50);
    ASSERT_EQ(sound.Loadsound("Sounds\\one.wav", kLocationMedia), 1);
    // The sound is 44100 bytes long, so this offset is the first one past its end.
    sound.Play(false, 44100);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(LastDiagnostic(), "TDirectSound::Play 1 returning 0");
}

TEST_F(SoundPlayerTest, NoDeviceIsReportedAndTheProgramGoesOnSilent) {
    ReleaseGlobalDirectSound();
    host::SetComponentFailure(host::Component::kSound, true);
    // Set before the failing call, because CreateGlobalDirectSound ends its report with a debug
    // pause.
    SetDiagnosticsSwitch(false); // the pause then returns at once
    CreateGlobalDirectSound(fWindow);
    EXPECT_FALSE(GlobalDirectSoundExists());
    host::SetComponentFailure(host::Component::kSound, false);
    // The master volume works all the same.
    TSound::SetMasterVolume(30);
    // 30 percent is written as 19660 of 19660.5, which reads back just under 30 and is truncated.
    EXPECT_EQ(TSound::GetMasterVolume(), 29);
    // Without a window there is no object either, and no message.
    CreateGlobalDirectSound(nullptr);
    EXPECT_FALSE(GlobalDirectSoundExists());
    // Neither failed attempt may leave a state behind that stops a later one from succeeding.
    CreateGlobalDirectSound(fWindow);
    EXPECT_TRUE(GlobalDirectSoundExists());
}

} // namespace

#include "app/extras/cd_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/extras/cd_player.h"
#include "host/dialogs.h"
#include "host/headless/headless.h"
#include "host/headless/headless_cd.h"
#include "host/headless/headless_dialogs.h"

namespace {

using host::headless::CDCommand;
using host::headless::ScriptedCDDrive;
using host::headless::ScriptedTrack;
using Strings = std::vector<std::string>;

const ScriptedTrack kData{false, 1000};

ScriptedTrack Audio(uint32_t ms) {
    return ScriptedTrack{true, ms};
}

// The answers the busy question gets, and how often it was put.
std::vector<bool> sAnswers;
int sQuestions = 0;

bool ScriptedAnswer(const char* text) {
    EXPECT_STREQ(text, kCDBusyQuestion);
    bool answer = size_t(sQuestions) < sAnswers.size() ? sAnswers[size_t(sQuestions)] : false;
    ++sQuestions;
    return answer;
}

class CDTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::headless::Reset();
        CDResetModule();
        host::SetCDDrive(&fDrive);
        sAnswers.clear();
        sQuestions = 0;
    }
    void TearDown() override {
        CDResetModule();
        host::SetCDDrive(nullptr);
        host::headless::Reset();
    }
    // Opens the module on a disc and forgets the commands of the open.
    void OpenOn(std::vector<ScriptedTrack> tracks, long firstTrack = 1) {
        fDrive.InsertDisc(std::move(tracks), firstTrack);
        ASSERT_TRUE(CDOpen());
        fDrive.ClearCommands();
    }
    // The play commands among the commands since the last clear.
    Strings Plays() const {
        Strings plays;
        for (const std::string& c : fDrive.Commands())
            if (c.rfind("play ", 0) == 0)
                plays.push_back(c);
        return plays;
    }
    // Idle passes every 10 ms of virtual time for ms milliseconds.
    void IdleFor(GMCDPlayer& player, uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            player.Idle();
            host::headless::AdvanceClock(10);
        }
    }

    ScriptedCDDrive fDrive;
};

TEST_F(CDTest, ADataTrackFirstShiftsTheNumbering) {
    OpenOn({kData, Audio(1000), Audio(2000), Audio(3000)});
    long count = 0;
    ASSERT_TRUE(CDGetTrackCount(&count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(fDrive.Commands(), (Strings{"status cdaudio number of tracks", "status cdaudio start position",
                                          "status cdaudio type track 1", "status cdaudio type track 2"}));
    ASSERT_TRUE(CDPlayTrack(1));
    EXPECT_EQ(Plays(), (Strings{"play cdaudio from 2:00:00:00 to 3:00:00:00"}));
    long track = 0;
    ASSERT_TRUE(CDGetCurrentTrack(&track));
    EXPECT_EQ(track, 1);
}

TEST_F(CDTest, TheLastTrackPlaysToTheEndAndAnyOtherToTheNextStart) {
    struct Case {
        long first;
        std::vector<ScriptedTrack> disc;
        long track;
        std::string play;
    } cases[] = {
        {1, {Audio(1000), Audio(1000), Audio(1000)}, 2, "play cdaudio from 2:00:00:00 to 3:00:00:00"},
        {1, {Audio(1000), Audio(1000), Audio(1000)}, 3, "play cdaudio from 3:00:00:00"},
        {1, {kData, kData, Audio(1000)}, 1, "play cdaudio from 3:00:00:00"},
        {1, {Audio(1000)}, 1, "play cdaudio from 1:00:00:00"},
    };
    for (const Case& c : cases) {
        CDResetModule();
        fDrive.Close();
        OpenOn(c.disc, c.first);
        EXPECT_TRUE(CDPlayTrack(c.track)) << c.play;
        EXPECT_EQ(Plays(), Strings{c.play});
    }
}

TEST_F(CDTest, StatusAnswersAreKeptForHalfASecond) {
    OpenOn({Audio(10000), Audio(10000)});
    long stopped = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CDIsStopped(&stopped));
        EXPECT_EQ(stopped, 1);
        host::headless::AdvanceClock(200);
    }
    EXPECT_EQ(fDrive.Count(CDCommand::kMode), 1);

    // A failed question is remembered as a failure; the value it did not deliver stays.
    long count = 0;
    ASSERT_TRUE(CDGetTrackCount(&count));
    host::headless::AdvanceClock(501);
    fDrive.FailCommand(CDCommand::kNumberOfTracks, host::kCDErrorFailed);
    count = -7;
    EXPECT_FALSE(CDGetTrackCount(&count));
    EXPECT_EQ(CDGetLastError(), kCDAudioCommandFailed);
    host::headless::AdvanceClock(400);
    EXPECT_FALSE(CDGetTrackCount(&count));
    EXPECT_EQ(count, -7);
    host::headless::AdvanceClock(101);
    EXPECT_TRUE(CDGetTrackCount(&count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(fDrive.Count(CDCommand::kNumberOfTracks), 3);
}

TEST_F(CDTest, APlayOrAStopMakesTheNextStatusQuestionAskTheDrive) {
    OpenOn({Audio(10000), Audio(10000)});
    long stopped = -1;
    ASSERT_TRUE(CDIsStopped(&stopped));
    EXPECT_EQ(stopped, 1);
    ASSERT_TRUE(CDPlayTrack(1));
    ASSERT_TRUE(CDIsStopped(&stopped));
    EXPECT_EQ(stopped, 0);
    ASSERT_TRUE(CDStop());
    ASSERT_TRUE(CDIsStopped(&stopped));
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(fDrive.Count(CDCommand::kMode), 3);
}

TEST_F(CDTest, ModesOtherThanStoppedOrPlaying) {
    OpenOn({Audio(10000)});
    struct Case {
        host::CDMode mode;
        bool stoppedOk;
        bool currentOk;
        long error;
    } cases[] = {
        {host::CDMode::kPaused, false, true, kCDAudioNoError},
        {host::CDMode::kSeeking, false, true, kCDAudioNoError},
        {host::CDMode::kNotReady, false, true, kCDAudioNoError},
        {host::CDMode::kOpen, false, false, kCDAudioDiscOut},
    };
    for (const Case& c : cases) {
        CDResetModule();
        fDrive.Close();
        OpenOn({Audio(10000)});
        fDrive.ForceMode(c.mode);
        long value = -1;
        EXPECT_EQ(CDIsStopped(&value), c.stoppedOk);
        EXPECT_EQ(CDGetLastError(), kCDAudioNoError) << "no code for an unusual mode";
        EXPECT_EQ(CDGetCurrentTrack(&value), c.currentOk);
        EXPECT_EQ(CDGetLastError(), c.error);
        if (c.currentOk) {
            EXPECT_EQ(value, 0);
        }
    }
}

TEST_F(CDTest, TheFirstAudioSearchEndsAfterNinetyNineTracks) {
    OpenOn(std::vector<ScriptedTrack>(99, kData));
    long count = -1;
    EXPECT_FALSE(CDGetTrackCount(&count));
    EXPECT_EQ(fDrive.Count(CDCommand::kTrackType), 99);
    // A disc of data tracks that ends before is simply without audio.
    CDResetModule();
    fDrive.Close();
    OpenOn({kData, kData});
    EXPECT_TRUE(CDGetTrackCount(&count));
    EXPECT_EQ(count, 0);
}

TEST_F(CDTest, EveryCallFailsWhileNotOpen) {
    long value = 0;
    EXPECT_FALSE(CDGetTrackCount(&value));
    EXPECT_EQ(CDGetLastError(), kCDAudioWrongState);
    EXPECT_FALSE(CDPlayTrack(1));
    EXPECT_FALSE(CDStop());
    EXPECT_FALSE(CDGetVolume(&value));
    EXPECT_FALSE(CDIsOpen());
    EXPECT_FALSE(CDClose());
    EXPECT_EQ(CDGetLastError(), kCDAudioWrongState);
    EXPECT_TRUE(fDrive.Commands().empty());
    fDrive.InsertDisc({Audio(1000)});
    ASSERT_TRUE(CDOpen());
    EXPECT_FALSE(CDOpen());
    EXPECT_EQ(CDGetLastError(), kCDAudioWrongState);
}

TEST_F(CDTest, APartialOpenIsClosedAgain) {
    struct Case {
        CDCommand failing;
        Strings commands;
    } cases[] = {
        {CDCommand::kSetTimeFormat,
         {"open cdaudio shareable", "set cdaudio time format tmsf", "close cdaudio"}},
        {CDCommand::kOpenLine,
         {"open cdaudio shareable", "set cdaudio time format tmsf", "mixer open", "close cdaudio"}},
    };
    for (const Case& c : cases) {
        fDrive.ClearCommands();
        fDrive.FailCommand(c.failing, host::kCDErrorFailed);
        EXPECT_FALSE(CDOpen());
        EXPECT_EQ(CDGetLastError(), kCDAudioCommandFailed);
        EXPECT_FALSE(fDrive.IsOpen());
        EXPECT_EQ(fDrive.Commands(), c.commands);
        // The next open finds the device free.
        EXPECT_TRUE(CDOpen());
        EXPECT_TRUE(CDClose());
    }
}

TEST_F(CDTest, CloseStopsAPlayFirst) {
    OpenOn({Audio(1000), Audio(1000)});
    ASSERT_TRUE(CDClose());
    EXPECT_EQ(fDrive.Commands(), (Strings{"close cdaudio", "mixer close"}));
    ASSERT_TRUE(CDOpen());
    ASSERT_TRUE(CDPlayTrack(1));
    fDrive.ClearCommands();
    ASSERT_TRUE(CDClose());
    EXPECT_EQ(fDrive.Commands(), (Strings{"stop cdaudio", "close cdaudio", "mixer close"}));
    EXPECT_FALSE(fDrive.IsOpen());
    EXPECT_FALSE(fDrive.IsLineOpen());
}

TEST_F(CDTest, VolumeMapping) {
    fDrive.SetLine(0, 65535, 32767);
    OpenOn({Audio(1000)});
    long percent = -1;
    ASSERT_TRUE(CDGetVolume(&percent));
    EXPECT_EQ(percent, 49);
    struct Case {
        long percent;
        uint32_t written;
    } cases[] = {{50, 32767}, {100, 65535}, {0, 0}, {150, 65535}, {-5, 0}, {1, 655}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CDSetVolume(c.percent));
        EXPECT_EQ(fDrive.LineValue(), c.written) << c.percent;
    }
    // Beyond the range and without one, the volume reads full.
    fDrive.SetLine(0, 65535, 70000);
    ASSERT_TRUE(CDGetVolume(&percent));
    EXPECT_EQ(percent, 100);
    CDResetModule();
    fDrive.Close();
    fDrive.SetLine(7, 7, 7);
    OpenOn({Audio(1000)});
    ASSERT_TRUE(CDGetVolume(&percent));
    EXPECT_EQ(percent, 100);

    fDrive.FailCommand(CDCommand::kReadLine, host::kCDErrorFailed);
    percent = -1;
    EXPECT_FALSE(CDGetVolume(&percent));
    EXPECT_EQ(percent, -1);
    EXPECT_EQ(CDGetLastError(), kCDAudioCommandFailed);
}

TEST_F(CDTest, ThePlayerAdvancesThroughTheDiscAndWrapsToTrackOne) {
    fDrive.InsertDisc({kData, Audio(1000), Audio(1000), Audio(1000)});
    GMCDPlayer player(ScriptedAnswer);
    fDrive.ClearCommands();
    ASSERT_TRUE(player.PlayTrack(2));
    IdleFor(player, 1500);
    // Track 2 ended at 1000 ms; the next end is at 2000 ms.
    EXPECT_EQ(Plays(),
              (Strings{"play cdaudio from 3:00:00:00 to 4:00:00:00", "play cdaudio from 4:00:00:00"}));
    IdleFor(player, 1000);
    EXPECT_EQ(Plays().back(), "play cdaudio from 2:00:00:00 to 3:00:00:00");
    EXPECT_EQ(Plays().size(), 3u) << "each end starts exactly one play";
    EXPECT_EQ(player.GetTrack(), 1);
    EXPECT_TRUE(player.IsPlaying());
    long track = 0;
    ASSERT_TRUE(player.GetCurrentTrack(&track));
    EXPECT_EQ(track, 1);
    EXPECT_EQ(sQuestions, 0);
}

TEST_F(CDTest, WithoutAdvanceTheSameTrackPlaysAgain) {
    fDrive.InsertDisc({Audio(1000), Audio(1000)});
    GMCDPlayer player(ScriptedAnswer);
    player.SetAdvance(0);
    fDrive.ClearCommands();
    ASSERT_TRUE(player.PlayTrack(1));
    IdleFor(player, 3500);
    EXPECT_EQ(Plays(), Strings(4, "play cdaudio from 1:00:00:00 to 2:00:00:00"));
}

TEST_F(CDTest, PlayTrackBelowOneAndBeyondTheDisc) {
    fDrive.InsertDisc({Audio(1000), Audio(1000)});
    GMCDPlayer player(ScriptedAnswer);
    for (long track : {0L, -4L}) {
        fDrive.ClearCommands();
        EXPECT_TRUE(player.PlayTrack(track));
        EXPECT_EQ(Plays(), Strings{"play cdaudio from 1:00:00:00 to 2:00:00:00"});
        EXPECT_EQ(player.GetTrack(), 1);
    }
    fDrive.ClearCommands();
    EXPECT_FALSE(player.PlayTrack(5));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(CDGetLastError(), kCDAudioCommandFailed);
    IdleFor(player, 3000);
    EXPECT_EQ(Plays().size(), 1u) << "nothing further until something plays";
    EXPECT_EQ(fDrive.Count(CDCommand::kMode), 0);
}

TEST_F(CDTest, APauseOrAnEjectFromOutsideStopsTheAdvance) {
    for (bool eject : {false, true}) {
        fDrive.InsertDisc({Audio(1000), Audio(1000)});
        GMCDPlayer player(ScriptedAnswer);
        ASSERT_TRUE(player.PlayTrack(1));
        IdleFor(player, 300);
        if (eject)
            fDrive.Eject();
        else
            fDrive.Pause();
        IdleFor(player, 600);
        EXPECT_FALSE(player.IsPlaying()) << eject;
        fDrive.ClearCommands();
        IdleFor(player, 3000);
        EXPECT_TRUE(Plays().empty()) << eject;
        player.Stop();
        EXPECT_TRUE(player.Close());
    }
}

TEST_F(CDTest, ADriveHeldByAnotherProgramAsksUntilFreeOrCancelled) {
    fDrive.InsertDisc({Audio(1000)});
    fDrive.SetBusy(2);
    sAnswers = {true, true};
    {
        GMCDPlayer player(ScriptedAnswer);
        EXPECT_EQ(sQuestions, 2);
        EXPECT_TRUE(CDIsOpen());
        EXPECT_EQ(fDrive.Count(CDCommand::kOpen), 3);
    }
    // Deleting the player closes the drive.
    EXPECT_FALSE(fDrive.IsOpen());

    fDrive.SetBusy(-1);
    sAnswers = {true, false};
    sQuestions = 0;
    fDrive.ClearCommands();
    GMCDPlayer player(ScriptedAnswer);
    EXPECT_EQ(sQuestions, 2);
    EXPECT_FALSE(CDIsOpen());
    EXPECT_EQ(fDrive.Count(CDCommand::kOpen), 2);
    long count = -1;
    EXPECT_FALSE(player.GetTrackCount(&count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(CDGetLastError(), kCDAudioWrongState);
}

TEST_F(CDTest, TheDefaultQuestionIsAnOkCancelBox) {
    fDrive.InsertDisc({Audio(1000)});
    fDrive.SetBusy(-1);
    host::headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    GMCDPlayer player;
    ASSERT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    const auto& box = host::headless::MessageBoxCalls()[0];
    EXPECT_EQ(box.text, kCDBusyQuestion);
    EXPECT_EQ(box.caption, "Corvella");
    EXPECT_EQ(box.flags, host::kMB_OKCANCEL | host::kMB_ICONQUESTION);
    EXPECT_FALSE(CDIsOpen());
}

TEST_F(CDTest, AnyOtherOpenFailureLeavesTheProgramWithoutMusicSilently) {
    fDrive.InsertDisc({Audio(1000)});
    struct Case {
        int error;
        long code;
    } cases[] = {{host::kCDErrorNoDrive, kCDAudioOpenFailed}, {host::kCDErrorFailed, kCDAudioOpenFailed}};
    for (const Case& c : cases) {
        CDResetModule();
        fDrive.ClearCommands();
        fDrive.FailCommand(CDCommand::kOpen, c.error, -1);
        GMCDPlayer player(ScriptedAnswer);
        EXPECT_EQ(CDGetLastError(), c.code);
        EXPECT_EQ(fDrive.Commands(), Strings{"open cdaudio shareable"}) << "no retry";
    }
    EXPECT_EQ(sQuestions, 0);

    // No drive at all.
    CDResetModule();
    host::SetCDDrive(nullptr);
    GMCDPlayer player(ScriptedAnswer);
    EXPECT_FALSE(CDIsOpen());
    long count = -1;
    EXPECT_FALSE(player.GetTrackCount(&count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(player.PlayTrack(1));
    EXPECT_EQ(sQuestions, 0);
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());
}

} // namespace

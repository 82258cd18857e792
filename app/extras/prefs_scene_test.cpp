// The settings panel and its track list on the sample media's Settings pictures, a scripted drive
// and a scratch preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/extras/cd_audio.h"
#include "app/extras/cd_player.h"
#include "app/extras/preferences.h"
#include "app/extras/prefs_scene.h"
#include "engine/core/event.h"
#include "engine/elements/button.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/radio.h"
#include "engine/elements/slider.h"
#include "engine/media/sound.h"
#include "host/cd.h"
#include "host/headless/headless.h"
#include "host/headless/headless_cd.h"
#include "tools/samplemedia/samplemedia.h"

namespace {

using elementtest::MediaElementTest;
using host::headless::ScriptedTrack;

class PrefsSceneTest : public MediaElementTest {
protected:
    // The order matters: the media folders are written before the panel loads its pictures, and
    // the drive is in place with a 12-track disc before the player is made. SetServices precedes
    // Play because OnStart already reads both services.
    void SetUp() override {
        MediaElementTest::SetUp();
        std::string error;
        for (const char* folder : {"Settings", "Fonts", "Sounds"})
            ASSERT_TRUE(samplemedia::WriteFolder(fRoot, folder, &error)) << error;
        CDResetModule();
        host::SetCDDrive(&fDrive);
        fDrive.InsertDisc(std::vector<ScriptedTrack>(12));
        fPlayer = std::make_unique<GMCDPlayer>();
        fPrefs = std::make_unique<PreferencesFile>(fRoot.c_str());
        fPanel = std::make_unique<GMPrefsScene>();
        fPanel->SetServices(fPlayer.get(), fPrefs.get());
        fPanel->Play();
        Step();
    }
    void TearDown() override {
        // The panel goes first because it holds plain pointers to the player and the preferences.
        // The drive is unhooked before the fixture's own drive object is destroyed.
        fPanel.reset();
        fPlayer.reset();
        fPrefs.reset();
        host::SetCDDrive(nullptr);
        MediaElementTest::TearDown();
    }
    // One idle pass of the panel and its list, 600 ms later (past the drive's poll).
    void Step(uint32_t ms = 600) {
        host::headless::AdvanceClock(ms);
        // The panel idles before its list, so a row count the list picks up in one step reaches
        // the panel's buttons only in the next. That is why tests that change the disc step twice.
        fPanel->Idle();
        fPanel->GetTrackList()->Idle();
    }
    static bool Shown(TMedium* m) { return m && (m->GetState() & kMediumVisible); }

    host::headless::ScriptedCDDrive fDrive;
    std::unique_ptr<GMCDPlayer> fPlayer;
    std::unique_ptr<PreferencesFile> fPrefs;
    std::unique_ptr<GMPrefsScene> fPanel;
};

TEST_F(PrefsSceneTest, ALongDiscShowsTheScrollControlsAndEachRepeatMovesTheListByFive) {
    fDrive.InsertDisc(std::vector<ScriptedTrack>(30));
    Step();
    Step();
    GMCDTrackView* list = fPanel->GetTrackList();
    EXPECT_EQ(list->GetRowCount(), 30);
    EXPECT_TRUE(Shown(fPanel->GetListSlider()));
    EXPECT_TRUE(Shown(fPanel->GetScrollDown()));
    EXPECT_TRUE(Shown(fPanel->GetLoopAll()));
    EXPECT_FALSE(Shown(fPanel->GetStopButton())); // nothing plays
    EXPECT_EQ(fPanel->GetListSlider()->GetValue(), 0);
    // The thumb moves by whole pixels, so a value lands on the nearest one the gutter has.
    fPanel->OnScrollDown(0);
    fPanel->OnScrollDown(0);
    const long twice = fPanel->GetListSlider()->GetValue();
    // Two moves of 5 from 0 aim at 10; the tolerance covers the rounding to pixels.
    EXPECT_NEAR(twice, 10, 3);
    const long offset = list->GetScrollOffset().y;
    EXPECT_NE(offset, 0);
    fPanel->OnScrollUp(0);
    EXPECT_LT(fPanel->GetListSlider()->GetValue(), twice);
    EXPECT_NE(list->GetScrollOffset().y, offset);
}

TEST_F(PrefsSceneTest, AShortDiscHidesTheScrollControlsAndNoDiscHidesTheLoopChoice) {
    fDrive.InsertDisc(std::vector<ScriptedTrack>(2));
    Step();
    Step();
    EXPECT_EQ(fPanel->GetTrackList()->GetRowCount(), 2);
    EXPECT_FALSE(Shown(fPanel->GetListSlider()));
    EXPECT_FALSE(Shown(fPanel->GetScrollUp()));
    // Ejecting brings the count to 0, so the list drops its two rows in the first step and the
    // panel hides the loop buttons in the second.
    fDrive.Eject();
    Step();
    Step();
    EXPECT_EQ(fPanel->GetTrackList()->GetRowCount(), 0);
    EXPECT_FALSE(Shown(fPanel->GetLoopAll()));
    EXPECT_FALSE(Shown(fPanel->GetLoopTrack()));
}

TEST_F(PrefsSceneTest, ThePlayingRowIsMarkedAcrossTheListAndAClickRightOfItsTextPlaysIt) {
    GMCDTrackView* list = fPanel->GetTrackList();
    TRect view;
    list->GetBounds(view);
    // Row 3, far to the right of " Track 3".
    TRect row;
    static_cast<VLGraphic*>(list->FindMediaByTag(3))->GetBounds(row);
    // Row bounds are relative to the list, so the view's origin is added. The point lies 3 pixels
    // inside the right edge at half the row's height, which FindHitGraphic must still give to row
    // 3.
    PlaceMouse(view.x + view.width - 3, view.y + row.y + row.height / 2);
    TEvent down, up;
    down.Set(kEventMouseDown, view.x + view.width - 3, view.y + row.y + row.height / 2, 0, 0);
    up.Set(kEventMouseUp, view.x + view.width - 3, view.y + row.y + row.height / 2, 0, 0);
    EXPECT_EQ(list->HandleMouseEvent(&down), 1);
    list->HandleMouseEvent(&up);
    long track = 0;
    ASSERT_TRUE(fPlayer->GetCurrentTrack(&track));
    EXPECT_EQ(track, 3);
    Step();
    EXPECT_EQ(list->GetSelection(), list->FindMediaByTag(3));
    TRect mark;
    list->GetHighlight()->GetBounds(mark);
    // The panel sets a selection margin of 0, so the mark is exactly as wide as the view.
    EXPECT_EQ(mark.width, view.width);
    EXPECT_TRUE(Shown(fPanel->GetStopButton()));

    fPanel->OnStopMusic(0);
    Step();
    Step();
    // With no current track the list selects nothing, and the stop button follows the selection.
    EXPECT_EQ(list->GetSelection(), nullptr);
    EXPECT_FALSE(Shown(fPanel->GetStopButton()));
}

TEST_F(PrefsSceneTest, EnterAndTheMainButtonStoreTheSameSettings) {
    // Movies off and one track repeating, then Enter.
    fPanel->GetMoviesToggle()->DoAction("down", nullptr);
    fPanel->GetLoopTrack()->SetOn(true);
    // SetOn(true) reaches OnLoopChanged, so the player has changed before anything is stored.
    EXPECT_EQ(fPlayer->GetAdvance(), 0);
    TEvent enter;
    enter.Set(kEventKeyDown, 13, 0, 0, 0);
    EXPECT_EQ(fPanel->HandleEvent(&enter), 1);
    // The simulated click does not finish inside HandleEvent: the clock has to move on and the
    // button has to idle before OnMainMenu runs and the settings can be checked.
    host::headless::AdvanceClock(300);
    fPanel->GetMainButton()->Idle();
    EXPECT_FALSE(fPrefs->moviesOn);
    EXPECT_FALSE(fPrefs->loopAll);
    // A second object reading the same folder shows that the values reached the file and not just
    // fPrefs.
    PreferencesFile reread(fRoot.c_str());
    EXPECT_FALSE(reread.moviesOn);
    EXPECT_FALSE(reread.loopAll);

    // The same through the button, the other way round.
    fPanel->Play();
    fPanel->GetMoviesToggle()->DoAction("up", nullptr);
    fPanel->GetLoopAll()->SetOn(true);
    fPanel->OnMainMenu(0);
    EXPECT_TRUE(fPrefs->moviesOn);
    EXPECT_TRUE(fPrefs->loopAll);
    EXPECT_EQ(fPlayer->GetAdvance(), 1);
}

TEST_F(PrefsSceneTest, TheSlidersShowTheVolumesAndFollowOutsideChanges) {
    VLSound::SetMasterVolume(80);
    fPlayer->SetVolume(30);
    // The step of 600 ms exceeds the 500 ms poll interval, so this one pass picks up both volumes.
    // Music volume 30 should put its slider at 100 - 30 = 70.
    Step();
    EXPECT_NEAR(fPanel->GetSoundSlider()->GetValue(), 100 - VLSound::GetMasterVolume(), 2);
    const long music = fPanel->GetMusicSlider()->GetValue();
    EXPECT_NEAR(music, 70, 2);
    // A music volume the drive cannot give leaves the slider where it was.
    fDrive.FailCommand(host::headless::CDCommand::kReadLine, 1, -1);
    Step();
    EXPECT_EQ(fPanel->GetMusicSlider()->GetValue(), music);
}

} // namespace

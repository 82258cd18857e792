/*
 * Runs the whole title without a real screen or drive and checks what the splash scene does with
 * it. Splash() starts the title, puts a probe in the head menu's field and plays the scene; a test
 * then idles the clock, sends a press or calls Finish itself, and looks at which scene is playing
 * afterwards. The pointer fApp is shared with the fixture, so a test that loops over cases shuts
 * the application down, deletes it and clears the pointer before the next start. Diagnostics,
 * drive commands and the switch log pile up, which is why they are cleared just before the step
 * being measured.
 */
#include "app/splash_scene.h"

#include "app/extras/cd_player.h"
#include "app/extras/preferences.h"
#include "app/main_menu.h"
#include "app/main_menu_test_support.h"
#include "engine/core/debug.h"
#include "engine/display/cursor.h"
#include "engine/display/stage.h"
#include "engine/elements/picture.h"
#include "engine/elements/timer.h"
#include "engine/media/movie.h"
#include "host/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using host::headless::CDCommand;
using host::headless::ScriptedTrack;
using menustest::Strings;
using menustest::SwitchLog;
using testsupport::DiagnosticLines;

class SplashTest : public menustest::TitleTest {
protected:
    SplashTest() : TitleTest({"Splash", "Cursors", "MainMenu", "Sounds"}) {}
    // The title up and the splash playing, as the main loop starts it.
    GMSplashScene* Splash() {
        // The probe has to be in the field before the scene finishes, because Finish reads
        // headMenu at that moment and would otherwise play the real menu.
        Start();
        fHead = Probe(fApp->headMenu, "head");
        fApp->splashScene->Play();
        return fApp->splashScene;
    }
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }
    // Compares whole lines, so a diagnostic with extra text around the expected words does not
    // count.
    static bool Said(const std::string& line) {
        for (const std::string& l : DiagnosticLines())
            if (l == line)
                return true;
        return false;
    }
    // The play commands the drive received.
    Strings Plays() const {
        // The search is pinned to position 0, so only commands that begin with "play " are kept,
        // not ones that merely contain it.
        Strings plays;
        for (const std::string& c : fDrive.Commands())
            if (c.rfind("play ", 0) == 0)
                plays.push_back(c);
        return plays;
    }

    menustest::ProbeScene* fHead = nullptr;
};

TEST_F(SplashTest, ThePictureGivesWayToTheMovieAfterThreeSecondsAndTheMovieToTheMainMenu) {
    GMSplashScene* splash = Splash();
    EXPECT_TRUE(Shown(splash->splashPicture));
    EXPECT_TRUE(splash->timer->IsPlaying());
    EXPECT_FALSE(Shown(splash->backdrop));
    // The two waits straddle kSplashMs: 2900 ms is short of the 3000, and 2900 + 200 = 3100 is
    // past it.
    IdleFor(2900);
    EXPECT_TRUE(Shown(splash->splashPicture));
    IdleFor(200);
    EXPECT_FALSE(Shown(splash->splashPicture));
    EXPECT_TRUE(Shown(splash->backdrop));
    EXPECT_TRUE(splash->logoMovie->IsPlaying());
    EXPECT_FALSE(Playing(fApp->mainMenu));
    // The movie runs to its end by itself.
    for (int i = 0; i < 200 && splash->logoMovie->IsPlaying(); ++i)
        IdleFor(100);
    // The wait above is bounded at 200 passes of 100 ms, so a movie that never ended would fail
    // here instead of hanging the run.
    EXPECT_TRUE(Playing(fApp->mainMenu));
    EXPECT_FALSE(Playing(splash));
    EXPECT_TRUE(GMScene::progressEnabled);
    EXPECT_EQ(fApp->GetStage()->GetCursorLevel(), 1);
}

TEST_F(SplashTest, OnePressStartsTheMovieAndASecondEndsIt) {
    // Each way of pressing gets a title of its own, first the click and then the key.
    for (bool key : {false, true}) {
        GMSplashScene* splash = Splash();
        IdleFor(100);
        auto press = [&] { return key ? Key('A') : Click(320, 240); };
        // HandleEvent stops the movie before the timer. The movie is not yet running, so this
        // press only ends the timer, whose done callback then starts the movie; with the stops the
        // other way round, one press could end both phases.
        press();
        EXPECT_TRUE(splash->logoMovie->IsPlaying()) << key;
        EXPECT_TRUE(Shown(splash->backdrop)) << key;
        EXPECT_FALSE(Playing(fApp->mainMenu)) << key;
        IdleFor(100);
        press();
        IdleFor(10); // a stop takes effect in the next idle pass
        EXPECT_TRUE(Playing(fApp->mainMenu)) << key;
        EXPECT_FALSE(Playing(splash)) << key;
        fApp->Shutdown();
        delete fApp;
        fApp = nullptr;
    }
}

TEST_F(SplashTest, TheCommandLineOpensTheBeautyMenuOnlyForAFaceDocument) {
    struct Case {
        const char* argument;
        bool beauty;
    };
    // Only the text after the last dot of the file's own name counts: "my.summer.CVB" gives "CVB",
    // which matches in any case, while "picture.cvbx" gives "cvbx", which does not.
    const Case cases[] = {
        {"/looks/my.summer.CVB", true},     {"/looks/Mine.cVb", true},
        {"/looks/notes.cvb/readme", false}, // a folder's name ends in ".cvb", the file's has no dot
        {"C:\\looks.cvb\\readme", false},   {"/looks/picture.cvbx", false},
        {"/looks/face.jpg", false},
    };
    for (const Case& c : cases) {
        // The log outlives the application, so the entries of the previous case would spoil the
        // exact comparison below.
        SwitchLog().clear();
        GMSplashScene* splash = Splash();
        fApp->SetArguments(c.argument);
        // Track 2 is stored and the disc has four, so the main menu's road must resume music. That
        // makes silence on the document's road a real result and not just the lack of a track. The
        // file is written after the start, hence the explicit Read.
        WritePreferences(1, 2, 1);
        fApp->preferences->Read();
        fDrive.InsertDisc(std::vector<ScriptedTrack>(4));
        fDrive.ClearCommands();
        // Called directly, which skips the timer and the movie; the arguments, preferences and
        // disc must all be in place by now.
        splash->Finish();
        IdleFor(10);
        EXPECT_TRUE(Said(std::string("Open: ") + fApp->GetArg(0))) << c.argument;
        // The probe is not a GMHeadMenu, so Finish plays it but does not ask it to open the
        // document.
        EXPECT_EQ(SwitchLog(), c.beauty ? Strings{"head play"} : Strings{}) << c.argument;
        EXPECT_EQ(Playing(fApp->mainMenu), !c.beauty) << c.argument;
        EXPECT_FALSE(Playing(splash)) << c.argument;
        EXPECT_EQ(fApp->GetStage()->GetCursorLevel(), 1) << c.argument;
        // No music is resumed on the document's road.
        EXPECT_EQ(Plays().empty(), c.beauty) << c.argument;
        fApp->Shutdown();
        delete fApp;
        fApp = nullptr;
    }
}

// The real beauty menu on its sample media, for the document road.
class SplashDocumentTest : public menustest::TitleTest {
protected:
    SplashDocumentTest()
        : TitleTest({"Splash", "Cursors", "MainMenu", "Sounds", "Fonts", "Brushes", "FaceMenu", "Hats",
                     "Glasses", "Jewelry", "Hairstyles", "EyeShadow", "Blush", "Lipstick"}) {}
};

TEST_F(SplashDocumentTest, TheBeautyMenuOpensTheNamedDocument) {
    // Splash() is not used here, since its probe would take the place of the real beauty menu.
    Start();
    fApp->splashScene->Play();
    // A document that is not there gets the open-failure box from the beauty menu's reader.
    const std::string path = fRoot + "gone.cvb";
    // Finish judges the argument by its name alone, so a file that does not exist still goes to
    // the beauty menu, and the failure shows up there.
    fApp->SetArguments(path.c_str());
    host::headless::ResetMessageBoxes();
    fApp->splashScene->Finish();
    IdleFor(10);
    EXPECT_TRUE(Playing(fApp->headMenu));
    EXPECT_FALSE(Playing(fApp->mainMenu));
    bool told = false;
    for (const auto& box : host::headless::MessageBoxCalls())
        told = told || box.text == "File Open failed in file " + path;
    EXPECT_TRUE(told);
}

TEST_F(SplashTest, TheStoredTrackResumesWhenTheDiscHasIt) {
    struct Case {
        int32_t stored;
        size_t tracks;
        bool plays;
    };
    // The rule is stored > 0 and count >= stored. 12 of 12 is the upper edge that still plays; 0
    // means no track is stored, 5 of 4 is past the end, and 3 of 0 is an empty disc.
    for (const Case& c :
         {Case{3, 12, true}, Case{12, 12, true}, Case{0, 12, false}, Case{5, 4, false}, Case{3, 0, false}}) {
        WritePreferences(1, uint32_t(c.stored), 1);
        fDrive.InsertDisc(std::vector<ScriptedTrack>(c.tracks));
        GMSplashScene* splash = Splash();
        // Drops whatever the start sent to the drive, so that the count below covers Finish alone.
        fDrive.ClearCommands();
        splash->Finish();
        ASSERT_TRUE(Playing(fApp->mainMenu));
        EXPECT_EQ(fApp->cdPlayer->IsPlaying(), c.plays) << c.stored << " of " << c.tracks;
        if (c.plays) {
            EXPECT_EQ(fApp->cdPlayer->GetTrack(), c.stored);
        }
        EXPECT_EQ(Plays().size(), c.plays ? 1u : 0u) << c.stored << " of " << c.tracks;
        fApp->Shutdown();
        delete fApp;
        fApp = nullptr;
    }
}

TEST_F(SplashTest, WithoutItsPictureTheRunEndsAndTheMediaFolderIsNamed) {
    // The file has to go before the title starts, because the scene asks for its picture to be
    // preloaded.
    std::filesystem::remove(fRoot + "Media/Splash/splash_wizard.plr");
    // The capture surrounds Play, since OnStart writes the message while the scene is starting.
    testing::internal::CaptureStderr();
    GMSplashScene* splash = Splash();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "corvella: the media folder ";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said; // one line only
    EXPECT_NE(said.find(fRoot), std::string::npos) << said;
    testsupport::PumpMessages();
    // The close road took the stage's window down and the idle passes stopped; no scene came after.
    EXPECT_EQ(fApp->GetStage()->GetWindow(), nullptr);
    EXPECT_NE(fApp->GetFlags() & kApplicationClosing, 0u);
    EXPECT_FALSE(Playing(fApp->mainMenu));
    EXPECT_FALSE(Shown(splash->backdrop));
}

TEST_F(SplashTest, ALogoMovieThatCannotPlayFinishesAtOnce) {
    std::filesystem::remove(fRoot + "Media/Splash/ZOV.mov");
    GMSplashScene* splash = Splash();
    // Past the 3000 ms, OnTimerDone tries the movie, sees that it is not playing and calls Finish
    // itself, as no done callback would come.
    IdleFor(3100);
    EXPECT_FALSE(splash->logoMovie->IsPlaying());
    EXPECT_TRUE(Playing(fApp->mainMenu));
    EXPECT_FALSE(Playing(splash));
}

TEST_F(SplashTest, TheFourteenCursorsAreEnteredWithTheirHotSpotsAndPointerIsTheDefault) {
    GMSplashScene* splash = Splash();
    (void)splash;
    TStage* stage = fApp->GetStage();
    for (const GMNamedCursor& c : GMSplashScene::kCursors) {
        TCursor* cursor = stage->FindCursor(c.name);
        ASSERT_NE(cursor, nullptr) << c.name;
        // For "pointer" this also covers the reused entry: the arrow was entered with hot spot 0,
        // 0 and must now have 6, 0.
        EXPECT_EQ(cursor->GetHotSpot().x, c.hotX) << c.name;
        EXPECT_EQ(cursor->GetHotSpot().y, c.hotY) << c.name;
        EXPECT_GT(cursor->GetWidth(), 0) << c.name;
    }
    EXPECT_STREQ(stage->GetDefaultCursorName(), "pointer");
    // The built-in arrow gave way to the media's pointer, which the stage shows now.
    EXPECT_EQ(stage->GetCursor(), stage->FindCursor("pointer"));
    // The first and last entries pin the table's order; 13 is kCursorCount - 1.
    EXPECT_EQ(std::string(GMSplashScene::kCursors[0].name), "pointer");
    EXPECT_EQ(std::string(GMSplashScene::kCursors[13].name), "brushlip_l");
}

TEST_F(SplashTest, ACursorWhosePictureIsMissingIsLeftOutWithANote) {
    std::filesystem::remove(fRoot + "Media/Cursors/hand.plr");
    Splash();
    TStage* stage = fApp->GetStage();
    EXPECT_EQ(stage->FindCursor("hand"), nullptr);
    // "grab" follows "hand" in the table, so finding it shows that one failed picture does not end
    // the registration.
    EXPECT_NE(stage->FindCursor("grab"), nullptr);
    EXPECT_TRUE(Said("cursor hand: its picture Cursors\\hand.plr cannot be read"));
}

} // namespace

/*
 * Drives the application object through its start, idle and exit hooks against a scratch program
 * folder, a scripted CD drive and scripted message boxes. The fixture makes one application per
 * test, and the tests then call PreInit, StartEngine and PostInit in that order as far as they
 * need them. Configuration and preferences are written as raw files before the hook that reads
 * them, and results are read from globals, the scene list, the drive's command log or the file
 * bytes. Tests that need a fresh start replace the application through Restart.
 */
#include "app/extras/prefs_scene.h"
#include "app/extras/quiz_scene.h"
#include "app/extras/scrapbook.h"
#include "app/extras/tips_scene.h"
#include "app/glimora_app.h"

#include "app/extras/cd_audio.h"
#include "app/extras/cd_player.h"
#include "app/extras/preferences.h"
#include "app/preload_scene.h"
#include "app/standin_scene.h"
#include "app/title_test_support.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/exceptions.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/test_app.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage.h"
#include "engine/elements/canvas_element.h"
#include "engine/elements/picture.h"
#include "host/dialogs.h"
#include "host/headless/headless.h"
#include "host/headless/headless_cd.h"
#include "host/headless/headless_dialogs.h"
#include "host/input.h"
#include "host/photo_service.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/test_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::DiagnosticLines;

using titletest::StartableApp;

// A scratch program folder for the configuration; the display settings are put back afterwards.
class GlimoraAppTest : public titletest::TitleFixture {
protected:
    GlimoraAppTest() : TitleFixture("corvella-app") {}
    // The CD module is reset before the scripted drive is handed over, so nothing from an earlier
    // test reaches this one. The drive must be in place before a test calls PreInit, which makes
    // the CD player.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TitleFixture::SetUp());
        CDResetModule();
        host::SetCDDrive(&fDrive);
        fApp = new StartableApp;
        fApp->UseProgramFolder(fRoot);
        gApplication = fApp;
        // The program folder of these tests is the scratch folder.
        SetBasePath(fRoot.c_str());
        SetMediaPath(".\\Media\\");
        // Read back rather than written out, because the tests compare resolved paths. PreInit
        // sets the same relative path, so this is what a configuration without a media path must
        // give.
        fDefaultMedia = GetMediaPath();
    }
    // The host holds a pointer to a member of this fixture, so it is withdrawn before the fixture
    // goes, and only after the application has shut down and finished with the drive.
    void AfterShutdown() override {
        CDResetModule();
        host::SetCDDrive(nullptr);
    }
    // Binary mode keeps the line ends exactly as each case spells them, with or without a carriage
    // return.
    void WriteConfig(const std::string& text) {
        std::ofstream(fRoot + "config.ini", std::ios::binary) << text;
    }
    // The first thirteen scenes in the order CreateScenes makes them. Positions matter: the
    // raising test removes an entry by its index.
    std::vector<GMScene*> Table() const {
        return {fApp->splashScene,    fApp->mainMenu,          fApp->prefsScene,      fApp->headMenu,
                fApp->bodyMenu,       fApp->scrapbook,         fApp->tipsScene,       fApp->quizScene,
                fApp->aboutScene,     fApp->positionFaceScene, fApp->defineFaceScene, fApp->maskNeckScene,
                fApp->defineLipsScene};
    }
    // Copies the engine's list from front to back, so the last entry is the scene drawn last and
    // offered events first.
    std::vector<TScene*> SceneList() const {
        std::vector<TScene*> out;
        TListIteratorForward<TScene*> it(fApp->GetSceneList());
        while (auto* node = it.Next())
            out.push_back(node->data);
        return out;
    }
    // Adds the last two scenes to the thirteen of Table, giving all fifteen as base pointers that
    // compare directly with SceneList.
    std::vector<TScene*> TableInOrder() const {
        const std::vector<GMScene*> table = Table();
        std::vector<TScene*> out(table.begin(), table.end());
        out.push_back(fApp->preloadScene);
        out.push_back(fApp->itemFeatureScene);
        return out;
    }

    // The preferences file as four words, or nothing when it is not 16 bytes long.
    std::vector<uint32_t> PreferenceWords() const {
        std::ifstream in(fRoot + kPreferencesFileName, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() != 16)
            return {};
        std::vector<uint32_t> words(4, 0);
        // The lowest byte of each word comes first: byte 5 goes to word 1, shifted by 8. The cast
        // to uint8_t keeps a byte above 127 from spreading its sign into the higher bits.
        for (size_t i = 0; i < 16; ++i)
            words[i / 4] |= uint32_t(uint8_t(bytes[i])) << (8 * (i % 4));
        return words;
    }
    // The title's registries allow one application object at a time: the fixture's goes first.
    void Restart(bool makeNext = true) {
        // Shutdown comes before the deletion, and the deletion before the next object is made.
        // With makeNext false both pointers end up null, leaving room for an application made
        // elsewhere.
        fApp->Shutdown();
        delete fApp;
        fApp = makeNext ? new StartableApp : nullptr;
        if (fApp)
            fApp->UseProgramFolder(fRoot);
        gApplication = fApp;
    }
    // Writes four words of four bytes each, lowest byte first, so a loop value of 1 becomes 01 00
    // 00 00. It must follow Restart, since deleting an application that has read its preferences
    // writes the file again.
    void WritePreferences(uint32_t movies, uint32_t track, uint32_t loop) {
        std::string bytes;
        for (uint32_t w : {PreferencesFile::kMagic, movies, track, loop})
            for (int i = 0; i < 4; ++i)
                bytes += char(uint8_t(w >> (8 * i)));
        std::ofstream(fRoot + kPreferencesFileName, std::ios::binary) << bytes;
    }

    host::headless::ScriptedCDDrive fDrive;
    std::string fDefaultMedia;
};

// One config.ini and the state PreInit must leave behind. With file false no configuration is
// written at all and the text is unused.
struct ConfigCase {
    const char* name;
    bool file;
    std::string text;
    std::string media, fast; // empty: the default
    bool diagnostics, fullScreen;
};

// All cases run on one application, which works because PreInit puts the defaults back before it
// reads the file. A case would fail if a path or switch from the one before it survived.
TEST_F(GlimoraAppTest, TheConfigurationSetsThePathsTheDiagnosticsAndTheScreen) {
    fs::create_directories(fRoot + "Other");
    fs::create_directories(fRoot + "Quick");
    const std::string other = fRoot + "Other/", quick = fRoot + "Quick/";
    // Numbers are read up to the first character that does not fit: "yes" gives 0 and leaves the
    // diagnostics off, while "  -2x" gives -2, which is not zero and so turns full screen off.
    // ShowMessages alone also turns full screen off.
    const std::vector<ConfigCase> cases = {
        {"no file", false, "", "", "", false, true},
        {"no section", true, "[OTHER]\r\nShowMessages=1\r\n", "", "", false, true},
        {"both paths", true, "[GLIMORA]\r\nMediaPath=" + other + "\r\nFastPath=" + quick + "\r\n", other,
         quick, false, true},
        {"lower-case section", true, "[glimora]\nmediapath=" + other + "\n", other, "", false, true},
        {"empty media path", true, "[GLIMORA]\r\nMediaPath=\r\n", "", "", false, true},
        {"show messages", true, "[GLIMORA]\r\nShowMessages=1\r\n", "", "", true, false},
        {"not full screen", true, "[GLIMORA]\r\nNotFullScreen=1\r\n", "", "", false, false},
        {"words as numbers", true, "[GLIMORA]\r\nShowMessages=yes\r\nNotFullScreen=  -2x\r\n", "", "", false,
         false},
        {"prefixed keys match", true, "[GLIMORA]\r\nMediaPathOfMine=" + other + "\r\nShowMessagesNow=3\r\n",
         other, "", true, false},
        {"the section ends the keys", true, "[GLIMORA]\r\n[NEXT]\r\nShowMessages=1\r\n", "", "", false, true},
    };
    for (const ConfigCase& c : cases) {
        std::error_code ec;
        // The error code form is used because the file may not exist, which must not end the test
        // with an exception.
        fs::remove(fRoot + "config.ini", ec);
        if (c.file)
            WriteConfig(c.text);
        EXPECT_EQ(fApp->PreInit(), 1);
        EXPECT_EQ(std::string(GetMediaPath()), c.media.empty() ? fDefaultMedia : c.media) << c.name;
        EXPECT_EQ(std::string(GetFastPath()), c.fast.empty() ? fDefaultMedia : c.fast) << c.name;
        EXPECT_EQ(GetDiagnosticsSwitch(), c.diagnostics) << c.name;
        EXPECT_EQ(gFullScreen, c.fullScreen) << c.name;
        // The display settings from here down do not depend on the configuration, so they are the
        // same for each case.
        EXPECT_EQ(gScreenDepth, 2);
        EXPECT_EQ(gScreenWidth, 640);
        EXPECT_EQ(gScreenHeight, 480);
        EXPECT_TRUE(gUseDirectDraw);
        EXPECT_TRUE(gSwitchDisplayMode);
    }
}

TEST_F(GlimoraAppTest, AValueIsTakenAsWrittenAndAnOverLongOneIsIgnoredAndNoted) {
    fs::create_directories(fRoot + "With Blank ");
    WriteConfig("[GLIMORA]\r\nShowMessages=1\r\nMediaPath=" + fRoot +
                "With Blank /\r\nFastPath=" + std::string(260, 'f') + "\r\n");
    // The note can be found only because ShowMessages=1 is in the same file: PreInit collects its
    // notes and prints them after the diagnostics switch is set. The 260 letters are one more than
    // a path may have.
    fApp->PreInit();
    EXPECT_EQ(std::string(GetMediaPath()), fRoot + "With Blank /");
    EXPECT_EQ(std::string(GetFastPath()), fDefaultMedia);
    const auto lines = DiagnosticLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "config.ini: FastPath is longer than 259 characters and was ignored"),
              lines.end());
    // 24 characters still count; 25 are too many.
    WriteConfig("[GLIMORA]\r\nNotFullScreen=" + std::string(23, '0') +
                "1\r\nShowMessages=" + std::string(24, '0') + "1\r\n");
    fApp->PreInit();
    // The 24 characters are 23 zeros and a 1, so the value is 1 and full screen is off.
    EXPECT_FALSE(gFullScreen);
    // The 25 characters also end in 1 and would turn the diagnostics on if they were taken;
    // ignored, they count as 0.
    EXPECT_FALSE(GetDiagnosticsSwitch());
}

TEST_F(GlimoraAppTest, TheUserDataLiveInTheWritableProgramFolderWithThePhotoServiceInside) {
    fApp->PreInit();
    // The scratch folder can be written to, so it is chosen itself. It ends in a slash, which is
    // why the photo service's name is simply appended.
    EXPECT_EQ(fApp->GetUserDataFolder(), fApp->GetProgramFolder());
    EXPECT_EQ(host::GetPhotoServiceFolder(), fApp->GetProgramFolder() + "PhotoService");
}

TEST_F(GlimoraAppTest, TheFifteenScenesAreMadeOnceInTableOrderWhichIsTheDrawingOrder) {
    fApp->PreInit();
    ASSERT_TRUE(fApp->StartEngine());
    for (GMScene* scene : Table())
        ASSERT_NE(scene, nullptr);
    ASSERT_NE(fApp->preloadScene, nullptr);
    ASSERT_NE(fApp->itemFeatureScene, nullptr);
    // CreateScenes never sorts or raises anything, so the order of creation must show up unchanged
    // in the engine's list.
    EXPECT_EQ(SceneList(), TableInOrder());
    // Only the splash plays by itself.
    for (TScene* scene : SceneList())
        EXPECT_EQ((scene->GetFlags() & k_Autoplay) != 0, scene == fApp->splashScene);
    // The drive opens before the scenes are made; the preferences wait for PostInit.
    EXPECT_NE(fApp->cdPlayer, nullptr);
    EXPECT_TRUE(fDrive.IsOpen());
    EXPECT_EQ(fApp->preferences, nullptr);
}

TEST_F(GlimoraAppTest, RaisingASceneMovesItToTheEndAndLeavesTheRestInOrder) {
    ASSERT_TRUE(fApp->StartEngine());
    std::vector<TScene*> order = TableInOrder();
    // Raising removes the scene and appends it, which for the last one gives the same list; the
    // comparison would catch a lost or doubled entry.
    fApp->RaiseScene(fApp->itemFeatureScene); // already last
    EXPECT_EQ(SceneList(), order);
    fApp->RaiseScene(nullptr);
    EXPECT_EQ(SceneList(), order);
    fApp->RaiseScene(fApp->prefsScene);
    // Index 2 is the preferences scene, after the splash and the main menu.
    order.erase(order.begin() + 2);
    order.push_back(fApp->prefsScene);
    EXPECT_EQ(SceneList(), order);
}

TEST_F(GlimoraAppTest, PostInitSetsTheBudgetsTheKeyColourTheBrushesAndAPointer) {
    fApp->PreInit();
    // PostInit sets the key colour and the cursor only when there is a stage, so the engine has to
    // be started first.
    ASSERT_TRUE(fApp->StartEngine());
    EXPECT_EQ(fApp->PostInit(), 1);
    EXPECT_EQ(fApp->GetStage()->GetBackgroundPixel(), TPixel(0, 255, 0));
    EXPECT_NE(fApp->brushSet, nullptr);
    EXPECT_NE(fApp->GetStage()->FindCursor("pointer"), nullptr);
    EXPECT_EQ(fApp->GetStage()->GetCursorLevel(), 1);
    // Missing brush pictures are noted, never asked about.
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());
}

TEST_F(GlimoraAppTest, TheSplashStandInShowsItsNameWithoutMediaAndEscAsksTheQuitQuestion) {
    fApp->PreInit();
    ASSERT_TRUE(fApp->StartEngine());
    fApp->PostInit();
    // The window has to exist now, since its disappearance is what later tells a confirmed quit
    // from a cancelled one.
    fApp->GetStage()->ShowWindow();
    // The stand-in as the splash field held it before the splash scene came.
    auto* splash = new GMStandInScene(k_Autoplay, "Splash");
    splash->Play();
    EXPECT_EQ(splash->GetPicture(), nullptr);
    ASSERT_NE(splash->GetNameCanvas(), nullptr);
    EXPECT_TRUE(splash->GetNameCanvas()->IsVisible());
    EXPECT_EQ(splash->GetDisplayName(), "Splash");

    TEvent esc;
    esc.Set(kEventKeyDown, host::kVK_ESCAPE, 0, 0, 0);
    // The answer is scripted before the key is sent, because the question is asked and answered
    // inside HandleEvent.
    host::headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    // The key counts as handled whichever button is chosen, so the return value alone does not
    // tell whether the run ends.
    EXPECT_EQ(fApp->HandleEvent(&esc), 1);
    ASSERT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(host::headless::MessageBoxCalls()[0].text, "Are you sure you want to quit Corvella?");
    EXPECT_EQ(host::headless::MessageBoxCalls()[0].caption, "Corvella");
    EXPECT_EQ(host::headless::MessageBoxCalls()[0].flags,
              unsigned(host::kMB_OKCANCEL | host::kMB_ICONQUESTION));
    // Pumping gives any close request waiting in the queue its chance to act; without it the
    // window check would pass too early.
    testsupport::PumpMessages();
    EXPECT_NE(fApp->GetStage()->GetWindow(), nullptr); // Cancel: the run goes on

    host::headless::ScriptMessageBoxAnswers({host::kIDOK});
    EXPECT_EQ(fApp->HandleEvent(&esc), 1);
    testsupport::PumpMessages();
    // OK: the close road took the stage's window down and the idle passes stopped.
    EXPECT_EQ(fApp->GetStage()->GetWindow(), nullptr);
    EXPECT_NE(fApp->GetFlags() & kApplicationClosing, 0u);
}

TEST_F(GlimoraAppTest, TheSplashStandInShowsTheMainMenusPictureFromTheMedia) {
    fApp->PreInit();
    ASSERT_TRUE(fApp->StartEngine());
    fApp->PostInit();
    // A planar picture as the media hold it, written by the kit's writer.
    fs::create_directories(fRoot + "Media/MainMenu");
    {
        // The inner scope ends the file object's life before the scene plays and looks for the
        // picture. One flat colour is enough, as only loading and visibility are checked.
        GBuffer picture(TRect(0, 0, 8, 4), 32);
        kittest::Paint(picture, [](int32_t, int32_t) { return 0xFF102030u; });
        TFile file((fRoot + "Media/MainMenu/main.plr").c_str(), kLocationAsGiven, 1, FourCC("PLNR"),
                   FourCC("????"));
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(PlanarExport().Export(&picture, &file, nullptr));
    }
    // The stand-in as the splash field held it before the splash scene came.
    auto* splash = new GMStandInScene(k_Autoplay, "Splash");
    splash->Play();
    ASSERT_NE(splash->GetPicture(), nullptr);
    EXPECT_TRUE(splash->GetPicture()->IsVisible());
    // The reverse of the case without media: once the picture loads, the name canvas exists but
    // stays hidden.
    EXPECT_FALSE(splash->GetNameCanvas()->IsVisible());
}

using host::headless::CDCommand;
using host::headless::ScriptedTrack;

TEST_F(GlimoraAppTest, ThePreferencesSetTheMusicsLoopAndTheDiscStopsAtStartUp) {
    for (uint32_t loop : {0u, 1u}) {
        // Each value needs its own start, because the loop setting passes from the preferences to
        // the player only in PostInit.
        Restart();
        WritePreferences(1, 0, loop);
        fDrive.InsertDisc({ScriptedTrack{}, ScriptedTrack{}});
        fApp->PreInit();
        ASSERT_TRUE(fApp->StartEngine());
        // Clearing the log here leaves only what PostInit sends, so exactly one stop command can
        // be expected.
        fDrive.ClearCommands();
        EXPECT_EQ(fApp->PostInit(), 1);
        ASSERT_NE(fApp->preferences, nullptr);
        EXPECT_EQ(std::string(fApp->preferences->GetPath()), fRoot + kPreferencesFileName);
        EXPECT_EQ(fApp->cdPlayer->GetAdvance(), long(loop)) << loop;
        EXPECT_EQ(fDrive.Count(CDCommand::kStop), 1) << loop;
    }
}

TEST_F(GlimoraAppTest, TheIdlePassDrivesTheMusicOnToTheNextTrack) {
    // Both tracks have a length of 1000, which the clock steps below are measured against.
    fDrive.InsertDisc({ScriptedTrack{true, 1000}, ScriptedTrack{true, 1000}});
    fApp->PreInit();
    ASSERT_TRUE(fApp->StartEngine());
    fApp->PostInit();
    ASSERT_TRUE(fApp->cdPlayer->PlayTrack(1));
    // Forgets the play command for track 1, so the count at the end can come only from the idle
    // passes.
    fDrive.ClearCommands();
    // 150 steps of 10 move the clock by 1500: past the end of track 1 at 1000, but short of 2000,
    // where track 2 would end too. Small steps let Idle notice the change as it would in a real
    // run.
    for (int i = 0; i < 150; ++i) {
        host::headless::AdvanceClock(10);
        fApp->Idle();
    }
    // Loop-all is the default: the end of track 1 starts track 2.
    EXPECT_EQ(fApp->cdPlayer->GetTrack(), 2);
    EXPECT_TRUE(fApp->cdPlayer->IsPlaying());
    EXPECT_GE(fDrive.Count(CDCommand::kPlay), 1);
}

TEST_F(GlimoraAppTest, TheExitStoresThePlayingTrackClosesTheDriveAndTheRecordIsWritten) {
    struct Case {
        const char* name;
        long play; // 0: nothing plays
        uint32_t stored;
    };
    for (const Case& c : {Case{"track 3 playing", 3, 3}, Case{"nothing playing", 0, 0}}) {
        Restart();
        // The old record names track 7, a value neither case expects, so a track that was merely
        // left alone would show. With nothing playing it must become 0.
        WritePreferences(0, 7, 0);
        fDrive.InsertDisc({ScriptedTrack{}, ScriptedTrack{}, ScriptedTrack{}, ScriptedTrack{}});
        fApp->PreInit();
        ASSERT_TRUE(fApp->StartEngine());
        fApp->PostInit();
        if (c.play) {
            ASSERT_TRUE(fApp->cdPlayer->PlayTrack(c.play));
        }
        // Shutdown stores the track and deletes the player, but the preferences object lives until
        // the destructor, so its field can still be read below.
        fApp->Shutdown();
        EXPECT_EQ(fApp->cdPlayer, nullptr) << c.name;
        EXPECT_FALSE(fDrive.IsOpen()) << c.name;
        EXPECT_GE(fDrive.Count(CDCommand::kStop), 1) << c.name;
        ASSERT_NE(fApp->preferences, nullptr);
        EXPECT_EQ(fApp->preferences->lastTrack, int32_t(c.stored)) << c.name;
        Restart(); // the old object's deletion writes the record
        // The other settings come back as they were read.
        EXPECT_EQ(PreferenceWords(), (std::vector<uint32_t>{PreferencesFile::kMagic, 0, c.stored, 0}))
            << c.name;
    }
}

TEST_F(GlimoraAppTest, AnExceptionEndingTheRunStillWritesThePreferences) {
    // Changes a setting once the record is read, then fails before the main loop.
    class FailingApp : public StartableApp {
    public:
        // The base hook runs first because it creates the preferences object that the next line
        // changes.
        long PostInit() override {
            GlimoraApp::PostInit();
            preferences->moviesOn = false;
            throw VLException("broken");
        }
    };
    // The factory below is passed as a plain function and cannot capture the fixture, so the
    // folder reaches it through a static. It is assigned separately because an initialiser would
    // run only once.
    static std::string sRoot;
    sRoot = fRoot;
    // No successor is made, since RunApplication builds its own application and two may not exist
    // together.
    Restart(false);
    // Movies start at 1, so the 0 expected at the end can come only from the change made in
    // PostInit.
    WritePreferences(1, 0, 1);
    EXPECT_EQ(RunApplication(
                  []() -> TApplication* {
                      auto* app = new FailingApp;
                      app->UseProgramFolder(sRoot);
                      return app;
                  },
                  nullptr),
              1);
    // Checked as a stopping condition, because back() on an empty list is undefined.
    ASSERT_FALSE(host::headless::MessageBoxCalls().empty());
    EXPECT_EQ(host::headless::MessageBoxCalls().back().text, "Vistrel 2 Exception: broken");
    // The object is left undeleted, yet the changed setting reached the file.
    EXPECT_EQ(PreferenceWords(), (std::vector<uint32_t>{PreferencesFile::kMagic, 0, 0, 1}));
    // The fixture takes over the object that RunApplication left, so its usual teardown has an
    // application to work on. The cast holds because FailingApp derives from StartableApp.
    fApp = static_cast<StartableApp*>(gApplication);
}

} // namespace

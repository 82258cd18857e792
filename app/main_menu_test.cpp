/*
 * Runs the title on the headless backend and drives the main menu by clicks, keys and pointer
 * moves, with a virtual clock advanced by hand so that delays can be tested to within a few
 * passes. Menu() starts the application, puts a recording scene in one target field, attaches
 * recorders to the two sounds and clears the shared log. Preferences must be written before
 * Menu(), because start-up happens inside it. Tests then compare the log with expected lines and
 * read the state of movies, captions and scenes directly.
 */
#include "app/main_menu.h"

#include "app/delay_picture.h"
#include "app/extras/about_scene.h"
#include "app/extras/preferences.h"
#include "app/extras/prefs_scene.h"
#include "app/extras/quiz_scene.h"
#include "app/extras/tips_scene.h"
#include "app/main_menu_test_support.h"
#include "engine/elements/button.h"
#include "engine/media/movie.h"
#include "engine/media/sound.h"
#include "host/clock.h"
#include "host/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using menustest::ProbeScene;
using menustest::Strings;
using menustest::SwitchLog;

// Writes "WHO ACTION" into the switch log for every binding that reaches it.
class Recorder : public TScriptable {
public:
    explicit Recorder(std::string who) : fWho(std::move(who)) {}
    long DoAction(TAction action, void*) override {
        // Sounds write to the same log as the probe scene, so their order relative to a switch can
        // be checked. fRoll, bound with "play", adds "roll play".
        SwitchLog().push_back(fWho + " " + action.GetName());
        return 1;
    }

private:
    std::string fWho;
};

class MainMenuTest : public menustest::TitleTest {
protected:
    // The scenes the buttons play read their own folders.
    MainMenuTest()
        : TitleTest({"MainMenu", "Sounds", "Settings", "Fonts", "SceneMenu", "scenes", "TipsScene",
                     "QuizScene", "ScrapScene"}) {}
    // The title up with probes in the fields the menu switches to, and the menu playing.
    GMMainMenu* Menu() {
        Start();
        // Has to come before Init, because connecting the face button takes the field's pointer as
        // it is then.
        Probe(fApp->headMenu, "head");
        GMMainMenu* menu = fApp->mainMenu;
        menu->Init();
        menu->rollSound->AddAction(kPlayAction, &fRoll, "play");
        menu->clickSound->AddAction(kPlayAction, &fClick, "play");
        menu->Play();
        IdleFor(10);
        SwitchLog().clear();
        return menu;
    }
    // The pointer on the middle of a graphic (or at a point), then idle passes for ms.
    void PointAt(VLGraphic* g, uint32_t ms) {
        TRect r;
        g->GetBounds(r);
        PointAt(r.x + r.width / 2, r.y + r.height / 2, ms);
    }
    void PointAt(long x, long y, uint32_t ms) {
        host::headless::MoveMouse(int32_t(x), int32_t(y));
        // A pass covers 10 ms, so 340 ms means 34 calls of UpdateRollovers.
        IdleFor(ms);
    }
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }
    // The nine pictures of the rollovers that are shown.
    static int CaptionsShown(GMMainMenu* m) {
        int n = 0;
        // The eight button captions and the intro caption. A picture added to the rollovers must
        // be added here too, or the counts miss it.
        const std::vector<VLPicture*> all = {m->introCaption,    m->beautyCaption,  m->sceneCaption,
                                             m->tipsCaption,     m->quizCaption,    m->scrapCaption,
                                             m->settingsCaption, m->creditsCaption, m->quitCaption};
        for (VLPicture* p : all)
            n += Shown(p) ? 1 : 0;
        return n;
    }
    static long Count(const std::string& line) {
        return std::count(SwitchLog().begin(), SwitchLog().end(), line);
    }

    Recorder fRoll{"roll"}, fClick{"click"};
};

TEST_F(MainMenuTest, ACaptionAndItsRollSoundComeOnlyOnceThePointerRestsOnAButton) {
    GMMainMenu* menu = Menu();
    PointAt(5, 300, 50);
    EXPECT_TRUE(Shown(menu->introCaption)); // off the buttons
    // 300 ms is short of the 350 ms delay. The 400 ms spent elsewhere would complete it if leaving
    // the button did not cancel the wait.
    PointAt(menu->tipsButton, 300);
    PointAt(5, 300, 400);
    EXPECT_FALSE(Shown(menu->tipsCaption));
    EXPECT_EQ(Count("roll play"), 0);
    // Still short, and the first visit does not count towards it: 300 + 340 would be well past
    // 350. The intro caption is already hidden during the wait.
    PointAt(menu->tipsButton, 340);
    EXPECT_FALSE(Shown(menu->tipsCaption));
    EXPECT_FALSE(Shown(menu->introCaption));
    IdleFor(60);
    EXPECT_TRUE(Shown(menu->tipsCaption));
    EXPECT_EQ(CaptionsShown(menu), 1);
    IdleFor(500);
    EXPECT_EQ(Count("roll play"), 1);
}

TEST_F(MainMenuTest, NoCaptionWhileThePanelIsOpenAndItsClosingRestartsTheIdleMovie) {
    GMMainMenu* menu = Menu();
    menu->settingsButton->Click();
    EXPECT_FALSE(menu->IsNotifyActive());
    EXPECT_TRUE(Playing(fApp->prefsScene));
    EXPECT_FALSE(menu->idleMovie->IsPlaying());
    for (VLGraphic* g :
         {static_cast<VLGraphic*>(menu->tipsButton), static_cast<VLGraphic*>(menu->quitButton)}) {
        // 500 ms is longer than the caption delay, so a count of 0 means the captions are held
        // back and not merely pending.
        PointAt(g, 500);
        EXPECT_EQ(CaptionsShown(menu), 0);
    }
    PointAt(5, 300, 500);
    EXPECT_EQ(CaptionsShown(menu), 0);
    // The panel itself is still open here, which shows that the menu's notify state alone decides
    // about captions.
    menu->ActivateNotify(); // as the panel does when it closes
    EXPECT_TRUE(menu->idleMovie->IsPlaying());
    PointAt(menu->tipsButton, 400);
    EXPECT_TRUE(Shown(menu->tipsCaption));
}

TEST_F(MainMenuTest, TheIntroductionPlaysOnTheFirstVisitOnlyAndOnlyWithMoviesOn) {
    GMMainMenu* menu = Menu();
    EXPECT_TRUE(menu->introMovie->IsPlaying());
    EXPECT_FALSE(menu->idleMovie->IsPlaying());
    EXPECT_FALSE(Shown(menu->playMoviePicture));
    // Stopping counts as done, so the bindings bring back both the idle movie and the picture.
    menu->introMovie->Stop();
    EXPECT_TRUE(menu->idleMovie->IsPlaying());
    EXPECT_TRUE(Shown(menu->playMoviePicture));
    // Leave and come back: the introduction is not offered again.
    menu->Stop();
    IdleFor(10);
    menu->Play();
    IdleFor(10);
    EXPECT_FALSE(menu->introMovie->IsPlaying());
    EXPECT_TRUE(menu->idleMovie->IsPlaying());
}

TEST_F(MainMenuTest, WithMoviesOffSpaceAndThePlayMoviePictureStillToggleTheIntroduction) {
    WritePreferences(0, 0, 1);
    GMMainMenu* menu = Menu();
    EXPECT_FALSE(menu->introMovie->IsPlaying());
    // The offer counts as made although nothing was played.
    EXPECT_TRUE(menu->introOffered);
    EXPECT_TRUE(menu->idleMovie->IsPlaying());
    EXPECT_EQ(Key(' '), 0); // Space goes on after its toggle
    EXPECT_TRUE(menu->introMovie->IsPlaying());
    EXPECT_FALSE(menu->idleMovie->IsPlaying());
    Key(' ');
    EXPECT_FALSE(menu->introMovie->IsPlaying());
    EXPECT_TRUE(menu->idleMovie->IsPlaying());
    menu->playMoviePicture->RunScript(kUserAction);
    EXPECT_TRUE(menu->introMovie->IsPlaying());
    menu->introMovie->RunScript(kUserAction);
    EXPECT_FALSE(menu->introMovie->IsPlaying());
}

TEST_F(MainMenuTest, EachButtonClicksStopsTheMoviesAndSwitches) {
    struct Road {
        const char* name;
        VLRolloverButton* GMMainMenu::*button;
        const char* target; // the probe that plays; null: the scene below
        TScene* scene = nullptr;
    };
    GMMainMenu* menu = Menu();
    // Filled after Menu(), because the scene pointers are read from an application that Start()
    // creates. The face button's target is a probe, checked by its log line; the others are real
    // scenes, checked by their state.
    const Road roads[] = {
        {"face", &GMMainMenu::faceButton, "head"},
        {"scene", &GMMainMenu::sceneButton, nullptr, fApp->bodyMenu},
        {"tips", &GMMainMenu::tipsButton, nullptr, fApp->tipsScene},
        {"quiz", &GMMainMenu::quizButton, nullptr, fApp->quizScene},
        {"scrap", &GMMainMenu::scrapButton, nullptr, fApp->scrapbook},
        {"credits", &GMMainMenu::creditsButton, nullptr, fApp->aboutScene},
    };
    for (const Road& r : roads) {
        // The previous round stopped the menu. The first round interrupts the introduction, while
        // later ones interrupt the idle movie, since the introduction is not offered twice.
        if (!Playing(menu)) {
            menu->Play();
            IdleFor(10);
        }
        SwitchLog().clear();
        (menu->*r.button)->Click();
        EXPECT_FALSE(menu->introMovie->IsPlaying()) << r.name;
        EXPECT_FALSE(menu->idleMovie->IsPlaying()) << r.name;
        // The comparison is strict: the click must come before the switch, and an extra line, such
        // as a roll sound, fails the test.
        Strings expected = {"click play"};
        if (r.target)
            expected.push_back(std::string(r.target) + " play");
        EXPECT_EQ(SwitchLog(), expected) << r.name;
        if (r.scene) {
            EXPECT_TRUE(Playing(r.scene)) << r.name;
        }
        IdleFor(10);
        EXPECT_FALSE(Playing(menu)) << r.name;
        if (r.scene == fApp->scrapbook) {
            EXPECT_EQ(fApp->scrapbook->GetReturnScene(), menu);
        }
        // Without this the scene would still be playing beside the menu in the next round.
        if (r.scene)
            r.scene->Stop();
    }
}

TEST_F(MainMenuTest, CtrlQShowsTheQuitButtonPressedThenAsksAndCancelRestartsTheIdleMovie) {
    GMMainMenu* menu = Menu();
    Recorder quit("quit");
    // Tells a simulated press from a bare click: this line has to enter the log before the click
    // sound.
    menu->quitButton->AddAction(kMouseDownAction, &quit, "down");
    host::headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    const uint32_t start = host::Milliseconds();
    EXPECT_EQ(Key('Q', kModCtrl), 1);
    // The key call itself lasts at least 250 ms on the host clock, during which the button is seen
    // pressed. Unsigned subtraction stays right if the counter wraps.
    EXPECT_GE(host::Milliseconds() - start, 250u);
    // Pressed first, then clicked: the click sound, then the question.
    ASSERT_FALSE(SwitchLog().empty());
    EXPECT_EQ(SwitchLog().front(), "quit down");
    EXPECT_EQ(SwitchLog().back(), "click play");
    ASSERT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(host::headless::MessageBoxCalls()[0].text, GMMainMenu::kQuitQuestion);
    EXPECT_TRUE(menu->idleMovie->IsPlaying());
    EXPECT_FALSE(menu->introMovie->IsPlaying());
    // Messages are pumped after both answers, so a quit request still in the queue would take
    // effect before the flag is read.
    testsupport::PumpMessages();
    EXPECT_EQ(fApp->GetFlags() & kApplicationClosing, 0u);
    // Q alone is no shortcut.
    EXPECT_EQ(Key('Q'), 0);
    EXPECT_EQ(host::headless::MessageBoxCalls().size(), 1u);

    host::headless::ScriptMessageBoxAnswers({host::kIDOK});
    EXPECT_EQ(Key('Q', kModCtrl), 1);
    testsupport::PumpMessages();
    // After OK the application is closing and the stage has lost its window, so this half has to
    // come last.
    EXPECT_NE(fApp->GetFlags() & kApplicationClosing, 0u);
    EXPECT_EQ(fApp->GetStage()->GetWindow(), nullptr);
}

} // namespace

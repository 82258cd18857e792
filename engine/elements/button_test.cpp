#include "engine/elements/button.h"

#include "engine/elements/button_test_support.h"
#include "host/clock.h"
#include "host/input.h"

#include <gtest/gtest.h>

namespace {

using namespace elementtest;

// What a shown button looks like: the picture, and the size the bounds took from it.
void ExpectShows(VLButton* button, TBuffer* picture, TPoint size) {
    EXPECT_EQ(button->GetBuffer(), picture);
    TRect r;
    button->GetBounds(r);
    EXPECT_EQ(r.width, size.x);
    EXPECT_EQ(r.height, size.y);
}

TEST_F(ButtonTest, LoadReadsBothPicturesIntoMemoryBuffersAndShowsTheUpOne) {
    VLButton* button = Button("ok");
    EXPECT_TRUE(button->IsType(FourCC("BUTN")));
    EXPECT_TRUE(button->IsType(FourCC("PICT")));
    EXPECT_EQ(button->GetTypeTag(), FourCC("BUTN"));
    button->Load();
    ASSERT_TRUE(button->IsLoaded());
    ASSERT_NE(button->GetUpPicture(), nullptr);
    EXPECT_FALSE(button->GetUpPicture()->IsType(FourCC("CMBF")));
    ExpectShows(button, button->GetUpPicture(), kUpSize);
    EXPECT_EQ(button->GetDownPicture()->GetWidth(), kDownSize.x);
    EXPECT_STREQ(button->GetFileName(), kUpFile);
    EXPECT_EQ(TakeLog(), (Strings{"ok load"}));

    fStage.fInvalid.clear();
    button->DoAction("down", nullptr);
    ExpectShows(button, button->GetDownPicture(), kDownSize);
    EXPECT_STREQ(button->GetFileName(), kDownFile);
    // The union of the old and the new bounds, visible or not.
    ASSERT_EQ(fStage.fInvalid.size(), 1u);
    EXPECT_EQ(fStage.fInvalid[0], TRect(10, 10, 5, 4));
    button->DoAction("up", nullptr);
    ExpectShows(button, button->GetUpPicture(), kUpSize);
}

// A picture that cannot be read leaves an empty one; the button is loaded all the same.
TEST_F(ButtonTest, MissingPicturesLeaveEmptyOnesAndTheButtonLoaded) {
    VLButton* broken = Button("broken", 0, 0, 0, kMissingFile);
    VLButton* plain = Button("plain", 0, 0, 0, nullptr);
    broken->Load();
    plain->Load();
    ASSERT_TRUE(broken->IsLoaded());
    ASSERT_TRUE(plain->IsLoaded());
    EXPECT_EQ(ButtonLines(), (Strings{"VLButton: could not load down picture 'Btn\\ok_btn_up.plr'"}));
    for (VLButton* button : {broken, plain}) {
        ASSERT_NE(button->GetDownPicture(), nullptr);
        button->SetDown(true);
        ExpectShows(button, button->GetDownPicture(), TPoint{0, 0});
    }

    RemovePictures();
    VLButton* gone = Button("gone");
    gone->Load();
    EXPECT_TRUE(gone->IsLoaded());
    ExpectShows(gone, gone->GetUpPicture(), TPoint{0, 0});
    // Both messages name the button by its up picture.
    EXPECT_EQ(ButtonLines(), (Strings{"VLButton: could not load down picture 'Btn\\ok_btn_up.plr'",
                                      "VLButton: could not load up picture 'Btn\\ok_btn_up.plr'",
                                      "VLButton: could not load down picture 'Btn\\ok_btn_up.plr'"}));
}

// A click: "mouse down" twice at the press (the button's, then the graphic's), "mouse up",
// "user", "mouse up" at the release, the down picture in between.
TEST_F(ButtonTest, PressAndReleaseOnTheButtonClickOnce) {
    VLButton* button = Button("ok");
    button->Show();
    NotifyLog target("target");
    button->SetNotifyTarget(&target);
    TakeLog();

    Press(11, 11);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(button->IsDownShown());
    EXPECT_TRUE(fScene->GetNotifyList()->FindNode(button));
    ExpectShows(button, button->GetDownPicture(), kDownSize);
    Release(11, 11);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->GetFlags() & k_WantsNotify);
    EXPECT_FALSE(fScene->GetNotifyList()->FindNode(button));
    ExpectShows(button, button->GetUpPicture(), kUpSize);
    EXPECT_EQ(TakeLog(), (Strings{"ok mouse down", "ok mouse down", "target event 101 self", "ok mouse up",
                                  "ok user", "ok mouse up"}));
}

// Off and back on while pressed: down, up, down pictures, and one "user" at the release.
TEST_F(ButtonTest, MovingOffAndBackWhilePressedSwapsThePictures) {
    VLButton* button = Button("ok");
    button->Show();
    TakeLog();
    Press(11, 11);
    MoveMouse(200, 200);
    EXPECT_FALSE(button->IsDownShown());
    ExpectShows(button, button->GetUpPicture(), kUpSize);
    MoveMouse(12, 12);
    EXPECT_TRUE(button->IsDownShown());
    Release(12, 12);
    Strings log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ok user"), 1);
    EXPECT_EQ(log.back(), "ok mouse up");
}

// Press on one button, release on another graphic: no click anywhere; the other runs "mouse
// up" alone; the pressed button shows what the last move set.
TEST_F(ButtonTest, PressAndReleaseOnDifferentGraphicsMakeNoClick) {
    VLButton* button = Button("ok");
    button->Show();
    auto* box = Named(new BoxGraphic(fScene, TRect(100, 100, 10, 10)), "box");
    box->Show();
    TakeLog();

    Press(11, 11);
    Release(105, 105);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(button->IsDownShown());
    EXPECT_FALSE(button->GetFlags() & k_WantsNotify);
    EXPECT_EQ(TakeLog(), (Strings{"ok mouse down", "ok mouse down", "box mouse up"}));

    Press(11, 11);
    MoveMouse(105, 105);
    Release(105, 105);
    EXPECT_FALSE(button->IsDownShown());
    EXPECT_EQ(TakeLog(), (Strings{"ok mouse down", "ok mouse down", "box mouse enter", "box mouse up"}));
}

// A button made to see every event keeps k_WantsNotify after a press of its own.
TEST_F(ButtonTest, AButtonMadeWithWantsNotifyKeepsIt) {
    VLButton* button = Button("ok", 10, 10, k_WantsNotify);
    button->Show();
    Press(11, 11);
    Release(11, 11);
    EXPECT_TRUE(button->GetFlags() & k_WantsNotify);
    EXPECT_TRUE(fScene->GetNotifyList()->FindNode(button));
}

// The second copy loads without reading files; unloading the first keeps them for the second,
// and the last one to let go deletes them (the sanitizer build sees a leak or a double free).
TEST_F(ButtonTest, CopiesShareTheirPictures) {
    VLButton* first = Button("first");
    first->Load();
    first->SetDown(true);
    auto* second = Named(new VLButton(first, 50, 50, 0, fScene, 0), "second");
    EXPECT_STREQ(second->TMedium::GetFileName(), kUpFile);
    EXPECT_STREQ(second->GetDownFileName(), kDownFile);
    RemovePictures();
    second->Load();
    EXPECT_EQ(second->GetUpPicture(), first->GetUpPicture());
    EXPECT_EQ(second->GetDownPicture(), first->GetDownPicture());
    ExpectShows(second, second->GetUpPicture(), kUpSize);

    first->Unload();
    EXPECT_EQ(first->GetUpPicture(), nullptr);
    EXPECT_EQ(first->GetBuffer(), nullptr);
    EXPECT_EQ(second->GetUpPicture()->GetWidth(), kUpSize.x);
    first->Load();
    EXPECT_EQ(first->GetUpPicture(), second->GetUpPicture());
    delete second;
    EXPECT_EQ(first->GetUpPicture()->GetWidth(), kUpSize.x);
}

// SimulateClick holds the button down for 250 ms of the clock, then releases it into a click.
TEST_F(ButtonTest, SimulateClickPressesForAQuarterSecondThenClicks) {
    VLButton* button = Button("ok");
    VLButton* hidden = Button("hidden");
    hidden->Load();
    button->Show();
    TakeLog();
    std::vector<uint32_t> at;
    uint32_t start = host::Milliseconds();
    struct Clock : TScriptable {
        std::vector<uint32_t>* at;
        long DoAction(TAction, void*) override {
            at->push_back(host::Milliseconds());
            return 1;
        }
    } clock;
    clock.at = &at;
    button->AddAction("mouse down", &clock, "tick");
    button->AddAction("user", &clock, "tick");

    button->SimulateClick(true);
    EXPECT_EQ(TakeLog(),
              (Strings{"ok mouse down", "ok mouse down", "ok mouse up", "ok user", "ok mouse up"}));
    EXPECT_EQ(at, (std::vector<uint32_t>{start, start, start + 250}));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->IsDownShown());

    hidden->SimulateClick(true);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(host::Milliseconds(), start + 250);
}

class RepeaterTest : public ButtonTest {
protected:
    VLRepeaterButton* Repeater(const std::string& name) {
        auto* button = Named(new VLRepeaterButton(kUpFile, kDownFile, 10, 10, 0, fScene, 250, 50, 0), name);
        button->Show();
        TakeLog();
        return button;
    }
    // Idle passes every 10 ms for ms, as the scene gives them; the times of each "user" since start.
    std::vector<uint32_t> Hold(VLRepeaterButton* button, uint32_t ms, uint32_t start) {
        std::vector<uint32_t> users;
        for (uint32_t t = 0; t < ms; t += 10) {
            host::headless::AdvanceClock(10);
            size_t before = ScriptLog().size();
            button->Idle();
            for (size_t i = before; i < ScriptLog().size(); ++i)
                if (ScriptLog()[i] == "rep user")
                    users.push_back(host::Milliseconds() - start);
        }
        return users;
    }
    static long Users(const Strings& log) { return std::count(log.begin(), log.end(), "rep user"); }
};

// Released before the initial delay: one click, at the release. Held past it: one click per
// interval from the delay on and none at the release. The same across the clock's wrap and
// from a press at clock 0.
TEST_F(RepeaterTest, RepeatsAfterTheDelayByClockDifferences) {
    for (uint32_t clockStart : {uint32_t(host::headless::kStartMilliseconds), 0u, 0xFFFFFF00u}) {
        SCOPED_TRACE(clockStart);
        VLRepeaterButton* button = Repeater("rep");
        EXPECT_TRUE(button->GetFlags() & k_WantsIdle);
        host::headless::SetClock(clockStart);

        Press(11, 11);
        EXPECT_TRUE(button->IsPressRunning());
        EXPECT_TRUE(Hold(button, 100, clockStart).empty());
        TakeLog();
        Release(11, 11);
        EXPECT_EQ(Users(TakeLog()), 1);
        EXPECT_FALSE(button->IsPressRunning());
        EXPECT_TRUE(Hold(button, 400, clockStart).empty());

        host::headless::SetClock(clockStart);
        Press(11, 11);
        EXPECT_EQ(Hold(button, 400, clockStart), (std::vector<uint32_t>{250, 300, 350, 400}));
        TakeLog();
        Release(11, 11);
        EXPECT_EQ(Users(TakeLog()), 0);
        delete button;
    }
}

// Repeats come only while the down picture shows; Hide ends the press at once.
TEST_F(RepeaterTest, RepeatsOnlyWhileTheMouseIsOverItAndStopWhenHidden) {
    VLRepeaterButton* button = Repeater("rep");
    uint32_t start = host::Milliseconds();
    Press(11, 11);
    MoveMouse(300, 300);
    EXPECT_TRUE(Hold(button, 300, start).empty());
    MoveMouse(11, 11);
    // The interval ran on while the button showed its up picture.
    EXPECT_EQ(Hold(button, 100, start), (std::vector<uint32_t>{350, 400}));
    button->Hide();
    EXPECT_FALSE(button->IsPressRunning());
    EXPECT_FALSE(button->IsDownShown());
    EXPECT_TRUE(Hold(button, 100, start).empty());

    button->Show();
    TakeLog();
    button->SimulateClick(true);
    EXPECT_TRUE(TakeLog().empty());
}

// A hot key presses the button while held: a short press clicks once at the key's release, a
// long one repeats. Nothing happens while the scene takes no input or the cursor is hidden.
TEST_F(RepeaterTest, HotKeysPressTheButtonWhileTheSceneTakesInput) {
    VLRepeaterButton* button = Repeater("rep");
    button->SetKeys({host::kVK_LEFT, host::kVK_UP});
    uint32_t start = host::Milliseconds();

    host::headless::PressKey(host::kVK_UP);
    EXPECT_TRUE(Hold(button, 100, start).empty());
    EXPECT_TRUE(button->IsDownShown());
    host::headless::ReleaseKey(host::kVK_UP);
    button->Idle();
    EXPECT_FALSE(button->IsDownShown());
    EXPECT_EQ(Users(TakeLog()), 1);

    start = host::Milliseconds();
    host::headless::PressKey(host::kVK_LEFT);
    EXPECT_EQ(Hold(button, 320, start), (std::vector<uint32_t>{260, 310}));
    host::headless::ReleaseKey(host::kVK_LEFT);
    button->Idle();
    EXPECT_EQ(Users(TakeLog()), 2);

    host::headless::PressKey(host::kVK_UP);
    fScene->DeactivateNotify();
    button->Idle();
    EXPECT_FALSE(button->IsDownShown());
    fScene->ActivateNotify();
    fStage.fLevel = 0;
    button->Idle();
    EXPECT_FALSE(button->IsDownShown());
    EXPECT_FALSE(button->IsPressRunning());
    EXPECT_TRUE(TakeLog().empty());
}

// Each click flips the state: "user up" and "user" from off, "user down" and "user" from on;
// the resting picture follows the state, and a press shows the other one.
TEST_F(ButtonTest, ToggleButtonsFlipAtEachClick) {
    auto* toggle = Named(new VLToggleButton(kUpFile, kDownFile, 10, 10, 0, fScene, 0), "tog");
    BindExtra(toggle, "tog", {"user up", "user down"});
    EXPECT_EQ(toggle->GetTypeTag(), FourCC("TOGB"));
    toggle->Show();
    TakeLog();

    Press(11, 11);
    EXPECT_TRUE(toggle->IsDownShown());
    Release(11, 11);
    EXPECT_EQ(toggle->GetToggleState(), 1);
    EXPECT_TRUE(toggle->IsDownShown());
    EXPECT_EQ(TakeLog(), (Strings{"tog mouse down", "tog mouse down", "tog mouse up", "tog user up",
                                  "tog user", "tog mouse up"}));
    Press(11, 11);
    EXPECT_FALSE(toggle->IsDownShown());
    Release(11, 11);
    EXPECT_EQ(toggle->GetToggleState(), 0);
    EXPECT_FALSE(toggle->IsDownShown());
    EXPECT_EQ(TakeLog(), (Strings{"tog mouse down", "tog mouse down", "tog mouse up", "tog user down",
                                  "tog user", "tog mouse up"}));

    // "up" and "down" set the state without a script; "toggle" clicks.
    EXPECT_EQ(toggle->DoAction("down", nullptr), 1);
    EXPECT_EQ(toggle->GetToggleState(), 1);
    EXPECT_TRUE(toggle->IsDownShown());
    EXPECT_EQ(toggle->DoAction("up", nullptr), 1);
    EXPECT_EQ(toggle->GetToggleState(), 0);
    EXPECT_TRUE(TakeLog().empty());
    toggle->DoAction("toggle", nullptr);
    EXPECT_EQ(TakeLog(), (Strings{"tog user up", "tog user"}));

    // Any non-zero state is on, and every load starts off.
    toggle->SetToggleState(7);
    EXPECT_EQ(toggle->GetToggleState(), 1);
    toggle->Unload();
    toggle->Load();
    EXPECT_EQ(toggle->GetToggleState(), 0);
    EXPECT_FALSE(toggle->IsDownShown());
}

class RolloverTest : public ButtonTest {
protected:
    VLRolloverButton* Rollover(const std::string& name, const char* over = kOverFile, long x = 10) {
        auto* button = Named(new VLRolloverButton(kUpFile, kDownFile, over, x, 10, 0, fScene, 0), name);
        button->Show();
        TakeLog();
        return button;
    }
};

// Over picture while the mouse is over it, up when it leaves, down while pressed, and over again
// after a click on it.
TEST_F(RolloverTest, ShowsTheOverPictureWhileTheMouseIsOverIt) {
    VLRolloverButton* button = Rollover("roll");
    EXPECT_TRUE(button->IsType(FourCC("BUTN")));
    EXPECT_EQ(button->GetTypeTag(), FourCC("RLBT"));
    MoveMouse(11, 11);
    EXPECT_TRUE(button->IsOverShown());
    ExpectShows(button, button->GetOverPicture(), kOverSize);
    EXPECT_STREQ(button->GetFileName(), kOverFile);
    MoveMouse(300, 300);
    auto* box = Named(new BoxGraphic(fScene, TRect(100, 100, 10, 10)), "box");
    box->Show();
    MoveMouse(105, 105);
    ExpectShows(button, button->GetUpPicture(), kUpSize);

    MoveMouse(11, 11);
    host::headless::PressButton(host::kVK_LBUTTON);
    Press(11, 11);
    ExpectShows(button, button->GetDownPicture(), kDownSize);
    host::headless::ReleaseButton(host::kVK_LBUTTON);
    Release(11, 11);
    EXPECT_TRUE(button->IsOverShown());
    Strings log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "roll user"), 1);

    button->Kill();
    EXPECT_FALSE(button->IsVisible());
    ExpectShows(button, button->GetUpPicture(), kUpSize);
}

// Entered with the left button held, it keeps its picture; without an over picture it shows
// nothing while the mouse is over it.
TEST_F(RolloverTest, HeldButtonAndMissingOverPicture) {
    VLRolloverButton* button = Rollover("roll");
    host::headless::PressButton(host::kVK_LBUTTON);
    MoveMouse(11, 11);
    ExpectShows(button, button->GetUpPicture(), kUpSize);
    host::headless::ReleaseButton(host::kVK_LBUTTON);

    VLRolloverButton* bare = Rollover("bare", nullptr, 100);
    fStage.fInvalid.clear();
    MoveMouse(101, 11);
    EXPECT_TRUE(bare->IsOverShown());
    ExpectShows(bare, bare->GetOverPicture(), TPoint{0, 0});
    ASSERT_FALSE(fStage.fInvalid.empty());
    EXPECT_EQ(fStage.fInvalid[0], TRect(100, 10, 4, 3));
}

} // namespace

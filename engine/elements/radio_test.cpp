#include "engine/elements/radio.h"

#include "engine/elements/button_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace elementtest;

class RadioTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        fGroup = std::make_unique<VLRadioButtonGroup>();
        fScripts.Bind(fGroup.get(), "group");
    }
    void TearDown() override {
        fScenes.clear();
        fGroup.reset();
        ButtonTest::TearDown();
    }
    // Buttons side by side, 20 pixels apart, at y 10.
    VLRadioButton* Radio(const std::string& name, long x, VLRadioButtonGroup* group,
                         const char* clickOn = kClickOnFile) {
        return Named(
            new VLRadioButton(kUpFile, kDownFile, kClickOffFile, clickOn, group, x, 10, 0, fScene, 0), name);
    }
    void Click(long x) {
        Press(x + 1, 11);
        Release(x + 1, 11);
    }
    static TPoint Size(VLGraphic* g) {
        TRect r;
        g->GetBounds(r);
        return TPoint{r.width, r.height};
    }
    static bool Is(TPoint a, TPoint b) { return a.x == b.x && a.y == b.y; }

    std::unique_ptr<VLRadioButtonGroup> fGroup;
};

// The first button added is the selection and on, without a redraw; showing it shows its down
// picture and runs no "radio changed".
TEST_F(RadioTest, TheFirstButtonAddedIsSelectedAndShowsItsDownPictureWhenShown) {
    VLRadioButton* one = Radio("one", 0, fGroup.get());
    VLRadioButton* two = Radio("two", 20, fGroup.get());
    Radio("three", 40, fGroup.get());
    EXPECT_EQ(one->GetTypeTag(), FourCC("RABT"));
    EXPECT_TRUE(one->IsType(FourCC("BUTN")));
    EXPECT_EQ(fGroup->GetSelected(), one);
    EXPECT_TRUE(one->IsOn());
    EXPECT_FALSE(two->IsOn());
    EXPECT_TRUE(fStage.fInvalid.empty());
    EXPECT_STREQ(one->GetFileName(), kDownFile);
    EXPECT_STREQ(two->GetFileName(), kUpFile);

    fGroup->ShowAll();
    EXPECT_TRUE(Is(Size(one), kDownSize));
    EXPECT_TRUE(Is(Size(two), kUpSize));
    Strings log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "group radio changed"), 0);
    fGroup->HideAll();
    EXPECT_FALSE(one->IsVisible());
    EXPECT_FALSE(one->IsLoaded());
}

// Choosing another button turns the selection off ("up"), runs "radio changed" once, then the
// button's "user". Clicking the selection again runs "user" only.
TEST_F(RadioTest, ClickingAnotherButtonMovesTheSelection) {
    VLRadioButton* one = Radio("one", 0, fGroup.get());
    VLRadioButton* two = Radio("two", 20, fGroup.get());
    fGroup->ShowAll();
    TakeLog();

    Press(21, 11);
    EXPECT_TRUE(Is(Size(two), kClickOffSize));
    EXPECT_STREQ(two->GetFileName(), kClickOffFile);
    Release(21, 11);
    EXPECT_EQ(TakeLog(), (Strings{"two mouse down", "two mouse down", "two mouse up", "group radio changed",
                                  "two user", "two mouse up"}));
    EXPECT_EQ(fGroup->GetSelected(), two);
    EXPECT_TRUE(two->IsOn());
    EXPECT_FALSE(one->IsOn());
    EXPECT_TRUE(Is(Size(one), kUpSize));
    EXPECT_TRUE(Is(Size(two), kDownSize));
    EXPECT_STREQ(two->GetFileName(), kDownFile);

    Press(21, 11);
    EXPECT_TRUE(Is(Size(two), kClickOnSize));
    Release(21, 11);
    EXPECT_EQ(TakeLog(),
              (Strings{"two mouse down", "two mouse down", "two mouse up", "two user", "two mouse up"}));
    EXPECT_TRUE(two->IsOn());
}

// Moving off a pressed button puts its resting picture back; a release elsewhere chooses nothing.
TEST_F(RadioTest, APressMovedOffChoosesNothing) {
    VLRadioButton* one = Radio("one", 0, fGroup.get());
    VLRadioButton* two = Radio("two", 20, fGroup.get());
    fGroup->ShowAll();
    TakeLog();
    Press(21, 11);
    MoveMouse(300, 300);
    EXPECT_TRUE(Is(Size(two), kUpSize));
    Release(300, 300);
    EXPECT_EQ(fGroup->GetSelected(), one);
    EXPECT_FALSE(two->IsOn());
    EXPECT_EQ(TakeLog(), (Strings{"two mouse down", "two mouse down"}));
}

TEST_F(RadioTest, SelectChangesOnlyItsOwnButtonsAndNotifiesOnRequest) {
    VLRadioButtonGroup other;
    VLRadioButton* one = Radio("one", 0, fGroup.get());
    VLRadioButton* two = Radio("two", 20, fGroup.get());
    VLRadioButton* stranger = Radio("stranger", 40, &other);
    fGroup->ShowAll();
    TakeLog();

    fGroup->Select(stranger, true);
    fGroup->Select(nullptr, true);
    EXPECT_EQ(fGroup->GetSelected(), one);
    EXPECT_TRUE(one->IsOn());
    fGroup->Select(two, false);
    EXPECT_EQ(fGroup->GetSelected(), two);
    EXPECT_FALSE(one->IsOn());
    // Select leaves the chosen button itself to its caller.
    EXPECT_FALSE(two->IsOn());
    EXPECT_TRUE(TakeLog().empty());

    one->SetOn(true);
    EXPECT_EQ(fGroup->GetSelected(), one);
    EXPECT_TRUE(one->IsDownShown());
    EXPECT_EQ(TakeLog(), (Strings{"group radio changed"}));
    EXPECT_EQ(other.GetSelected(), stranger);
}

// Without a click-on picture a press on a button that is on shows its down picture; without a
// group a click turns the button on and runs "user".
TEST_F(RadioTest, MissingPressPictureAndButtonWithoutGroup) {
    VLRadioButton* lone = Radio("lone", 0, nullptr, nullptr);
    lone->Show();
    EXPECT_FALSE(lone->IsOn());
    TakeLog();
    Click(0);
    EXPECT_TRUE(lone->IsOn());
    EXPECT_EQ(lone->GetGroup(), nullptr);
    EXPECT_EQ(TakeLog(),
              (Strings{"lone mouse down", "lone mouse down", "lone mouse up", "lone user", "lone mouse up"}));
    Press(1, 11);
    EXPECT_EQ(lone->GetBuffer(), lone->GetDownPicture());
    EXPECT_EQ(lone->GetClickOnPicture(), nullptr);
    Release(1, 11);
}

// A deleted button leaves its group, the selection too; a deleted group leaves its buttons
// without one (the sanitizer build catches a dangling pointer either way).
TEST_F(RadioTest, ButtonsAndGroupsForgetEachOtherWhenDeleted) {
    VLRadioButton* one = Radio("one", 0, fGroup.get());
    VLRadioButton* two = Radio("two", 20, fGroup.get());
    delete one;
    EXPECT_EQ(fGroup->GetButtons(), (std::vector<VLRadioButton*>{two}));
    EXPECT_EQ(fGroup->GetSelected(), nullptr);
    fGroup->ShowAll();
    Click(20);
    EXPECT_EQ(fGroup->GetSelected(), two);

    fGroup.reset();
    EXPECT_EQ(two->GetGroup(), nullptr);
    Click(20);
    EXPECT_TRUE(two->IsOn());
    delete two;
}

// Copies share all four pictures and the click pictures' names; SimulateClick chooses.
TEST_F(RadioTest, CopiesShareTheirPicturesAndSimulateClickChooses) {
    VLRadioButton* one = Radio("one", 0, fGroup.get());
    one->Load();
    auto* copy = Named(new VLRadioButton(one, fGroup.get(), 20, 10, 0, fScene, 0), "copy");
    RemovePictures();
    copy->Show();
    EXPECT_EQ(copy->GetClickOffPicture(), one->GetClickOffPicture());
    EXPECT_EQ(copy->GetClickOnPicture(), one->GetClickOnPicture());
    EXPECT_EQ(copy->GetDownPicture(), one->GetDownPicture());
    EXPECT_TRUE(ButtonLines().empty());
    TakeLog();

    copy->SimulateClick(false);
    EXPECT_EQ(fGroup->GetSelected(), copy);
    EXPECT_FALSE(one->IsOn());
    Strings log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "group radio changed"), 1);
    EXPECT_EQ(log.back(), "copy mouse up");
}

TEST_F(RadioTest, AMissingClickPictureIsReportedByItsOwnName) {
    auto* radio = Named(
        new VLRadioButton(kUpFile, kDownFile, kMissingFile, nullptr, nullptr, 0, 10, 0, fScene, 0), "radio");
    radio->Load();
    EXPECT_TRUE(radio->IsLoaded());
    EXPECT_EQ(ButtonLines(),
              (Strings{"VLRadioButton: could not load click off picture 'Btn\\gone_btn_dn.plr'"}));
    // The press shows the empty picture that stands in for it.
    radio->SetVisualState(-2);
    EXPECT_TRUE(Is(Size(radio), TPoint{0, 0}));
}

} // namespace

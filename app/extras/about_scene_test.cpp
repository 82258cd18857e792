#include "app/extras/about_scene.h"

#include "app/main_menu.h"
#include "app/main_menu_test_support.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "host/clock.h"
#include "host/input.h"

#include <gtest/gtest.h>

namespace {

class AboutSceneTest : public menustest::TitleTest {
protected:
    AboutSceneTest() : TitleTest({"Credits", "MainMenu", "Sounds"}) {}
    GMAboutScene* Credits() {
        Start();
        GMAboutScene* credits = fApp->aboutScene;
        credits->Play();
        IdleFor(10);
        return credits;
    }
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }
    // Page 1 with the next button, or page 2 with the previous one; the main button on both.
    static void ExpectPage(GMAboutScene* c, int page) {
        EXPECT_EQ(Shown(c->page1), page == 1);
        EXPECT_EQ(Shown(c->page2), page == 2);
        EXPECT_EQ(Shown(c->nextButton), page == 1);
        EXPECT_EQ(Shown(c->prevButton), page == 2);
        EXPECT_TRUE(Shown(c->mainButton));
    }
};

TEST_F(AboutSceneTest, PageDownAndPageUpTurnThePagesAndStopAtEitherEnd) {
    GMAboutScene* credits = Credits();
    ExpectPage(credits, 1);
    EXPECT_EQ(Key(host::kVK_PRIOR), 1); // no previous page: taken, nothing happens
    ExpectPage(credits, 1);
    EXPECT_EQ(Key(host::kVK_NEXT), 1);
    ExpectPage(credits, 2);
    EXPECT_EQ(Key(host::kVK_NEXT), 1);
    ExpectPage(credits, 2);
    EXPECT_EQ(Key(host::kVK_PRIOR), 1);
    ExpectPage(credits, 1);
    // Other keys go on to the scenes' usual handling.
    EXPECT_EQ(Key('A'), 0);
}

TEST_F(AboutSceneTest, EnterShowsTheMainButtonPressedThenReturnsToTheMainMenuFromEitherPage) {
    for (int page : {1, 2}) {
        GMAboutScene* credits = Credits();
        if (page == 2)
            Key(host::kVK_NEXT);
        const uint32_t start = host::Milliseconds();
        EXPECT_EQ(Key(host::kVK_RETURN), 1);
        EXPECT_GE(host::Milliseconds() - start, 250u) << page;
        IdleFor(10);
        EXPECT_TRUE(Playing(fApp->mainMenu)) << page;
        EXPECT_FALSE(Playing(credits)) << page;
        fApp->Shutdown();
        delete fApp;
        fApp = nullptr;
    }
}

TEST_F(AboutSceneTest, EveryVisitStartsOnTheFirstPage) {
    GMAboutScene* credits = Credits();
    credits->nextButton->Click();
    ExpectPage(credits, 2);
    credits->mainButton->Click();
    IdleFor(10);
    ASSERT_FALSE(Playing(credits));
    credits->Play();
    IdleFor(10);
    ExpectPage(credits, 1);
}

TEST_F(AboutSceneTest, TheThreeKeysAreTakenEvenWithoutTheirButtons) {
    GMAboutScene* credits = Credits();
    // A media folder without the buttons' pictures still makes the buttons; without the
    // objects themselves the keys are still the scene's.
    credits->nextButton = credits->prevButton = credits->mainButton = nullptr;
    for (long key : {long(host::kVK_RETURN), long(host::kVK_NEXT), long(host::kVK_PRIOR)})
        EXPECT_EQ(Key(key), 1) << key;
    EXPECT_TRUE(Playing(credits));
}

} // namespace

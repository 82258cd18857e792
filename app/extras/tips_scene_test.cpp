// The tips scene on the sample media's 68 pages and movie, with a scratch preferences record.
#include "app/extras/tips_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "app/extras/preferences.h"
#include "app/extras/quiz_scene_test_support.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "engine/media/movie.h"
#include "engine/media/qt_movie.h"
#include "host/headless/headless.h"
#include "host/headless/headless_dialogs.h"

namespace {

using Place = std::pair<long, long>; // topic, page

// Scene() must be called before the other helpers, since they read fScene. Tests that change the
// media or the preferences do so first, because the scene reads both as it builds and starts.
class TipsSceneTest : public scenetest::TitleSceneTest {
protected:
    TipsSceneTest() : TitleSceneTest({"TipsScene", "Sounds"}) {}
    void SetUp() override {
        TitleSceneTest::SetUp();
        // QuickTime is started before any scene exists, since building the scene creates its
        // movie.
        ASSERT_EQ(QuickTimeStartup(), 1);
        fPrefs = std::make_unique<PreferencesFile>(fRoot.c_str());
        fTitle->preferences = fPrefs.get();
    }
    void TearDown() override {
        // The base teardown runs first, while the preferences and QuickTime still exist. The title
        // holds only a raw pointer to the preferences, so they must not be freed ahead of it.
        TitleSceneTest::TearDown();
        fPrefs.reset();
        QuickTimeShutdown();
    }
    void DeleteScenes() override {
        delete fScene;
        fScene = nullptr;
    }
    GMTipsScene* Scene() {
        fScene = new GMTipsScene(0);
        // The radio group is created when the scene builds its media, so the recorder can be
        // attached only after Play and a step. Anything the group announced before that is not in
        // the log.
        fScene->Play();
        Step();
        // Every change of the topic group's selection that its listeners hear of.
        fScene->topicGroup->AddAction("radio changed", &fHeard, "heard");
        return fScene;
    }
    Place At() const { return {fScene->topic, fScene->page}; }
    // Gives an empty string when there is no page picture, so a comparison fails cleanly instead
    // of crashing.
    std::string PageFile() const { return fScene->pagePicture ? fScene->pagePicture->GetFileName() : ""; }
    // The topic's button is the one on, and the group's selection.
    void ExpectTopicButton(long topic) const {
        // All eleven buttons are checked, so a previous topic's button left on fails as surely as
        // the right one left off.
        for (long t = 1; t <= GMTipsScene::kTopicCount; ++t)
            EXPECT_EQ(fScene->topicButtons[t - 1]->IsOn(), t == topic) << t;
        EXPECT_EQ(fScene->topicGroup->GetSelected(), fScene->topicButtons[topic - 1]);
    }
    // Lists topic 1's pages, then topic 2's and so on, which is the order Next must follow. Index
    // 11 is topic 1, page 12, and index 12 is topic 2, page 1.
    static std::vector<Place> AllPages() {
        std::vector<Place> pages;
        for (long t = 1; t <= GMTipsScene::kTopicCount; ++t)
            for (long p = 1; p <= GMTipsScene::PageCount(t); ++p)
                pages.emplace_back(t, p);
        return pages;
    }
    // Builds the expected name independently of the scene: topic 4, page 1 gives topic04_01.plr.
    static std::string FileOf(const Place& at) {
        char name[64];
        std::snprintf(name, sizeof name, "TipsScene\\Tips\\topic%02ld_%02ld.plr", at.first, at.second);
        return name;
    }

    elementtest::Recorder fHeard{"group"};
    std::unique_ptr<PreferencesFile> fPrefs;
    GMTipsScene* fScene = nullptr;
};

TEST_F(TipsSceneTest, BackAndNextWalkEveryPageWithTheTopicButtonsFollowingSilently) {
    GMTipsScene* scene = Scene();
    const std::vector<Place> pages = AllPages();
    ASSERT_EQ(pages.size(), 68u);
    // The first round checks the opening position without pressing anything, so 67 presses of Next
    // cover 68 pages.
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            scene->Next(0);
        EXPECT_EQ(At(), pages[i]);
        EXPECT_EQ(PageFile(), FileOf(pages[i]));
        EXPECT_TRUE(Shown(scene->pagePicture));
        EXPECT_EQ(Bounds(scene->pagePicture).x, 252);
        EXPECT_EQ(Bounds(scene->pagePicture).y, 42);
        ExpectTopicButton(pages[i].first);
        EXPECT_EQ(Shown(scene->backButton), i > 0);
        EXPECT_EQ(Shown(scene->nextButton), i + 1 < pages.size());
    }
    // The condition lowers i before the body runs, so the walk starts at index 66, one before the
    // last page, and ends at index 0 without the unsigned counter wrapping.
    for (size_t i = pages.size() - 1; i-- > 0;) {
        SCOPED_TRACE(i);
        scene->Back(0);
        EXPECT_EQ(At(), pages[i]);
        ExpectTopicButton(pages[i].first);
        EXPECT_EQ(Shown(scene->backButton), i > 0);
        EXPECT_TRUE(Shown(scene->nextButton));
    }
    // After 134 moves the group has announced nothing: paging changes the selection silently.
    EXPECT_TRUE(elementtest::ScriptLog().empty());
}

TEST_F(TipsSceneTest, ChoosingATopicStartsItAtItsFirstPage) {
    GMTipsScene* scene = Scene();
    // Leaving page 1 first proves that choosing a topic resets the page, and does not merely keep
    // a 1 that was already there.
    for (int i = 0; i < 4; ++i)
        scene->Next(0);
    EXPECT_EQ(At(), Place(1, 5));
    scene->topicButtons[3]->DoAction("down", nullptr);
    EXPECT_EQ(At(), Place(4, 1));
    EXPECT_EQ(PageFile(), FileOf({4, 1}));
    EXPECT_TRUE(Shown(scene->backButton));
    scene->Next(0);
    scene->topicButtons[3]->DoAction("down", nullptr); // the topic already chosen: nothing changes
    EXPECT_EQ(At(), Place(4, 2));
    scene->topicButtons[10]->DoAction("down", nullptr);
    EXPECT_EQ(At(), Place(11, 1));
    scene->topicButtons[0]->DoAction("down", nullptr);
    EXPECT_EQ(At(), Place(1, 1));
    EXPECT_FALSE(Shown(scene->backButton));
    // The three are topics 4, 11 and 1. Pressing topic 4 again added no entry, and neither did the
    // calls to Next.
    EXPECT_EQ(elementtest::ScriptLog().size(), 3u); // the listeners heard each change of topic
}

TEST_F(TipsSceneTest, TheTopicAndPageOutliveAVisit) {
    GMTipsScene* scene = Scene();
    scene->topicButtons[5]->DoAction("down", nullptr);
    // Page 2 is chosen so that a scene restarting its topic at page 1 would be caught.
    scene->Next(0);
    scene->Stop();
    Step();
    EXPECT_FALSE(Shown(scene->pagePicture));
    scene->Play();
    Step();
    EXPECT_EQ(At(), Place(6, 2));
    EXPECT_TRUE(Shown(scene->pagePicture));
    ExpectTopicButton(6);
}

TEST_F(TipsSceneTest, AMissingPageLeavesTheAreaEmptyWithTheButtonsSetForIt) {
    // The file goes before the scene is built, so no picture of it can have been loaded.
    std::filesystem::remove(fRoot + "Media/TipsScene/Tips/topic02_02.plr");
    GMTipsScene* scene = Scene();
    scene->topicButtons[1]->DoAction("down", nullptr);
    scene->Next(0);
    EXPECT_EQ(At(), Place(2, 2));
    // The picture object still exists and carries the missing file's name; it is just not shown.
    EXPECT_EQ(PageFile(), FileOf({2, 2}));
    EXPECT_FALSE(Shown(scene->pagePicture));
    EXPECT_TRUE(Shown(scene->backButton));
    EXPECT_TRUE(Shown(scene->nextButton));
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());
    // Page 2 is the last of topic 2, so the missing page still counts as a step and the next one
    // opens topic 3.
    scene->Next(0);
    EXPECT_EQ(At(), Place(3, 1));
    EXPECT_TRUE(Shown(scene->pagePicture));
}

TEST_F(TipsSceneTest, TheMoviePlaysOnTheFirstVisitOnlyAndSpaceTogglesIt) {
    GMTipsScene* scene = Scene();
    EXPECT_TRUE(scene->movieOffered);
    EXPECT_TRUE(scene->movie->IsPlaying());
    EXPECT_FALSE(Shown(scene->playMoviePicture));
    // Stopping with the key brings the poster back, which shows that a stop raises the movie's
    // done action too.
    Key(32);
    EXPECT_FALSE(scene->movie->IsPlaying());
    EXPECT_TRUE(Shown(scene->playMoviePicture));
    Key(32);
    EXPECT_TRUE(scene->movie->IsPlaying());
    scene->Stop();
    Step();
    scene->Play();
    Step();
    // The offer was used up by the first visit, so the second one starts with the poster and a
    // still movie.
    EXPECT_FALSE(scene->movie->IsPlaying());
    EXPECT_TRUE(Shown(scene->playMoviePicture));
}

TEST_F(TipsSceneTest, WithMoviesOffTheMovieWaitsForTheUser) {
    fPrefs->moviesOn = false;
    GMTipsScene* scene = Scene();
    // The offer counts as made even though nothing played, so a later visit will not start the
    // movie by itself either.
    EXPECT_TRUE(scene->movieOffered);
    EXPECT_FALSE(scene->movie->IsPlaying());
    EXPECT_TRUE(Shown(scene->playMoviePicture));
    const TRect poster = Bounds(scene->playMoviePicture);
    // The click lands in the middle of the poster and goes through the stage's own hit testing.
    Click(poster.x + poster.width / 2, poster.y + poster.height / 2);
    EXPECT_TRUE(scene->movie->IsPlaying());
}

TEST_F(TipsSceneTest, AHeldPageDownPagesForwardUntilTheLastPage) {
    GMTipsScene* scene = Scene();
    host::headless::PressKey(34);
    Step(0); // the press begins
    EXPECT_EQ(At(), Place(1, 1));
    // The first repeat comes after 250 milliseconds, and each further 50 turns one page, so three
    // more steps lead from page 2 to page 5.
    Step(250);
    EXPECT_EQ(At(), Place(1, 2));
    for (int i = 0; i < 3; ++i)
        Step(50);
    EXPECT_EQ(At(), Place(1, 5));
    // From the fifth page 63 turns remain to the last of the 68. Eighty steps leave 17 to spare,
    // which shows that the held key does nothing more once the next button is hidden.
    for (int i = 0; i < 80; ++i)
        Step(50);
    EXPECT_EQ(At(), Place(11, 9));
    EXPECT_FALSE(Shown(scene->nextButton));
    host::headless::ReleaseKey(34);
    Step(50);
    EXPECT_EQ(At(), Place(11, 9));
}

TEST_F(TipsSceneTest, EnterLeavesTheSceneAndStopsTheMovie) {
    GMTipsScene* scene = Scene();
    ASSERT_TRUE(scene->movie->IsPlaying());
    Key(13);
    EXPECT_FALSE(scene->movie->IsPlaying());
    // The movie has stopped as soon as the key is handled. The scene's own state is checked after
    // one more step.
    Step();
    EXPECT_FALSE(scene->GetState() & kScenePlaying);
}

} // namespace

/*
 * Checks the order in which the base scene calls its hooks, the engine and the overlay. Scenes,
 * media, a view and an overlay that write to one shared log take the place of real ones, and a
 * test compares the whole log, so an extra, absent or misplaced call fails. The log is cleared
 * between steps to leave only the calls of the step under test.
 */
#include "app/scene_base.h"

#include "app/glimora_app.h"
#include "app/preload_scene.h"
#include "engine/core/medium.h"
#include "engine/core/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Made on first use and shared by all the logging classes. It outlives a single test, so SetUp
// empties it.
Strings& Log() {
    static Strings log;
    return log;
}

// Writes "who action" for every binding that reaches it.
class Recorder : public TScriptable {
public:
    long DoAction(TAction action, void*) override {
        Log().push_back(std::string("script ") + action.GetName());
        return 1;
    }
};

class LoggedMedium : public TMedium {
public:
    LoggedMedium(std::string name, long flags, TScene* owner)
        : TMedium(flags, owner, 0), fName(std::move(name)) {}
    void Load() override {
        // Logs on every call, even when loaded already, which is how a second load of the same
        // medium becomes visible.
        Log().push_back("load " + fName);
        SetState(kMediumLoaded);
    }
    void Unload() override { ClearState(kMediumLoaded); }
    std::string fName;
};

// A view whose media exist once it is initialised.
class LoggedView : public TScene {
public:
    void Init() override {
        Log().push_back("view init");
        TScene::Init();
        // Only this medium has a flag that the progress pass looks for; the next one has none and
        // must not be counted.
        new LoggedMedium("thumbnail", k_Autoshow, this);
        new LoggedMedium("later", 0, this);
    }
};

class LoggedScene : public GMScene {
public:
    explicit LoggedScene(long flags = 0) : GMScene(flags) {
        // The trigger's name is also the action sent, so when the engine fires "load" the recorder
        // logs "script load".
        for (const char* trigger : {"init", "load", "play"})
            AddAction(trigger, &fRecorder, trigger);
    }
    void BuildMedia() override {
        Log().push_back("BuildMedia");
        // The pointer is not kept: naming the scene as owner is what puts the medium on the media
        // list that Load walks.
        for (const Medium& m : fMedia)
            new LoggedMedium(m.name, m.flags, this);
    }
    void ConnectActions() override { Log().push_back("ConnectActions"); }
    void FinishInit() override { Log().push_back("FinishInit"); }
    void OnStart() override { Log().push_back("OnStart"); }
    long HandleEvent(TEvent*) override { return 0; }
    void GetCurrentView(TScene** view) override { *view = fView; }

    struct Medium {
        const char* name;
        long flags;
    };
    std::vector<Medium> fMedia;
    TScene* fView = nullptr;
    Recorder fRecorder;
};

// Records how a load reports to the overlay, without showing anything.
class RecordingOverlay : public GMPreloadScene {
public:
    // All four calls that Load makes on the overlay are replaced, so no bar is made, no clock is
    // read and the cursor stays as it is.
    void SetTotal(long total) override { Log().push_back("total " + std::to_string(total)); }
    void Play() override { Log().push_back("overlay play"); }
    void SetProgress(long done) override { Log().push_back("progress " + std::to_string(done)); }
    void Stop() override { Log().push_back("overlay stop"); }
};

class SceneBaseTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log().clear();
        fApp = new GlimoraApp;
        gApplication = fApp;
        fOverlay = new RecordingOverlay;
        fApp->preloadScene = fOverlay;
        // The switch is static and off by default. It is turned on here for the progress tests,
        // and TearDown turns it off again so that it cannot leak into other tests.
        GMScene::progressEnabled = true;
    }
    void TearDown() override {
        GMScene::progressEnabled = false;
        // The scenes are deleted first, while gApplication still points to a living app.
        for (TScene* s : fOwned)
            delete s;
        delete fOverlay;
        gApplication = nullptr;
        delete fApp;
        EngineTest::TearDown();
    }
    template <class T> T* Own(T* scene) {
        fOwned.push_back(scene);
        return scene;
    }

    GlimoraApp* fApp = nullptr;
    RecordingOverlay* fOverlay = nullptr;
    std::vector<TScene*> fOwned;
};

TEST_F(SceneBaseTest, TheFirstPlayBuildsAndWiresTheMediaAndEveryPlayRunsOnStart) {
    GMScene::progressEnabled = false;
    auto* scene = Own(new LoggedScene);
    scene->Play();
    // The engine fires its init trigger before the media are built, and OnStart comes last, when
    // the scene is loaded and playing.
    EXPECT_EQ(Log(), (Strings{"script init", "BuildMedia", "ConnectActions", "FinishInit", "script load",
                              "script play", "OnStart"}));
    Log().clear();
    scene->DoAction("play", nullptr); // already playing: only the reset
    EXPECT_EQ(Log(), (Strings{"OnStart"}));
    Log().clear();
    scene->Stop();
    // The stop completes in the idle pass. Without it the next Play would find the scene still
    // playing and would only reset it.
    scene->Idle();
    scene->Play(); // loaded again, never built again
    EXPECT_EQ(Log(), (Strings{"script load", "script play", "OnStart"}));
}

TEST_F(SceneBaseTest, TheReturnSceneIsStoredAndAnswered) {
    auto* scene = Own(new LoggedScene);
    auto* other = Own(new LoggedScene);
    EXPECT_EQ(scene->GetReturnScene(), nullptr);
    EXPECT_EQ(scene->SetReturnScene(other), other);
    EXPECT_EQ(scene->GetReturnScene(), other);
    // Starts as a scene, so that the null afterwards proves the base wrote it. The qualified call
    // passes by the override in LoggedScene.
    TScene* view = other;
    scene->GMScene::GetCurrentView(&view);
    EXPECT_EQ(view, nullptr);
}

TEST_F(SceneBaseTest, TheProgressPassLoadsWhatShowsAtOnceBehindTheOverlay) {
    auto* scene = Own(new LoggedScene);
    // Three of the five count: the backdrop by k_Preload, the movie by k_Autoplay and the button
    // by k_Autoshow. k_Opaque neither helps nor hinders, and a medium that only loops is left out.
    scene->fMedia = {{"backdrop", k_Preload | k_Opaque},
                     {"movie", k_Autoplay},
                     {"sound", k_Loop},
                     {"button", k_Autoshow},
                     {"later", 0}};
    scene->Init();
    Log().clear();
    scene->Load();
    // The backdrop appears twice because the engine's load asks its k_Preload media again after
    // the overlay has stopped.
    EXPECT_EQ(Log(),
              (Strings{"total 3", "overlay play", "load backdrop", "progress 1", "load movie", "progress 2",
                       "load button", "progress 3", "overlay stop", "load backdrop", "script load"}));
    // Still loaded: no progress the second time.
    Log().clear();
    scene->Load();
    EXPECT_EQ(Log(), (Strings{"load backdrop", "script load"}));
}

TEST_F(SceneBaseTest, AViewIsInitialisedBeforeItsMediaAreCounted) {
    auto* view = Own(new LoggedView);
    auto* scene = Own(new LoggedScene);
    scene->fMedia = {{"backdrop", k_Autoshow}};
    scene->fView = view;
    scene->Init();
    Log().clear();
    scene->Load();
    // The total is 2, the backdrop and the view's thumbnail. It can be right only if the view was
    // initialised before the count, as its media do not exist earlier.
    EXPECT_EQ(Log(), (Strings{"view init", "total 2", "overlay play", "load backdrop", "progress 1",
                              "load thumbnail", "progress 2", "overlay stop", "script load"}));
}

TEST_F(SceneBaseTest, NoProgressWhenSwitchedOffWithoutMediaToShowOrWithoutAnOverlay) {
    auto* scene = Own(new LoggedScene);
    scene->fMedia = {{"backdrop", k_Preload}};
    scene->Init();
    GMScene::progressEnabled = false; // before the splash scene finishes
    Log().clear();
    scene->Load();
    EXPECT_EQ(Log(), (Strings{"load backdrop", "script load"}));

    GMScene::progressEnabled = true;
    auto* quiet = Own(new LoggedScene);
    // Nothing here is shown at once, so the overlay is not called at all, not even with a total of
    // 0.
    quiet->fMedia = {{"later", k_Loop}};
    quiet->Init();
    Log().clear();
    quiet->Load();
    EXPECT_EQ(Log(), (Strings{"script load"}));

    // Only the app forgets the overlay; the fixture keeps its own pointer and deletes it in
    // TearDown.
    fApp->preloadScene = nullptr;
    auto* alone = Own(new LoggedScene);
    alone->fMedia = {{"backdrop", k_Preload}};
    alone->Init();
    Log().clear();
    alone->Load();
    EXPECT_EQ(Log(), (Strings{"load backdrop", "script load"}));
}

} // namespace

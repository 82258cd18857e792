/*
 * Runs the application against the headless host, which stands in for windows, messages, clock,
 * keys and screen. Most tests start the engine on the fixture's application, cause something
 * through a message, an action or an allocation, and then read the log of hook and scene calls,
 * the events seen by scenes or the recorded boxes and frames. Tests that need an application of
 * their own point gApplication at it for the while and put the fixture's back before they end.
 * Messages that were posted take effect only once they are pumped.
 */
#include "engine/core/application.h"

#include "engine/core/media_path.h"
#include "engine/core/test_app.h"
#include "engine/display/cursor.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/display/window.h"
#include "host/clock.h"
#include "host/headless/headless_screen.h"
#include "host/input.h"

#include <cstring>
#include <unistd.h>

namespace {

using namespace testsupport;
namespace headless = host::headless;
using Strings = std::vector<std::string>;

// The cast holds because the tests put nothing but TestScene objects into the list.
Strings Names(TList<TScene*>* list) {
    Strings out;
    TListIteratorForward<TScene*> it(list);
    while (auto* n = it.Next())
        out.push_back(static_cast<TestScene*>(n->data)->fName);
    return out;
}

// Lets a failed hook's pause end: CTRL+R comes a little later on the headless clock.
void ResumeSoon() {
    // The keys are scheduled ahead because the pause blocks inside Run, where the test can no
    // longer press them. Both go down at the same moment, 300 ms on.
    headless::ScheduleKeyState(host::Milliseconds() + 300, host::kVK_CONTROL, true);
    headless::ScheduleKeyState(host::Milliseconds() + 300, 'R', true);
}

// Fails one hook per round and checks that the run stops exactly there.
TEST_F(AppTest, FailedHooksEndTheRunEarly) {
    struct Case {
        long checkConfig, preInit, postInit;
        const char* message;
        Strings log;
        bool window;
    };
    for (const Case& c : std::vector<Case>{
             {0, 1, 1, "CheckConfig failed.", {"CheckConfig"}, false},
             {1, 0, 1, "PreInit failed.", {"CheckConfig", "PreInit"}, false},
             {1, 1, 0, "PostInit failed.", {"CheckConfig", "PreInit", "CreateScenes", "PostInit"}, true},
         }) {
        headless::Reset();
        // Set again in each round because the headless host has just been reset.
        host::SetExitHandler(ThrowOnExit);
        Log().clear();
        auto* app = new TestApp;
        gApplication = app;
        app->fCheckConfig = c.checkConfig;
        app->fPreInit = c.preInit;
        app->fPostInit = c.postInit;
        ResumeSoon();
        app->Run();
        EXPECT_EQ(Log(), c.log) << c.message; // no loop, no shut-down pass, no Exit
        EXPECT_EQ(app->fIdles, 0);
        EXPECT_EQ(DiagnosticLines().at(0), c.message);
        // The pause line follows the message, showing that the run waited after reporting the
        // failure.
        EXPECT_EQ(DiagnosticLines().at(1).rfind("<<< PAUSED.", 0), 0u);
        // The stage exists only in the PostInit case, the one failure that comes after InitEngine.
        EXPECT_EQ(app->GetStage() != nullptr, c.window);
        // A failed hook skips the shut-down pass, so the test runs it to release the stage and
        // scenes before the deletion.
        app->Shutdown();
        delete app;
        gApplication = fApp;
    }
}

TEST_F(AppTest, ArgumentIsOnePathMadeAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string folder = std::string(cwd) + "/";
    struct Case {
        const char* argument;
        long count;
        std::string arg;
    };
    for (const Case& c : std::vector<Case>{{"face.cvb", 1, folder + "face.cvb"},
                                           {"\"/tmp/my face.cvb\"", 1, "/tmp/my face.cvb"},
                                           {"/tmp/noextension", 1, "/tmp/noextension"},
                                           {"\"\"", 0, ""},
                                           {nullptr, 0, ""}}) {
        // The same application takes each argument in turn, so the empty and null cases also show
        // that the previous path is dropped.
        fApp->SetArguments(c.argument);
        EXPECT_EQ(fApp->GetArgCount(), c.count) << (c.argument ? c.argument : "null");
        if (c.count) {
            EXPECT_EQ(fApp->GetArg(0), c.arg);
        }
        // No case yields more than one argument, so index 1 is out of range throughout, as is the
        // negative one.
        EXPECT_EQ(fApp->GetArg(1), nullptr);
        EXPECT_EQ(fApp->GetArg(-1), nullptr);
    }
    // 2001 characters exceed the limit of 1024, so the path is refused whole and not shortened.
    fApp->SetArguments(("/" + std::string(2000, 'a')).c_str());
    EXPECT_EQ(fApp->GetArgCount(), 0);
}

TEST_F(AppTest, NameAndProgramFolder) {
    EXPECT_STREQ(fApp->GetName(), "Test App");
    EXPECT_EQ(fApp->GetProgramFolder(), host::ProgramFolder());
    EXPECT_EQ(fApp->GetProgramFolder().back(), '/');
    EXPECT_EQ(fApp->GetProgramFolder().front(), '/');
    // Files of location kind 4 are found in the program folder.
    EXPECT_STREQ(GetBasePath(), host::ProgramFolder().c_str());
}

TEST_F(AppTest, SceneListIsOrderedByDepth) {
    // The scene list is made by the engine's start, and without it scenes would not be recorded.
    ASSERT_TRUE(fApp->StartEngine());
    auto* a = new TestScene("a");
    auto* b = new TestScene("b");
    auto* c = new TestScene("c");
    // At equal depth the order of creation is kept.
    EXPECT_EQ(Names(fApp->GetSceneList()), (Strings{"a", "b", "c"}));
    c->SetDepth(5);
    // Changing the depth moves the scene within the list: 5 is greater than 0, so it goes to the
    // head, which is the back.
    EXPECT_EQ(Names(fApp->GetSceneList()), (Strings{"c", "a", "b"}));
    auto* d = new TestScene("d");
    d->SetDepth(2);
    // Depth 2 is not greater than 5 but greater than 0, so the scene lands between c and a.
    EXPECT_EQ(Names(fApp->GetSceneList()), (Strings{"c", "d", "a", "b"}));
    delete a;
    // A deleted scene leaves the list by itself.
    EXPECT_EQ(Names(fApp->GetSceneList()), (Strings{"c", "d", "b"}));
    fApp->RemoveScene(a); // not in the list: ignored
    (void)b;
}

TEST_F(AppTest, InputGoesToPlayingScenesFrontToBack) {
    ASSERT_TRUE(fApp->StartEngine());
    auto* back = new TestScene("back", 0, true);
    auto* front = new TestScene("front", 0, true);
    // Created last at the same depth, it ends up at the tail and would be asked first; not
    // playing, it is passed over.
    auto* idle = new TestScene("idle", 0, true); // frontmost, but not playing
    back->Play();
    front->Play();
    (void)idle;
    TEvent e;
    e.Set(kEventMouseDown, 3, 4, 0, 0);
    EXPECT_EQ(fApp->HandleEvent(&e), 1);
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].scene, "front");
    // Now the front scene sees events but declines them, so the next one must reach the scene
    // behind as well.
    front->fTakes = false;
    Seen().clear();
    e.Set(kEventKeyDown, 'A', 0, 0, 0);
    fApp->HandleEvent(&e);
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[0].scene, "front");
    EXPECT_EQ(Seen()[1].scene, "back");
    Seen().clear();
    // Window notices and unknown types are not for scenes: the answer is 0 and nobody is asked.
    for (long ignored : std::vector<long>{kEventActivated, kEventDeactivated, kEventWindowCreated, 999}) {
        e.Set(ignored, 0, 0, 0, 0);
        EXPECT_EQ(fApp->HandleEvent(&e), 0);
    }
    EXPECT_TRUE(Seen().empty());
}

TEST_F(AppTest, DroppedFilesReachTheScenesInOrder) {
    ASSERT_TRUE(fApp->StartEngine());
    fApp->GetStage()->ShowWindow();
    (new TestScene("s"))->Play();
    // Showing the window queues messages of its own; they are pumped and forgotten so that only
    // the drop is counted.
    PumpMessages();
    Seen().clear();
    uintptr_t drop = headless::DropFiles({"/a.jpg", "/b.bmp", "/c.tga"}, 10, 20);
    PumpMessages();
    // One begin event, three files, one end event.
    ASSERT_EQ(SeenTypes(), (std::vector<long>{2002, 2004, 2004, 2004, 2005}));
    EXPECT_EQ(Seen()[1].path, "/a.jpg");
    EXPECT_EQ(Seen()[2].path, "/b.bmp");
    EXPECT_EQ(Seen()[3].path, "/c.tga");
    // The handle no longer answers, so HandleDrop has finished with it.
    EXPECT_EQ(host::DragQueryFileCount(drop), 0u); // released
    Seen().clear();
    // The second path has 1101 characters, over the limit of 1024, and is skipped while the first
    // still goes through.
    headless::DropFiles({"/ok", "/" + std::string(1100, 'x')}, 0, 0);
    PumpMessages();
    EXPECT_EQ(SeenTypes(), (std::vector<long>{2002, 2004, 2005})); // a cut path never reaches a scene
    Seen().clear();
    // With no files there is no begin or end event either.
    headless::DropFiles({}, 0, 0);
    PumpMessages();
    EXPECT_TRUE(Seen().empty());
}

TEST_F(AppTest, RunPlaysAutoplayScenesIdlesAndShutsDownInOrder) {
    TestScene* splash = nullptr;
    // Scenes are made inside the hook, when the list exists. "menu" has no autoplay flag and so
    // never plays.
    fApp->fCreateScenes = [&] {
        new TestScene("menu");
        splash = new TestScene("splash", k_Autoplay);
        splash->fOnIdle = [&](int n) {
            if (n == 3) {
                Log().push_back("quit");
                // The action sends the close message straight away, so the close is accepted while
                // this third idle pass is still running and a fourth never starts.
                gApplication->DoAction("quit", nullptr);
            }
        };
    };
    fApp->Run();
    EXPECT_EQ(fApp->fIdles, 3); // once the close is accepted the idle pass stops
    EXPECT_TRUE(fApp->GetFlags() & kApplicationClosing);
    EXPECT_TRUE(fApp->HasQuit());
    // "CanClose" directly after "quit" shows that the close was handled within the action. At
    // shut-down "menu" is merely deleted, having never been initialised, while "splash" goes
    // through every stage of being taken down.
    EXPECT_EQ(Log(), (Strings{"CheckConfig", "PreInit", "CreateScenes", "PostInit", "quit", "CanClose",
                              "PreShutdown", "delete menu", "kill splash", "unload splash", "uninit splash",
                              "delete splash", "Exit"}));
    EXPECT_EQ(fApp->GetStage(), nullptr);
    EXPECT_EQ(gStage, nullptr);
    EXPECT_EQ(fApp->GetSceneList(), nullptr);
    EXPECT_FALSE(host::IsComponentStarted(host::Component::kCom));
}

TEST_F(AppTest, CloseRoadDestroysTheWindowAndForwardsToTheStage) {
    ASSERT_TRUE(fApp->StartEngine());
    fApp->GetStage()->ShowWindow();
    host::Window* window = fApp->GetStage()->GetWindow()->GetHandle();
    ASSERT_TRUE(host::IsWindow(window));
    // First round: the close is refused, so both the window and the idle pass must survive it.
    fApp->fCanClose = 0;
    host::PostMessage(window, host::kWM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_TRUE(host::IsWindow(window)); // refused
    EXPECT_FALSE(fApp->GetFlags() & kApplicationClosing);
    fApp->fCanClose = 1;
    // No pumping is needed this time, since the action sends its message and returns with the
    // window already destroyed.
    fApp->DoAction("quit", nullptr);
    EXPECT_FALSE(host::IsWindow(window));
    EXPECT_TRUE(fApp->GetFlags() & kApplicationClosing);
    host::Message m;
    // The quit message is left in the queue; in a full run it is what ends MainLoop.
    ASSERT_TRUE(host::PeekMessage(m, true));
    EXPECT_EQ(m.message, host::kWM_QUIT);
}

TEST_F(AppTest, QuitQueuedBeforeTheLoopIsHonoured) {
    // CreateScenes runs before MainLoop, so the quit message is waiting when the loop begins and
    // its start-up part takes it. No idle pass happens, yet the shut-down pass still runs to its
    // end.
    fApp->fCreateScenes = [] { host::PostQuitMessage(0); };
    fApp->Run();
    EXPECT_EQ(fApp->fIdles, 0);
    EXPECT_TRUE(fApp->HasQuit());
    EXPECT_EQ(Log().back(), "Exit");
}

TEST_F(AppTest, ComponentFailuresAreReportedAndStartUpGoesOn) {
    host::SetComponentFailure(host::Component::kCom, true);
    host::SetComponentFailure(host::Component::kQuickTime, true);
    host::SetComponentFailure(host::Component::kSound, true);
    SetDiagnosticsSwitch(false); // as after PreInit: the sound failure is not shown
    ASSERT_TRUE(fApp->StartEngine());
    const auto& boxes = headless::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 2u);
    // The boxes come in start-up order: COM is started in InitSystem, QuickTime later in
    // InitDisplay.
    EXPECT_EQ(boxes[0].text, "Fail to Initialize OLE");
    EXPECT_EQ(boxes[0].caption, "Test App");
    EXPECT_EQ(boxes[1].text, "QT Initialize failure");
    EXPECT_EQ(boxes[1].caption, "Test App");
    EXPECT_EQ(Log(), Strings{"CreateScenes"});
    // Files are accepted only after the QuickTime step, so this shows that InitDisplay went on
    // past the failure.
    EXPECT_TRUE(host::AcceptsDroppedFiles(fApp->GetStage()->GetWindow()->GetHandle()));
    EXPECT_EQ(host::GetCursorDisplayCount(), -1);
}

TEST_F(AppTest, SoundFailureIsShownWithDiagnosticsOn) {
    host::SetComponentFailure(host::Component::kSound, true);
    // With diagnostics on the sound failure pauses the start, so the keys that end the pause must
    // be scheduled first.
    ResumeSoon();
    ASSERT_TRUE(fApp->StartEngine());
    EXPECT_EQ(DiagnosticLines().at(0), "<<< Failed to create global DirectSound Object... >>>");
    int w, h;
    host::DebugWindowSize(DebugWindowTitled("Debug & Diagnostics"), w, h);
    EXPECT_EQ(w, 600);
    SetDebugWindowSize(400, 600);
}

TEST_F(AppTest, PurgeLevels) {
    ASSERT_TRUE(fApp->StartEngine());
    // The flag protects the scene from unloading at level 0 but not from being uninitialised.
    auto* kept = new TestScene("kept", k_DontUnload);
    auto* playing = new TestScene("playing");
    kept->Play();
    kept->Kill();
    kept->Load(); // initialised and loaded, not playing
    playing->Play();
    auto* stuck = new TestMedium(kMediumLoaded, true); // its unload frees nothing
    auto* shown = new TestMedium(kMediumLoaded | kMediumVisible);
    auto* spare = new TestMedium(kMediumLoaded);
    playing->AddMedia(stuck);
    playing->AddMedia(shown);
    playing->AddMedia(spare);
    Log().clear();
    // Level 0 may only uninitialise the kept scene; it never unloads it, nor a playing scene.
    EXPECT_EQ(fApp->PurgeMemory(0), 1);
    EXPECT_EQ(Log(), Strings{"uninit kept"});
    // The scene is still loaded, but its flag forbids unloading and it is no longer initialised,
    // so level 0 finds nothing to do.
    EXPECT_EQ(fApp->PurgeMemory(0), 0);
    // Level 1 unloads it after all, then the spare media of playing scenes.
    EXPECT_EQ(fApp->PurgeMemory(1), 1);
    EXPECT_EQ(Log().back(), "unload kept");
    // With "kept" gone, the media of the playing scene are next. "stuck" is tried without success,
    // "shown" is visible and passed over, and "spare" is freed, which makes the answer 1.
    EXPECT_EQ(fApp->PurgeMemory(1), 1);
    EXPECT_EQ(spare->fUnloads, 1);
    EXPECT_EQ(shown->fUnloads, 0);
    EXPECT_EQ(stuck->fUnloads, 1);
    // Nothing more really frees: the answer is 0, so the allocator's loop ends.
    EXPECT_EQ(fApp->PurgeMemory(1), 0);
    EXPECT_TRUE(playing->GetState() & kScenePlaying);
}

TEST_F(AppTest, AnUnloadThatFreesNothingDoesNotCount) {
    ASSERT_TRUE(fApp->StartEngine());
    // k_DontUninit closes the other way of freeing this scene, leaving only the unload that fails.
    auto* s = new TestScene("s", k_DontUninit);
    s->Play();
    s->Kill();
    // Set after Kill and before Load, so the scene is loaded when the purge tries it and stays
    // loaded.
    s->fStuck = true;
    s->Load();
    EXPECT_EQ(fApp->PurgeMemory(0), 0);
    EXPECT_EQ(fApp->PurgeMemory(1), 0);
}

TEST_F(AppTest, HeapBudgetPurgesThroughTheApplication) {
    ASSERT_TRUE(fApp->StartEngine());
    auto* s = new TestScene("s");
    s->Play();
    s->Kill();
    s->Load();
    Log().clear();
    unsigned long soft, hard;
    GetMemoryLimits(soft, hard);
    // The soft limit leaves 10 bytes for a request of 100, which sets off the purge, while the
    // hard limit is far enough off for the block to be granted.
    SetMemoryLimits(GetMemoryInUse() + 10, GetMemoryInUse() + 100000);
    void* block = AllocateMemory(100);
    // Restored before the checks, so that their own allocations do not purge.
    SetMemoryLimits(soft, hard);
    EXPECT_NE(block, nullptr);
    // The first call unloads the scene and the second uninitialises it; the allocator kept asking
    // because the first answer was 1.
    EXPECT_EQ(Log(), (Strings{"unload s", "uninit s"}));
    FreeMemory(block);
}

TEST_F(AppTest, FatalBoxes) {
    // Without an application the caption has to fall back to the engine's name.
    gApplication = nullptr;
    EXPECT_EQ(RunApplication([]() -> TApplication* { return nullptr; }, nullptr), 1);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, "       *** Sorry, a fatal exception occured. ***       ");
    EXPECT_EQ(headless::MessageBoxCalls()[0].caption, "Vistrel2");
    // The icon flag 0x10 and the system-modal flag 0x1000 together.
    EXPECT_EQ(headless::MessageBoxCalls()[0].flags, 0x1010u);

    struct Throwing : TestApp {
        // An engine exception carries its own text, so the box shows that instead of the general
        // message.
        long CheckConfig() override { throw VLAllocFailedException(64); }
    };
    headless::ResetMessageBoxes();
    EXPECT_EQ(RunApplication([]() -> TApplication* { return new Throwing; }, "x.cvb"), 1);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, "Vistrel 2 Exception: Memory: 64 byte allocation failed");
    EXPECT_EQ(headless::MessageBoxCalls()[0].caption, "Test App");
    // The object is left undeleted by the run; the test cleans it up.
    ASSERT_NE(gApplication, nullptr);
    // The argument was set before Run threw, and the object was kept with it.
    EXPECT_EQ(gApplication->GetArgCount(), 1);
    delete gApplication;
    gApplication = fApp;

    EXPECT_EQ(RunApplication(
                  []() -> TApplication* {
                      auto* app = new TestApp;
                      app->fCheckConfig = 0;
                      // With diagnostics off the failed hook does not wait for keys, so none are
                      // scheduled here.
                      SetDiagnosticsSwitch(false);
                      return app;
                  },
                  nullptr),
              0);
    // A hook that fails is still a normal end for RunApplication: it answers 0, deletes the object
    // and clears the global.
    EXPECT_EQ(gApplication, nullptr);
    EXPECT_EQ(Log().back(), "~app");
    gApplication = fApp;
}

TEST_F(AppTest, AnExceptionLetsTheApplicationSaveBeforeTheFatalBox) {
    // Notes each save with the number of message boxes shown by then.
    struct Saving : TestApp {
        void SaveBeforeFatal() override {
            // The box count in the entry proves the order: 0 means that the save came before the
            // fatal box.
            Log().push_back("save after " + std::to_string(headless::MessageBoxCalls().size()) + " boxes");
        }
    };
    struct ThrowsEngine : Saving {
        long CheckConfig() override { throw VLAllocFailedException(64); }
    };
    struct ThrowsOther : Saving {
        // Anything that is not an engine exception goes through the catch-all, which must save as
        // well.
        long CheckConfig() override { throw 7; }
    };
    struct Clean : Saving {
        Clean() { fCheckConfig = 0; }
    };
    struct Case {
        const char* name;
        TApplicationFactory factory;
        int result;
        Strings saves;
    };
    const std::vector<Case> cases = {
        {"engine exception", []() -> TApplication* { return new ThrowsEngine; }, 1, {"save after 0 boxes"}},
        {"other exception", []() -> TApplication* { return new ThrowsOther; }, 1, {"save after 0 boxes"}},
        // A run that ends normally saves through its own deletion, not through this road.
        {"clean run", []() -> TApplication* { return new Clean; }, 0, {}},
        {"no application", []() -> TApplication* { return nullptr; }, 1, {}},
    };
    SetDiagnosticsSwitch(false);
    for (const Case& c : cases) {
        Log().clear();
        headless::ResetMessageBoxes();
        // Starts each case without an object, so the fixture's application cannot be the one that
        // saves in the last case.
        gApplication = nullptr;
        EXPECT_EQ(RunApplication(c.factory, nullptr), c.result) << c.name;
        Strings saves;
        // The log also holds hook calls; only the save entries matter here.
        for (const std::string& line : Log())
            if (line.rfind("save", 0) == 0)
                saves.push_back(line);
        EXPECT_EQ(saves, c.saves) << c.name;
        EXPECT_EQ(headless::MessageBoxCalls().size(), c.result ? 1u : 0u) << c.name;
        // After an exception the object is still there and must be freed here; in the other two
        // cases the pointer is null and deleting it does nothing.
        delete gApplication;
    }
    gApplication = fApp;
}

TEST_F(AppTest, CursorExactCounts) {
    // Starting counts below, at and above the two goals make both loops of each function run.
    for (int start : {-3, -1, 0, 2}) {
        while (host::GetCursorDisplayCount() < start)
            host::ShowCursor(true);
        while (host::GetCursorDisplayCount() > start)
            host::ShowCursor(false);
        HideCursorExact();
        EXPECT_EQ(host::GetCursorDisplayCount(), -1);
        ShowCursorExact();
        EXPECT_EQ(host::GetCursorDisplayCount(), 0);
    }
}

} // namespace

namespace {

// An 8x8 cursor of one colour.
class SolidImage : public TImage {
public:
    TPoint* GetSize(TPoint* size) override {
        *size = TPoint{8, 8};
        return size;
    }
    // Rows are rowBytes apart, which may be more than the 16 bytes that eight two-byte pixels
    // take, so each row is addressed through the stride.
    int GetImageData(void* pixels, int32_t rowBytes) override {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                std::memcpy(static_cast<uint8_t*>(pixels) + y * rowBytes + x * 2, &kInk, 2);
        return 1;
    }
    static constexpr uint16_t kInk = 0x001F;
};

using namespace testsupport;

// The mouse is read before the frame is composed: the frame an idle pass presents after a move
// shows the drawn cursor at the new point, not where the mouse was a frame ago.
TEST_F(AppTest, TheFrameAfterAMoveShowsTheCursorAtTheNewPoint) {
    ASSERT_TRUE(fApp->StartEngine());
    TStage* stage = fApp->GetStage();
    stage->ShowWindow();
    PumpMessages();
    SolidImage image;
    TCursor* cursor = new TCursor(&image, 0, 0);
    stage->AddCursor("square", cursor);
    stage->SetCursor(cursor);
    stage->SetCursorLevel(1);
    // Two idle passes settle the cursor at the starting point, so there is an old place from which
    // it must disappear.
    host::headless::MoveMouse(100, 100);
    fApp->Idle();
    fApp->Idle();
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{300, 200}, {20, 400}}) {
        // Clearing the record ensures that the frame examined comes from the single idle pass
        // after the move.
        host::headless::ClearScreenRecord();
        host::headless::MoveMouse(x, y);
        fApp->Idle();
        ASSERT_FALSE(host::headless::PresentedFrames().empty());
        const host::headless::ScreenFrame& frame = host::headless::PresentedFrames().back();
        // The cursor is 8x8 and its hot spot is 0, 0, so three pixels in from the mouse is well
        // inside it. The point 103, 103 lies inside the starting position and must be bare again.
        EXPECT_EQ(frame.Pixel(x + 3, y + 3), SolidImage::kInk) << x << "," << y;
        EXPECT_NE(frame.Pixel(103, 103), SolidImage::kInk);
    }
}

} // namespace

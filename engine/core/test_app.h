// A test application object and scene for the engine core's tests: every hook is recorded in
// one log, and the answers of the hooks are set by the test.
#pragma once

#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/medium.h"
#include "engine/core/scene.h"
#include "engine/core/test_support.h"
#include "host/window.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The static inside an inline function gives all test sources one log, kept between tests until
// AppTest::SetUp clears it.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

struct SeenEvent {
    std::string scene;
    long type;
    intptr_t x, y;
    uint32_t modifiers;
    std::string path; // for drop-file events
};

inline std::vector<SeenEvent>& Seen() {
    static std::vector<SeenEvent> seen;
    return seen;
}

class TestScene : public TScene {
public:
    TestScene(const char* name, long flags = 0, bool takes = false)
        : TScene(flags), fName(name), fTakes(takes) {}
    ~TestScene() override { Log().push_back("delete " + fName); }

    void Kill() override {
        Log().push_back("kill " + fName);
        TScene::Kill();
    }
    void Uninit() override {
        Log().push_back("uninit " + fName);
        TScene::Uninit();
    }
    void Unload() override {
        Log().push_back("unload " + fName);
        // The log entry is made either way, so a test can see that a stuck scene was asked to
        // unload although its base never ran.
        if (!fStuck)
            TScene::Unload();
    }
    void Idle() override {
        // Counted before the callback, which therefore gets 1 on the first idle and runs ahead of
        // the scene's own idle work.
        ++fIdles;
        if (fOnIdle)
            fOnIdle(fIdles);
        TScene::Idle();
    }
    long HandleEvent(TEvent* e) override {
        SeenEvent s{fName, e->GetType(), e->GetX(), e->GetY(), e->GetModifiers(), ""};
        // For a drop-file event x carries a pointer to the path; the text is copied here so the
        // record doesn't depend on the event's memory.
        if (e->GetType() == kEventDropFile)
            s.path = reinterpret_cast<const char*>(e->GetX());
        Seen().push_back(s);
        return fTakes ? 1 : 0;
    }

    std::string fName;
    bool fTakes;
    bool fStuck = false; // an unload that gives nothing back
    int fIdles = 0;
    std::function<void(int)> fOnIdle;
};

class TestMedium : public TMedium {
public:
    // The given state replaces the medium's bits, so a test passes kMediumLoaded itself when the
    // medium should start out loaded.
    explicit TestMedium(uint32_t state, bool stuck = false) : fStuck(stuck) { AssignState(state); }
    void Unload() override {
        ++fUnloads;
        if (!fStuck)
            ClearState(kMediumLoaded);
    }
    bool fStuck;
    int fUnloads = 0;
};

class TestApp : public TApplication {
public:
    TestApp() : TApplication("Test App") {}
    ~TestApp() override { Log().push_back("~app"); }

    long CheckConfig() override {
        Log().push_back("CheckConfig");
        return fCheckConfig;
    }
    long PreInit() override {
        Log().push_back("PreInit");
        return fPreInit;
    }
    void CreateScenes() override {
        Log().push_back("CreateScenes");
        // Calling an empty std::function throws, so a test that sets no scene maker just gets the
        // log entry.
        if (fCreateScenes)
            fCreateScenes();
    }
    long PostInit() override {
        Log().push_back("PostInit");
        return fPostInit;
    }
    void PreShutdown() override { Log().push_back("PreShutdown"); }
    void Exit() override { Log().push_back("Exit"); }
    long CanClose(long) override {
        Log().push_back("CanClose");
        return fCanClose;
    }
    void Idle() override {
        ++fIdles;
        TApplication::Idle();
    }

    // The engine's start-up without the loop, for tests that drive messages by hand.
    bool StartEngine() { return InitEngine(); }

    // Each answer starts as 1; a test sets one to 0 to see how the application takes a refusal at
    // that step.
    long fCheckConfig = 1, fPreInit = 1, fPostInit = 1, fCanClose = 1;
    std::function<void()> fCreateScenes;
    int fIdles = 0;
};

// Handles every queued message as the loop would.
inline void PumpMessages() {
    host::Message m;
    while (host::PeekMessage(m, true)) {
        // A quit message is taken off the queue and dropped, so the messages behind it are still
        // dispatched.
        if (m.message == host::kWM_QUIT)
            continue;
        host::TranslateMessage(m);
        host::DispatchMessage(m);
    }
}

class AppTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log().clear();
        Seen().clear();
        // Created after the base set-up, because that resets the headless host the application
        // will use.
        fApp = new TestApp;
        gApplication = fApp;
    }
    void TearDown() override {
        // A test that deletes the application itself must also change gApplication; otherwise it
        // would be shut down and deleted a second time here.
        if (gApplication == fApp) {
            fApp->Shutdown();
            delete fApp;
        }
        gApplication = nullptr;
        // Removed before the base tear-down, so no handler set during this test carries over into
        // the next.
        SetPurgeHandler(nullptr);
        EngineTest::TearDown();
    }
    std::vector<long> SeenTypes() const {
        std::vector<long> types;
        for (auto& s : Seen())
            types.push_back(s.type);
        return types;
    }
    TestApp* fApp = nullptr;
};

} // namespace testsupport

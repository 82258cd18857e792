// Test support for the interface elements: an application whose scene list the mouse-over walk
// reads, a probe stage for the mouse position and invalidation, a plain rectangle graphic, script
// recorders and mouse events sent through the scenes as the application sends them.
#pragma once

#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/core/test_graphic.h"
#include "engine/display/pixel_test_support.h"
#include "engine/display/stage_test_support.h"
#include "engine/elements/graphic.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"
#include "picturekit/test_pixels.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace elementtest {

using Strings = std::vector<std::string>;

inline Strings& ScriptLog() {
    static Strings log;
    return log;
}

// Writes "who action" for every binding that reaches it.
class Recorder : public TScriptable {
public:
    explicit Recorder(std::string who) : fWho(std::move(who)) {}
    long DoAction(TAction action, void*) override {
        ScriptLog().push_back(fWho + " " + action.GetName());
        return 1;
    }
    std::string fWho;
};

// The mouse vocabulary and the life-cycle scripts of an element.
inline const char* const kElementTriggers[] = {"show",        "hide",        "load",         "unload",
                                               "kill",        "user",        "mouse down",   "mouse up",
                                               "mouse enter", "mouse leave", "radio changed"};

// Binds every trigger of a scriptable to a recorder that logs under the given name.
class Scripts {
public:
    void Bind(TScriptable* object, const std::string& who) {
        fRecorders.push_back(std::make_unique<Recorder>(who));
        for (const char* trigger : kElementTriggers)
            object->AddAction(trigger, fRecorders.back().get(), trigger);
    }

private:
    std::vector<std::unique_ptr<Recorder>> fRecorders;
};

// A notify target that logs the actions and events forwarded to it.
class NotifyLog : public TNotifyHandler {
public:
    explicit NotifyLog(std::string who) : fWho(std::move(who)) {}
    long DoAction(TAction action, void* params) override { return Recorder(fWho).DoAction(action, params); }
    void HandleNotify(TEvent* event, TMedium*, bool isSelf) override {
        ScriptLog().push_back(fWho + " event " + std::to_string(event->GetType()) + (isSelf ? " self" : ""));
    }
    std::string fWho;
};

// A graphic that is its rectangle (or its hot rectangle): shown and hidden as every element is.
class BoxGraphic : public VLGraphic {
public:
    BoxGraphic(TScene* owner, const TRect& bounds, uint32_t flags = 0, long tag = 0)
        : VLGraphic(long(flags), owner, tag) {
        fBounds = bounds;
    }
    void Load() override {
        SetState(kMediumLoaded);
        TMedium::Load();
    }
    void Unload() override {
        ClearState(kMediumLoaded);
        TMedium::Unload();
    }
    void Kill() override {
        if (!IsVisible())
            return;
        ClearState(kMediumVisible);
        InvalidateBounds();
        TMedium::Kill();
    }
    void Show() override {
        if (IsVisible())
            return;
        if (!IsLoaded())
            Load();
        InvalidateBounds();
        MarkShown();
    }
    void Hide() override {
        if (!IsVisible())
            return;
        InvalidateBounds();
        MarkHidden();
    }
    bool HitTest(long x, long y, const TPixel&) override {
        TRect area = fBounds;
        if (HasHotRect())
            area = TRect(fBounds.x + fHotRect.x, fBounds.y + fHotRect.y, fHotRect.width, fHotRect.height);
        return x >= area.x && x - area.x < area.width && y >= area.y && y - area.y < area.height;
    }
    void Draw(TBuffer*, long, long, TRect, TPixel) override {}
};

// A probe stage, an application and a clean log. Scenes made with NewScene go before the
// application does.
class ElementTest : public testsupport::SceneStageTest {
protected:
    void SetUp() override {
        SceneStageTest::SetUp();
        ScriptLog().clear();
        // The mouse starts away from every graphic, so showing one makes it no mouse-over graphic.
        PlaceMouse(-1, -1);
        fApp = new TestApp;
        gApplication = fApp;
    }
    void TearDown() override {
        fScenes.clear();
        gApplication = nullptr;
        delete fApp;
        SetPurgeHandler(nullptr);
        SceneStageTest::TearDown();
    }
    TScene* NewScene(const TRect& bounds = TRect(0, 0, 640, 480)) {
        fScenes.push_back(std::make_unique<TScene>(bounds));
        return fScenes.back().get();
    }
    // Moves the mouse and hands the event to the scenes front to back, as the application does.
    void Mouse(long type, long x, long y) {
        fStage.fCursorAt = TPoint{int32_t(x), int32_t(y)};
        TEvent event;
        event.Set(type, x, y, 0, 0);
        TListIteratorBackward<TScene*> it(fApp->GetSceneList());
        while (auto* node = it.Next())
            if (node->data->HandleEvent(&event))
                break;
    }
    void Press(long x, long y) { Mouse(kEventMouseDown, x, y); }
    void Release(long x, long y) { Mouse(kEventMouseUp, x, y); }
    void MoveMouse(long x, long y) { Mouse(kEventMouseMove, x, y); }
    // Only the position the stage reports, without an event.
    void PlaceMouse(long x, long y) { fStage.fCursorAt = TPoint{int32_t(x), int32_t(y)}; }
    Strings TakeLog() {
        Strings log = ScriptLog();
        ScriptLog().clear();
        return log;
    }

    TestApp* fApp = nullptr;
    std::vector<std::unique_ptr<TScene>> fScenes;
    Scripts fScripts;
};

// An element test with a scratch folder holding Media and Fast, on a 5-6-5 screen whose key is
// green, with the picture sources registered so that pictures are read as in the program.
class MediaElementTest : public ElementTest {
protected:
    explicit MediaElementTest(bool withDevice = false) : fWithDevice(withDevice) {}
    void SetUp() override {
        ElementTest::SetUp();
        fScreen = std::make_unique<ScopedScreenFormat>(2, true, fWithDevice);
        fSources = std::make_unique<GMSourceSet>();
        // The probe's key was packed before the screen became 5-6-5.
        fStage.fKey = TPixel::From16(0x07E0);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-elements-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern + "/";
        // The folders exist first: a path to a missing folder is taken as relative to the program's.
        std::filesystem::create_directories(fRoot + "Media");
        std::filesystem::create_directories(fRoot + "Fast");
        SetMediaPath((fRoot + "Media\\").c_str());
        SetFastPath((fRoot + "Fast\\").c_str());
    }
    void TearDown() override {
        fScenes.clear();
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
        SetMediaPath(nullptr);
        SetFastPath(nullptr);
        fSources.reset();
        fScreen.reset();
        ElementTest::TearDown();
    }
    // A planar picture file below the scratch folder (slashes in relative).
    void WritePlanar(const std::string& relative, int32_t w, int32_t h,
                     std::function<uint32_t(int32_t, int32_t)> at) {
        std::filesystem::path path = fRoot + relative;
        std::filesystem::create_directories(path.parent_path());
        GBuffer picture(TRect(0, 0, w, h), 32);
        kittest::Paint(picture, at);
        TFile file(path.string().c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(PlanarExport().Export(&picture, &file, nullptr));
    }

    std::string fRoot;

private:
    bool fWithDevice;
    std::unique_ptr<ScopedScreenFormat> fScreen;
    std::unique_ptr<GMSourceSet> fSources;
};

} // namespace elementtest

// Shared by the quiz and tips scene tests: the element fixture with the sample media's folders and
// the title's application object in place, so the scenes find each other and the preferences as in
// the program; mouse events offered to the scenes front to back, as the application offers them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/glimora_app.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/test_support.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/graphic.h"
#include "tools/samplemedia/samplemedia.h"

namespace scenetest {

// The title's application object with the scene list the element tests' application has, so the
// scenes made in a test enter it as in the program.
class TitleApp : public GlimoraApp {
public:
    TitleApp() { fSceneList = new TList<TScene*>; }
    ~TitleApp() override {
        delete fSceneList;
        fSceneList = nullptr;
    }
};

class TitleSceneTest : public elementtest::MediaElementTest {
protected:
    // A drawing device of the program's 5-6-5 format, so pictures and glyphs are packed for it.
    explicit TitleSceneTest(std::vector<std::string> folders)
        : MediaElementTest(true), fFolders(std::move(folders)) {}
    void SetUp() override {
        MediaElementTest::SetUp();
        std::string error;
        for (const std::string& folder : fFolders)
            ASSERT_TRUE(samplemedia::WriteFolder(fRoot, folder, &error)) << error;
        SetDiagnosticsSwitch(true);
        fTitle = std::make_unique<TitleApp>();
        gApplication = fTitle.get();
    }
    void TearDown() override {
        DeleteScenes();
        gApplication = fApp;
        if (fTitle)
            fTitle->preferences = nullptr; // the test's own
        fTitle.reset();
        SetDiagnosticsSwitch(false);
        MediaElementTest::TearDown();
    }
    // The test's scenes go before the application object.
    virtual void DeleteScenes() {}

    // One idle pass of every scene, after the clock moved on.
    void Step(uint32_t ms = 20) {
        host::headless::AdvanceClock(ms);
        std::vector<TScene*> scenes;
        TListIteratorForward<TScene*> it(fTitle->GetSceneList());
        while (auto* node = it.Next())
            scenes.push_back(node->data);
        for (TScene* scene : scenes)
            scene->Idle();
    }
    void Offer(long type, long x, long y, uint32_t modifiers = 0) {
        fStage.fCursorAt = TPoint{int32_t(x), int32_t(y)};
        TEvent event;
        event.Set(type, x, y, 0, modifiers);
        TListIteratorBackward<TScene*> it(fTitle->GetSceneList());
        while (auto* node = it.Next())
            if (node->data->HandleEvent(&event))
                break;
    }
    void Click(long x, long y) {
        Offer(kEventMouseDown, x, y);
        Offer(kEventMouseUp, x, y);
    }
    void Key(long key, uint32_t modifiers = 0) { Offer(kEventKeyDown, key, 0, modifiers); }
    bool Diagnosed(const std::string& line) const {
        for (const std::string& l : testsupport::DiagnosticLines())
            if (l == line)
                return true;
        return false;
    }
    bool DiagnosedPart(const std::string& part) const {
        for (const std::string& l : testsupport::DiagnosticLines())
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }
    static TRect Bounds(VLGraphic* g) {
        TRect r;
        g->GetBounds(r);
        return r;
    }

    std::unique_ptr<TitleApp> fTitle;

private:
    std::vector<std::string> fFolders;
};

} // namespace scenetest

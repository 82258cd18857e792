// Shared by the tests of the title's menus (splash, main menu, credits): the title's own
// application object started on the headless backend, in a scratch program folder holding the
// sample media those scenes read, with a scripted CD drive; and a scene that records the
// switches it receives, for the fields whose scenes are not under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/extras/cd_audio.h"
#include "app/glimora_app.h"
#include "app/scene_base.h"
#include "app/title_test_support.h"
#include "engine/core/event.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"
#include "engine/core/test_app.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage.h"
#include "host/cd.h"
#include "host/headless/headless.h"
#include "host/headless/headless_cd.h"
#include "host/headless/headless_dialogs.h"
#include "host/photo_service.h"
#include "tools/samplemedia/samplemedia.h"

namespace menustest {

using Strings = std::vector<std::string>;

// The switches a scene field received, in order: "NAME play", "NAME stop".
inline Strings& SwitchLog() {
    static Strings log;
    return log;
}

class ProbeScene : public GMScene {
public:
    explicit ProbeScene(std::string name) : fName(std::move(name)) {}
    void Play() override {
        SwitchLog().push_back(fName + " play");
        GMScene::Play();
    }
    void Stop() override {
        SwitchLog().push_back(fName + " stop");
        GMScene::Stop();
    }
    long HandleEvent(TEvent* event) override { return TScene::HandleEvent(event); }

private:
    std::string fName;
};

// The title started up to its main loop (which the tests run by hand) on the media folders named.
class TitleTest : public titletest::TitleFixture {
protected:
    explicit TitleTest(std::vector<std::string> folders)
        : TitleFixture("corvella-menus"), fFolders(std::move(folders)) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TitleFixture::SetUp());
        fProgress = GMScene::progressEnabled;
        std::string error;
        for (const std::string& folder : fFolders)
            ASSERT_TRUE(samplemedia::WriteFolder(fRoot, folder, &error)) << error;
        SwitchLog().clear();
        CDResetModule();
        host::SetCDDrive(&fDrive);
        SetBasePath(fRoot.c_str());
    }
    // Separate from SetUp so a test can change the media or the preferences first.
    void Start() {
        fApp = new titletest::StartableApp;
        fApp->UseProgramFolder(fRoot);
        gApplication = fApp;
        fApp->PreInit();
        // The default ".\Media\" is the current folder's; these tests' media are the scratch folder's.
        SetMediaPath((fRoot + "Media\\").c_str());
        SetFastPath((fRoot + "Media\\").c_str());
        ASSERT_TRUE(fApp->StartEngine());
        ASSERT_EQ(fApp->PostInit(), 1);
        // Start-up follows config.ini, which these folders lack; the tests read the diagnostics.
        SetDiagnosticsSwitch(true);
        fApp->GetStage()->ShowWindow();
    }
    void AfterShutdown() override {
        CDResetModule();
        host::SetCDDrive(nullptr);
        GMScene::progressEnabled = fProgress;
    }
    // A scene that records its switches, in the field given.
    template <class Field> ProbeScene* Probe(Field*& field, const char* name) {
        auto* probe = new ProbeScene(name);
        field = probe;
        return probe;
    }
    // Idle passes of the application, step ms of the virtual clock apart, for ms in all.
    void IdleFor(uint32_t ms, uint32_t step = 10) {
        for (uint32_t t = 0; t < ms; t += step) {
            host::headless::AdvanceClock(step);
            fApp->Idle();
        }
    }
    // A key or mouse press handed to the application, as the main loop hands it.
    long Key(long key, uint32_t modifiers = 0) {
        TEvent event;
        event.Set(kEventKeyDown, key, 0, 0, modifiers);
        return fApp->HandleEvent(&event);
    }
    long Click(long x, long y) {
        TEvent event;
        event.Set(kEventMouseDown, x, y, 0, 0);
        return fApp->HandleEvent(&event);
    }
    void WritePreferences(uint32_t movies, uint32_t track, uint32_t loop) {
        std::string bytes;
        for (uint32_t w : {uint32_t(0x474D2020), movies, track, loop})
            for (int i = 0; i < 4; ++i)
                bytes += char(uint8_t(w >> (8 * i)));
        std::ofstream(fRoot + "CorvellaPreferences.cfg", std::ios::binary) << bytes;
    }
    static bool Playing(TScene* scene) { return scene && (scene->GetState() & kScenePlaying); }

    host::headless::ScriptedCDDrive fDrive;

private:
    std::vector<std::string> fFolders;
    bool fProgress = false;
};

} // namespace menustest

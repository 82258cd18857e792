// Shared by the tests that start the title's own application object on the headless backend: the
// application with the engine's start-up at hand, and a fixture that keeps the process-wide
// settings a started title changes, gives the test a scratch program folder, and puts it all back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/glimora_app.h"
#include "engine/core/application.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"
#include "engine/core/test_support.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/pixel.h"
#include "host/photo_service.h"
#include "host/scratch_folder_test_support.h"

namespace titletest {

class StartableApp : public GlimoraApp {
public:
    bool StartEngine() { return InitEngine(); }
    // The user's data (the preferences file among them) go to the test's scratch folder.
    void UseProgramFolder(const std::string& folder) { fProgramFolder = folder; }
};

// SetUp keeps the display settings and memory limits and makes fRoot, a scratch folder ending in
// '/'. TearDown shuts down and deletes fApp when there is one, calls AfterShutdown for what the
// fixture must put back once the application is gone, then restores the rest and removes fRoot.
class TitleFixture : public testsupport::EngineTest {
protected:
    explicit TitleFixture(const char* folderPrefix) : fPrefix(folderPrefix) {}

    void SetUp() override {
        EngineTest::SetUp();
        fDepth = gScreenDepth;
        f565 = gScreen565;
        fFull = gFullScreen;
        fUseDD = gUseDirectDraw;
        GetMemoryLimits(fSoft, fHard);
        const std::filesystem::path root = host::testing::MakeScratchFolder(fPrefix);
        ASSERT_FALSE(root.empty());
        fRoot = root.string() + "/";
    }
    void TearDown() override {
        if (fApp) {
            fApp->Shutdown();
            delete fApp;
            fApp = nullptr;
        }
        gApplication = nullptr;
        AfterShutdown();
        SetPurgeHandler(nullptr);
        SetMemoryLimits(fSoft, fHard);
        SetBasePath(nullptr);
        SetMediaPath(nullptr);
        SetFastPath(nullptr);
        host::SetPhotoServiceFolder("");
        gScreenDepth = fDepth;
        gScreen565 = f565;
        gFullScreen = fFull;
        gUseDirectDraw = fUseDD;
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
        EngineTest::TearDown();
    }
    virtual void AfterShutdown() {}

    StartableApp* fApp = nullptr;
    std::string fRoot;

private:
    const char* fPrefix;
    int32_t fDepth = 2;
    bool f565 = true, fFull = false, fUseDD = false;
    unsigned long fSoft = 0, fHard = 0;
};

} // namespace titletest

// The scrapbook's tests run on the title's own application object, started on the headless
// backend with the sample media's scrapbook pictures, so every road meets the real stage, the
// scene table, the dialog frame and the recording services.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <utility>

#include "app/body_document.h"
#include "app/extras/scrapbook.h"
#include "app/face_document.h"
#include "app/glimora_app.h"
#include "app/text_widgets.h"
#include "app/title_test_support.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/test_app.h"
#include "engine/core/test_support.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/canvas_element.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "engine/elements/slider.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/headless/headless_browser.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/headless/headless_print.h"
#include "host/input.h"
#include "host/photo_service.h"
#include "picturekit/gbuffer.h"
#include "picturekit/test_pixels.h"
#include "tools/samplemedia/samplemedia.h"

namespace scraptest {

namespace fs = std::filesystem;
namespace headless = host::headless;

using titletest::StartableApp;

// SetUp leaves the scrapbook initialised and pointed at fFolder but not yet playing. A test
// normally writes its documents with Face or Fashion, calls Open, then drives the scene with
// Choose and Key. The scrapbook is borrowed from the application, so nothing here deletes it.
class ScrapbookTest : public titletest::TitleFixture {
protected:
    ScrapbookTest() : TitleFixture("corvella-scrap") {}
    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function. The wrapper ends
        // this one too, so the engine is not started on a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(TitleFixture::SetUp());
        headless::ResetFileDialogs();
        headless::ResetPrinting();
        headless::ResetBrowser();
        fs::create_directories(fRoot + "tmp");
        const char* tmp = std::getenv("TMPDIR");
        // The value is copied before setenv runs, because the pointer from getenv may not survive
        // a change to the environment.
        fOldTmp = tmp ? tmp : "";
        fHadTmp = tmp != nullptr;
        setenv("TMPDIR", (fRoot + "tmp").c_str(), 1);
        std::string error;
        // The media folders are written before the engine starts on this base path. A failed write
        // ends the setup with the writer's own message.
        for (const char* folder : {"ScrapScene", "Fonts"})
            ASSERT_TRUE(samplemedia::WriteFolder(fRoot, folder, &error)) << error;
        fApp = new StartableApp;
        gApplication = fApp;
        SetBasePath(fRoot.c_str());
        fApp->PreInit();
        // The user's data of this test stay in its scratch folder.
        host::SetPhotoServiceFolder(fRoot + "PhotoService");
        ASSERT_TRUE(fApp->StartEngine());
        fApp->PostInit();
        fApp->GetStage()->ShowWindow();
        // As in the running program: the system cursor hidden, the stage's drawn.
        HideCursorExact();
        fScrap = dynamic_cast<GMScrapbook*>(fApp->scrapbook);
        fFolder = fRoot + "Scrapbook";
        fs::create_directories(fFolder);
        fScrap->Init();
        fScrap->fileView->SetFolder(fFolder);
    }
    void AfterShutdown() override {
        // A variable that was unset before the test is removed again rather than left as an empty
        // string, which other code could read as a real setting.
        if (fHadTmp)
            setenv("TMPDIR", fOldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        headless::ResetFileDialogs();
        headless::ResetPrinting();
        headless::ResetBrowser();
        host::FailNextFileWrite(0);
    }

    // A face document whose first picture is w x h of one colour (0xAARRGGBB).
    void Face(const std::string& name, int32_t w = 200, int32_t h = 100, uint32_t colour = 0xFF2060A0) {
        // The buffers are declared before the document that points to them, so they still exist
        // while it is exported and when it is destroyed.
        GBuffer pictures[8];
        for (auto& p : pictures)
            p.Resize(TRect(0, 0, 2, 2), 32);
        pictures[0].Resize(TRect(0, 0, w, h), 32);
        kittest::Paint(pictures[0], [colour](int32_t, int32_t) { return colour; });
        GMFaceDocument doc;
        // The slots hold the addresses of the document's own pointers, so one loop can fill all
        // eight. Slot 0 is the thumbnail and receives the painted w x h picture, while the other
        // seven keep their 2 x 2 buffers.
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i)
            *slots[i] = &pictures[i];
        TFile file((fFolder + "/" + name).c_str(), kLocationAsGiven, 1, 0, 0);
        // An assertion that fails here returns from this helper only. A test that cannot go on
        // without the document has to check for a fatal failure itself.
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(GMFaceExport().Export(nullptr, &file, &doc));
    }
    void Fashion(const std::string& name, int32_t w = 662, int32_t h = 282, uint32_t colour = 0xFF40C020) {
        // A body document is exported from this one picture, passed as the first argument. Face
        // passes null there and hands its pictures over in a document.
        GBuffer picture(TRect(0, 0, w, h), 32);
        kittest::Paint(picture, [colour](int32_t, int32_t) { return colour; });
        TFile file((fFolder + "/" + name).c_str(), kLocationAsGiven, 1, 0, 0);
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(GMBodyExport().Export(&picture, &file, nullptr));
    }
    // One Idle follows Play, so the caller gets the scene after its first idle pass.
    GMScrapbook* Open() {
        fScrap->Play();
        fScrap->Idle();
        return fScrap;
    }
    // Chooses the listed document of that name as a click in the view would.
    void Choose(const std::string& name) {
        // The comparison is with the name shown to the user, not the path, and the first match
        // wins. The entries are held by reference, so the loop returns straight after SelectEntry
        // and does not read them again once the selection has changed.
        const auto& entries = fScrap->fileView->GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (DocumentShownName(entries[i].path) == name) {
                fScrap->fileView->SelectEntry(long(i));
                return;
            }
        // This failure is not fatal: the test goes on with the selection it had.
        ADD_FAILURE() << name << " is not listed";
    }
    // The event goes straight to the scrapbook's handler, past the host's input queue, and the
    // handler's own result is returned.
    long Key(long key, uint32_t modifiers = 0) {
        TEvent event;
        event.Set(kEventKeyDown, key, 0, 0, modifiers);
        return fScrap->HandleEvent(&event);
    }
    // A null medium counts as not shown, so the output checks can run before the buttons exist.
    static bool Shown(TMedium* m) { return m && (m->GetState() & kMediumVisible); }
    bool OutputsShown() {
        return Shown(fScrap->printButton) && Shown(fScrap->exportButton) &&
               Shown(fScrap->inkjetPrintButton) && Shown(fScrap->deleteButton) &&
               Shown(fScrap->photoSaveButton) && Shown(fScrap->photoPrintButton);
    }
    // This is not the opposite of OutputsShown. With only the print button visible both return
    // false, so a test must assert the one it means.
    bool OutputsHidden() {
        return !Shown(fScrap->printButton) && !Shown(fScrap->exportButton) &&
               !Shown(fScrap->inkjetPrintButton) && !Shown(fScrap->deleteButton) &&
               !Shown(fScrap->photoSaveButton) && !Shown(fScrap->photoPrintButton);
    }
    // The stage's cursor level and the system cursor's count.
    std::pair<long, int> Cursors() const {
        return {fApp->GetStage()->GetCursorLevel(), host::GetCursorDisplayCount()};
    }
    // Counts the direct entries, subfolders included, without descending into them. A path that is
    // missing or is not a folder gives 0, so a test can count an output folder before anything has
    // created it.
    static size_t Count(const std::string& folder) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            return 0;
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    GMScrapbook* fScrap = nullptr;
    // Has no trailing slash, so a separator must be added before a file name.
    std::string fFolder;

private:
    std::string fOldTmp;
    // Tells an unset TMPDIR from one set to an empty string, since fOldTmp is empty in both cases.
    bool fHadTmp = false;
};

} // namespace scraptest

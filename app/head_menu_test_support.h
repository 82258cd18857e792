// The beauty menu on the sample media inside the title's started application object, on the
// headless backend: the scene table, the stage and the dialogs are the real ones, and the tests
// script the user's answers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/title_test_support.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"
#include "engine/core/test_app.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/radio.h"
#include "host/dialogs.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/photo_service.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer.h"
#include "picturekit/planar_export.h"
#include "picturekit/test_pixels.h"
#include "tools/samplemedia/samplemedia.h"

namespace roadtest {

namespace fs = std::filesystem;

// If either side lacks pixels the answer is pointer identity: two nulls are the same, a null and
// an empty buffer are not. Rows are compared as width times 4 bytes, so this is meant for 32-bit
// buffers.
inline bool SamePixels(GBuffer* a, GBuffer* b) {
    if (!a || !b || !a->HasStorage() || !b->HasStorage())
        return a == b;
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() || a->GetDepth() != b->GetDepth())
        return false;
    // Both buffers stay locked while their bits are read. Comparing row by row over the visible
    // width keeps padding out of the result, so buffers with different row strides can still
    // match.
    GBufferLockScope la(a), lb(b);
    for (long y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(static_cast<uint8_t*>(a->GetBits()) + y * a->GetRowBytes(),
                        static_cast<uint8_t*>(b->GetBits()) + y * b->GetRowBytes(),
                        size_t(a->GetWidth()) * 4))
            return false;
    return true;
}

class BeautyRoadTest : public titletest::TitleFixture {
protected:
    BeautyRoadTest() : TitleFixture("corvella-road") {}
    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function; the macro carries
        // it here, so no application is built on a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(TitleFixture::SetUp());
        host::headless::ResetFileDialogs();
        std::string error;
        for (const char* folder : {"FaceMenu", "Hats", "Hairstyles", "Glasses", "Jewelry", "EyeShadow",
                                   "Blush", "Lipstick", "Feature", "Sounds", "Fonts", "PositionFace",
                                   "DefineFace", "MaskNeck", "DefineLips", "Cursors"})
            ASSERT_TRUE(samplemedia::WriteFolder(fRoot, folder, &error)) << error;
        fApp = new titletest::StartableApp;
        gApplication = fApp;
        SetBasePath(fRoot.c_str());
        fApp->PreInit();
        ASSERT_TRUE(fApp->StartEngine());
        fApp->PostInit();
        fApp->GetStage()->ShowWindow();
        fMenu = static_cast<GMHeadMenu*>(fApp->headMenu);
        fMenu->Play();
        Idle();
        // Comes last so that nothing recorded for message boxes during start-up carries into the
        // test body.
        host::headless::ResetMessageBoxes();
    }
    void AfterShutdown() override { host::headless::ResetFileDialogs(); }

    // The application's idle pass, as the main loop gives it.
    void Idle() { fApp->Idle(); }
    LayerImp* Layer(long id, GMHeadMenu* menu = nullptr) {
        return (menu ? menu : fMenu)->facePicture->GetLayerManager().FindLayerById(id);
    }
    TPoint Position(long id, GMHeadMenu* menu = nullptr) {
        TPoint p{0, 0};
        Layer(id, menu)->GetPosition(p);
        return p;
    }
    // A key press as the application hands it to the menu.
    long Key(long virtualKey, uint32_t modifiers = 0) {
        TEvent event;
        event.Set(kEventKeyDown, virtualKey, 0, 0, modifiers);
        return fMenu->HandleEvent(&event);
    }
    // A photograph of w x h in the scratch folder; its left half is clear.
    std::string WritePhoto(const char* name, int32_t w, int32_t h) {
        GBuffer picture(TRect(0, 0, w, h), 32);
        // The low byte stays 0x40 and the next one is a ramp that wraps at 256. For w = 200 and y
        // = 5, x = 10 gives 0x00002340, while x = 100 gives 305 & 0xFF = 0x31, so 0xFF003140. An
        // odd width rounds down: 5 leaves two clear columns.
        kittest::Paint(picture, [w](int32_t x, int32_t y) {
            return (x < w / 2 ? 0x00000000u : 0xFF000000u) | uint32_t((x * 3 + y) & 0xFF) << 8 | 0x40u;
        });
        const std::string path = fRoot + name;
        TFile file(path.c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
        // EXPECT rather than ASSERT, since gtest's fatal macros need a function returning void. A
        // failed write is reported and the path is still returned.
        EXPECT_EQ(file.Open(), 1);
        EXPECT_TRUE(PlanarExport().Export(&picture, &file, nullptr));
        return path;
    }
    // A face as the mask panels leave it: a photograph on layers 11 and 12, lips on 18, and the
    // face buttons offered.
    void MakeFace(GMHeadMenu* menu = nullptr) {
        GMHeadMenu* m = menu ? menu : fMenu;
        GBuffer photo(TRect(0, 0, 200, 240), 32);
        kittest::Paint(photo, kittest::Pattern);
        GBuffer lips(TRect(0, 0, 60, 20), 32);
        kittest::Paint(lips, [](int32_t x, int32_t) { return x < 30 ? 0xFFC04050u : 0x80C04050u; });
        m->controller->SetLayer11Buffer(&photo);
        m->controller->SetLayer12Buffer(&photo);
        m->controller->SetLayer18Buffer(&lips);
        m->facePicture->GetLayerManager().FindLayerById(kFacePhotoLayer)->SetPosition(TPoint(32, 37));
        m->facePicture->GetLayerManager().FindLayerById(kFaceNeckLayer)->SetPosition(TPoint(32, 37));
        // This puts the lips inside the photo: from (32, 37) its 200 x 240 pixels reach x 232 and
        // y 277, while the 60 x 20 lips cover x 100 to 160 and y 200 to 220.
        m->facePicture->GetLayerManager().FindLayerById(kFaceLipAreaLayer)->SetPosition(TPoint(100, 200));
        m->CopyLipsToLipstickLayer();
        m->controller->ShowLayer(kFacePhotoLayer);
        // The menu holds this buffer by raw pointer, so the old one is freed first and MakeFace
        // can be called again on the same menu.
        delete m->importedPhoto;
        m->importedPhoto = new GBuffer(TRect(0, 0, 200, 240), 32);
        kittest::Paint(*m->importedPhoto, kittest::Pattern);
        m->faceScale = 1.0;
        m->ShowFaceButtons();
        // These two follow all the other steps, so that undo entries or a modified mark left by
        // the setup are dropped and a test sees only its own changes.
        m->controller->ClearUndo();
        m->controller->SetModified(false);
    }
    static void ScriptSave(const std::string& path) {
        host::headless::FileDialogScript script;
        script.outcome = host::DialogOutcome::kConfirmed;
        script.paths = {path};
        host::headless::ScriptFileDialog(script);
    }
    // The script holds just a confirmed outcome and one path, with nothing that tells opening from
    // saving.
    static void ScriptOpen(const std::string& path) { ScriptSave(path); }
    static void ScriptCancel() { host::headless::ScriptFileDialog(host::headless::FileDialogScript()); }

    GMHeadMenu* fMenu = nullptr;
};

} // namespace roadtest

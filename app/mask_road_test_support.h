// The mask road over the sample media: the title's application object with the beauty menu and
// the four panels in its scene table, a photograph imported or a redefine road begun as the menu
// does it, keys, clicks and mouse strokes sent through the scenes front to back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/define_face_scene.h"
#include "app/define_lips_scene.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/mask_neck_scene.h"
#include "app/picture_helpers.h"
#include "app/position_face_scene.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/button.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/radio.h"
#include "host/dialogs.h"
#include "host/headless/headless.h"
#include "host/headless/headless_dialogs.h"
#include "picturekit/brush_set.h"
#include "picturekit/effect_layers.h"
#include "picturekit/layer.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/test_pixels.h"
#include "tools/samplemedia/samplemedia.h"

namespace roadtest {

// The sample media, written once per test program.
inline const std::string& SampleFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-road-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return std::string();
        const std::string root = pattern + "/";
        std::string error;
        if (!samplemedia::WriteAll(root, &error))
            return std::string();
        // The copy the exit handler removes is made before the handler is registered, so it is
        // destroyed after the handler has run.
        static std::string removed;
        removed = root;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removed, ec);
        });
        return root;
    }();
    return folder;
}

// A photograph of w x h, opaque, each pixel telling its place.
inline uint32_t PhotoPixel(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40u;
}

// A picture of the media folder.
inline bool ReadMedia(const char* name, GBuffer& out) {
    TFile file(name, kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
    return out.Load(&file) && out.HasStorage();
}

// Same bounds and the same pixels.
inline bool SamePixels(GBuffer& a, GBuffer& b) {
    const TRect ra = a.GetBounds(), rb = b.GetBounds();
    if (ra.width != rb.width || ra.height != rb.height || !a.HasStorage() || !b.HasStorage())
        return false;
    for (int32_t y = 0; y < ra.height; ++y)
        for (int32_t x = 0; x < ra.width; ++x)
            if (kittest::Get(a, x, y) != kittest::Get(b, x, y))
                return false;
    return true;
}

class RoadTest : public elementtest::ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        ASSERT_FALSE(SampleFolder().empty());
        host::headless::ResetMessageBoxes();
        fScreen = std::make_unique<ScopedScreenFormat>(2, true);
        fStage.fKey = TPixel::From16(0x07E0);
        SetMediaPath((SampleFolder() + "Media\\").c_str());
        fTitle = new GlimoraApp;
        gApplication = fTitle;
        fTitle->brushSet = new GMBrushSet;
        menu = new GMHeadMenu(0);
        fTitle->headMenu = menu;
        position = fTitle->positionFaceScene = new GMPositionFaceScene(0);
        defineFace = fTitle->defineFaceScene = new GMDefineFaceScene(0);
        maskNeck = fTitle->maskNeckScene = new GMMaskNeckScene(0);
        defineLips = fTitle->defineLipsScene = new GMDefineLipsScene(0);
        menu->Play();
        menu->Idle();
        ASSERT_NE(menu->facePicture, nullptr);
    }
    void TearDown() override {
        // The panels go first, while the face picture they borrow still stands, and leave the table.
        delete defineLips;
        delete maskNeck;
        delete defineFace;
        delete position;
        fTitle->defineLipsScene = nullptr;
        fTitle->maskNeckScene = nullptr;
        fTitle->defineFaceScene = nullptr;
        fTitle->positionFaceScene = nullptr;
        delete menu;
        delete fTitle;
        gApplication = fApp;
        SetMediaPath(nullptr);
        host::headless::ResetMessageBoxes();
        fScreen.reset();
        ElementTest::TearDown();
    }

    GMPicture* Picture() const { return menu->facePicture; }
    LayerImp* Layer(long id) const { return Picture()->GetLayerManager().FindLayerById(id); }
    GBuffer* Buffer(long id) const { return Layer(id) ? Layer(id)->GetDrawBuffer() : nullptr; }
    uint32_t Pixel(long id, int32_t x, int32_t y) const { return kittest::Get(*Buffer(id), x, y); }
    uint8_t Alpha(long id, int32_t x, int32_t y) const { return uint8_t(Pixel(id, x, y) >> 24); }
    TPoint Position(long id) const {
        TPoint p{0, 0};
        Layer(id)->GetPosition(p);
        return p;
    }
    double LipZoom() const {
        auto* lips = dynamic_cast<SizeLayer*>(Layer(kFaceLipAreaLayer));
        return lips ? lips->GetZoom() : -1;
    }
    bool Shown(long id) const { return Layer(id) && Layer(id)->IsVisible(); }
    static bool Playing(TScene* scene) { return (scene->GetState() & kScenePlaying) != 0; }

    // The import's hand-over: the face set aside, the menu covered, the photograph centred on
    // layer 11, the positioning panel entered after an import.
    void Import(int32_t w = 200, int32_t h = 240) {
        GBuffer photo(TRect(0, 0, w, h), 32);
        kittest::Paint(photo, PhotoPixel);
        menu->CapturePendingDefines();
        menu->DeactivateNotify();
        delete menu->importedPhoto;
        menu->importedPhoto = new GBuffer(photo.GetBounds(), 32);
        menu->importedPhoto->CopyFrom(photo, photo.GetBounds(), photo.GetBounds(), 0);
        menu->controller->SetLayer11Buffer(&photo);
        menu->faceScale = 1.0;
        Layer(kFacePhotoLayer)->SetPosition(TPoint{132 - w / 2, 157 - h / 2});
        menu->controller->ShowLayer(kFacePhotoLayer);
        position->masksPresent = false;
        position->EnterWithFace(Picture(), true, true);
        Idle();
    }
    // The menu's redefine command after its question.
    void Redefine() {
        menu->CapturePendingDefines();
        menu->DeactivateNotify();
        position->masksPresent = true;
        position->EnterWithFace(Picture(), false, false);
        Idle();
    }
    // Import, then Next on every panel up to define lips, then Done: a face with its three masks.
    void MakeFace() {
        Import();
        Click(position->nextButton);
        Click(defineFace->forwardButton);
        Click(maskNeck->forwardButton);
        Click(defineLips->forwardButton);
    }
    // The idle pass the program runs between two user actions: a stopped scene finishes stopping.
    void Idle() {
        for (TScene* scene :
             {static_cast<TScene*>(menu), static_cast<TScene*>(position), static_cast<TScene*>(defineFace),
              static_cast<TScene*>(maskNeck), static_cast<TScene*>(defineLips)})
            scene->Idle();
    }
    // The button's "user" bindings, as after a mouse click, then an idle pass.
    void Click(VLButton* button) {
        button->RunScript(kUserAction);
        Idle();
    }
    static void Choose(VLRadioButton* radio) { radio->SetOn(true); }
    long Key(TScene* scene, long code) {
        TEvent event;
        event.Set(kEventKeyDown, code, 0, 0, 0);
        const long taken = scene->HandleEvent(&event);
        Idle();
        return taken;
    }
    // Mouse events at a point of the panel's view (element coordinates), sent to the panel, which is
    // the front scene while it is up.
    void Mouse(long type, TScene* scene, GMMutablePicture* view, long px, long py) {
        TRect b;
        view->GetBounds(b);
        TPoint at{int32_t(b.x + px), int32_t(b.y + py)};
        scene->LocalToGlobal(at);
        fStage.fCursorAt = at;
        TEvent event;
        event.Set(type, at.x, at.y, 0, type == kEventMouseUp ? 0u : uint32_t(kModLeftButton));
        scene->HandleEvent(&event);
    }
    // A press, moves along a line, a release, in view coordinates.
    void Stroke(GMMaskFrame* panel, long x0, long y0, long x1, long y1) {
        Mouse(kEventMouseDown, panel, panel->view, x0, y0);
        Mouse(kEventMouseMove, panel, panel->view, (x0 + x1) / 2, (y0 + y1) / 2);
        Mouse(kEventMouseMove, panel, panel->view, x1, y1);
        Mouse(kEventMouseUp, panel, panel->view, x1, y1);
    }
    void Press(GMMaskFrame* panel, long x, long y) {
        Mouse(kEventMouseDown, panel, panel->view, x, y);
        Mouse(kEventMouseUp, panel, panel->view, x, y);
    }

    GlimoraApp* fTitle = nullptr;
    GMHeadMenu* menu = nullptr;
    GMPositionFaceScene* position = nullptr;
    GMDefineFaceScene* defineFace = nullptr;
    GMMaskNeckScene* maskNeck = nullptr;
    GMDefineLipsScene* defineLips = nullptr;

private:
    std::unique_ptr<ScopedScreenFormat> fScreen;
};

} // namespace roadtest

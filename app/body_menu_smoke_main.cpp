// The fashion menu in a real window on the desktop backend (under a virtual X server in the
// suite), over the sample media: a face document is read and put on the first scene through the
// menu's own operations, the colour slider's thumb is dragged with mouse events, and the screen
// must present the scene, the face and the recoloured scene in turn.
#include "app/body_menu.h"
#include "app/face_document.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/desktop_smoke_test_support.h"
#include "engine/display/pixel.h"
#include "engine/display/stage_window.h"
#include "engine/display/window.h"
#include "engine/elements/button.h"
#include "engine/elements/slider.h"
#include "engine/media/movie.h"
#include "host/clock.h"
#include "host/process.h"
#include "host/scratch_folder_test_support.h"
#include "host/screen.h"
#include "host/window.h"
#include "picturekit/effect_layers.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer.h"
#include "picturekit/source_set.h"
#include "picturekit/standard_tools.h"
#include "tools/samplemedia/samplemedia.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using smoke::Check;
using smoke::Near;
using smoke::Shown;

// Hands the menu's Idle to the shared smoke loop as its callback, so deferred work such as
// refreshing buttons happens while the stage runs its turns.
void Run(TStage* stage, GMBodyMenu* menu, int turns) {
    smoke::Run(stage, turns, [menu] { menu->Idle(); });
}

// Builds the event and gives it straight to the menu's HandleEvent, so no input from the window
// system is involved. x and y are absolute positions, which is why main adds the slider's bounds
// to the thumb's offset.
void Mouse(GMBodyMenu* menu, long type, long x, long y) {
    TEvent event;
    event.Set(type, x, y, host::Milliseconds(), 0);
    menu->HandleEvent(&event);
}

// Returns false when the file cannot be opened or the export fails. Both buffers are locals whose
// addresses go into the document, so the export has to finish before this function returns.
bool WriteFace(const std::string& path) {
    GBuffer face(TRect(0, 0, 264, 314), 32), small(TRect(0, 0, 4, 4), 32);
    face.BeginDraw();
    // Rows are found through GetRowBytes and not width times four, since a row may be longer than
    // its pixels.
    for (int32_t y = 0; y < 314; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(face.GetBits()) + y * face.GetRowBytes());
        for (int32_t x = 0; x < 264; ++x)
            row[x] = 0xFFE02020u; // a red face, unlike every scene
    }
    face.EndDraw();
    GMFaceDocument doc;
    // Seven of the document's eight pictures share one tiny buffer; the face for the fashion menu
    // is the one that main looks for on the screen.
    doc.thumbnail = doc.faceLayer = doc.neckLayer = doc.lipsLayer = doc.photograph = doc.eyeshadowLayer =
        doc.blushLayer = &small;
    doc.fashionFace = &face;
    TFile file(path.c_str(), kLocationAsGiven, 1, FourCC("ZqbF"), FourCC("????"));
    return file.Open() == 1 && GMFaceExport().Export(nullptr, &file, &doc);
}

// What the open command does once the dialog has read the record: the face scaled on layer 2, placed,
// shown, the save button shown and the first scene chosen.
bool OpenFace(GMBodyMenu* menu, const std::string& path) {
    GMFaceDocument record;
    // The record only points at these eight buffers. They are deleted at the end whether or not
    // the read succeeded.
    GBuffer* pictures[8];
    for (GBuffer*& p : pictures)
        p = new GBuffer;
    record.thumbnail = pictures[0];
    record.fashionFace = pictures[1];
    record.faceLayer = pictures[2];
    record.neckLayer = pictures[3];
    record.lipsLayer = pictures[4];
    record.photograph = pictures[5];
    record.eyeshadowLayer = pictures[6];
    record.blushLayer = pictures[7];
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    GMFaceSource source;
    GBufferImp* none = nullptr;
    // The record's address travels through the long parameter, and the pictures arrive through it;
    // the image output is just deleted afterwards, which is harmless if it stayed null.
    const bool read = source.Acquire(&none, &file, long(reinterpret_cast<intptr_t>(&record)));
    delete none;
    if (read) {
        menu->SetDocumentName(path);
        // The face must be on its layer before PlaceFace can position it. The source picture is
        // deleted below, so the layer must not depend on it afterwards.
        menu->controller->SetScaledFace(record.fashionFace, GMBodyMenu::kFaceScale);
        menu->PlaceFace();
        if (LayerImp* face = menu->picture->GetLayerManager().FindLayerById(kBodyFaceLayer))
            face->Show();
        menu->saveButton->Show();
        menu->sceneView->SelectFirst(true);
        // Cleared last, so that choosing the scene leaves no undo step behind.
        menu->controller->ClearUndo();
    }
    for (GBuffer* p : pictures)
        delete p;
    return read;
}

} // namespace

// Returns 1 at once when the backend, the scratch folder or the sample media fails; after that the
// exit code comes from the failures counted by the checks.
int main() {
    std::string error;
    if (!host::OpenBackend(error)) {
        std::fprintf(stderr, "fashion smoke: %s\n", error.c_str());
        return 1;
    }
    std::string folder = host::testing::MakeScratchFolder("corvella-fashion-smoke").string();
    if (folder.empty()) {
        host::CloseBackend();
        return 1;
    }
    folder += "/";
    for (const char* name : {"SceneMenu", "scenes", "Sounds", "Fonts"})
        if (!samplemedia::WriteFolder(folder, name, &error)) {
            std::fprintf(stderr, "fashion smoke: cannot write the sample media: %s\n", error.c_str());
            host::CloseBackend();
            return 1;
        }
    SetMediaPath((folder + "Media\\").c_str());

    auto* app = new smoke::SmokeApp;
    auto* stage = smoke::OpenStage(app);
    stage->SetCursorLevel(1);
    {
        // These two are declared before the menu and in an inner block, so they outlive the menu
        // and are gone before the stage closes.
        GMSourceSet sources;
        StandardToolSet tools;
        auto* menu = new GMBodyMenu(0);
        menu->Play();
        if (menu->introMovie)
            menu->introMovie->Stop();
        Run(stage, menu, 10);
        Check(menu->IsNotifyActive() && menu->colorSlider && menu->colorSlider->IsVisible(),
              "the fashion menu plays with its sliders shown");

        const TRect view = GMBodyMenu::kViewBounds;
        Check(Near(Shown(stage, view.x + 5, view.y + 5), 0xFFFFFF), "the empty picture shows white");
        Check(WriteFace(folder + "look.cvb") && OpenFace(menu, folder + "look.cvb"),
              "a face document is read and put on the picture");
        Run(stage, menu, 10);
        // The point (5, 5) lies outside the face, whose left edge is 97 and top 20 on the first
        // scene. The colour is kept for comparison after the drag.
        const uint32_t scene = Shown(stage, view.x + 5, view.y + 5);
        Check(menu->sceneView->GetSelectedId() == 1 && !Near(scene, 0xFFFFFF),
              "the first scene is presented");
        const int32_t faceX = view.x + menu->faceAnchor.x, faceY = view.y + menu->faceAnchor.y;
        Check(Near(Shown(stage, faceX, faceY), 0xE02020), "the face is presented on the scene's anchor");

        // The thumb dragged to the right end of its track.
        TRect slider;
        menu->colorSlider->GetBounds(slider);
        const long thumbX = slider.x + menu->colorSlider->GetThumbPosition();
        const long thumbY = slider.y + slider.height / 2;
        Mouse(menu, kEventMouseDown, thumbX, thumbY);
        // Moves go in steps of 8 pixels with a turn after each, and may stop up to 7 pixels short
        // of the end; the release is sent at the end itself.
        for (long x = thumbX; x <= slider.x + slider.width; x += 8) {
            Mouse(menu, kEventMouseMove, x, thumbY);
            Run(stage, menu, 1);
        }
        Mouse(menu, kEventMouseUp, slider.x + slider.width, thumbY);
        Run(stage, menu, 10);
        auto* layer =
            dynamic_cast<HSLLayer*>(menu->picture->GetLayerManager().FindLayerById(kBodySceneLayer));
        std::printf("saturation change after the drag: %ld\n", layer ? layer->GetSaturation() : 0);
        Check(layer && layer->GetSaturation() > 100 &&
                  menu->colorSlider->GetValue() == layer->GetSaturation(),
              "the drag moved the slider and the scene layer with it");
        // OpenFace emptied the undo history, so a step found here comes from the drag.
        Check(menu->controller->CanUndo(), "the drag is one undo step");
        Check(!Near(Shown(stage, view.x + 5, view.y + 5), scene), "the recoloured scene is presented");

        // The menu is ended and deleted while the stage is still open.
        menu->Kill();
        delete menu;
    }
    smoke::CloseStage(stage, app);
    host::CloseBackend();
    std::error_code ignored;
    // The error code overload does not throw, so a folder that cannot be removed leaves the result
    // unchanged.
    std::filesystem::remove_all(folder, ignored);
    return smoke::Failures() == 0 ? 0 : 1;
}

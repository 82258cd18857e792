// The mask road in a real window on the desktop backend (under a virtual X server in the suite),
// over the sample media: a red photograph is imported into the beauty menu, and the positioning,
// define-face, mask-neck and define-lips panels are presented in turn, each checked on the screen;
// the road is left by the define-lips panel's Cancel, which gives the menu its face back.
#include "app/define_face_scene.h"
#include "app/define_lips_scene.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/mask_neck_scene.h"
#include "app/position_face_scene.h"
#include "engine/core/media_path.h"
#include "engine/display/desktop_smoke_test_support.h"
#include "engine/display/pixel.h"
#include "engine/display/stage_window.h"
#include "engine/display/window.h"
#include "engine/elements/button.h"
#include "engine/media/movie.h"
#include "host/clock.h"
#include "host/process.h"
#include "host/scratch_folder_test_support.h"
#include "host/screen.h"
#include "host/window.h"
#include "picturekit/brush_set.h"
#include "picturekit/filters.h"
#include "picturekit/layer.h"
#include "picturekit/mutable_picture.h"
#include "tools/samplemedia/samplemedia.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

using smoke::Check;
using smoke::Near;
using smoke::Shown;

// CreateScenes builds nothing, so the only scenes are those main creates and enters in the table
// itself. The scene list made here is freed by the destructor.
class SmokeApp : public GlimoraApp {
public:
    SmokeApp() { fSceneList = new TList<TScene*>; }
    ~SmokeApp() override { delete fSceneList; }
    void CreateScenes() override {}
};

// Idles the five scenes along with the stage's turns, because a stopped scene finishes stopping in
// its idle pass. All five table entries must be set before the first call. The casts give the
// braced list a single element type.
void Run(TStage* stage, SmokeApp* app, int turns) {
    smoke::Run(stage, turns, [app] {
        for (TScene* s :
             {static_cast<TScene*>(app->headMenu), static_cast<TScene*>(app->positionFaceScene),
              static_cast<TScene*>(app->defineFaceScene), static_cast<TScene*>(app->maskNeckScene),
              static_cast<TScene*>(app->defineLipsScene)})
            s->Idle();
    });
}

// The screen's pixel at a point of a panel's picture view.
uint32_t InView(TStage* stage, TScene* scene, GMMutablePicture* view, int32_t x, int32_t y) {
    // The point is first shifted by the view's origin and then taken from scene to stage
    // coordinates. In a view at (194, 67), point (132, 150) becomes (326, 217) within the scene.
    TRect b;
    view->GetBounds(b);
    TPoint p{b.x + x, b.y + y};
    scene->LocalToGlobal(p);
    return Shown(stage, p.x, p.y);
}

} // namespace

// Returns 0 only if the backend, the scratch folder and the sample media were set up and no check
// failed.
int main() {
    std::string error;
    // Nothing is open yet if this fails. The later early exits have to close the backend first.
    if (!host::OpenBackend(error)) {
        std::fprintf(stderr, "mask road smoke: %s\n", error.c_str());
        return 1;
    }
    std::string folder = host::testing::MakeScratchFolder("corvella-road-smoke").string();
    if (folder.empty()) {
        host::CloseBackend();
        return 1;
    }
    // The names below are appended directly, so the folder has to end in a separator.
    folder += "/";
    if (!samplemedia::WriteAll(folder, &error)) {
        std::fprintf(stderr, "mask road smoke: cannot write the sample media: %s\n", error.c_str());
        host::CloseBackend();
        return 1;
    }
    // Set before any scene is built, so that media opened during construction or Play is looked
    // for in the scratch folder.
    SetMediaPath((folder + "Media\\").c_str());

    auto* app = new SmokeApp;
    auto* stage = smoke::OpenStage(app);
    stage->SetCursorLevel(1);
    {
        app->brushSet = new GMBrushSet;
        auto* menu = new GMHeadMenu(0);
        app->headMenu = menu;
        // The panels find each other through this table. With no defineLipsScene entry, for
        // example, Next on mask neck would stop its panel without opening another.
        app->positionFaceScene = new GMPositionFaceScene(0);
        app->defineFaceScene = new GMDefineFaceScene(0);
        app->maskNeckScene = new GMMaskNeckScene(0);
        app->defineLipsScene = new GMDefineLipsScene(0);
        menu->Play();
        if (menu->introMovie)
            menu->introMovie->Stop();
        Run(stage, app, 10);
        Check(menu->IsNotifyActive(), "the beauty menu plays");

        // The import's hand-over with a red photograph of 200 x 240.
        GBuffer photo(TRect(0, 0, 200, 240), 32);
        // One flat colour keeps the later checks simple: wherever the photograph shows unblended,
        // the screen should read E02020.
        GFillFilter red;
        red.SetColor(0xFFE02020u);
        red.Apply(&photo, photo.GetBounds());
        // The menu's present face is set aside here, before layer 11 is overwritten, so that
        // Cancel has something to bring back.
        menu->CapturePendingDefines();
        menu->DeactivateNotify();
        // The menu gets a photograph of its own, separate from the buffer handed to layer 11.
        menu->importedPhoto = new GBuffer(photo.GetBounds(), 32);
        menu->importedPhoto->CopyFrom(photo, photo.GetBounds(), photo.GetBounds(), 0);
        menu->controller->SetLayer11Buffer(&photo);
        // Centres the photograph on (132, 157): 32 + 200 / 2 = 132 and 37 + 240 / 2 = 157.
        menu->facePicture->GetLayerManager().FindLayerById(kFacePhotoLayer)->SetPosition(TPoint{32, 37});
        menu->controller->ShowLayer(kFacePhotoLayer);
        GMPositionFaceScene* position = app->positionFaceScene;
        // A fresh import brings no masks with it; the flag has to be set before the panel is
        // entered.
        position->masksPresent = false;
        position->EnterWithFace(menu->facePicture, true, true);
        Run(stage, app, 10);
        // The guide lies over the photograph, so the exact colour is not tested, only that neither
        // white nor green shows. The point is photograph pixel (100, 113), well inside it.
        Check(!Near(InView(stage, position, position->view, 132, 150), 0xFFFFFF) &&
                  !Near(InView(stage, position, position->view, 132, 150), 0x00FF00),
              "the positioning panel presents the photograph under its guide");

        // The click only starts the change of panel. The turns after it let the old panel finish
        // stopping and the new one reach the screen.
        position->nextButton->SimulateClick(true);
        Run(stage, app, 10);
        GMDefineFaceScene* face = app->defineFaceScene;
        Check(face->IsNotifyActive() && (face->GetState() & kScenePlaying), "define face is up");
        Check(Near(InView(stage, face, face->view, 132, 150), 0xE02020), "define face presents the face");
        // The photograph starts at (32, 37), so nothing of it covers (4, 4) and the backdrop must
        // be seen there.
        Check(Near(InView(stage, face, face->view, 4, 4), 0x00FF00),
              "define face presents the green backdrop beside the face mask");

        face->forwardButton->SimulateClick(true);
        Run(stage, app, 10);
        GMMaskNeckScene* neck = app->maskNeckScene;
        // The same two points as before: the middle now comes from the neck layer, and the corner
        // from the green that mask neck sets on entry.
        Check(Near(InView(stage, neck, neck->view, 132, 150), 0xE02020) &&
                  Near(InView(stage, neck, neck->view, 4, 4), 0x00FF00),
              "mask neck presents the neck over green");

        neck->forwardButton->SimulateClick(true);
        Run(stage, app, 10);
        GMDefineLipsScene* lips = app->defineLipsScene;
        // This is the middle of the lip area, 68 + 124 / 2 = 130 and 165 + 153 / 2 = 241 rounded
        // down, a point that enlarging about the centre leaves on the lips.
        Check(Near(InView(stage, lips, lips->view, 130, 241), 0xE02020),
              "define lips presents the lips enlarged");
        // Mask neck has to put the white backdrop back before it hands over; green here would mean
        // that it did not.
        Check(!Near(InView(stage, lips, lips->view, 4, 4), 0x00FF00),
              "define lips leaves the green backdrop");

        lips->cancelButton->SimulateClick(true);
        Run(stage, app, 10);
        // Both halves matter: the menu must be active again and the lip panel must have stopped
        // playing.
        Check(menu->IsNotifyActive() && !(lips->GetState() & kScenePlaying),
              "Cancel returns to the beauty menu");
        // The menu's picture is at (194, 67) on the stage. The same face point was red during the
        // road, so white shows that the imported photograph is gone.
        Check(Near(Shown(stage, 194 + 132, 67 + 150), 0xFFFFFF), "the beauty menu presents its earlier face");

        // The panels borrow the menu's face picture, so they are deleted while the menu still
        // exists.
        for (TScene* s :
             {static_cast<TScene*>(app->defineLipsScene), static_cast<TScene*>(app->maskNeckScene),
              static_cast<TScene*>(app->defineFaceScene), static_cast<TScene*>(app->positionFaceScene)})
            delete s;
        // The table forgets the panels before the menu, which looks for open ones, goes.
        app->defineLipsScene = nullptr;
        app->maskNeckScene = nullptr;
        app->defineFaceScene = nullptr;
        app->positionFaceScene = nullptr;
        menu->Kill();
        delete menu;
    }
    // The stage and the application go after the last scene, and the backend they run on is closed
    // after them.
    smoke::CloseStage(stage, app);
    host::CloseBackend();
    // With an error code, remove_all reports a failure instead of throwing, so leftover files do
    // not change the result.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return smoke::Failures() == 0 ? 0 : 1;
}

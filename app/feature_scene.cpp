/*
 * Runs a panel that shows one picture at a time over a fixed plate. BuildMedia makes the plate and
 * the close button, and ConnectActions ties the button to OnClose; the picture itself is made only
 * when ShowFeature gets a file name. Enter simulates a click on the button, so key and mouse leave
 * by the same path. Unload frees the picture, and Uninit clears the pointers once the scene is
 * really down.
 */
#include "app/feature_scene.h"

#include "app/glimora_app.h"
#include "app/item_view.h"
#include "app/translucent_picture.h"
#include "engine/core/event.h"
#include "engine/core/flags.h"
#include "engine/core/media_path.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"

GMItemFeatureScene::GMItemFeatureScene(long flags) : GMScene(flags) {}

GMItemFeatureScene::~GMItemFeatureScene() {
    // A playing scene refuses Uninit, so it is killed first and the state is then read afresh.
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
}

void GMItemFeatureScene::BuildMedia() {
    plate = new GMTranslucentPicture("Feature\\variation_plate.plr", 0, 0, long(k_OpaqueHit | k_Autoshow),
                                     this, 0);
    // The panel takes its size from the plate, so the picture must be loaded before GetBounds.
    if (!plate->IsLoaded())
        plate->Load();
    TRect b;
    plate->GetBounds(b);
    SetBounds(TRect(kPanelX, kPanelY, b.width, b.height));
    closeButton = new VLButton("Feature\\close_btn_up.plr", "Feature\\close_btn_dn.plr", 67, 172,
                               long(k_Autoshow), this, 0);
}

void GMItemFeatureScene::ConnectActions() {
    if (closeButton)
        closeButton->AddCallback(kUserAction, this, &GMItemFeatureScene::OnClose);
}

long GMItemFeatureScene::HandleEvent(TEvent* event) {
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown && event->GetX() == kEnterKey) {
        if (closeButton)
            closeButton->SimulateClick(true);
        return 1;
    }
    return TScene::HandleEvent(event);
}

void GMItemFeatureScene::Load() {
    progressEnabled = false;
    GMScene::Load();
    progressEnabled = true;
}

void GMItemFeatureScene::Unload() {
    TScene::Unload();
    delete featurePicture;
    featurePicture = nullptr;
}

void GMItemFeatureScene::Uninit() {
    GMScene::Uninit();
    if (GetState() & kSceneInitialised)
        return; // refused while playing
    plate = nullptr;
    featurePicture = nullptr;
    closeButton = nullptr;
}

void GMItemFeatureScene::ShowFeature(const std::string& pictureFile) {
    if (GlimoraApp* app = GlimoraApp::Current())
        app->RaiseScene(this);
    if (pictureFile.empty())
        return;
    DoAction(kPlayAction, nullptr);
    delete featurePicture;
    // Made before the file check, so a missing file leaves an unloaded picture and takes the same
    // branch as an unreadable one.
    featurePicture = new VLPicture(pictureFile.c_str(), 4, 4, long(k_Opaque), this, 0);
    // Only a file that is there is opened: opening a missing one would ask the user about it.
    if (FindMediaFile(pictureFile.c_str(), kLocationMedia, true))
        featurePicture->Load();
    if (!featurePicture->IsLoaded()) {
        const std::string question =
            "Could not load feature file \"" + pictureFile + "\".  Do you want to continue?";
        GMSilentLoadQuestion(question.c_str());
    } else {
        featurePicture->Show();
    }
    // The picture joined the scene after the button and could cover it, so the button is brought
    // forward again.
    if (closeButton)
        PromoteToFront(closeButton);
}

long GMItemFeatureScene::OnClose(uintptr_t) {
    if (GlimoraApp* app = GlimoraApp::Current())
        if (app->headMenu)
            app->headMenu->ActivateNotify();
    DoAction(kStopAction, nullptr);
    return 0;
}

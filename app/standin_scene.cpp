/*
 * Shows the main menu's picture if it can, and otherwise its own name in white on a canvas.
 * BuildMedia prepares what may be needed and OnStart chooses, so the name is drawn only when no
 * picture became visible.
 */
#include "app/standin_scene.h"

#include "app/dialog_helpers.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/media_path.h"
#include "engine/display/canvas.h"
#include "engine/display/stage.h"
#include "engine/elements/canvas_element.h"
#include "engine/elements/picture.h"
#include "host/input.h"

namespace {

constexpr long kNameTop = 220, kNameHeight = 40;

} // namespace

// A null name becomes an empty one, since a std::string must not be built from null.
GMStandInScene::GMStandInScene(long flags, const char* displayName)
    : GMScene(flags), displayName(displayName ? displayName : "") {}

void GMStandInScene::BuildMedia() {
    if (GetFlags() & k_Autoplay) {
        // Only a picture that is there: a missing one would ask the user about it.
        if (FindMediaFile(kMenuPicture, kLocationMedia, true))
            picture = new VLPicture(kMenuPicture, 0, 0, k_Opaque, this, 0);
    }
    nameCanvas = new VLCanvas(640, kNameHeight, 0, kNameTop, 0, this, 0);
}

void GMStandInScene::OnStart() {
    if (picture)
        picture->Show();
    if (picture && picture->IsVisible())
        return;
    // A canvas that is already showing has its text, so a repeated start does not draw it again.
    if (!nameCanvas || nameCanvas->IsVisible())
        return;
    nameCanvas->Show();
    nameCanvas->SetFont("Sans", TPixel(255, 255, 255), 24, 1, kAlignCenter);
    // 320 is the middle of the 640 wide canvas.
    nameCanvas->DrawText(320, kNameHeight - 10, displayName.c_str());
}

long GMStandInScene::HandleEvent(TEvent* event) {
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown && event->GetX() == host::kVK_ESCAPE) {
        if (Alert("Are you sure you want to quit Corvella?", 0) && gApplication)
            gApplication->DoAction("quit", nullptr);
        // Escape counts as handled even when the user declines to quit.
        return 1;
    }
    return TScene::HandleEvent(event);
}

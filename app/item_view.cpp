/*
 * Marks the selection of a scrolling scene with a picture that is itself one of the scene's media.
 * Init creates the picture, Select lets the base scene change the selection and then has the
 * picture placed, and Uninit forgets it once the base has let go. Until Init has run, or without a
 * marker file, Select does nothing.
 */
#include "app/item_view.h"

#include "engine/core/scene.h"
#include "engine/elements/canvas_element.h"

const TAction kPictSelAction("PictSel");

namespace {
const TAction kMarkerSelectedAction("selected");
} // namespace

void GMSilentLoadQuestion(const char*) {}

GMMarkerScrollScene::GMMarkerScrollScene(const char* markerFile, long markerYOffset, const TRect& bounds,
                                         long flags)
    : VLScrollScene(bounds, flags), fMarkerFile(markerFile ? markerFile : ""),
      fMarkerYOffset(int32_t(markerYOffset)) {
    if (!fMarkerFile.empty())
        SetSelectionStyle(true, TPixel(0, 0, 0), 0);
}

void GMMarkerScrollScene::Init() {
    if (!fMarkerFile.empty())
        fMarker = new GMTranslucentPicture(fMarkerFile.c_str(), 0, 0, long(k_DontDispose | k_NotSelectable),
                                           this, 0);
    VLScrollScene::Init();
}

void GMMarkerScrollScene::Uninit() {
    VLScrollScene::Uninit();
    // Deleted with the other media, unless the scene refused to uninitialise.
    if (!(GetState() & kSceneInitialised))
        fMarker = nullptr;
}

void GMMarkerScrollScene::SetSelectionStyle(bool enabled, const TPixel& colour, long) {
    VLScrollScene::SetSelectionStyle(enabled, colour, 0);
}

bool GMMarkerScrollScene::IsSelectionOn() const {
    bool enabled = false;
    GetSelectionStyle(&enabled, nullptr, nullptr);
    return enabled;
}

// Counting the marker as a highlight makes Select ignore it, so a click landing on the marker
// cannot select it in place of the thumbnail beneath.
bool GMMarkerScrollScene::IsHighlight(TMedium* medium) const {
    return (medium && fMarker && medium == static_cast<TMedium*>(fMarker)) ||
           VLScrollScene::IsHighlight(medium);
}

void GMMarkerScrollScene::Select(TMedium* medium, bool notify) {
    if (!fMarker || IsHighlight(medium) || !IsSelectionOn() || medium == GetSelection())
        return;
    if (medium && (medium->GetFlags() & k_NotSelectable))
        return;
    // The base is told not to notify; the action runs below instead, once the marker is in place.
    // A null medium passes through and clears the selection.
    VLScrollScene::Select(medium, false);
    if (medium && GetSelection() != medium)
        return; // not a graphic of this scene
    PlaceMarker();
    if (notify)
        RunScript(kMarkerSelectedAction);
}

void GMMarkerScrollScene::PlaceMarker() {
    if (!fMarker)
        return;
    // The base's highlight stays down: the marker is the selection's mark.
    if (VLCanvas* highlight = GetHighlight())
        highlight->Hide();
    fMarker->Hide();
    auto* selected = dynamic_cast<VLGraphic*>(GetSelection());
    if (selected) {
        TRect thumb;
        selected->GetBounds(thumb);
        // Centring needs the marker's size, which only its picture gives.
        if (!fMarker->IsLoaded())
            fMarker->Load();
        TRect mark;
        fMarker->GetBounds(mark);
        // Only x is centred: a thumbnail 80 wide at x = 160 with a marker 60 wide gives 160 + 20 /
        // 2 = 170.
        fMarker->MoveTo(thumb.x + (thumb.width - mark.width) / 2, thumb.y + fMarkerYOffset);
        PromoteAbove(fMarker, selected);
        fMarker->Show();
    }
    InvalidateBounds();
}

// These match the extern declarations in the header; a new index type needs a line in both.
template class GMItemView<GMStuffIndex>;
template class GMItemView<GMHairIndex>;
template class GMItemView<GMEyeshadowIndex>;
template class GMItemView<GMColorIndex>;
template class GMItemView<GMLipstickIndex>;
template class GMItemView<GMBodyIndex>;

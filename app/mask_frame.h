// What the three mask panels (define face, mask neck, define lips) share: their media, keys, tool
// and brush choice, the entry that binds a panel's own controller to the beauty menu's face
// picture, and the way back to the beauty menu. The positioning panel shares the controller
// helpers and the cancel steps.
#pragma once

#include <cstdint>
#include <utility>

#include "app/scene_base.h"
#include "engine/elements/button.h"

class GMFacePictureController;
class GMHeadMenu;
class GMMutablePicture;
class GMPicture;
class GMTranslucentPicture;
class LayerImp;
class ToolInterface;
class VLPicture;
class VLRadioButton;
class VLRadioButtonGroup;

// Binds tool (a layer tool, or none) to the layer of the controller's picture and puts it on the
// controller's view, its origin at the view's corner on the stage.
void ActivateMaskTool(GMFacePictureController* controller, ToolInterface* tool, long layerId);

// The scene table's beauty menu, or null.
GMHeadMenu* RoadHeadMenu();

// A road panel's own controller over the face picture. The picture tells one listener of its
// changes: deleting a panel's controller hands that back to the panel that came after it or, at the
// end of the road, to the listener that stood before the road began (the beauty menu's).
GMFacePictureController* MakeRoadController(GMPicture* picture, GMMutablePicture* view);
void DeleteRoadController(GMFacePictureController*& controller);

// The cancel steps every road panel ends with: the beauty menu puts back the face it set aside and
// drops the copies, the picture's undo is cleared, the menu is reactivated, and the scene stops.
void CancelMaskRoad(TScene* scene, GMFacePictureController* controller);

// Layer 10 becomes a new buffer of the picture's bounds in argb (one undo step).
void SetRoadBackdrop(GMFacePictureController* controller, uint32_t argb);

// What tells the three panels apart.
struct GMMaskPanelSettings {
    const char* folder;     // media folder
    const char* background; // background picture
    const char* forward;    // forward button
    long layerId;           // the layer whose alpha is the mask
    bool paintErases;       // paint lowers alpha (erase raises it); false: the reverse
    uint32_t fillValue;     // written into alpha by the fill tool
    bool clipFill;          // the fill is kept to the part of the layer the view shows
    const char* brushes[3]; // small, medium, large
    const char* cursors[3];
};

class GMMaskFrame : public GMScene {
public:
    GMMaskFrame(long flags, const GMMaskPanelSettings& settings);
    ~GMMaskFrame() override;

    void Stop() override;
    void Kill() override;
    long HandleEvent(TEvent* event) override;
    void Uninit() override;
    void BuildMedia() override;

    long OnToolChanged(uintptr_t);
    long OnBrushSizeChanged(uintptr_t);

    const GMMaskPanelSettings& GetSettings() const { return settings; }

    // Members, in the order the panels describe them.
    VLPicture* background = nullptr;
    GMTranslucentPicture* rightShadow = nullptr;
    GMTranslucentPicture* bottomShadow = nullptr;
    GMPicture* facePicture = nullptr;
    GMMutablePicture* view = nullptr;
    GMFacePictureController* controller = nullptr;
    bool newFace = false;
    bool maskIsNew = false;
    VLButton* forwardButton = nullptr;
    VLButton* backButton = nullptr;
    VLButton* cancelButton = nullptr;
    VLButton* clearButton = nullptr;
    VLRadioButtonGroup* brushGroup = nullptr;
    VLRadioButton* smallBrush = nullptr;
    VLRadioButton* mediumBrush = nullptr;
    VLRadioButton* largeBrush = nullptr;
    VLRadioButtonGroup* toolGroup = nullptr;
    VLRadioButton* paintButton = nullptr;
    VLRadioButton* eraseButton = nullptr;
    VLRadioButton* fillButton = nullptr;

protected:
    // Entry steps up to the panel's own layer work: raise, keep the flags, play, keep the picture,
    // bind a controller, centre. False when the panel has no picture or view to work on.
    bool EnterFrame(GMPicture* picture, bool newFace, bool maskIsNew);
    // The group bindings; each panel binds its own buttons.
    void ConnectFrame();
    // The group bindings, then the panel's forward, back, cancel and clear buttons to its handlers.
    template <class Panel>
    void ConnectFrame(Panel* panel, long (Panel::*forward)(uintptr_t), long (Panel::*back)(uintptr_t),
                      long (Panel::*cancel)(uintptr_t), long (Panel::*clear)(uintptr_t)) {
        ConnectFrame();
        const std::pair<VLButton*, long (Panel::*)(uintptr_t)> bindings[] = {
            {forwardButton, forward}, {backButton, back}, {cancelButton, cancel}, {clearButton, clear}};
        for (const auto& [button, handler] : bindings)
            if (button)
                button->AddCallback(kUserAction, panel, handler);
    }
    void ShowView();
    // The layer of the picture by id, or null.
    LayerImp* Layer(long id) const;

private:
    void ForgetMedia();

    const GMMaskPanelSettings& settings;
};

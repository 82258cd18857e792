// The item feature panel: a plate over the beauty menu showing the second picture of the chosen
// catalog item (a hair style's back view, an eye shadow's colour view) with a close button.
#pragma once

#include <string>

#include "app/scene_base.h"

class GMTranslucentPicture;
class VLButton;
class VLPicture;

class GMItemFeatureScene : public GMScene {
public:
    static constexpr long kPanelX = 445;
    static constexpr long kPanelY = 65;
    static constexpr long kEnterKey = 13;

    explicit GMItemFeatureScene(long flags = 0);
    ~GMItemFeatureScene() override;

    // Enter presses the close button while the panel takes events.
    long HandleEvent(TEvent* event) override;
    // Never behind the loading-progress overlay.
    void Load() override;
    // Each opening makes the item's picture anew.
    void Unload() override;
    // The media pointers go with the media.
    void Uninit() override;
    void BuildMedia() override;
    void ConnectActions() override;

    // Raises the panel; with a picture name it plays and shows that picture. A picture that
    // cannot be read leaves the plate and the close button alone, without a word.
    void ShowFeature(const std::string& pictureFile);
    // Gives the events back to the beauty menu and stops the panel.
    long OnClose(uintptr_t param);

    GMTranslucentPicture* plate = nullptr;
    VLPicture* featurePicture = nullptr;
    VLButton* closeButton = nullptr;
};

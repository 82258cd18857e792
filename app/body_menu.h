// The fashion menu: the face of a saved face document put on a fashion scene chosen from the
// strip, the scene's clothes recoloured with two sliders or a colour picked from the picture, and
// the composition saved as a fashion document.
#pragma once

#include <cstdint>
#include <string>

#include "app/body_picture.h"
#include "app/item_view.h"
#include "app/scene_base.h"
#include "engine/core/action.h"

class GMMutablePicture;
class GMPicture;
class GMTranslucentPicture;
class GMTruncText;
class VLButton;
class VLMovie;
class VLPictFont;
class VLPicture;
class VLRepeaterButton;
class VLSliderControl;
class VLSound;
class VLToggleButton;

extern const TAction kBodyChangedAction; // "body changed"

class GMBodyMenu : public GMScene {
public:
    static const TRect kPictureBounds; // 483 x 311
    static const TRect kViewBounds;
    static const TRect kStripBounds;
    static constexpr long kStripColumns = 9;
    static constexpr long kSliderMin = -175;
    static constexpr long kSliderMax = 175;
    // The point of the scaled face that goes on the scene's anchor.
    static constexpr long kFaceAnchorX = 53;
    static constexpr long kFaceAnchorY = 60;
    static constexpr double kFaceScale = 0.4;
    static constexpr long kNameplateRight = 170;
    static constexpr long kNameplateBottom = 417;

    explicit GMBodyMenu(long flags = 0);
    ~GMBodyMenu() override;

    void BuildMedia() override;
    void ConnectActions() override;
    void OnStart() override;
    void GetCurrentView(TScene** view) override;
    void Idle() override;
    void Stop() override;
    // Every media pointer goes with the media; the picture stays until BuildMedia makes a new one.
    void Uninit() override;
    long HandleEvent(TEvent* event) override;
    // "body changed" from the strip; the rest goes to the scene.
    long DoAction(TAction action, void* params) override;

    void PlaceFace();
    // null or "": no nameplate.
    void SetNameplate(const char* fileName);
    void SetDocumentName(const std::string& path);
    const char* GetDocumentName();
    void ClearScene();
    void UpdateScrollButtons();
    void SyncViewWithLayer();
    bool SaveFashionDocument();
    bool StartDropper();
    void ApplyPickedColor(unsigned long argb);
    static void OnDropperColor(unsigned long argb, bool final);
    // A catalog percent as a 0..255 base value.
    static long BaseFromPercent(long percent);

    // Commands: each takes its binding's value and answers 0.
    long OnAnyButton(uintptr_t value);
    long OnOpenFace(uintptr_t value);
    long OnSave(uintptr_t value);
    long OnScrapbook(uintptr_t value);
    long OnMainMenu(uintptr_t value);
    long OnQuit(uintptr_t value);
    long OnSliderPressed(uintptr_t value);
    long OnColorSlider(uintptr_t value);
    long OnLightSlider(uintptr_t value);
    long OnAutoUp(uintptr_t value);
    long OnAutoDown(uintptr_t value);
    long OnUndo(uintptr_t value);
    long OnRedo(uintptr_t value);
    // 0: the reset button's, one undo step; otherwise the reset of a scene change, none.
    long OnReset(uintptr_t value);
    long OnScrollUp(uintptr_t value);
    long OnScrollDown(uintptr_t value);

    // The one fashion menu, for the dropper's plain callback.
    static GMBodyMenu* instance;

    // Media, in the order BuildMedia makes them.
    VLPicture* background = nullptr;
    VLPicture* moviePrompt = nullptr;
    VLMovie* introMovie = nullptr;
    GMTranslucentPicture* movieFrame = nullptr;
    GMPicture* picture = nullptr;
    GMMutablePicture* pictureView = nullptr;
    GMBodyPictureController* controller = nullptr;
    VLButton* scrapbookButton = nullptr;
    VLButton* mainMenuButton = nullptr;
    VLButton* quitButton = nullptr;
    VLSliderControl* colorSlider = nullptr;
    VLSliderControl* lightSlider = nullptr;
    VLToggleButton* autoButton = nullptr;
    VLButton* undoButton = nullptr;
    VLButton* redoButton = nullptr;
    VLButton* resetButton = nullptr;
    VLButton* openButton = nullptr;
    VLButton* saveButton = nullptr;
    VLRepeaterButton* scrollUpButton = nullptr;
    VLRepeaterButton* scrollDownButton = nullptr;
    VLSound* clickSound = nullptr;
    VLPictFont* textFont = nullptr;
    GMBodyView* sceneView = nullptr;
    GMTruncText* documentNameText = nullptr;
    VLPicture* nameplate = nullptr;

    // State.
    TPoint faceAnchor{0, 0};
    long baseSaturation = 0;
    long baseLightness = 0;
    bool colorAdjusted = false;
    bool introPlayed = false;

private:
    // The unsaved-work question: true when the command may go on.
    bool MayDiscardWork(long situation);
    bool SaveShown() const;
    void ShowLayer(long id);
    void HideLayer(long id);
    void SwitchTo(TScene* target);
    void SetSlidersFromLayer();
    void ForgetMedia();
};

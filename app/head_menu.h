// The beauty menu: the face picture in its view, seven category buttons with their strips and
// banners, the controls each category needs (the pad for items; the swatch, custom colour and
// brush sizes for make-up), and the operations that put items and colours on the face and keep
// the face as it was while the positioning and mask panels run.
#pragma once

#include <cstdint>
#include <string>

#include "app/face_picture.h"
#include "app/item_view.h"
#include "app/scene_base.h"
#include "engine/core/action.h"

class GMColorSwatch;
class GMDPad;
class GMMutablePicture;
class GMPicture;
class GMTranslucentPicture;
class GMTruncText;
class VLButton;
class VLPictFont;
class VLPicture;
class VLRadioButton;
class VLRadioButtonGroup;
class VLRepeaterButton;
class VLMovie;
class VLSound;
class VLToggleButton;

extern const TAction kColorChangedAction;     // "color changed"
extern const TAction kItemChangedAction;      // "item changed"
extern const TAction kHairChangedAction;      // "hair changed"
extern const TAction kEyeshadowChangedAction; // "eyeshadow changed"
extern const TAction kLipstickChangedAction;  // "lipstick changed"

// Category codes: the tags of the category buttons.
constexpr long kCategoryHats = long(FourCC("hats"));
constexpr long kCategoryHair = long(FourCC("hair"));
constexpr long kCategoryGlasses = long(FourCC("glas"));
constexpr long kCategoryEyes = long(FourCC("eyes"));
constexpr long kCategoryBlush = long(FourCC("blsh"));
constexpr long kCategoryLips = long(FourCC("lips"));
constexpr long kCategoryJewelry = long(FourCC("jewl"));
constexpr long kBrushSmall = long(FourCC("sBru"));
constexpr long kBrushMedium = long(FourCC("mBru"));
constexpr long kBrushLarge = long(FourCC("lBru"));

class GMHeadMenu : public GMScene {
public:
    // The largest photograph kept as imported; only its size counts.
    static const TRect kImportLimit;
    static constexpr const char* kCustomNameplate = "FaceMenu\\custom_np.plr";
    static constexpr const char* kMarkerFile = "FaceMenu\\selectf.plr";

    explicit GMHeadMenu(long flags = 0);
    ~GMHeadMenu() override;

    void DeactivateNotify() override;
    void ActivateNotify() override;
    void Stop() override;
    long HandleEvent(TEvent* event) override;
    void Idle() override;
    // Every media pointer goes with the media.
    void Uninit() override;
    void BuildMedia() override;
    void ConnectActions() override;
    void OnStart() override;
    void GetCurrentView(TScene** view) override;
    // The catalog events of the strips; the rest goes to the scene.
    long DoAction(TAction action, void* params) override;

    void CreateItemViews();
    void StopItemViews(TScene* except);
    bool GetCurrentLayerId(long& id);
    GMItemViewInterface* GetViewForLayer(long id);
    void SelectToolForCategory(long tag);
    void UpdateControls();
    void ShowMoveControls();
    void ShowColorControls();
    void ShowBrushControls();
    void HideBrushControls();
    void UpdateBrushLabel();
    void UpdateScrollButtons();
    void UpdateViewButtons();
    void ShowCategoryBanner();

    // Items and colours.
    // False, with layer and undo step as they were, when the item's picture cannot be read.
    bool PutItemOnFace(const GMStuffItem* item, long layerId, const TPoint* position);
    bool PutItemOnFace(const GMHairItem* item, long layerId, const TPoint* position);
    void ApplyColorToLayer(unsigned long rgb, bool apply);
    void ApplyLipColor(unsigned long rgb, bool apply);
    static double LipOpacityForColor(unsigned long rgb);
    void SetNameplate(const char* fileName);
    void UpdateNameplate();
    void SetDocumentName(const std::string& path);
    const char* GetDocumentName();
    void SyncViewWithLayer(long layerId);

    // The face as it was before the positioning and mask panels began.
    void CapturePendingDefines();
    void ApplyPendingDefines();
    void ClearPendingDefines();

    // In their least form until the commands of the menu are complete.
    void ResetMakeover(bool clearPhoto);
    long OnCategoryChanged(uintptr_t param);
    long OnShowHide(uintptr_t param);
    long OnBrushSizeChanged(uintptr_t param);
    long OnUndo(uintptr_t param);
    long OnRedo(uintptr_t param);

    // Fields, in the order of the scene's description.
    GBuffer* importedPhoto = nullptr;
    double faceScale = 1.0;
    bool lipsColored = false;
    VLPicture* background = nullptr;
    VLPicture* playMovieButton = nullptr;
    VLMovie* introMovie = nullptr;
    GMTranslucentPicture* movieMask = nullptr;
    bool introOffered = false;
    GMPicture* facePicture = nullptr;
    GMMutablePicture* pictureView = nullptr;
    GMFacePictureController* controller = nullptr;
    VLButton* scrapbookButton = nullptr;
    VLButton* mainMenuButton = nullptr;
    VLButton* quitButton = nullptr;
    VLRadioButtonGroup* categoryGroup = nullptr;
    VLRadioButton* hatsRadio = nullptr;
    VLRadioButton* hairRadio = nullptr;
    VLRadioButton* glassesRadio = nullptr;
    VLRadioButton* eyesRadio = nullptr;
    VLRadioButton* blushRadio = nullptr;
    VLRadioButton* lipsRadio = nullptr;
    VLRadioButton* jewelryRadio = nullptr;
    VLPicture* brushPlate = nullptr;
    VLRadioButtonGroup* brushGroup = nullptr;
    VLRadioButton* smallBrushRadio = nullptr;
    VLRadioButton* mediumBrushRadio = nullptr;
    VLRadioButton* largeBrushRadio = nullptr;
    VLPicture* smallLabel = nullptr;
    VLPicture* mediumLabel = nullptr;
    VLPicture* largeLabel = nullptr;
    VLToggleButton* showHideToggle = nullptr;
    GMDPad* dpad = nullptr;
    VLPicture* moveLabel = nullptr;
    VLButton* importButton = nullptr;
    VLButton* openButton = nullptr;
    VLButton* saveButton = nullptr;
    VLButton* remaskButton = nullptr;
    VLButton* undoButton = nullptr;
    VLButton* redoButton = nullptr;
    VLButton* clearButton = nullptr;
    VLButton* viewBackButton = nullptr;
    VLButton* viewColorButton = nullptr;
    VLButton* customButton = nullptr;
    GMColorSwatch* swatch = nullptr;
    GMTranslucentPicture* swatchMask = nullptr;
    VLRepeaterButton* scrollUpButton = nullptr;
    VLRepeaterButton* scrollDownButton = nullptr;
    VLSound* clickSound = nullptr;
    VLPictFont* nameFont = nullptr;
    GMTruncText* documentNameText = nullptr;
    GMMarkerScrollScene* currentView = nullptr;
    GMStuffView* hatsView = nullptr;
    GMHairView* hairView = nullptr;
    GMStuffView* glassesView = nullptr;
    GMEyeshadowView* eyeshadowView = nullptr;
    GMColorView* blushView = nullptr;
    GMLipstickView* lipstickView = nullptr;
    GMStuffView* jewelryView = nullptr;
    GBuffer* pendingFace = nullptr;
    TPoint pendingFacePosition{0, 0};
    double pendingScale = 1.0;
    GBuffer* pendingPhotograph = nullptr;
    GBuffer* pendingNeck = nullptr;
    TPoint pendingNeckPosition{0, 0};
    GBuffer* pendingLips = nullptr;
    TPoint pendingLipsPosition{0, 0};
    bool pendingModified = false;
    VLPicture* nameplate = nullptr;
    VLPicture* hatsBanner = nullptr;
    VLPicture* hairBanner = nullptr;
    VLPicture* glassesBanner = nullptr;
    VLPicture* eyesBanner = nullptr;
    VLPicture* blushBanner = nullptr;
    VLPicture* lipsBanner = nullptr;
    VLPicture* jewelryBanner = nullptr;
    unsigned long eyeshadowColor = 0;
    unsigned long blushColor = 0;

private:
    // The selected category's code, 0 when none.
    long CurrentCategory() const;
    GMMarkerScrollScene* ViewForCategory(long tag) const;
    GMItemViewInterface* InterfaceOf(GMMarkerScrollScene* view) const;
    bool PutPictureOnFace(const std::string& file, long layerId, const TPoint* position);
    void BindTool(ToolInterface* tool, long layerId);
    void SetLayerPosition(long id, const TPoint& position);
    void ForgetMedia();
};

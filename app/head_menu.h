// The beauty menu: the face picture in its view, seven category buttons with their strips and
// banners, the controls each category needs (the pad for items; the swatch, custom colour and
// brush sizes for make-up), and the operations that put items and colours on the face and keep
// the face as it was while the positioning and mask panels run.
#pragma once

#include <cstdint>
#include <string>

#include "app/face_document.h"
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

    // Face documents.
    // True when a document was written; the user's undo step stays either way.
    bool SaveFaceDocument();
    // False, with nothing changed and the record's photograph freed, without the controller or a
    // strip; otherwise the look is on the face and the photograph is the menu's (the record's
    // pointer is cleared). The caller frees the other seven pictures.
    bool ApplyFaceDocument(GMFaceDocument* record);
    // Reads the document at path as given and applies it; a damaged or foreign file gets the
    // "File Open failed" box. Either way the face has no undo step and counts as unchanged.
    void OpenFaceDocument(const std::string& path);
    // The look cleared; with full also the face, the document name and the face buttons.
    void ResetMakeover(bool full);
    bool CopyLipsToLipstickLayer();
    void ShowFaceButtons();
    void HideFaceButtons();

    // The menu's commands: each takes its binding's parameter and answers 0.
    long OnAnyButton(uintptr_t param);
    long OnScrapbook(uintptr_t param);
    long OnMainMenu(uintptr_t param);
    long OnQuit(uintptr_t param);
    long OnImport(uintptr_t param);
    long OnOpen(uintptr_t param);
    long OnSave(uintptr_t param);
    long OnDPadLeft(uintptr_t param);
    long OnDPadUp(uintptr_t param);
    long OnDPadRight(uintptr_t param);
    long OnDPadDown(uintptr_t param);
    long OnDPadUpLeft(uintptr_t param);
    long OnDPadUpRight(uintptr_t param);
    long OnDPadDownLeft(uintptr_t param);
    long OnDPadDownRight(uintptr_t param);
    long OnShowHide(uintptr_t param);
    long OnUndo(uintptr_t param);
    long OnRedo(uintptr_t param);
    long OnClear(uintptr_t param);
    long OnViewBack(uintptr_t param);
    long OnViewColor(uintptr_t param);
    long OnRemask(uintptr_t param);
    long OnCategoryChanged(uintptr_t param);
    long OnBrushSizeChanged(uintptr_t param);
    long OnCustomColor(uintptr_t param);
    long OnSwatchClicked(uintptr_t param);
    long OnScrollUp(uintptr_t param);
    long OnScrollDown(uintptr_t param);
    long OnPlayMovie(uintptr_t param);
    long OnMovieClicked(uintptr_t param);
    void MoveCurrentItem(long dx, long dy);

    // The offer to save before the face is left or replaced. True to go on. asked says whether
    // the question was put, answer what it answered.
    bool OfferToSave(bool quitting, bool* asked = nullptr, long* answer = nullptr);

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
    // The steps of a save and an open.
    bool RenderThumbnail(GBuffer* thumbnail, long w, long h);
    void RestoreSaveLayers();
    void ApplySavedItems(const GMFaceDocument& record);
    void ApplySavedColours(const GMFaceDocument& record);
    // The positioning panel over the deactivated menu.
    void EnterPositionPanel(bool masksPresent, bool newFace, bool maskIsNew);
    // Where an import's photograph is set up: opaque, reduced on request, centred on layer 11.
    bool TakeImportedPhoto(GBuffer* photo, TFile* file);
    // The item feature panel over the deactivated menu.
    void ShowItemFeature(const std::string& pictureFile);
    // A strip's media loaded behind the loading-progress overlay.
    void LoadStripWithProgress(GMMarkerScrollScene* strip);
};

// The scrapbook: the documents of a folder in a file view, a large preview of the one chosen with
// its name, the faces / fashion / both filter, the folder and its change button, the list's
// scroll controls, and the output buttons (print, page setup, export, the photo service's save
// and print order, the inkjet printer, delete) shown while a document is previewed.
#pragma once

#include <cstdint>
#include <string>

#include "app/extras/file_view.h"
#include "app/scene_base.h"

class GBuffer;
class GMTruncText;
class VLButton;
class VLCanvas;
class VLPictFont;
class VLPicture;
class VLRadioButton;
class VLRadioButtonGroup;
class VLRepeaterButton;
class VLSliderControl;

class GMScrapbook : public GMScene, public GMFileChooser {
public:
    static constexpr long kPreviewWidth = 331;
    static constexpr long kPreviewHeight = 282;

    explicit GMScrapbook(long flags = 0);
    ~GMScrapbook() override;

    void BuildMedia() override;
    void ConnectActions() override;
    void OnStart() override;
    void Stop() override;
    // The media pointers go with the media; the file view is a scene and stays.
    void Uninit() override;
    long HandleEvent(TEvent* event) override;
    void GetCurrentView(TScene** view) override;

    // Previews the document (called by the file view when the user chooses one).
    void ShowFile(const GMFileEntry* entry) override;
    // The whole picture of the document previewed; false when none is.
    bool GetSelectedImage(GBuffer& out);
    void UpdateScrollControls();
    void ClearPreview();
    // Where a picture of w x h goes in the preview: kept when smaller both ways, else scaled by
    // the larger ratio; centred.
    static TRect PreviewRect(long w, long h);

    long OnReturn(uintptr_t);
    long OnQuit(uintptr_t);
    long OnDelete(uintptr_t);
    long OnChangeFolder(uintptr_t);
    long OnListSlider(uintptr_t);
    long OnScrollUp(uintptr_t);
    long OnScrollDown(uintptr_t);
    long OnFilterChanged(uintptr_t);
    // The output roads (scrapbook_output.cpp).
    long OnPrint(uintptr_t);
    long OnPageSetup(uintptr_t);
    long OnExport(uintptr_t);
    long OnPhotoServiceSave(uintptr_t);
    long OnPhotoServicePrint(uintptr_t);
    long OnInkjetPrint(uintptr_t);

    // Members, in the order of the scene's description.
    VLPicture* background = nullptr;
    VLButton* printButton = nullptr;
    VLButton* pageSetupButton = nullptr;
    VLButton* exportButton = nullptr;
    VLPicture* photoSaveInactive = nullptr;
    VLButton* photoSaveButton = nullptr;
    VLPicture* photoPrintInactive = nullptr;
    VLButton* photoPrintButton = nullptr;
    VLPicture* serviceLogo = nullptr;
    VLButton* inkjetPrintButton = nullptr;
    VLButton* returnButton = nullptr;
    VLButton* quitButton = nullptr;
    VLButton* deleteButton = nullptr;
    VLButton* changeFolderButton = nullptr;
    VLRadioButtonGroup* filterGroup = nullptr;
    VLRadioButton* facesRadio = nullptr;
    VLRadioButton* fashionRadio = nullptr;
    VLRadioButton* bothRadio = nullptr;
    VLSliderControl* listSlider = nullptr;
    VLRepeaterButton* scrollUpButton = nullptr;
    VLRepeaterButton* scrollDownButton = nullptr;
    VLPictFont* font = nullptr;
    GMTruncText* folderText = nullptr;
    GMTruncText* fileNameText = nullptr;
    GMFileView* fileView = nullptr;
    GBuffer* shownPicture = nullptr;
    VLCanvas* preview = nullptr;
    uint32_t shownType = 0;

private:
    // The photo service's save (order false) or print order; answers the order page's address
    // when the order is ready, else empty.
    std::string SendToPhotoService(bool order);
    void ForgetMedia();
};

// Starts the web browser on the address; negative on failure (-1 no opener, -2 an address that
// is refused, -4 a failed start), above 31 when it started.
long OpenURLInBrowser(const char* address);

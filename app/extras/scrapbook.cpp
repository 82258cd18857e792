/*
 * Runs the scene that lists saved face and fashion documents, previews one and offers output and
 * deletion for it. BuildMedia makes the elements and the file view, ConnectActions then binds the
 * callbacks, and OnStart sets the filter, list and preview to their opening state. The radios,
 * slider and buttons drive the file view, a scene of its own. ShowFile turns a file entry into a
 * preview and keeps the full-size picture in shownPicture, with its kind in shownType;
 * GetSelectedImage hands out copies of it. Uninit clears the element pointers, so many methods
 * check for null.
 */
#include "app/extras/scrapbook.h"

#include "app/body_document.h"
#include "app/dialog_helpers.h"
#include "app/face_document.h"
#include "app/glimora_app.h"
#include "app/text_widgets.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/file_maker.h"
#include "engine/core/flags.h"
#include "engine/display/canvas.h"
#include "engine/elements/button.h"
#include "engine/elements/canvas_element.h"
#include "engine/elements/font.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "engine/elements/slider.h"
#include "host/folders.h"
#include "host/fourcc.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"

namespace {

// The filter radios carry these as tags, and OnFilterChanged picks the file view's filter by
// comparing them.
constexpr long kFacesTag = long(host::FourCC("fFil"));
constexpr long kFashionTag = long(host::FourCC("bFil"));
constexpr long kBothTag = long(host::FourCC("aFil"));
constexpr long kBackspaceKey = 8, kEnterKey = 13, kDeleteKey = 46;
// The codes of the letters Q, P and K, acted on only while Ctrl is held.
constexpr long kQuitKey = 81, kPrintKey = 80, kInkjetKey = 75;
// In slider units, not list rows: a slider at 20 goes to 15 or 25, and the list follows through
// OnListSlider.
constexpr long kScrollStep = 5;

// Works by action name, so one helper serves every kind of element. Null is accepted because
// ForgetMedia clears the element pointers.
void SetShown(TMedium* medium, bool shown) {
    if (medium)
        medium->DoAction(shown ? "show" : "hide", nullptr);
}

// The caller owns the reader and deletes it. Other types give null, which ShowFile treats as a
// document without a preview.
AcquireSource* ReaderFor(uint32_t type) {
    if (type == kFaceDocumentType)
        return new GMFaceSource;
    if (type == kFashionDocumentType)
        return new GMBodySource;
    return nullptr;
}

// The document's picture (a face document's first, a fashion document's composite), or null
// when the file is not of its kind or its picture cannot be read.
GBuffer* ReadDocumentPicture(AcquireSource* reader, const std::string& path) {
    // A document gone since the scan is not previewed, and no "File Missing" box asks about it.
    if (!host::IsRegularFile(path))
        return nullptr;
    // The path comes from the file entry and is used as given.
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    if (!reader->CanRead(&file))
        return nullptr;
    // Starts as null so that the failure branch can delete it whether or not Acquire had set it.
    GBufferImp* imp = nullptr;
    if (!reader->Acquire(&imp, &file, 0) || !imp) {
        delete imp;
        return nullptr;
    }
    // From here on only the GBuffer is deleted, imp having passed to it.
    auto* picture = new GBuffer(imp);
    // The caller can count on 32 bits and on both sides being above 0, which PreviewRect needs for
    // scaling.
    if (!picture->HasStorage() || picture->GetDepth() != 32 || picture->GetWidth() <= 0 ||
        picture->GetHeight() <= 0) {
        delete picture;
        return nullptr;
    }
    // Ownership goes to the caller; ShowFile keeps the picture as shownPicture.
    return picture;
}

} // namespace

GMScrapbook::GMScrapbook(long flags) : GMScene(flags) {}

// ForgetMedia leaves both pointers alone, so they can outlast an Uninit. Either may be null, which
// delete accepts.
GMScrapbook::~GMScrapbook() {
    delete filterGroup;
    delete shownPicture;
}

void GMScrapbook::BuildMedia() {
    // The stem replaces %s: "print" gives ScrapScene\print_btn_up.plr and
    // ScrapScene\print_btn_dn.plr.
    VLFileMakerEx up("ScrapScene\\%s_btn_up.plr");
    VLFileMakerEx down("ScrapScene\\%s_btn_dn.plr");
    auto button = [&](const char* stem, long x, long y, long flags) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLButton(up.GetName(), down.GetName(), x, y, flags, this, 0);
    };
    // Reads filterGroup when called, not when defined, so the group must be made before the first
    // radio but may be made after this line.
    auto radio = [&](const char* stem, long x, long y, long tag) {
        up.Make(1, stem);
        down.Make(1, stem);
        return new VLRadioButton(up.GetName(), down.GetName(), nullptr, nullptr, filterGroup, x, y,
                                 long(k_Autoshow), this, tag);
    };

    background = new VLPicture("ScrapScene\\scrapbook.plr", 0, 0, long(k_Opaque | k_Autoshow), this, 0);
    // Made without k_Autoshow, as are the other buttons that act on a document: they stay hidden
    // until ShowFile has a picture.
    printButton = button("print", 384, 0, 0);
    pageSetupButton = button("page", 311, 0, k_Autoshow);
    exportButton = button("export", 259, 0, 0);
    // Stands at the same place as the button made next and shows from the start, so the spot is
    // not empty while the button is hidden.
    photoSaveInactive =
        new VLPicture("ScrapScene\\photo_save_btn_in.plr", 407, 20, long(k_Autoshow), this, 0);
    photoSaveButton = button("photo_save", 407, 20, 0);
    photoPrintInactive =
        new VLPicture("ScrapScene\\photo_print_btn_in.plr", 305, 20, long(k_Autoshow), this, 0);
    photoPrintButton = button("photo_print", 305, 20, 0);
    serviceLogo = new VLPicture("ScrapScene\\kpn.plr", 540, 41, long(k_Autoshow), this, 0);
    inkjetPrintButton = button("inkjet_print", 209, 20, 0);
    returnButton = button("return", 205, 0, k_Autoshow);
    quitButton = button("quit", 597, 0, k_Autoshow);
    deleteButton = button("delete", 428, 0, 0);
    changeFolderButton = button("change", 375, 101, k_Autoshow);
    // ForgetMedia does not clear the group, so a second build has to free the earlier one. This
    // must come before the radios, which are given the new group.
    delete filterGroup;
    filterGroup = new VLRadioButtonGroup;
    facesRadio = radio("face", 362, 145, kFacesTag);
    fashionRadio = radio("scene", 446, 145, kFashionTag);
    bothRadio = radio("fs", 530, 145, kBothTag);
    up.Make(1, "slider");
    down.Make(1, "slider");
    listSlider = new VLSliderControl("ScrapScene\\track.plr", up.GetName(), down.GetName(), 599, 198, 0, 100,
                                     0, 0, 1, true, 10, 0, this, 0);
    up.Make(1, "scrollu");
    down.Make(1, "scrollu");
    scrollUpButton = new VLRepeaterButton(up.GetName(), down.GetName(), 599, 177, 0, this, 250, 50, 0);
    scrollUpButton->SetKeys({33});
    up.Make(1, "scrolld");
    down.Make(1, "scrolld");
    scrollDownButton = new VLRepeaterButton(up.GetName(), down.GetName(), 599, 438, 0, this, 250, 50, 0);
    scrollDownButton->SetKeys({34});
    font = new VLPictFont("Fonts\\Geneva10Black.spx", 0, this);
    folderText = new GMTruncText("", font, 380, 122, 226, long(k_OpaqueHit | k_Autoshow), this,
                                 GMTruncText::kKeepBothEnds, false, 0);
    fileNameText = new GMTruncText("", font, 185, 156, 229, long(k_OpaqueHit | k_Autoshow), this,
                                   GMTruncText::kKeepBothEnds, true, 0);
    // The view also survives ForgetMedia, so building again replaces it here.
    delete fileView;
    fileView = new GMFileView(TRect(370, 177, 221, 282), 0);
    fileView->SetChooser(this);
    fileView->SetSelectionStyle(true, TPixel(214, 248, 66), 0);
    // Faces only, the same filter the faces radio sets; OnStart applies the selected radio's
    // filter before the list plays.
    fileView->SetFilter(true, false);
}

// No pointer is checked here, so BuildMedia must have run since the last Uninit.
void GMScrapbook::ConnectActions() {
    returnButton->AddCallback("user", this, &GMScrapbook::OnReturn);
    quitButton->AddCallback("user", this, &GMScrapbook::OnQuit);
    printButton->AddCallback("user", this, &GMScrapbook::OnPrint);
    pageSetupButton->AddCallback("user", this, &GMScrapbook::OnPageSetup);
    exportButton->AddCallback("user", this, &GMScrapbook::OnExport);
    photoSaveButton->AddCallback("user", this, &GMScrapbook::OnPhotoServiceSave);
    photoPrintButton->AddCallback("user", this, &GMScrapbook::OnPhotoServicePrint);
    inkjetPrintButton->AddCallback("user", this, &GMScrapbook::OnInkjetPrint);
    deleteButton->AddCallback("user", this, &GMScrapbook::OnDelete);
    changeFolderButton->AddCallback("user", this, &GMScrapbook::OnChangeFolder);
    listSlider->AddCallback("slider", this, &GMScrapbook::OnListSlider);
    scrollUpButton->AddCallback("user", this, &GMScrapbook::OnScrollUp);
    scrollDownButton->AddCallback("user", this, &GMScrapbook::OnScrollDown);
    filterGroup->AddCallback("radio changed", this, &GMScrapbook::OnFilterChanged);
}

void GMScrapbook::OnStart() {
    if (listSlider)
        listSlider->SetValue(0, true);
    // Called directly to bring the view's filter in line with the radios before the list plays;
    // the argument is ignored.
    OnFilterChanged(0);
    if (fileView) {
        // The list is a scene of its own and shares the screen with this one, so it is raised
        // before it plays.
        if (GlimoraApp* app = GlimoraApp::Current())
            app->RaiseScene(fileView);
        fileView->Play();
    }
    // OnFilterChanged has asked about scrolling already, but before the list was playing.
    UpdateScrollControls();
    ClearPreview();
    if (folderText && fileView) {
        std::string folder;
        fileView->GetFolder(folder);
        folderText->SetText(folder.c_str(), -1);
    }
}

// OnStart started the list as a separate scene, so it is stopped here too, before this one.
void GMScrapbook::Stop() {
    if (fileView)
        fileView->Stop();
    GMScene::Stop();
}

// Deletes nothing. It clears pointers to elements the scene has finished with, so that the null
// checks elsewhere hold and ShowFile makes a new preview canvas. filterGroup and fileView are left
// for BuildMedia to replace.
void GMScrapbook::ForgetMedia() {
    background = photoSaveInactive = photoPrintInactive = serviceLogo = nullptr;
    printButton = pageSetupButton = exportButton = photoSaveButton = photoPrintButton = nullptr;
    inkjetPrintButton = returnButton = quitButton = deleteButton = changeFolderButton = nullptr;
    facesRadio = fashionRadio = bothRadio = nullptr;
    listSlider = nullptr;
    scrollUpButton = scrollDownButton = nullptr;
    font = nullptr;
    folderText = fileNameText = nullptr;
    preview = nullptr;
}

void GMScrapbook::Uninit() {
    // A playing scene still uses its elements, so neither the base's Uninit nor ForgetMedia may
    // run.
    if (GetState() & kScenePlaying)
        return;
    GMScene::Uninit();
    ForgetMedia();
}

// Checks the state and not just the pointer, because fileView can still point to the view of an
// earlier build after Uninit.
void GMScrapbook::GetCurrentView(TScene** view) {
    if (view)
        *view = (GetState() & kSceneInitialised) ? fileView : nullptr;
}

long GMScrapbook::HandleEvent(TEvent* event) {
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown) {
        const long key = long(event->GetX());
        const bool ctrl = (event->GetModifiers() & kModCtrl) != 0;
        // Deleting lets the key go on: the scene's own handling sees it too.
        if ((key == kBackspaceKey || key == kDeleteKey) && deleteButton)
            deleteButton->SimulateClick(true);
        // Shortcuts go through the button, so a key press and a mouse click run the same callback.
        // Enter needs no Ctrl; the letters do.
        VLButton* pressed = nullptr;
        if (key == kEnterKey)
            pressed = returnButton;
        else if (ctrl && key == kQuitKey)
            pressed = quitButton;
        else if (ctrl && key == kPrintKey)
            pressed = printButton;
        else if (ctrl && key == kInkjetKey)
            pressed = inkjetPrintButton;
        // A shortcut whose button is null falls through to TScene. A handled one returns 1, which
        // ends the event here.
        if (pressed) {
            pressed->SimulateClick(true);
            return 1;
        }
    }
    return TScene::HandleEvent(event);
}

// Fits a picture into the preview, centred and in proportion; one smaller in both directions keeps
// its size. For example, in a preview of 300 by 200 a picture of 600 by 300 compares 600 * 200
// with 300 * 300, takes the full width, gets the height 300 * 300 / 600 = 150 and starts 25 down.
TRect GMScrapbook::PreviewRect(long w, long h) {
    long fw = w, fh = h;
    if (!(w < kPreviewWidth && h < kPreviewHeight) && w > 0 && h > 0) {
        // The larger of the two ratios, kept exact: the side it belongs to fills the preview.
        if (w * kPreviewHeight >= h * kPreviewWidth) {
            fw = kPreviewWidth;
            // The division rounds down, so a very long, thin picture can end with height 0: 1000
            // by 1 at width 300 gives 300 / 1000. ShowFile checks for this before copying.
            fh = h * kPreviewWidth / w;
        } else {
            fh = kPreviewHeight;
            fw = w * kPreviewHeight / h;
        }
    }
    return TRect(int32_t((kPreviewWidth - fw) / 2), int32_t((kPreviewHeight - fh) / 2), int32_t(fw),
                 int32_t(fh));
}

void GMScrapbook::ShowFile(const GMFileEntry* entry) {
    // No entry changes nothing, whereas an entry that cannot be read clears the preview further
    // down.
    if (!entry)
        return;
    if (!preview)
        preview = new VLCanvas(kPreviewWidth, kPreviewHeight, 21, 177, long(k_Opaque | k_OpaqueHit), this, 0);
    AcquireSource* reader = ReaderFor(entry->type);
    // The picture does not depend on the reader, which is deleted before the outcome is looked at,
    // so both outcomes free it.
    GBuffer* picture = reader ? ReadDocumentPicture(reader, entry->path) : nullptr;
    delete reader;
    // What cannot be previewed leaves nothing shown, so no output acts on an older document.
    if (!picture) {
        ClearPreview();
        // shownPicture may still hold the older picture; the type 0 is what makes GetSelectedImage
        // refuse it.
        shownType = 0;
        return;
    }
    shownType = entry->type;

    // The preview is put together here at its full size, white first, because a fitted picture can
    // leave margins.
    GBuffer tile(TRect(0, 0, int32_t(kPreviewWidth), int32_t(kPreviewHeight)), 32);
    if (tile.HasStorage()) {
        GFillFilter white;
        white.SetColor(0xFFFFFFFF);
        white.Apply(&tile, tile.GetBounds());
        const TRect fit = PreviewRect(picture->GetWidth(), picture->GetHeight());
        if (fit.width > 0 && fit.height > 0)
            tile.CopyFrom(*picture, picture->GetBounds(), fit, 0);
    }
    // Hidden first (a hidden canvas lets go of its pixels), then drawn and shown, so the stage
    // draws the new picture where an older one stood.
    preview->Hide();
    // Hiding let go of the pixels, so the canvas is loaded again before they are written.
    preview->Load();
    if (TCanvas* canvas = preview->GetCanvas()) {
        canvas->Lock();
        // The row length comes from the canvas, since its rows need not be packed like the tile's.
        // The pointer is used only between Lock and Unlock.
        if (void* bits = canvas->GetBits(); bits && tile.HasStorage())
            tile.GetImageData(bits, canvas->GetRowBytes());
        canvas->Unlock();
    }
    preview->Show();
    // Reached only with a readable picture, so shownPicture and shownType change to the same
    // document.
    delete shownPicture;
    shownPicture = picture;
    if (fileNameText)
        fileNameText->SetText(DocumentShownName(entry->path).c_str(), -1);
    // ClearPreview hides the same six buttons; a button added to one list belongs in the other.
    // The casts give the braced list a single element type.
    for (TMedium* m : {static_cast<TMedium*>(printButton), static_cast<TMedium*>(exportButton),
                       static_cast<TMedium*>(inkjetPrintButton), static_cast<TMedium*>(deleteButton),
                       static_cast<TMedium*>(photoSaveButton), static_cast<TMedium*>(photoPrintButton)})
        SetShown(m, true);
}

// Gives a full-size copy, not the scaled preview, so the caller may change it freely. Without a
// readable document it returns false before touching the caller's buffer.
bool GMScrapbook::GetSelectedImage(GBuffer& out) {
    if ((shownType != kFaceDocumentType && shownType != kFashionDocumentType) || !shownPicture ||
        !shownPicture->HasStorage())
        return false;
    const TRect bounds(0, 0, int32_t(shownPicture->GetWidth()), int32_t(shownPicture->GetHeight()));
    out.Resize(bounds, shownPicture->GetDepth());
    // Resize reports nothing here, so its success is judged by the storage and the size it left.
    if (!out.HasStorage() || out.GetWidth() != bounds.width || out.GetHeight() != bounds.height)
        return false;
    out.CopyFrom(*shownPicture, bounds, bounds, 0);
    return true;
}

void GMScrapbook::UpdateScrollControls() {
    // Returns to the top first, since the callers run this when the list may have changed. The
    // slider and both scroll buttons then appear or vanish together.
    if (listSlider)
        listSlider->SetValue(0, true);
    const bool scrolls = fileView && fileView->CanScrollVertical(0);
    SetShown(listSlider, scrolls);
    SetShown(scrollUpButton, scrolls);
    SetShown(scrollDownButton, scrolls);
}

// Hides the preview and the buttons that need a document, but keeps shownPicture, which ShowFile
// replaces later.
void GMScrapbook::ClearPreview() {
    SetShown(preview, false);
    if (fileNameText)
        fileNameText->SetText("", -1);
    for (TMedium* m : {static_cast<TMedium*>(printButton), static_cast<TMedium*>(exportButton),
                       static_cast<TMedium*>(inkjetPrintButton), static_cast<TMedium*>(deleteButton),
                       static_cast<TMedium*>(photoSaveButton), static_cast<TMedium*>(photoPrintButton)})
        SetShown(m, false);
}

long GMScrapbook::OnFilterChanged(uintptr_t) {
    if (filterGroup && fileView) {
        // With no radio selected the view keeps its filter, but the scroll controls and the
        // preview are still reset.
        if (VLRadioButton* selected = filterGroup->GetSelected()) {
            if (selected->GetTag() == kBothTag)
                fileView->SetFilter(true, true);
            else if (selected->GetTag() == kFashionTag)
                fileView->SetFilter(false, true);
            else if (selected->GetTag() == kFacesTag)
                fileView->SetFilter(true, false);
        }
    }
    UpdateScrollControls();
    ClearPreview();
    return 0;
}

long GMScrapbook::OnChangeFolder(uintptr_t) {
    if (fileView) {
        // The outcome is not asked for, so the folder text, scroll controls and preview are
        // renewed even when the folder stays the same.
        fileView->ChooseFolder();
        if (folderText) {
            std::string folder;
            fileView->GetFolder(folder);
            folderText->SetText(folder.c_str(), -1);
        }
    }
    UpdateScrollControls();
    ClearPreview();
    return 0;
}

long GMScrapbook::OnDelete(uintptr_t) {
    // The preview is cleared only when something was deleted; otherwise the document stays shown
    // with its buttons.
    if (fileView && fileView->DeleteSelected()) {
        UpdateScrollControls();
        ClearPreview();
    }
    return 0;
}

long GMScrapbook::OnScrollUp(uintptr_t) {
    if (listSlider)
        listSlider->SetValue(listSlider->GetValue() - kScrollStep, true);
    return 0;
}

long GMScrapbook::OnScrollDown(uintptr_t) {
    if (listSlider)
        listSlider->SetValue(listSlider->GetValue() + kScrollStep, true);
    return 0;
}

// The one place that scrolls the list: the scroll buttons only set the slider's value.
long GMScrapbook::OnListSlider(uintptr_t) {
    if (fileView && listSlider)
        fileView->ScrollVerticalTo(listSlider->GetValue());
    return 0;
}

long GMScrapbook::OnReturn(uintptr_t) {
    // A return scene set beforehand comes first, and the main menu stands in when there is none.
    // With neither, this scene still stops.
    TScene* target = returnScene;
    if (!target)
        if (GlimoraApp* app = GlimoraApp::Current())
            target = app->mainMenu;
    // The next scene is told to play before this one stops.
    if (target)
        target->DoAction("play", nullptr);
    DoAction("stop", nullptr);
    return 0;
}

long GMScrapbook::OnQuit(uintptr_t) {
    // The question is put first, so a refusal ends the matter before the application is looked at.
    if (Alert("Are you sure you want to quit Corvella?", 0) && gApplication)
        gApplication->DoAction("quit", nullptr);
    return 0;
}

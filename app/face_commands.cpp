// The beauty menu's face documents and photographs: saving the look (with the two pictures only a
// document holds), putting a read document back on the face, clearing the look, and importing a
// photograph for the positioning panel.
#include <algorithm>
#include <array>
#include <memory>

#include "app/dialog_helpers.h"
#include "app/extras/file_view.h"
#include "app/face_document.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/head_menu_helpers.h"
#include "app/picture_helpers.h"
#include "app/position_face_scene.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "host/files.h"
#include "picturekit/alpha_bounds.h"
#include "picturekit/effect_layers.h"
#include "picturekit/export_dialog.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"
#include "picturekit/import_dialog.h"
#include "picturekit/layer.h"
#include "picturekit/mutable_picture.h"

namespace {

constexpr double kSmallestScale = 0.05;
constexpr double kLargestScale = 3.0;
constexpr char kReduceQuestion[] =
    "This image is very large.  Large images may degrade performance.  Would you "
    "like to reduce it in size?";
constexpr char kDownloadSubfolder[] = "/PhotoNet online Downloads";

// Eight empty pictures for a reader to fill, owned here; what a caller takes over it clears.
struct ReadRecord {
    // Holds only pointers and frees nothing by itself, so the constructor and destructor here
    // supply and release the pictures.
    GMFaceDocument doc;
    ReadRecord() {
        for (GBuffer** slot : Slots())
            *slot = new GBuffer;
    }
    // Frees whatever the slots hold at this moment. A slot set to null after its picture was
    // handed on, as ApplyFaceDocument does with the photograph, costs nothing; a slot left
    // pointing at a deleted picture would be freed twice.
    ~ReadRecord() {
        for (GBuffer** slot : Slots())
            delete *slot;
    }
    // A copy would share the eight pointers, and both destructors would delete them.
    ReadRecord(const ReadRecord&) = delete;
    ReadRecord& operator=(const ReadRecord&) = delete;
    // Returns the addresses of the pointers inside doc, not the pictures, so the constructor can
    // fill the slots through them and the destructor sees their latest values.
    std::array<GBuffer**, 8> Slots() {
        return {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
    }
};

// A layer that is missing yields (0, 0), which a caller cannot tell from a layer that sits at the
// origin.
TPoint PositionOf(GMPicture* picture, long id) {
    TPoint p{0, 0};
    if (LayerImp* layer = picture->GetLayerManager().FindLayerById(id))
        layer->GetPosition(p);
    return p;
}

// Replaces a buffer layer's picture outside the undo record: the save swaps the backdrop twice and
// must leave the user's undo step and modified mark as they were.
void SwapBackdrop(GMFacePictureController* controller, GBuffer* picture) {
    // The picture goes straight to the layer and not through the controller's SetLayerBuffer. The
    // caller has to put the real backdrop back by a second call.
    if (GMBufferLayer* layer = controller->GetBufferLayer(kFaceBackdropLayer))
        layer->SetBuffer(picture);
    controller->Refresh();
}

// A 32-bit picture at the origin whose storage really holds w x h pixels; false when it could not
// be had (a picture past the engine's budgets).
bool HasPixels(GBuffer* picture, long w, long h) {
    return picture && picture->HasStorage() && picture->GetDepth() == 32 && picture->GetWidth() == w &&
           picture->GetHeight() == h;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Face buttons, the lipstick layer and the reset

void GMHeadMenu::ShowFaceButtons() {
    ShowIf(saveButton, true);
    ShowIf(remaskButton, true);
}

void GMHeadMenu::HideFaceButtons() {
    ShowIf(saveButton, false);
    ShowIf(remaskButton, false);
}

// Copies the lip area's picture to the lipstick layer and moves that layer to the same place, so
// the tint lies exactly on the lips. Both the picture and the position of the lip area must be set
// before the call. When the copy fails, nothing has been changed and the result is false.
bool GMHeadMenu::CopyLipsToLipstickLayer() {
    if (!facePicture || !controller)
        return false;
    GBuffer lips;
    if (!CopyLayerBuffer(&lips, facePicture, kFaceLipAreaLayer, true))
        return false;
    controller->SetLayer19Buffer(&lips);
    if (GMBufferLayer* lipstick = controller->GetBufferLayer(kFaceLipstickLayer))
        lipstick->SetPosition(PositionOf(facePicture, kFaceLipAreaLayer));
    controller->Refresh();
    return true;
}

// Works at two depths. A full reset also drops the document name, the face buttons, the face, neck
// and lip pictures and the scale; without it the face stays and only the make-up and items go.
// ApplyFaceDocument relies on the second form, because it has already put the new face in place
// when it calls.
void GMHeadMenu::ResetMakeover(bool full) {
    if (!controller)
        return;
    auto hide = [&](long id) {
        controller->HideLayer(id);
        controller->Refresh();
    };
    // A layer without a buffer is reset through the controller before it is cleared; a layer the
    // controller does not know is skipped.
    auto clear = [&](long id) {
        GMBufferLayer* layer = controller->GetBufferLayer(id);
        if (!layer)
            return;
        if (!layer->GetBuffer())
            controller->ResetLayer(id);
        layer->Clear();
        controller->Refresh();
    };
    if (full) {
        SetDocumentName("");
        HideFaceButtons();
        for (long id : {kFacePhotoLayer, kFaceNeckLayer, kFaceLipAreaLayer})
            hide(id);
        for (long id : {kFacePhotoLayer, kFaceNeckLayer, kFaceLipAreaLayer, kFaceLipstickLayer})
            clear(id);
        // The scale belongs to the face that was just cleared, so it goes back to 1.0 only
        // together with it.
        faceScale = 1.0;
    }
    lipsColored = false;
    hide(kFaceLipstickLayer);
    // Eye shadow and blush keep their selection and their colours.
    if (lipstickView)
        lipstickView->SelectItem(-1, false);
    // An id of -1 means no selection. Each strip is tested by itself, so the reset also works when
    // one of them is absent.
    if (hatsView)
        hatsView->SelectItem(-1, false);
    if (hairView)
        hairView->SelectItem(-1, false);
    if (glassesView)
        glassesView->SelectItem(-1, false);
    if (jewelryView)
        jewelryView->SelectItem(-1, false);
    for (long id : {kFaceHatLayer, kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer})
        hide(id);
    controller->HideLayer(kFaceBlushLayer);
    controller->HideLayer(kFaceJewelryLayer);
    // Eye shadow and blush lose their painted pixels here although their strips keep the
    // selection. When a document is opened, ApplyFaceDocument fills both layers again after this
    // reset.
    for (long id : {kFaceHatLayer, kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer, kFaceBlushLayer,
                    kFaceJewelryLayer})
        controller->ClearLayer(id);
    UpdateNameplate();
    // Comes after the layer work, so the reset itself leaves no undo step and the menu counts as
    // unmodified.
    controller->ClearUndo();
    controller->SetModified(false);
}

// ---------------------------------------------------------------------------------------------
// Saving

bool GMHeadMenu::RenderThumbnail(GBuffer* thumbnail, long w, long h) {
    // Renders twice. The first pass leaves the backdrop out, so the alpha of the result tells
    // where the look is; the second draws only that box, over white. A false result can leave
    // layers and composition in a passing state, so the caller follows it with RestoreSaveLayers.
    const TRect whole = facePicture->GetBounds();
    // An opaque backdrop would make every pixel count as visible, and the box found below would be
    // the whole picture.
    controller->HideLayer(kFaceBackdropLayer);
    controller->Refresh();
    // White with zero alpha: places where no layer draws stay clear and are not counted by
    // AlphaBounds.
    facePicture->FillPicture(0x00FFFFFF);
    controller->Redraw(whole);
    controller->ShowLayer(kFaceBackdropLayer);
    controller->RenderTo(thumbnail, TRect(0, 0, int32_t(w), int32_t(h)));
    TRect look;
    if (!AlphaBounds(thumbnail, &look))
        return true; // nothing shows: the whole rendering, fully clear
    // The look cropped to what shows of it, over opaque white.
    GBuffer backdrop;
    if (!CopyLayerBuffer(&backdrop, facePicture, kFaceBackdropLayer, true))
        return false;
    const TRect bounds = backdrop.GetBounds();
    GBuffer white(bounds, backdrop.GetDepth());
    if (!white.HasStorage())
        return false;
    GFillFilter clear;
    // Clear white goes over the whole picture first and opaque white over the look's box after it.
    // In the other order the clear fill would wipe out the box.
    clear.SetColor(0x00FFFFFF);
    clear.Apply(&white, bounds);
    GFillFilter opaque;
    opaque.SetColor(0xFFFFFFFF);
    opaque.Apply(&white, look);
    SwapBackdrop(controller, &white);
    controller->Redraw(whole);
    // This rendering replaces the first one and has the size of the box: a look of 200 x 240 in a
    // view of 264 x 314 gives a thumbnail of 200 x 240.
    controller->RenderTo(thumbnail, look);
    // The copy taken before the swap goes back, so the white picture does not remain as the menu's
    // backdrop.
    SwapBackdrop(controller, &backdrop);
    return true;
}

// Sets the fixed resting state, with photograph and backdrop shown and the neck hidden, and not
// whatever was visible before. SaveFaceDocument calls it on each way out once rendering has begun.
void GMHeadMenu::RestoreSaveLayers() {
    controller->ShowLayer(kFacePhotoLayer);
    controller->HideLayer(kFaceNeckLayer);
    controller->Refresh();
    controller->ShowLayer(kFaceBackdropLayer);
    // The composition was borrowed for the renderings: the view draws it anew.
    controller->Invalidate(true, facePicture->GetBounds());
}

// Renders the two pictures, copies the five layers whose pixels are stored, gathers everything in
// a record and lets the dialog's exporter write it. The record only points at pictures that are
// local here or owned by the menu, so they must live until Run returns. The result is false when a
// view is missing, a picture cannot be made or nothing was written.
bool GMHeadMenu::SaveFaceDocument() {
    if (!facePicture || !pictureView || !controller || !showHideToggle || !hatsView || !hairView ||
        !glassesView || !eyeshadowView || !blushView || !lipstickView || !jewelryView)
        return false;
    // The view's bounds give the size of both rendered pictures, so the view is loaded before they
    // are read.
    if (!pictureView->IsLoaded())
        pictureView->Load();
    TRect viewBounds;
    pictureView->GetBounds(viewBounds);
    const long w = viewBounds.width, h = viewBounds.height;
    const TRect whole = facePicture->GetBounds();

    GBuffer thumbnail(TRect(0, 0, int32_t(w), int32_t(h)), 32);
    if (!RenderThumbnail(&thumbnail, w, h)) {
        RestoreSaveLayers();
        return false;
    }

    // The head for the fashion menu: the neck and everything above it, without face and backdrop.
    GBuffer fashionFace(TRect(0, 0, int32_t(w), int32_t(h)), 32);
    // Follows the thumbnail, which needs the face visible. From here until RestoreSaveLayers the
    // face is hidden and the neck shown, so an early return must restore them.
    controller->HideLayer(kFaceBackdropLayer);
    controller->Refresh();
    controller->HideLayer(kFacePhotoLayer);
    controller->Refresh();
    controller->ShowLayer(kFaceNeckLayer);
    // Starts again from clear white, so that nothing of the thumbnail's composition remains under
    // the neck and hair.
    facePicture->FillPicture(0x00FFFFFF);
    controller->Redraw(whole);
    controller->RenderTo(&fashionFace, TRect(0, 0, int32_t(w), int32_t(h)));

    GBuffer face, neck, lips, eyeshadow, blush;
    // Hat, hair, glasses and jewelry are not copied: the record holds their ids and positions, and
    // ApplySavedItems fetches the pictures from the catalog again. The lipstick layer is left out
    // as well, since it is rebuilt from the lip area.
    const std::pair<GBuffer*, long> copies[] = {{&face, kFacePhotoLayer},
                                                {&neck, kFaceNeckLayer},
                                                {&lips, kFaceLipAreaLayer},
                                                {&eyeshadow, kFaceEyeShadowLayer},
                                                {&blush, kFaceBlushLayer}};
    for (const auto& [target, id] : copies) {
        if (!CopyLayerBuffer(target, facePicture, id, true)) {
            RestoreSaveLayers();
            return false;
        }
    }

    ExportDialog* dialog = ExportDialog::Create();
    if (!dialog) {
        RestoreSaveLayers();
        return false;
    }
    dialog->SetOfferRegisteredFormats(false);
    dialog->SetDefaultFileName(std::string("untitled") + "." + "cvb");
    std::string folder;
    if (GetScrapbookFolder(folder)) {
        dialog->SetUseInitialDirectory(true);
        dialog->SetInitialDirectory(folder);
    }
    // The dialog works with this exporter while it runs, so the exporter is declared in the same
    // scope and outlives the dialog, which is destroyed further down.
    GMFaceExport writer;
    dialog->AddExporter(&writer);

    GMFaceDocument record;
    record.thumbnail = &thumbnail;
    record.fashionFace = &fashionFace;
    // This one position serves face and neck alike when the document is opened; none is stored for
    // the neck.
    record.facePosition = PositionOf(facePicture, kFacePhotoLayer);
    record.lipsPosition = PositionOf(facePicture, kFaceLipAreaLayer);
    record.faceScale = faceScale;
    record.faceLayer = &face;
    record.neckLayer = &neck;
    record.lipsLayer = &lips;
    // Lent, not handed over: the menu goes on owning the photograph after the save.
    record.photograph = importedPhoto;
    record.hatId = hatsView->GetSelectedId();
    record.hatPosition = PositionOf(facePicture, kFaceHatLayer);
    record.hairId = hairView->GetSelectedId();
    record.hairPosition = PositionOf(facePicture, kFaceHairLayer);
    record.glassesId = glassesView->GetSelectedId();
    record.glassesPosition = PositionOf(facePicture, kFaceGlassesLayer);
    record.jewelryId = jewelryView->GetSelectedId();
    record.jewelryPosition = PositionOf(facePicture, kFaceJewelryLayer);
    record.eyeshadowId = eyeshadowView->GetSelectedId();
    // The colour is stored beside the id because a free colour has no catalog item: with an id of
    // -1 only the colour can bring the make-up back.
    record.eyeshadowColor = eyeshadowColor;
    record.blushId = blushView->GetSelectedId();
    record.blushColor = blushColor;
    record.lipstickId = lipstickView->GetSelectedId();
    // The lipstick colour is read from the controller, while the eye shadow and blush colours are
    // fields of the menu.
    record.lipstickColor = controller->GetLipstickColor();
    record.lipsColored = lipsColored ? 1 : 0;
    record.eyeshadowLayer = &eyeshadow;
    record.blushLayer = &blush;
    // Everything has been copied or read by now, so the layers go back before the dialog opens and
    // the user sees the usual face behind it.
    RestoreSaveLayers();

    std::string path;
    const bool written = dialog->Run(nullptr, &path, &record);
    // A cancelled or failed save keeps both the modified mark and the old name. The undo step
    // stays in either case.
    if (written)
        controller->SetModified(false);
    ExportDialog::Destroy(dialog);
    if (written)
        SetDocumentName(path);
    return written;
}

// ---------------------------------------------------------------------------------------------
// Opening

void GMHeadMenu::ApplySavedItems(const GMFaceDocument& record) {
    // For each of the four item layers, selects the saved id in its strip and puts the item on the
    // face at the saved position. It expects layers already emptied by ResetMakeover and views
    // already checked by ApplyFaceDocument.
    struct Item {
        long layer;
        long id;
        TPoint position;
    };
    const Item items[] = {{kFaceHatLayer, record.hatId, record.hatPosition},
                          {kFaceHairLayer, record.hairId, record.hairPosition},
                          {kFaceGlassesLayer, record.glassesId, record.glassesPosition},
                          {kFaceJewelryLayer, record.jewelryId, record.jewelryPosition}};
    for (const Item& item : items) {
        bool put = false;
        GMItemViewInterface* view = GetViewForLayer(item.layer);
        // Hair has a branch of its own; the other three strips share one pointer type, so the
        // conditional below can choose among them.
        if (item.layer == kFaceHairLayer) {
            hairView->SelectItem(item.id, false);
            put = PutItemOnFace(hairView->GetItem(item.id), item.layer, &item.position);
        } else {
            auto* stuff = item.layer == kFaceHatLayer       ? hatsView
                          : item.layer == kFaceGlassesLayer ? glassesView
                                                            : jewelryView;
            stuff->SelectItem(item.id, false);
            put = PutItemOnFace(stuff->GetItem(item.id), item.layer, &item.position);
        }
        // An item the catalog no longer holds leaves its strip without a selection.
        if (view && !view->GetItem(item.id)) {
            if (item.layer == kFaceHairLayer)
                hairView->SelectItem(-1, false);
            else
                (item.layer == kFaceHatLayer       ? hatsView
                 : item.layer == kFaceGlassesLayer ? glassesView
                                                   : jewelryView)
                    ->SelectItem(-1, false);
        }
        // The layer knows its item, as after a choice in the strip.
        if (put)
            if (LayerImp* layer = facePicture->GetLayerManager().FindLayerById(item.layer))
                layer->SetUserData(item.id);
    }
}

// Restores the choice and colour of each kind of make-up. An id of zero or more selects the
// catalog item, a negative one means the saved free colour. The pixels of eye shadow and blush are
// not settled here: ApplyFaceDocument sets them afterwards.
void GMHeadMenu::ApplySavedColours(const GMFaceDocument& record) {
    // ApplyColorToLayer takes no layer id, so it is called only where the layer being restored is
    // the current one; otherwise the colour is just remembered.
    long current = 0;
    GetCurrentLayerId(current);
    if (record.eyeshadowId >= 0) {
        eyeshadowView->SelectItem(record.eyeshadowId, false);
    } else {
        eyeshadowView->SelectItem(-1, false);
        // With id -1 and colour 0x3060A0 the strip shows no selection and 0x3060A0 becomes the
        // menu's eye shadow colour.
        eyeshadowColor = record.eyeshadowColor;
        if (current == kFaceEyeShadowLayer)
            ApplyColorToLayer(record.eyeshadowColor, true);
    }
    if (record.blushId >= 0) {
        blushView->SelectItem(record.blushId, false);
    } else {
        blushView->SelectItem(-1, false);
        blushColor = record.blushColor;
        if (current == kFaceBlushLayer)
            ApplyColorToLayer(record.blushColor, true);
    }
    const GMLipstickItem* lipstick = nullptr;
    if (record.lipstickId >= 0) {
        lipstickView->SelectItem(record.lipstickId, false);
        lipstick = lipstickView->GetItem(record.lipstickId);
    } else {
        lipstickView->SelectItem(-1, false);
    }
    if (lipstick) {
        const unsigned long colour = headmenu::ColourOf(lipstick->red, lipstick->green, lipstick->blue);
        // The catalog gives the opacity in percent and the controller takes a fraction: 50 becomes
        // 0.5.
        controller->SetLipstickIntensity(lipstick->opacity * 0.01);
        if (current == kFaceLipstickLayer)
            ApplyColorToLayer(colour, true);
        else
            controller->SetLipstickColor(uint32_t(colour));
    } else {
        // An id was saved but the catalog has no such lipstick. The selection is taken back and
        // the saved colour is used, just as for a free colour.
        if (record.lipstickId >= 0)
            lipstickView->SelectItem(-1, false);
        if (current == kFaceLipstickLayer) {
            ApplyLipColor(record.lipstickColor, true);
        } else {
            // A free colour has no catalog opacity, so the intensity is worked out from the colour
            // itself.
            controller->SetLipstickIntensity(LipOpacityForColor(record.lipstickColor));
            // Keeps the three colour bytes and drops the top one: 0x80C04050 becomes 0xC04050.
            controller->SetLipstickColor(uint32_t(record.lipstickColor & 0xFFFFFF));
        }
    }
    if (record.lipsColored != 0) {
        lipsColored = true;
        controller->ShowLayer(kFaceLipstickLayer);
    } else {
        // A record can carry a lipstick while the lips are not coloured. The selection made above
        // is then withdrawn and the layer hidden, though the controller keeps the colour and
        // intensity it was given.
        lipstickView->SelectItem(-1, false);
        lipsColored = false;
        controller->HideLayer(kFaceLipstickLayer);
        controller->Refresh();
    }
}

// Puts a read record on the face. With a record given, the photograph is taken from it whatever
// the result, and its pointer is nulled; the other seven pictures remain the caller's. The order
// matters: face first, then the partial reset, then items, colours and painted layers.
bool GMHeadMenu::ApplyFaceDocument(GMFaceDocument* record) {
    if (!record)
        return false;
    if (!controller || !facePicture || !hatsView || !hairView || !glassesView || !eyeshadowView ||
        !blushView || !lipstickView || !jewelryView) {
        // The caller may count on the photograph being gone in this case too, so it is freed here
        // and not left to a second owner.
        delete record->photograph;
        record->photograph = nullptr;
        return false;
    }
    ShowFaceButtons();
    controller->SetLayer11Buffer(record->faceLayer);
    controller->SetLayer12Buffer(record->neckLayer);
    controller->SetLayer18Buffer(record->lipsLayer);
    // The earlier photograph is freed before its pointer is overwritten. Nulling the record's
    // pointer keeps ReadRecord from deleting the picture the menu now owns.
    delete importedPhoto;
    importedPhoto = record->photograph;
    record->photograph = nullptr;
    // A scale outside what the positioning panel offers is taken as its nearest end.
    faceScale = std::clamp(record->faceScale, kSmallestScale, kLargestScale);
    SetLayerPosition(kFacePhotoLayer, record->facePosition);
    SetLayerPosition(kFaceNeckLayer, record->facePosition);
    SetLayerPosition(kFaceLipAreaLayer, record->lipsPosition);
    // Needs the lip picture and position set just above, since it copies both.
    CopyLipsToLipstickLayer();
    // Must not be a full reset: that would clear the face, neck, lip and lipstick layers that were
    // just filled, and hide the buttons again.
    ResetMakeover(false);
    ApplySavedItems(*record);
    long current = 0;
    if (GetCurrentLayerId(current))
        ApplySavedColours(*record);
    // The painted pixels go in after the colours, so the saved make-up is what remains on both
    // layers.
    controller->SetLayerBuffer(kFaceEyeShadowLayer, record->eyeshadowLayer);
    controller->SetLayerBuffer(kFaceBlushLayer, record->blushLayer);
    controller->ShowLayer(kFacePhotoLayer);
    OnShowHide(0);
    UpdateNameplate();
    return true;
}

// Opens a document by path, without a dialog and without offering to save. A document that cannot
// be read leaves the face alone and brings up one message, yet the undo step and modified mark are
// cleared in that case as well.
void GMHeadMenu::OpenFaceDocument(const std::string& path) {
    if (!controller)
        return;
    ReadRecord record;
    // Made before the existence test, because a missing file is also reported through this object.
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    // A missing file is told once, by the same box as a damaged one.
    bool read = false;
    if (host::FileExists(path.c_str())) {
        GMFaceSource reader;
        read = reader.Acquire(nullptr, &file, reinterpret_cast<long>(&record.doc));
    }
    file.Close();
    if (read) {
        SetDocumentName(file.GetName());
        ApplyFaceDocument(&record.doc);
    } else {
        delete record.doc.photograph;
        // The record's destructor visits this slot again, so the pointer may not keep the deleted
        // picture's address.
        record.doc.photograph = nullptr;
        if (gStage) {
            // Draws the stage and brings it to the screen before the message box holds up the
            // program.
            gStage->RenderDirty();
            gStage->Flip();
        }
        file.ReportOpenFailure();
    }
    controller->ClearUndo();
    controller->SetModified(false);
}

// Lets the user keep unsaved work first; a refusal there ends the command with nothing changed.
// After that, cancelling the dialog or choosing a damaged file keeps the look, but the undo step
// and modified mark are cleared, because the question about saving has been settled.
long GMHeadMenu::OnOpen(uintptr_t) {
    if (!OfferToSave(false))
        return 0;
    auto dialog = std::make_unique<ImportDialog>();
    std::string folder;
    if (GetScrapbookFolder(folder))
        dialog->SetInitialDirectory(folder.c_str());
    GMFaceSource source;
    ReadRecord record;
    // The dialog wants a place for a plain picture, but here the source fills the record passed as
    // the third argument. Deleting the pointer is harmless when it is still null.
    GBufferImp* none = nullptr;
    if (dialog->Run(&none, &source, reinterpret_cast<long>(&record.doc))) {
        delete none;
        // The file belongs to the dialog, so its name is used before the dialog is released below.
        SetDocumentName(dialog->GetFile() && dialog->GetFile()->GetName() ? dialog->GetFile()->GetName()
                                                                          : "");
        ApplyFaceDocument(&record.doc);
    }
    dialog.reset();
    if (controller) {
        controller->ClearUndo();
        controller->SetModified(false);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Importing a photograph

bool GMHeadMenu::TakeImportedPhoto(GBuffer* photo, TFile* file) {
    // Owns the photograph from the moment of the call. Each refusal ends here, deleting the
    // picture and reporting the file; success makes it importedPhoto. The lambda captures by
    // reference, so it deletes the converted picture once that has replaced the original.
    auto refuse = [&] {
        delete photo;
        if (file)
            file->ReportOpenFailure();
        return false;
    };
    if (!photo || !photo->HasStorage())
        return refuse();
    // The kit's filters and the face layers work on 32-bit pixels.
    if (photo->GetDepth() != 32) {
        // The new picture has the same bounds, so the copy changes the depth and not the size.
        const TRect bounds = photo->GetBounds();
        auto* converted = new GBuffer(bounds, 32);
        if (!HasPixels(converted, bounds.width, bounds.height)) {
            delete converted;
            return refuse();
        }
        converted->CopyFrom(*photo, bounds, bounds, 0);
        delete photo;
        photo = converted;
    }
    // A side equal to the limit passes without a question. With a limit of 640, 640 x 640 goes
    // through and 640 x 641 is asked about. Declining keeps the full size.
    const long width = photo->GetWidth(), height = photo->GetHeight();
    if (width > kImportLimit.width || height > kImportLimit.height) {
        if (Alert(kReduceQuestion, 2)) {
            // The larger of the two ratios makes both sides fit and keeps the proportions. With a
            // limit of 640 each way, 1000 x 800 gives 1.5625 and 1.25; dividing by 1.5625 makes
            // 640 x 512. Fractions are cut off, so 640 x 641 becomes 639 wide.
            const double ratio =
                std::max(double(width) / kImportLimit.width, double(height) / kImportLimit.height);
            const long w = long(width / ratio), h = long(height / ratio);
            auto* reduced = new GBuffer(TRect(0, 0, int32_t(w), int32_t(h)), 32);
            if (!HasPixels(reduced, w, h)) {
                delete reduced;
                return refuse();
            }
            reduced->CopyFrom(*photo, photo->GetBounds(), reduced->GetBounds(), 0);
            delete photo;
            photo = reduced;
        }
    }
    // Ctrl and Alt held keep the photograph's own transparency.
    const uint32_t held = GetModifierState();
    // Both keys are needed; with only one held, the alpha of the whole picture is still set to
    // opaque.
    if (!((held & kModCtrl) && (held & kModAlt))) {
        GFillFilter opaque;
        opaque.SetAlpha(0xFF000000);
        opaque.Apply(photo, photo->GetBounds());
    }
    // The old photograph goes only when the new one is complete, so a refusal above leaves it in
    // place.
    delete importedPhoto;
    importedPhoto = photo;
    return true;
}

// Offers to save, runs the dialog, passes the picture through TakeImportedPhoto, centres it as the
// new face and hands over to the positioning panel. On a cancel or an unreadable file the face,
// name and undo step stay as they were.
long GMHeadMenu::OnImport(uintptr_t) {
    if (!controller || !pictureView)
        return 0;
    if (!OfferToSave(false))
        return 0;
    // Notes the present face and photograph, so it has to come before TakeImportedPhoto replaces
    // the latter.
    CapturePendingDefines();
    // The setting is shared by all import dialogs. It is switched on for this one and put back at
    // the end, which every path from here reaches.
    const bool offered = ImportDialog::GetOnlineService();
    ImportDialog::SetOnlineService(true);
    std::string folder;
    if (GetScrapbookFolder(folder))
        ImportDialog::SetDownloadDirectory((folder + kDownloadSubfolder).c_str());
    auto dialog = std::make_unique<ImportDialog>();
    GBufferImp* storage = nullptr;
    const bool chosen = dialog->Run(&storage, nullptr, 0) && storage;
    // From here the storage belongs to the new picture, and that picture to TakeImportedPhoto,
    // which frees it on refusal.
    if (chosen && TakeImportedPhoto(new GBuffer(storage), dialog->GetFile())) {
        if (!pictureView->IsLoaded())
            pictureView->Load();
        TRect view;
        pictureView->GetBounds(view);
        // Half the view less half the photograph, each half rounded by itself. In a view of 264 x
        // 314, a photograph of 640 x 512 lands at 132 - 320 = -188 and 157 - 256 = -99. Negative
        // values let a large picture overhang evenly.
        const TPoint at{int32_t(view.width / 2 - importedPhoto->GetWidth() / 2),
                        int32_t(view.height / 2 - importedPhoto->GetHeight() / 2)};
        // The menu stops taking notifications while the positioning panel is in front of it.
        DeactivateNotify();
        controller->SetLayer11Buffer(importedPhoto);
        faceScale = 1.0;
        GMBufferLayer* face = controller->GetBufferLayer(kFacePhotoLayer);
        if (face && !face->GetBuffer())
            controller->SetLayerBuffer(kFacePhotoLayer, nullptr);
        if (face)
            face->SetPosition(at);
        controller->Refresh();
        controller->ShowLayer(kFacePhotoLayer);
        EnterPositionPanel(false, true, true);
    } else if (!chosen) {
        // Reached only when no picture was wrapped around the storage. After a refused photograph
        // the storage is already gone, and deleting it here would free it twice.
        delete storage;
    }
    ImportDialog::SetOnlineService(offered);
    return 0;
}

// Without an application or a positioning scene it returns quietly and no panel appears.
void GMHeadMenu::EnterPositionPanel(bool masksPresent, bool newFace, bool maskIsNew) {
    GlimoraApp* app = GlimoraApp::Current();
    if (!app || !app->positionFaceScene)
        return;
    // Set before the scene is entered, so the scene finds it in place when it starts with this
    // face.
    app->positionFaceScene->masksPresent = masksPresent;
    app->positionFaceScene->EnterWithFace(facePicture, newFace, maskIsNew);
}

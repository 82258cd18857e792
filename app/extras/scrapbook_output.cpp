/*
 * Carries the previewed picture out of the scene: to a printer through a canvas, to a file through
 * the export dialog, to the photo service as a temporary jpg, or to the inkjet printer as a 24-bit
 * bitmap. Apart from page setup, each handler first asks GetSelectedImage for the whole picture
 * and ends quietly when there is none. The system's part runs inside an OutputFrame, whose scope
 * decides how long the system cursor stays. Every handler answers 0, whether it worked or not, so
 * failures reach the user as messages and not through the result.
 */
#include "app/extras/scrapbook_output.h"

#include "app/dialog_helpers.h"
#include "app/extras/scrapbook.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/dialog_cursor.h"
#include "engine/core/file.h"
#include "engine/core/flags.h"
#include "engine/display/canvas.h"
#include "engine/display/stage.h"
#include "engine/elements/canvas_element.h"
#include "host/browser.h"
#include "host/photo_service.h"
#include "picturekit/export_dialog.h"
#include "picturekit/export_formats.h"
#include "picturekit/gbuffer.h"
#include "picturekit/gbuffer_imp_qt.h"
#include "picturekit/swap_filter.h"

namespace {

// The frame around every road that opens a system dialog or hands control to an outside
// component: the drawn cursor gives way to the system's and comes back on every way out; print
// and page setup also refresh the stage before and after.
class OutputFrame {
public:
    // fCursor is a member, so it is built before this body runs: the first refresh already happens
    // with the system cursor in place.
    explicit OutputFrame(bool refresh) : fRefresh(refresh) { Refresh(); }
    // The body runs before the members are destroyed, so the last refresh comes before the drawn
    // cursor returns.
    ~OutputFrame() { Refresh(); }
    OutputFrame(const OutputFrame&) = delete;
    OutputFrame& operator=(const OutputFrame&) = delete;

private:
    void Refresh() {
        if (fRefresh && gStage)
            gStage->DoAction("refresh", nullptr);
    }
    bool fRefresh;
    DialogCursorScope fCursor;
};

} // namespace

std::string BrowserFailureText(const std::string& address) {
    return "Opening the PhotoNet print URL failed. Please go to \"" + address + "\" to print your photo.";
}

// All the checks stand before the first write to out, so a refused buffer leaves the caller's
// bitmap as it was.
bool BitmapFromSwapped(GBuffer& swapped, host::InkjetBitmap& out) {
    if (!swapped.HasStorage() || swapped.GetDepth() != 32 || swapped.GetWidth() <= 0 ||
        swapped.GetHeight() <= 0)
        return false;
    // The bits are asked for under the lock, which the scope releases on every return below.
    GBufferLockScope lock(&swapped);
    const auto* bits = static_cast<const uint8_t*>(swapped.GetBits());
    if (!lock.ok() || !bits)
        return false;
    out.width = int32_t(swapped.GetWidth());
    out.height = int32_t(swapped.GetHeight());
    const int64_t rowBytes = out.RowBytes();
    // Zero filling also sets the padding at the end of each row, which the loop does not write.
    out.bits.assign(size_t(rowBytes * out.height), 0);
    for (int32_t y = 0; y < out.height; ++y) {
        const uint8_t* from = bits + int64_t(y) * swapped.GetRowBytes();
        // Turns the rows over: in a picture 200 high, row 0 goes to row 199 of the bitmap.
        uint8_t* to = out.bits.data() + (int64_t(out.height) - 1 - y) * rowBytes;
        for (int32_t x = 0; x < out.width; ++x) {
            // The reversed word lies in memory as alpha, red, green, blue.
            const uint8_t* argb = from + 4 * x;
            // The bitmap wants blue first. A pixel held as FF 1E 90 C8 is written as C8 90 1E and
            // its alpha is dropped.
            to[3 * x] = argb[3];
            to[3 * x + 1] = argb[2];
            to[3 * x + 2] = argb[1];
        }
    }
    return true;
}

// Null becomes an empty address, so the opener has one kind of bad input to refuse.
long OpenURLInBrowser(const char* address) {
    return host::OpenBrowser(address ? address : "");
}

long GMScrapbook::OnPrint(uintptr_t) {
    GBuffer picture;
    if (!GetSelectedImage(picture))
        return 0;
    // Sized from the whole picture and not from the preview, so a large document prints with all
    // its pixels.
    auto* canvas =
        new VLCanvas(picture.GetWidth(), picture.GetHeight(), 0, 0, long(k_Opaque | k_OpaqueHit), this, 0);
    canvas->Load();
    if (TCanvas* target = canvas->GetCanvas()) {
        target->Lock();
        // The canvas's own row length is passed because its rows need not be as long as the
        // picture's.
        if (void* bits = target->GetBits())
            picture.GetImageData(bits, target->GetRowBytes());
        target->Unlock();
    }
    {
        OutputFrame frame(true);
        // 72 pixels to the inch, centred; the canvas reports a failed printer itself.
        canvas->Print(true, false, true, false);
    }
    // The canvas must leave the scene's media before it is deleted, or the list would keep a
    // pointer to freed memory.
    RemoveMedia(canvas);
    delete canvas;
    return 0;
}

long GMScrapbook::OnPageSetup(uintptr_t) {
    OutputFrame frame(true);
    VLCanvas::PageSetup();
    return 0;
}

long GMScrapbook::OnExport(uintptr_t) {
    GBuffer picture;
    if (!GetSelectedImage(picture))
        return 0;
    ExportDialog* dialog = ExportDialog::Create();
    if (!dialog)
        return 0;
    dialog->SetDefaultFileName(std::string("untitled") + "." + "jpg");
    std::string folder;
    // Without a scrapbook folder the dialog is left to pick its own starting place.
    if (GetScrapbookFolder(folder)) {
        dialog->SetInitialDirectory(folder);
        dialog->SetUseInitialDirectory(true);
    }
    {
        // The inner scope ends the frame before the failure message, which is shown with the drawn
        // cursor back.
        OutputFrame frame(false);
        dialog->Run(&picture, nullptr, nullptr);
    }
    // A cancel is the user's choice and says nothing.
    if (dialog->GetLastOutcome() == ExportDialog::Outcome::kFailed)
        Alert(kExportFailedText, 1);
    ExportDialog::Destroy(dialog);
    return 0;
}

// An empty answer stands for no preview, a failed write, a plain save or an order that is not
// ready, so a caller can only tell that there is no page to open.
std::string GMScrapbook::SendToPhotoService(bool order) {
    GBuffer picture;
    if (!GetSelectedImage(picture))
        return {};
    OutputFrame frame(false);
    host::PhotoServiceRequest request;
    request.application = ApplicationCaption();
    // A private folder of its own for each upload, gone with the upload whatever happens.
    host::PhotoUploadFile upload;
    if (!upload.IsReady()) {
        DebugPrintf("Failed to create directory %s", upload.Folder().c_str());
        Alert(kExportFailedText, 1);
        return {};
    }
    bool written = false;
    if (ExportInterface* writer = ExportRegistry::FindByExtension("jpg", true)) {
        TFile file(upload.Path().c_str(), kLocationAsGiven, 1, 0, 0);
        // The error is read from the file as well as from the writer, so either one can mark the
        // upload as failed.
        if (file.Open())
            written = writer->Export(&picture, &file, nullptr) && file.fError == TFile::kNoError;
        file.Close();
    }
    if (!written) {
        Alert(kExportFailedText, 1);
        return {};
    }
    host::PhotoImageList list;
    list.AddFile(upload.Path());
    if (!order) {
        host::SavePictures(list, request);
        return {};
    }
    const host::PhotoPrintAnswer answer = host::OrderPrints(list, request);
    return answer.result == host::kPhotoOrderReady ? answer.address : std::string();
}

long GMScrapbook::OnPhotoServiceSave(uintptr_t) {
    SendToPhotoService(false);
    return 0;
}

// The order is already placed when the question is asked: Cancel spares the browser and the quit,
// but does not take the order back.
long GMScrapbook::OnPhotoServicePrint(uintptr_t) {
    const std::string address = SendToPhotoService(true);
    if (address.empty())
        return 0;
    if (!Alert(kPhotoOrderQuestion, 0))
        return 0;
    if (OpenURLInBrowser(address.c_str()) >= 0) {
        if (gApplication)
            gApplication->DoAction("quit", nullptr);
        return 0;
    }
    Alert(BrowserFailureText(address).c_str(), 1);
    return 0;
}

long GMScrapbook::OnInkjetPrint(uintptr_t) {
    OutputFrame frame(false);
    GBuffer picture;
    if (!GetSelectedImage(picture))
        return 0;
    const TRect bounds(0, 0, int32_t(picture.GetWidth()), int32_t(picture.GetHeight()));
    // Keeps the picture's own depth; anything but 32 bits is turned away later by
    // BitmapFromSwapped, without a message.
    GBuffer swapped(bounds, picture.GetDepth());
    if (!swapped.HasStorage())
        return 0;
    GSwapFilter swap;
    swap.fSource = &picture;
    swap.fSourceRect = bounds;
    swap.Apply(&swapped, bounds);
    // The conversion reads the picture world behind the buffer; other storage is not taken.
    if (!dynamic_cast<GBufferImpQt*>(swapped.GetImp()))
        return 0;
    host::InkjetBitmap bitmap;
    if (!BitmapFromSwapped(swapped, bitmap))
        return 0;
    host::InkjetBlock block;
    block.owner = gStage ? reinterpret_cast<uintptr_t>(gStage->GetWindow()) : 0;
    const host::InkjetBitmap* bitmaps[] = {&bitmap};
    host::InkjetPrintImages(1, bitmaps, &block);
    return 0;
}

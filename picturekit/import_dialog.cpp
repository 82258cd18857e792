/*
 * Lets the user pick a picture in the system open dialog and reads it into a new storage. Run
 * builds the filters, shows the dialog, settles on one path and hands that file to a reader. While
 * the dialog is open, its callbacks call PreviewFile, which reads and draws the selected file on
 * its own, or Download, which leaves its result in static members. Those members are shared by all
 * dialogs, so Run clears the download flag first and looks at it once the dialog has closed.
 */
#include "picturekit/import_dialog.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/dialog_cursor.h"
#include "engine/core/file.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/photo_service.h"
#include "picturekit/gbuffer.h"
#include "picturekit/import_dialog_frame.h"
#include "picturekit/source_registry.h"

namespace {

constexpr char kAllTypes[] = "All supported file types";
constexpr char kDownloadButton[] = "Download from PhotoNet online";
// The folder name is appended straight after the line break.
constexpr char kDownloadedText[] =
    "Your PhotoNet online image has been downloaded and saved in the following directory:\n";
constexpr char kDownloadCaption[] = "PhotoNet online";

// The reader for a file: the caller's when given; else the registry's for the extension, or,
// when none takes it (or cannot start), one that knows the file's content.
AcquireSource* ReaderFor(TFile& file, const std::string& path, AcquireSource* source) {
    // The caller's reader is returned as it is, without calling Init on it.
    if (source)
        return source;
    AcquireRegistry* registry = AcquireRegistry::Instance();
    if (!registry)
        return nullptr;
    // A reader that takes the extension but fails Init does not end the search; the content test
    // below gets its turn.
    AcquireSource* reader = registry->FindByExtension(FileNameExtension(path.c_str()), false);
    if (reader && reader->Init())
        return reader;
    // Telling by content opens the file: a missing one would put up the file layer's box.
    if (!host::FileExists(path.c_str()))
        return nullptr;
    reader = registry->FindForFile(&file, false);
    return reader && reader->Init() ? reader : nullptr;
}

} // namespace

ImportDialog::~ImportDialog() {
    delete fFile;
}

void ImportDialog::SetInitialDirectory(const char* folder) {
    // A null folder becomes an empty string, because a std::string cannot be assigned from a null
    // pointer.
    fInitialDirectory = folder ? folder : "";
}

void ImportDialog::SetDownloadDirectory(const char* folder) {
    sDownloadDirectory = folder ? folder : "";
}

std::vector<host::FileFilter> ImportDialog::BuildFilters(AcquireSource* source) {
    std::vector<SourceFileType> types;
    if (source) {
        // A given source offers all its types; the listed flag is applied only to those from the
        // registry.
        types = source->GetFileTypes();
    } else if (AcquireRegistry* registry = AcquireRegistry::Instance()) {
        for (const SourceFileType& type : registry->GetAllFileTypes())
            if (type.listed)
                types.push_back(type);
    }
    host::FileFilter all{kAllTypes, {}};
    // Slot 0 is reserved for the combined entry, which is complete only after the loop. With bmp
    // and tga the result has three entries, the first holding both patterns; with no types it is a
    // single entry without patterns.
    std::vector<host::FileFilter> filters(1);
    for (const SourceFileType& type : types) {
        // A type without an extension has no pattern to offer.
        if (!type.extension || !*type.extension)
            continue;
        filters.push_back(FileTypeEntry(type.description, type.extension));
        // Takes the pattern from the entry just added, so FileTypeEntry must supply at least one.
        all.patterns.push_back(filters.back().patterns.front());
    }
    filters[0] = std::move(all);
    return filters;
}

TRect ImportDialog::PreviewRect(int32_t w, int32_t h, int32_t cw, int32_t ch) {
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return TRect(0, 0, 0, 0);
    int32_t dw = w, dh = h;
    if (w >= cw || h >= ch) {
        // The larger ratio wins so that both sides fit. A 330 x 100 picture in a 165 x 221 area
        // gives r = 2, a size of 165 x 50 and a position of (0, 85).
        const double r = std::max(double(w) / cw, double(h) / ch);
        dw = int32_t(w / r);
        dh = int32_t(h / r);
    }
    return TRect((cw - dw) / 2, (ch - dh) / 2, dw, dh);
}

bool ImportDialog::DrawPreview(GBuffer& picture, host::PreviewArea& area) {
    // The stride is counted in pixels, not bytes, hence the comparison with the width.
    if (!area.pixels || area.width <= 0 || area.height <= 0 || area.stride < area.width ||
        !picture.HasStorage() || picture.GetDepth() != 32)
        return false;
    const int32_t w = int32_t(picture.GetWidth()), h = int32_t(picture.GetHeight());
    const TRect place = PreviewRect(w, h, area.width, area.height);
    // Scaling truncates, so a very thin picture can lose a whole side: 1000 x 1 in 165 x 221 comes
    // out with height 0.
    if (place.width <= 0 || place.height <= 0)
        return false;
    // Scaling goes through a temporary buffer of exactly the placed size, which leaves the source
    // picture alone and makes the final copy one to one.
    GBuffer drawn(TRect(0, 0, place.width, place.height), 32);
    if (!drawn.HasStorage() || drawn.GetWidth() != place.width || drawn.GetHeight() != place.height)
        return false;
    drawn.CopyFrom(picture, TRect(0, 0, w, h), TRect(0, 0, place.width, place.height), 0);
    GBufferLockScope lock(&drawn);
    const auto* bits = static_cast<const uint8_t*>(drawn.GetBits());
    if (!lock.ok() || !bits)
        return false;
    for (int32_t y = 0; y < place.height; ++y) {
        // Rows of the buffer are stepped in bytes, rows of the area below in 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(bits + int64_t(y) * drawn.GetRowBytes());
        uint32_t* out = area.pixels + int64_t(place.y + y) * area.stride + place.x;
        for (int32_t x = 0; x < place.width; ++x)
            out[x] = row[x] & 0xFFFFFF; // the preview shows no transparency
    }
    return true;
}

bool ImportDialog::PreviewFile(const std::string& path, AcquireSource* source, host::PreviewArea& area) {
    // Only a file that is there: opening a missing one would put up the file layer's box.
    if (!host::FileExists(path.c_str()))
        return false;
    // A separate file object, so browsing through previews does not disturb the fFile kept from an
    // earlier Run.
    TFile file(path.c_str(), kLocationUser, 0, 0, 0);
    AcquireSource* reader = ReaderFor(file, path, source);
    if (!reader)
        return false;
    GBuffer picture(reader->AcquireStorage(&file, 0));
    file.Close();
    // GetImp is null when the reader produced no storage, which counts as nothing drawn.
    return picture.GetImp() && DrawPreview(picture, area);
}

void ImportDialog::Download() {
    const char* application = gApplication ? gApplication->GetName() : "";
    host::PhotoDownload download = host::DownloadPictures({sDownloadDirectory, application});
    // Replaces the previous list even when this download brought nothing.
    sDownloadList = download.names;
    sDownloadedFolder = download.folder;
    // Set only when there is at least one name, which is what allows Run to take the front of the
    // list.
    sDownloaded = !sDownloadList.empty();
}

bool ImportDialog::Run(GBufferImp** out, AcquireSource* source, long param) {
    // Cleared before anything else, or a download from an earlier Run would be taken for this
    // one's choice.
    sDownloaded = false;
    if (!out)
        return false; // a reader is never handed nowhere to put its picture
    *out = nullptr;

    host::FileDialogOptions options;
    options.startFolder = DialogFolder(fInitialDirectory);
    options.filters = BuildFilters(source);
    // Index 0 is the combined entry that BuildFilters puts first.
    options.selectedFilter = 0;
    options.previewWidth = kPreviewWidth;
    options.previewHeight = sOnlineService ? kOnlinePreviewHeight : kPreviewHeight;
    // The callback keeps a copy of the source pointer, so the source must stay alive while the
    // dialog is shown.
    options.onPreview = [source](const std::string& path, host::PreviewArea& area) {
        return PreviewFile(path, source, area);
    };
    if (sOnlineService) {
        options.extraButtonLabel = kDownloadButton;
        options.onExtraButton = [] {
            Download();
            return true; // the dialog ends; the run opens the first picture
        };
    }
    host::FileDialogResult result;
    {
        // The cursor scope covers the dialog alone and ends before any message box or reading.
        DialogCursorScope cursor;
        result = host::ShowOpenDialog(options);
    }

    std::string path;
    // A download takes precedence over the dialog's own result, since the path then comes from the
    // list and not from result.paths. If nothing was downloaded, the outcome decides as usual.
    if (sDownloaded) {
        path = sDownloadList.front();
        ShowDialogMessage(kDownloadedText + sDownloadedFolder, kDownloadCaption,
                          host::kMB_OK | host::kMB_ICONEXCLAMATION);
    } else if (result.outcome != host::DialogOutcome::kConfirmed || result.paths.empty()) {
        return false;
    } else {
        path = result.paths.front();
    }

    // The earlier file is dropped only once a new path is known, so a cancelled dialog leaves
    // GetFile unchanged.
    delete fFile;
    fFile = new TFile(path.c_str(), kLocationUser, 0, 0, 0);
    if (!fFile)
        return false;
    AcquireSource* reader = ReaderFor(*fFile, path, source);
    if (!reader)
        return false;
    // Starts as null so that the delete on the failure path is harmless when the reader set
    // nothing.
    GBufferImp* storage = nullptr;
    // A document reader given a record fills the record and hands back no picture.
    const bool read = reader->Acquire(&storage, fFile, param) && (storage || param != 0);
    fFile->Close();
    if (!read) {
        // A reader may report failure after creating a storage; it is freed here because out stays
        // null.
        delete storage;
        fFile->ReportOpenFailure();
        return false;
    }
    *out = storage;
    // The storage now belongs to the caller. It may be null here when param is nonzero.
    return true;
}

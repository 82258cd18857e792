/*
 * Runs the system save dialog and hands the chosen path to a matching writer. The caller's
 * settings become dialog options; the path that comes back is matched by extension, first against
 * the caller's own writers and then against the registry, and the writer fills a file through
 * WriteWholeFile. Run and RunSet differ only in their null checks and in the writer method they
 * call; RunWith does the rest and records how it ended in fLastOutcome.
 */
#include "picturekit/export_dialog.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "engine/core/debug.h"
#include "engine/core/dialog_cursor.h"
#include "engine/core/file.h"
#include "host/dialogs.h"
#include "picturekit/export_formats.h"
#include "picturekit/export_interface.h"
#include "picturekit/import_dialog_frame.h"
#include "picturekit/planar_source.h"
#include "picturekit/source_registry.h"

namespace {

constexpr char kUntitled[] = "untitled";

// Types that are unlisted, or whose extension is null or empty, get no entry, so a position in the
// filter list is not a position in a writer's type list.
void AddListedTypes(const std::vector<ExportFileType>& types, std::vector<host::FileFilter>& filters) {
    for (const ExportFileType& type : types)
        if (type.listed && type.extension && *type.extension)
            filters.push_back(FileTypeEntry(type.description, type.extension));
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ExportDialog* ExportDialog::Create() {
    return new ExportDialogWin(true, false);
}

void ExportDialog::Destroy(ExportDialog* dialog) {
    delete dialog;
}

ExportDialog::ExportDialog(bool offerRegisteredFormats, bool useInitialDirectory)
    : fOfferRegisteredFormats(offerRegisteredFormats), fUseInitialDirectory(useInitialDirectory) {}

void ExportDialog::AddExporter(ExportInterface* writer) {
    if (writer)
        fExporters.push_back(writer);
}

// Writers are tried in the order they were added, so the earlier one wins when two share an
// extension.
ExportInterface* ExportDialog::FindExporterByExtension(const char* extension) const {
    if (!extension)
        return nullptr;
    for (ExportInterface* writer : fExporters)
        for (const ExportFileType& type : writer->GetFileTypes())
            if (type.extension && strcasecmp(type.extension, extension) == 0)
                return writer;
    return nullptr;
}

std::vector<host::FileFilter> ExportDialog::BuildFilters() const {
    std::vector<host::FileFilter> filters;
    for (ExportInterface* writer : fExporters)
        AddListedTypes(writer->GetFileTypes(), filters);
    if (fOfferRegisteredFormats) {
        // The registry functions look only at an existing instance, so it is asked for first.
        ExportRegistry::Base::Instance();
        AddListedTypes(ExportRegistry::GetAllFileTypes(), filters);
    }
    return filters;
}

std::string ExportDialog::DefaultExtension() const {
    const char* extension = FileNameExtension(fDefaultFileName.c_str());
    std::string lower = extension ? extension : "";
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// An own writer matches on its unlisted types too, while true limits the registry to listed ones.
// A path without an extension has no writer.
ExportInterface* ExportDialog::WriterForPath(const std::string& path) const {
    const char* extension = FileNameExtension(path.c_str());
    if (!extension)
        return nullptr;
    if (ExportInterface* own = FindExporterByExtension(extension))
        return own;
    ExportRegistry::Base::Instance();
    return ExportRegistry::FindByExtension(extension, true);
}

// Cuts at the last dot only: "my.face.jpg" with "*.bmp" keeps the stem "my.face" and gives
// "my.face.bmp", while ".jpg" leaves an empty stem and gives "untitled.bmp". An entry without
// patterns just drops the extension.
std::string ExportDialog::RenameForType(const std::string& name, const host::FileFilter& entry) {
    const std::string pattern = entry.patterns.empty() ? std::string() : entry.patterns.front();
    // "*.jpg" gives ".jpg".
    const std::string extension = !pattern.empty() && pattern[0] == '*' ? pattern.substr(1) : pattern;
    const size_t dot = name.find_last_of('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.empty())
        stem = kUntitled;
    return stem + extension;
}

const char* ExportDialog::WriteFailureText(int32_t error) {
    switch (error) {
    case TFile::kDiskFull:
        return "The disk may be full";
    case TFile::kDriveLocked:
        return "The volume may be locked";
    default:
        return "An error occurred when writing this file";
    }
}

template <class Write> bool ExportDialogWin::RunWith(std::string* outPath, Write write) {
    if (outPath)
        outPath->clear();
    // Set before anything can go wrong, so the early returns below report a failure unless they
    // say otherwise.
    fLastOutcome = Outcome::kFailed;
    host::FileDialogOptions options;
    options.title = fTitle;
    options.startFolder = fUseInitialDirectory ? DialogFolder(fInitialDirectory) : std::string();
    options.filters = BuildFilters();
    options.selectedFilter = kPreselectedType;
    options.initialName = fDefaultFileName;
    options.defaultExtension = DefaultExtension();
    options.overwritePrompt = true;
    // Refers to the list inside options, which outlives the dialog call; the hook's index counts
    // in this same list.
    const std::vector<host::FileFilter>& filters = options.filters;
    options.onTypeChange = [&filters](const std::string& name, int index) -> std::optional<std::string> {
        // An index outside the list changes no name.
        if (index < 0 || size_t(index) >= filters.size())
            return std::nullopt;
        std::string renamed = RenameForType(name, filters[size_t(index)]);
        DebugPrintf("%s", renamed.c_str());
        DebugPrintf("%d", index + 1);
        return renamed;
    };
    host::FileDialogResult result;
    {
        // The inner block ends the cursor scope as soon as the dialog closes, before a message box
        // can appear.
        DialogCursorScope cursor;
        result = host::ShowSaveDialog(options);
    }
    // A confirmed answer without a path counts as cancelled; only a dialog that itself failed
    // keeps kFailed.
    if (result.outcome != host::DialogOutcome::kConfirmed || result.paths.empty()) {
        if (result.outcome != host::DialogOutcome::kFailed)
            fLastOutcome = Outcome::kCancelled;
        return false;
    }
    const std::string& path = result.paths.front();
    if (outPath)
        *outPath = path;

    // The writer is known before any file is made: with none, nothing is written.
    ExportInterface* writer = WriterForPath(path);
    if (!writer)
        return false;
    // Overwritten by WriteWholeFile; it picks the message text below.
    int32_t error = TFile::kOtherError;
    if (WriteWholeFile(
            path.c_str(), kLocationUser, [&](TFile* file) { return write(writer, file); }, &error)) {
        fLastOutcome = Outcome::kWritten;
        return true;
    }
    ShowDialogMessage(WriteFailureText(error), "File " + FileNameOf(path), host::kMB_OK);
    return false;
}

bool ExportDialogWin::Run(GBuffer* picture, std::string* outPath, void* record) {
    // A document writer takes everything from its record and needs no picture.
    if (!picture && !record) {
        fLastOutcome = Outcome::kFailed;
        if (outPath)
            outPath->clear();
        return false;
    }
    // Capturing by reference works because RunWith calls the lambda before it returns.
    return RunWith(
        outPath, [&](ExportInterface* writer, TFile* file) { return writer->Export(picture, file, record); });
}

// Planes are required even when there is a record, because they are passed on by reference.
bool ExportDialogWin::RunSet(const PlaneSet* planes, std::string* outPath, void* record) {
    if (!planes) {
        fLastOutcome = Outcome::kFailed;
        if (outPath)
            outPath->clear();
        return false;
    }
    return RunWith(outPath, [&](ExportInterface* writer, TFile* file) {
        return writer->ExportSet(*planes, file, record);
    });
}

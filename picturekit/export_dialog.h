// The export dialog: asks for a file name and type with the system save dialog and writes a
// picture (or a set of planes) through the writer that matches the chosen extension. ExportDialog
// holds what the caller configures; ExportDialogWin runs the system dialog and reports failures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "host/file_dialogs.h"

class ExportInterface;
class GBuffer;
class PlaneSet;

class ExportDialog : public THeapObject {
public:
    // An ExportDialogWin offering the registered writers, without a start folder.
    static ExportDialog* Create();
    static void Destroy(ExportDialog* dialog);

    ExportDialog(bool offerRegisteredFormats, bool useInitialDirectory);
    // Each runs the dialog and writes through the chosen writer; outPath (may be null) is set to
    // "" at the start and to the chosen path once the user chose one, also when the write fails.
    // record goes to the writer. False when cancelled, when no writer takes the extension, or
    // when the write failed (after its message).
    virtual bool RunSet(const PlaneSet* planes, std::string* outPath, void* record) = 0;
    virtual bool Run(GBuffer* picture, std::string* outPath, void* record) = 0;
    virtual ~ExportDialog() = default;

    // How the last Run or RunSet ended: a false answer is either the user's cancel or a failure.
    enum class Outcome { kNotRun, kWritten, kCancelled, kFailed };
    Outcome GetLastOutcome() const { return fLastOutcome; }

    void SetInitialDirectory(const std::string& folder) { fInitialDirectory = folder; }
    const std::string& GetInitialDirectory() const { return fInitialDirectory; }
    void SetDefaultFileName(const std::string& name) { fDefaultFileName = name; }
    const std::string& GetDefaultFileName() const { return fDefaultFileName; }
    void SetTitle(const std::string& title) { fTitle = title; }
    const std::string& GetTitle() const { return fTitle; }
    void SetOfferRegisteredFormats(bool on) { fOfferRegisteredFormats = on; }
    bool GetOfferRegisteredFormats() const { return fOfferRegisteredFormats; }
    void SetUseInitialDirectory(bool on) { fUseInitialDirectory = on; }
    bool GetUseInitialDirectory() const { return fUseInitialDirectory; }

    // A writer of the caller's own (not owned; null is ignored): its listed types come before the
    // registered ones and it wins when the chosen extension is one of its types.
    void AddExporter(ExportInterface* writer);
    const std::vector<ExportInterface*>& GetExporters() const { return fExporters; }
    // The first own writer with a type of that extension (ignoring case, listed or not); null.
    ExportInterface* FindExporterByExtension(const char* extension) const;

    // The pieces of the dialog.
    // The file-type list: the own writers' listed types, then the registered writers' listed types
    // (ascending writer type) when they are offered.
    std::vector<host::FileFilter> BuildFilters() const;
    // The extension of the default file name, lower-cased; empty when it has none.
    std::string DefaultExtension() const;
    // The writer for a chosen path: by the text after its last dot, own writers first.
    ExportInterface* WriterForPath(const std::string& path) const;
    // The name field after the user picked the type entry: the name's extension replaced by the
    // entry's ("untitled" when the field is empty).
    static std::string RenameForType(const std::string& name, const host::FileFilter& entry);
    // The message for a write that failed with the file's error code.
    static const char* WriteFailureText(int32_t error);

    // The entry preselected in the type list: the second.
    static constexpr int kPreselectedType = 1;

protected:
    std::string fInitialDirectory;
    std::string fDefaultFileName;
    std::string fTitle;
    bool fOfferRegisteredFormats;
    bool fUseInitialDirectory;
    std::vector<ExportInterface*> fExporters;
    Outcome fLastOutcome = Outcome::kNotRun;
};

class ExportDialogWin : public ExportDialog {
public:
    using ExportDialog::ExportDialog;
    bool RunSet(const PlaneSet* planes, std::string* outPath, void* record) override;
    bool Run(GBuffer* picture, std::string* outPath, void* record) override;

private:
    // The dialog, the writer, the whole-file write and its message; write does the writer's part.
    template <class Write> bool RunWith(std::string* outPath, Write write);
};

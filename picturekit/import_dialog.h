// The import dialog: the system open dialog listing the readable picture types, with a preview of
// the selected file scaled to fit and, when the online photo service is offered, a button that
// downloads pictures from it and opens the first. The chosen file is read into a new storage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base.h"
#include "engine/core/memory.h"
#include "host/file_dialogs.h"

class AcquireSource;
class GBuffer;
class GBufferImp;
class TFile;

class ImportDialog : public THeapObject {
public:
    // The preview areas of the two layouts: 110 x 136 and 110 x 131 dialog units of the dialog
    // font (6 x 13 pixels for 4 x 8 units).
    static constexpr int32_t kPreviewWidth = 165;
    static constexpr int32_t kPreviewHeight = 221;
    static constexpr int32_t kOnlinePreviewHeight = 212;

    ImportDialog() = default;
    // Deletes the file of the last choice.
    ~ImportDialog();
    ImportDialog(const ImportDialog&) = delete;
    ImportDialog& operator=(const ImportDialog&) = delete;

    // The folder the dialog opens in (an engine path; null or empty: the current folder).
    void SetInitialDirectory(const char* folder);
    const std::string& GetInitialDirectory() const { return fInitialDirectory; }

    // Shared by every dialog of the run. The caller sets the online-service switch before Run and
    // restores it afterwards.
    static void SetDownloadDirectory(const char* folder);
    static const std::string& GetDownloadDirectory() { return sDownloadDirectory; }
    static void SetOnlineService(bool on) { sOnlineService = on; }
    static bool GetOnlineService() { return sOnlineService; }
    // Whether the last Run downloaded at least one picture, and the full names of the pictures of
    // the last download in the service's order.
    static bool GetDownloaded() { return sDownloaded; }
    static const std::vector<std::string>& GetDownloadList() { return sDownloadList; }

    // Runs the dialog and reads the chosen file (or the first downloaded picture) into a new
    // storage handed back through out. source, when given, restricts the types offered to its
    // own and reads the file; else the registry's reader for the file's extension does, or one
    // that knows the file's content when no reader takes the extension. param goes to the
    // reader. False when cancelled, when no reader takes the file (no message), or when the
    // reader fails (the file layer's "Could Not Open File" box).
    bool Run(GBufferImp** out, AcquireSource* source, long param);
    // The file of the last successful Run (its name is the path chosen); null before.
    TFile* GetFile() const { return fFile; }

    // The pieces of the dialog.
    // The file-type list: every type of the source, or every listed type of the registry.
    static std::vector<host::FileFilter> BuildFilters(AcquireSource* source);
    // Where a w x h picture is drawn in a cw x ch area: at its own size when smaller in both
    // directions, else scaled down to fit keeping its proportions; centred.
    static TRect PreviewRect(int32_t w, int32_t h, int32_t cw, int32_t ch);
    // Draws the picture into the area as PreviewRect places it; false when nothing was drawn.
    static bool DrawPreview(GBuffer& picture, host::PreviewArea& area);
    // Reads the file at path for the preview and draws it; false when it cannot be read.
    static bool PreviewFile(const std::string& path, AcquireSource* source, host::PreviewArea& area);

private:
    static void Download();

    std::string fInitialDirectory;
    TFile* fFile = nullptr;

    static inline bool sOnlineService = false;
    static inline bool sDownloaded = false;
    static inline std::string sDownloadDirectory;
    static inline std::string sDownloadedFolder;
    static inline std::vector<std::string> sDownloadList;
};

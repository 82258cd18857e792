// The scrapbook's documents: the folder they live in, and the scrolling list that shows each face or
// fashion document of one folder as a thumbnail with its name and reports the one chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/elements/canvas_element.h"
#include "engine/elements/scroll_scene.h"

class AcquireSource;
class VLPictFont;

// The program folder's "Scrapbook" (under the user-data folder when the program folder cannot be
// written), made when missing. False with an empty out when a file blocks the name or it cannot be
// made.
bool GetScrapbookFolder(std::string& out);
// The same inside base (a folder ending in '/').
bool GetScrapbookFolderIn(const std::string& base, std::string& out);

// The text after the last '/' or '\'.
std::string DocumentShownName(const std::string& path);

struct GMFileEntry {
    std::string path;
    uint32_t type = 0; // "ZqbF" face document, "ZqfF" fashion document
};

// Whoever shows the chosen document (the scrapbook scene).
class GMFileChooser {
public:
    virtual ~GMFileChooser() = default;
    virtual void ShowFile(const GMFileEntry* entry) = 0;
};

class GMFileThumbnail : public VLCanvas {
public:
    // Owns reader from here on.
    GMFileThumbnail(const char* path, AcquireSource* reader, long w, long h, long x, long y, long flags,
                    TScene* owner, long tag);
    ~GMFileThumbnail() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // The canvas, then the document's picture fitted and centred on white.
    void Load() override;

    // Where a picture of w x h goes in a thumbnail of tw x th: kept when smaller both ways, else
    // fitted by its longer side; centred.
    static TRect FitRect(long w, long h, long tw, long th);

private:
    AcquireSource* fReader = nullptr;
};

class GMFileView : public VLScrollScene {
public:
    explicit GMFileView(const TRect& bounds, long flags = 0);
    ~GMFileView() override;

    void SetDefaultFolder();
    void SetFolder(const std::string& folder) { fFolder = folder; }
    void GetFolder(std::string& out) const { out = fFolder; }
    void SetFilter(bool showFaces, bool showFashion);
    bool ChooseFolder();
    bool DeleteSelected();
    void SelectEntry(long index);
    // Who is told of a choice; null asks the application's scrapbook scene.
    void SetChooser(GMFileChooser* chooser) { fChooser = chooser; }

    long DoAction(TAction action, void* params) override;
    void Init() override;
    void Uninit() override;
    void Stop() override;
    void Kill() override;

    void ScanFolder();
    void Rebuild(bool withProgress);
    void Clear();

    const std::vector<GMFileEntry>& GetEntries() const { return fEntries; }
    long GetSelectedIndex() const { return fSelected; }
    bool ShowsFaces() const { return fShowFaces; }
    bool ShowsFashion() const { return fShowFashion; }
    VLPictFont* GetFont() const { return fFont; }

private:
    std::vector<GMFileEntry> fEntries;
    bool fShowFaces = false;
    bool fShowFashion = false;
    long fSelected = -1;
    VLPictFont* fFont = nullptr;
    std::string fFolder;
    GMFileChooser* fChooser = nullptr;
    bool fToldNoFolder = false;
};

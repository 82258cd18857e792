#include "app/extras/file_view.h"

#include <cctype>
#include <vector>

#include "app/body_document.h"
#include "app/dialog_helpers.h"
#include "app/face_document.h"
#include "app/glimora_app.h"
#include "app/preload_scene.h"
#include "app/scene_base.h"
#include "app/text_widgets.h"
#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"
#include "engine/display/buffer.h"
#include "engine/elements/font.h"
#include "host/files.h"
#include "host/folders.h"
#include "host/fourcc.h"
#include "host/process.h"
#include "host/replace_file.h"
#include "host/user_data.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"

namespace {

constexpr long kThumbnailTag = long(host::FourCC("Thmb"));
constexpr long kNameTag = long(host::FourCC("Text"));
constexpr long kThumbnailSize = 48;
constexpr long kColumnWidth = 75;
constexpr long kRowHeight = 70;
constexpr long kColumns = 3;

std::string UserDataFolder() {
    if (GlimoraApp* app = GlimoraApp::Current(); app && !app->GetUserDataFolder().empty())
        return app->GetUserDataFolder();
    return host::UserDataFolder(host::ProgramFolder());
}

uint32_t TypeOfName(const std::string& name) {
    std::string tail = name.size() > 3 ? name.substr(name.size() - 3) : name;
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    DebugPrintf("file type %s", tail.c_str());
    if (tail == "cvb")
        return kFaceDocumentType;
    if (tail == "cvf")
        return kFashionDocumentType;
    return 0;
}

AcquireSource* ReaderFor(uint32_t type) {
    if (type == kFaceDocumentType)
        return new GMFaceSource;
    if (type == kFashionDocumentType)
        return new GMBodySource;
    return nullptr;
}

// True when the document begins with its kind's type code (read through a read-only file).
bool Identifies(AcquireSource* reader, const std::string& path) {
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    const bool ok = reader->CanRead(&file);
    file.Close();
    return ok;
}

bool InsideFolder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0)
        return false;
    const std::string rest = path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
    return (folder.back() == '/' || path[folder.size()] == '/') && !rest.empty() &&
           rest.find('/') == std::string::npos;
}

} // namespace

bool GetScrapbookFolder(std::string& out) {
    return GetScrapbookFolderIn(UserDataFolder(), out);
}

bool GetScrapbookFolderIn(const std::string& base, std::string& out) {
    out.clear();
    if (base.empty())
        return false;
    const std::string folder = base + "Scrapbook";
    if (host::FolderExists(folder.c_str()) ||
        (!host::FileExists(folder.c_str()) && host::MakeFolder(folder))) {
        out = folder;
        return true;
    }
    return false;
}

std::string DocumentShownName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

GMFileThumbnail::GMFileThumbnail(const char* path, AcquireSource* reader, long w, long h, long x, long y,
                                 long flags, TScene* owner, long tag)
    : VLCanvas(w, h, x, y, flags, owner, tag), fReader(reader) {
    if (path)
        SetFileName(path);
}

GMFileThumbnail::~GMFileThumbnail() {
    delete fReader;
}

bool GMFileThumbnail::IsType(uint32_t tag) const {
    return tag == host::FourCC("GMft") || VLCanvas::IsType(tag);
}

uint32_t GMFileThumbnail::GetTypeTag() const {
    return host::FourCC("GMft");
}

TRect GMFileThumbnail::FitRect(long w, long h, long tw, long th) {
    long fw = w, fh = h;
    if (!(w < tw && h < th) && w > 0 && h > 0) {
        if (w > h) {
            fw = tw;
            fh = tw * h / w;
        } else {
            fh = th;
            fw = th * w / h;
        }
    }
    return TRect(int32_t((tw - fw) / 2), int32_t((th - fh) / 2), int32_t(fw), int32_t(fh));
}

void GMFileThumbnail::Load() {
    if (IsLoaded() || !fReader || !GetFileName() || !GetFileName()[0])
        return;
    VLCanvas::Load();
    TCanvas* canvas = GetCanvas();
    if (!canvas)
        return;
    GBuffer picture;
    {
        TFile file(GetFileName(), kLocationAsGiven, 0, 0, 0);
        if (file.Open()) {
            GBufferImp* imp = nullptr;
            if (fReader->Acquire(&imp, &file, 0) && imp)
                picture.SetImp(imp);
            else
                delete imp;
        }
    }
    const long tw = canvas->GetWidth(), th = canvas->GetHeight();
    GBuffer tile(TRect(0, 0, int32_t(tw), int32_t(th)), 32);
    if (!tile.HasStorage())
        return;
    GFillFilter white;
    white.SetColor(0xFFFFFFFF);
    white.Apply(&tile, tile.GetBounds());
    if (picture.HasStorage() && picture.GetDepth() == 32) {
        const TRect fit = FitRect(picture.GetWidth(), picture.GetHeight(), tw, th);
        if (fit.width > 0 && fit.height > 0) {
            if (fit.width == picture.GetWidth() && fit.height == picture.GetHeight()) {
                tile.CopyFrom(picture, picture.GetBounds(), fit, 0);
            } else {
                GShrinkFilter shrink;
                shrink.fSource = &picture;
                shrink.fSourceRect = picture.GetBounds();
                shrink.Apply(&tile, fit);
            }
        }
    }
    canvas->Lock();
    if (void* bits = canvas->GetBits())
        tile.GetImageData(bits, canvas->GetRowBytes());
    canvas->Unlock();
    InvalidateLocal(TRect(0, 0, int32_t(tw), int32_t(th)));
}

GMFileView::GMFileView(const TRect& bounds, long flags) : VLScrollScene(bounds, flags) {
    SetDefaultFolder();
}

GMFileView::~GMFileView() = default;

void GMFileView::SetDefaultFolder() {
    std::string folder;
    GetScrapbookFolder(folder);
    fFolder = folder;
}

void GMFileView::SetFilter(bool showFaces, bool showFashion) {
    if (showFaces == fShowFaces && showFashion == fShowFashion)
        return;
    fShowFaces = showFaces;
    fShowFashion = showFashion;
    Rebuild(true);
}

bool GMFileView::ChooseFolder() {
    std::string chosen;
    if (::ChooseFolder("Choose Folder for Scrapbook", chosen, fFolder) && !chosen.empty()) {
        fFolder = chosen;
        Rebuild(true);
    }
    return true;
}

bool GMFileView::DeleteSelected() {
    if (fEntries.empty() || fSelected < 0 || fSelected >= long(fEntries.size()))
        return false;
    const std::string path = fEntries[size_t(fSelected)].path;
    const std::string name = DocumentShownName(path);
    const std::string question =
        "Are you sure you want to permanently remove the selected picture \"" + name + "\"?";
    if (!Alert(question.c_str(), 0))
        return false;
    // Only a document of this folder goes, and never what a link points to.
    if (!InsideFolder(path, fFolder) || !host::IsRegularFile(path)) {
        Alert(("The picture \"" + name + "\" could not be removed.").c_str(), 1);
        return false;
    }
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    Clear();
    const bool removed = file.Delete();
    Rebuild(true);
    if (!removed) {
        Alert(("The picture \"" + name + "\" could not be removed.").c_str(), 1);
        return false;
    }
    return true;
}

void GMFileView::SelectEntry(long index) {
    fSelected = index;
    if (index < 0 || index >= long(fEntries.size()))
        return;
    GMFileChooser* chooser = fChooser;
    if (!chooser)
        if (GlimoraApp* app = GlimoraApp::Current())
            chooser = dynamic_cast<GMFileChooser*>(app->scrapbook);
    if (chooser)
        chooser->ShowFile(&fEntries[size_t(index)]);
}

long GMFileView::DoAction(TAction action, void* params) {
    if (action.IsNamed() && std::string(action.GetName()) == "tnselect") {
        if (!params)
            return 0;
        SelectEntry(long(*static_cast<const uintptr_t*>(params)));
        return 1;
    }
    return VLScrollScene::DoAction(action, params);
}

void GMFileView::Init() {
    if (GetState() & kSceneInitialised)
        return;
    VLScrollScene::Init();
    fFont = new VLPictFont("Fonts\\Geneva9Black.spx", 0, this);
    Rebuild(false);
}

void GMFileView::Uninit() {
    if (!(GetState() & kSceneInitialised))
        return;
    Clear();
    fFont = nullptr;
    VLScrollScene::Uninit();
}

void GMFileView::Stop() {
    VLScrollScene::Stop();
    Idle();
    Uninit();
}

void GMFileView::Kill() {
    VLScrollScene::Kill();
    Uninit();
}

void GMFileView::ScanFolder() {
    fEntries.clear();
    if (fFolder.empty()) {
        // Never the root folder: without a scrapbook the list stays empty.
        if (!fToldNoFolder) {
            fToldNoFolder = true;
            Alert("The scrapbook folder could not be found or created, so no documents can be listed.", 1);
        }
        return;
    }
    const std::string prefix = fFolder.back() == '/' ? fFolder : fFolder + "/";
    for (const std::string& name : host::ListRegularFiles(fFolder)) {
        // What an interrupted save left behind is no document of the user's, whatever its name ends in.
        if (name.rfind(host::kSaveTempPrefix, 0) == 0)
            continue;
        const uint32_t type = TypeOfName(name);
        if ((type == kFaceDocumentType && fShowFaces) || (type == kFashionDocumentType && fShowFashion)) {
            fEntries.push_back(GMFileEntry{prefix + name, type});
            DebugPrintf("listed %s", fEntries.back().path.c_str());
        }
    }
}

void GMFileView::Rebuild(bool withProgress) {
    if (!(GetState() & kSceneInitialised))
        return;
    Clear();
    ScanFolder();
    long column = 0, top = 0;
    for (size_t i = 0; i < fEntries.size(); ++i) {
        const GMFileEntry& entry = fEntries[i];
        AcquireSource* reader = ReaderFor(entry.type);
        if (!reader)
            continue;
        if (!Identifies(reader, entry.path)) {
            delete reader;
            continue;
        }
        auto* thumbnail = new GMFileThumbnail(entry.path.c_str(), reader, kThumbnailSize, kThumbnailSize,
                                              kColumnWidth * column + 11, top,
                                              k_Opaque | k_OpaqueHit | k_Autoshow, this, kThumbnailTag);
        auto* name = new GMTruncText(DocumentShownName(entry.path).c_str(), fFont, kColumnWidth * column + 35,
                                     top + kThumbnailSize, 70, k_OpaqueHit | k_Autoshow, this,
                                     GMTruncText::kKeepBothEnds, true, kNameTag);
        thumbnail->AddAction("user", this, "tnselect", uintptr_t(i));
        name->AddAction("user", this, "tnselect", uintptr_t(i));
        thumbnail->AddAction("user", this, "vpselect", reinterpret_cast<uintptr_t>(name));
        if (++column == kColumns) {
            column = 0;
            top += kRowHeight;
        }
    }
    ScrollHome();
    std::vector<TMedium*> media;
    if (TList<TMedium*>* all = GetMediaList()) {
        TListIteratorForward<TMedium*> it(all);
        while (auto* node = it.Next())
            media.push_back(node->data);
    }
    GlimoraApp* app = GlimoraApp::Current();
    GMPreloadScene* overlay = app ? app->preloadScene : nullptr;
    if (!withProgress || !overlay)
        return;
    std::vector<TMedium*> counted;
    for (TMedium* m : media)
        if (m->GetFlags() & (k_Preload | k_Autoshow))
            counted.push_back(m);
    if (!counted.empty()) {
        overlay->SetTotal(long(counted.size()));
        overlay->Play();
        long done = 0;
        for (TMedium* m : counted) {
            m->Load();
            overlay->SetProgress(++done);
        }
        overlay->Stop();
    }
    for (TMedium* m : media)
        if (m->GetFlags() & k_Autoshow)
            m->DoAction("show", nullptr);
}

void GMFileView::Clear() {
    fSelected = -1;
    std::vector<TMedium*> tagged;
    if (TList<TMedium*>* all = GetMediaList()) {
        TListIteratorForward<TMedium*> it(all);
        while (auto* node = it.Next())
            if (node->data->GetTag() != 0)
                tagged.push_back(node->data);
    }
    for (TMedium* m : tagged) {
        RemoveMedia(m);
        delete m;
    }
    if (VLCanvas* highlight = GetHighlight())
        highlight->DoAction("hide", nullptr);
}

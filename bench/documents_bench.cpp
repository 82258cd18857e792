// Face documents in the started title on the headless backend: opening and showing one (read,
// apply, recompose, present) beside decoding its pictures alone; a save through a scripted dialog
// beside packing its pictures alone; the scrapbook's file view over 30 documents beside decoding
// their thumbnails alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/extras/file_view.h"
#include "app/extras/preferences.h"
#include "app/face_document.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/fourcc.h"
#include "engine/core/list.h"
#include "engine/core/media_path.h"
#include "engine/core/medium.h"
#include "engine/display/stage.h"
#include "engine/elements/radio.h"
#include "host/headless/headless.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/headless/headless_screen.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer.h"
#include "tools/samplemedia/samplemedia.h"

namespace {

namespace fs = std::filesystem;
// World writes this many copies into Book, and the two folder benchmarks walk the same number, so
// the setup, the loops and the check on the listing stay in step through this constant.
constexpr int kDocuments = 30;

// Gives World a public call for InitEngine, which has to run between PreInit and PostInit.
class StartedApp : public GlimoraApp {
public:
    bool Start() { return InitEngine(); }
};

// Eight empty pictures for a reader to fill.
struct Record {
    // The pointers in doc lead into this array, so a Record must stay where it was built: a copy's
    // doc would still point at the pictures of the original.
    GBuffer pictures[8];
    GMFaceDocument doc;
    Record() {
        // The order here fixes the array index of each picture, from the thumbnail at 0 to the
        // blush layer at 7, and BM_PackPicturesAlone writes the array in that order.
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i)
            *slots[i] = &pictures[i];
    }
};

// Sets the answer for a save dialog: confirmed, with this one path. Each SaveFaceDocument call
// here is preceded by a call to this, since no user is there to answer.
void ScriptSave(const std::string& path) {
    host::headless::FileDialogScript script;
    script.outcome = host::DialogOutcome::kConfirmed;
    script.paths = {path};
    host::headless::ScriptFileDialog(script);
}

// The title on the sample media with the beauty menu playing a dressed face, saved once, and a
// folder of 30 copies of that document.
struct World {
    World() {
        SetDiagnosticsSwitch(false);
        host::headless::Reset();
        host::headless::SetScreenRecording(false);
        // mkdtemp overwrites the six X characters in place, so the string must be writable, and
        // afterwards it names the new folder.
        std::string pattern = (fs::temp_directory_path() / "corvella-docbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern + "/";
        std::string error;
        for (const char* folder : {"FaceMenu", "Hats", "Hairstyles", "Glasses", "Jewelry", "EyeShadow",
                                   "Blush", "Lipstick", "Feature", "Sounds", "Fonts", "Cursors"})
            if (!samplemedia::WriteFolder(root, folder, &error))
                std::abort();
        app = new StartedApp;
        // The global is set before PreInit, so startup code can already find the application
        // through it.
        gApplication = app;
        SetBasePath(root.c_str());
        app->PreInit();
        if (!app->Start())
            std::abort();
        app->PostInit();
        if (app->preferences)
            app->preferences->moviesOn = false;
        app->GetStage()->ShowWindow();
        menu = static_cast<GMHeadMenu*>(app->headMenu);
        menu->Play();
        Dress();
        path = root + "look.cvb";
        ScriptSave(path);
        // The saved file is the reference for the benchmarks: it is opened, decoded and copied,
        // and its size is what the save and packing checks compare against.
        if (!menu->SaveFaceDocument())
            std::abort();
        fs::create_directories(root + "Book");
        // Byte-for-byte copies named look0.cvb to look29.cvb; BM_DecodeThirtyThumbnailsAlone
        // builds the same names again.
        for (int i = 0; i < kDocuments; ++i)
            fs::copy_file(path, root + "Book/look" + std::to_string(i) + ".cvb");
        Present();
    }
    ~World() {
        // Each benchmark builds its own World, so the teardown also clears the application
        // pointer, the three paths and the dialog script, leaving none of them for the next one.
        app->Shutdown();
        delete app;
        gApplication = nullptr;
        SetBasePath(nullptr);
        SetMediaPath(nullptr);
        SetFastPath(nullptr);
        host::headless::ResetFileDialogs();
        std::error_code ec;
        // The error_code form reports a failed removal without throwing; an exception leaving a
        // destructor would end the whole run.
        fs::remove_all(root, ec);
    }
    void Dress() {
        GBuffer photo(TRect(0, 0, 220, 280), 32);
        photo.BeginDraw();
        for (int32_t y = 0; y < 280; ++y) {
            // Rows are stepped in bytes by the buffer's own stride, which need not equal 220 * 4 =
            // 880, and the pointer is cast to pixels only after that.
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(photo.GetBits()) + y * photo.GetRowBytes());
            // The unsigned product wraps modulo 2^32 and the top byte is forced to opaque: x = 1,
            // y = 0 gives 0x9E3779B1, stored as 0xFF3779B1. Neighbouring pixels differ widely, so
            // the photo is not a flat colour.
            for (int32_t x = 0; x < 220; ++x)
                row[x] = 0xFF000000u | uint32_t(x * 2654435761u + y * 40503u);
        }
        photo.EndDraw();
        menu->controller->SetLayer11Buffer(&photo);
        menu->controller->SetLayer12Buffer(&photo);
        // The menu gets a heap buffer with its own pixels, because photo is destroyed when Dress
        // returns. World does not delete it.
        menu->importedPhoto = new GBuffer(TRect(0, 0, 220, 280), 32);
        menu->importedPhoto->CopyFrom(photo, photo.GetBounds(), photo.GetBounds(), 0);
        menu->controller->ShowLayer(kFacePhotoLayer);
        menu->ShowFaceButtons();
        menu->hatsRadio->SetOn(true);
        // Item 1 is the value Shown later expects as the hat layer's user data.
        menu->hatsView->SelectItem(1, true);
        menu->hairRadio->SetOn(true);
        menu->hairView->SelectItem(1, true);
        menu->lipsRadio->SetOn(true);
        menu->lipstickView->SelectItem(1, true);
    }
    void Present() { app->GetStage()->Refresh(); }

    std::string root, path;
    StartedApp* app = nullptr;
    GMHeadMenu* menu = nullptr;
};

// Checks the look that Dress made: a visible face 220 wide, hat 1 and coloured lips. A missing
// layer gives false, since both pointers are tested before they are used.
bool Shown(World& w) {
    LayerImp* hat = w.menu->facePicture->GetLayerManager().FindLayerById(kFaceHatLayer);
    LayerImp* face = w.menu->facePicture->GetLayerManager().FindLayerById(kFacePhotoLayer);
    return face && face->IsVisible() && face->GetBuffer()->GetWidth() == 220 && hat &&
           hat->GetUserData() == 1 && w.menu->lipsColored;
}

void BM_OpenAndShowFaceDocument(benchmark::State& state) {
    World world;
    world.menu->Play();
    // One untimed open proves the document shows before the loop starts.
    world.menu->OpenFaceDocument(world.path);
    world.Present();
    if (!Shown(world)) {
        state.SkipWithError("the document does not open");
        return;
    }
    for (auto _ : state) {
        world.menu->OpenFaceDocument(world.path);
        world.Present();
    }
}
BENCHMARK(BM_OpenAndShowFaceDocument)->Unit(benchmark::kMillisecond);

void BM_DecodeFaceDocumentPicturesAlone(benchmark::State& state) {
    World world;
    auto decode = [&] {
        // A new Record per call puts the creation and release of the eight pictures inside the
        // timing.
        Record record;
        TFile file(world.path.c_str(), kLocationAsGiven, 0, 0, 0);
        // The record's address travels as a long, so a long must be able to hold a pointer. With
        // it, Acquire fills the record's pictures; the thumbnail benchmark passes 0 and takes a
        // single picture through the first argument.
        const bool read = GMFaceSource().Acquire(nullptr, &file, reinterpret_cast<long>(&record.doc));
        return read ? record.doc.faceLayer->GetWidth() : 0;
    };
    if (decode() != 220) {
        state.SkipWithError("the pictures do not decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decode());
}
BENCHMARK(BM_DecodeFaceDocumentPicturesAlone)->Unit(benchmark::kMillisecond);

void BM_SaveThroughScriptedDialog(benchmark::State& state) {
    World world;
    const std::string target = world.root + "saved.cvb";
    ScriptSave(target);
    // The size is read only after a successful save, because file_size throws when the file is
    // missing.
    if (!world.menu->SaveFaceDocument() || fs::file_size(target) != fs::file_size(world.path)) {
        state.SkipWithError("the look does not save");
        return;
    }
    for (auto _ : state) {
        ScriptSave(target);
        benchmark::DoNotOptimize(world.menu->SaveFaceDocument());
    }
}
BENCHMARK(BM_SaveThroughScriptedDialog)->Unit(benchmark::kMillisecond);

void BM_PackPicturesAlone(benchmark::State& state) {
    World world;
    Record record;
    {
        TFile file(world.path.c_str(), kLocationAsGiven, 0, 0, 0);
        if (!GMFaceSource().Acquire(nullptr, &file, reinterpret_cast<long>(&record.doc)))
            std::abort();
    }
    const std::string target = world.root + "packed.bin";
    auto pack = [&] {
        // Starts each pack without an old file; on the first call there is nothing to remove,
        // which is not an error.
        fs::remove(target);
        TFile file(target.c_str(), kLocationAsGiven, 1, 0, 0);
        // Once opening or a write fails, the remaining writes are skipped, but Close still runs.
        bool ok = file.Open() == 1;
        for (GBuffer& picture : record.pictures)
            ok = ok && picture.Write(&file, 2, true);
        // Closed before returning, so the size check that follows reads a finished file.
        file.Close();
        return ok;
    };
    // The pictures alone are the document less its type code and its 96 bytes of fields.
    if (!pack() || fs::file_size(target) + 4 + 96 != fs::file_size(world.path)) {
        state.SkipWithError("the pictures do not pack");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pack());
}
BENCHMARK(BM_PackPicturesAlone)->Unit(benchmark::kMillisecond);

void BM_FileViewOverThirtyDocuments(benchmark::State& state) {
    World world;
    // Declared after world, so it is destroyed first, while the application still exists.
    GMFileView view(TRect(10, 10, 230, 300));
    view.SetFolder(world.root + "Book");
    view.SetFilter(true, true);
    view.Init();
    view.Play();
    // The listing as the scrapbook shows it: scanned, each thumbnail read and drawn, presented.
    auto list = [&] {
        view.Rebuild(false);
        long loaded = 0;
        TListIteratorForward<TMedium*> it(view.GetMediaList());
        while (auto* node = it.Next()) {
            node->data->Load();
            // Media of other types are loaded but not counted. A loaded thumbnail adds 1, so a
            // full listing returns 30.
            if (auto* thumbnail = dynamic_cast<GMFileThumbnail*>(node->data))
                loaded += thumbnail->IsLoaded();
        }
        world.Present();
        return loaded;
    };
    if (list() != kDocuments || view.GetEntries().size() != size_t(kDocuments)) {
        state.SkipWithError("the view does not list the documents");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(list());
    view.Stop();
    view.Idle();
}
BENCHMARK(BM_FileViewOverThirtyDocuments)->Unit(benchmark::kMillisecond);

void BM_DecodeThirtyThumbnailsAlone(benchmark::State& state) {
    World world;
    auto decode = [&] {
        long pixels = 0;
        for (int i = 0; i < kDocuments; ++i) {
            const std::string name = world.root + "Book/look" + std::to_string(i) + ".cvb";
            TFile file(name.c_str(), kLocationAsGiven, 0, 0, 0);
            GBufferImp* imp = nullptr;
            // A file that does not decode adds no pixels, and the null test covers a success that
            // hands back no picture.
            if (GMFaceSource().Acquire(&imp, &file, 0) && imp) {
                GBuffer picture(imp);
                pixels += picture.GetWidth() * picture.GetHeight();
            }
        }
        return pixels;
    };
    if (decode() <= 0) {
        state.SkipWithError("the thumbnails do not decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decode());
}
BENCHMARK(BM_DecodeThirtyThumbnailsAlone)->Unit(benchmark::kMillisecond);

} // namespace

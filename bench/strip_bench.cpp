// The item strips on the headless screen: a page turn (scroll one row, redraw with the marker,
// present) and a category change (one strip stops, another plays and loads its thumbnails,
// present), beside decoding one row's nine thumbnails alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/item_view.h"
#include "bench/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/cursor.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/stage_window.h"
#include "host/headless/headless.h"
#include "host/headless/headless_screen.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"

namespace {

using benchsupport::BenchApp;
using benchsupport::Row;

// Times user actions on two item strips that read real files from a temporary folder. World writes
// the catalogs and the marker, points the media path at them, opens the stage and then creates
// both strips, with the first one playing. Each benchmark performs its action once and checks the
// effect before the timed loop, so a strip that does not react is reported as an error instead of
// as a fast time. The decoding run uses World only for its files and media path.
constexpr uint16_t kGreen = 0x07E0;
// Three rows of nine: ids 1 to 9, 10 to 18 and 19 to 27.
constexpr int kThumbnails = 27;

void WritePicture(const std::string& path, int32_t w, int32_t h, uint32_t seed) {
    GBuffer picture(TRect(0, 0, w, h), 32);
    picture.BeginDraw();
    // The products wrap as unsigned numbers and give noise-like pixels, while the OR forces alpha
    // to 255 whatever the sum holds. The seed is the thumbnail's id, so the pictures within a
    // catalog differ.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            Row(picture, y)[x] = 0xFF000000u | uint32_t(x * 2654435761u + y * 40503u + seed);
    picture.EndDraw();
    TFile file(path.c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
    if (!file.Open() || !PlanarExport().Export(&picture, &file, nullptr))
        std::abort();
}

// Two catalogs of 27 thumbnails of 64 x 51, a translucent marker, and the stage on the headless
// screen with both strips as scenes of the application.
struct World {
    World() {
        SetDiagnosticsSwitch(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so it needs writable storage, and each
        // World gets a folder of its own.
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern + "/";
        for (const char* name : {"A", "B"}) {
            std::filesystem::create_directories(folder + name);
            std::string index;
            for (int id = 1; id <= kThumbnails; ++id) {
                const std::string thumb = std::string(name) + "/t" + std::to_string(id) + ".plr";
                // Item 3 of catalog A becomes 3,A\t3.plr,A\p.plr,0,0,A\n.plr with a backslash in
                // the paths, while the file is written with a slash. Only the t pictures are put
                // on disk.
                WritePicture(folder + thumb, 64, 51, uint32_t(id));
                index += std::to_string(id) + "," + name + "\\t" + std::to_string(id) + ".plr," + name +
                         "\\p.plr,0,0," + name + "\\n.plr\r\n";
            }
            // The unnamed stream is closed at the end of this statement, so the index is complete
            // before a strip opens it. Binary mode keeps the line ends as written.
            std::ofstream(folder + name + "/items.idx", std::ios::binary) << index;
        }
        {
            GBuffer marker(TRect(0, 0, 70, 8), 32);
            marker.BeginDraw();
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 70; ++x)
                    Row(marker, y)[x] = 0x80FFFFFFu;
            marker.EndDraw();
            TFile file((folder + "marker.plr").c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
            if (!file.Open() || !PlanarExport().Export(&marker, &file, nullptr))
                std::abort();
        }
        // Has to come before the strips are created, since they name their index and marker
        // relative to this folder.
        SetMediaPath(folder.c_str());

        stage = benchsupport::OpenHeadlessStage(&app, TPixel::From16(kGreen));
        TImage* arrow = NewArrowCursorImage(TPixel::From16(kGreen));
        stage->AddCursor("pointer", new TCursor(arrow, 0, 0));
        delete arrow;
        stage->SetCursor(stage->FindCursor("pointer"));
        stage->SetCursorLevel(1);
        // Nine thumbnails of 64 make the width of 576, centred with 32 on either side, and 429 +
        // 51 = 480 puts the strip at the bottom edge. One row shows at a time.
        const TRect strip(32, 429, 576, 51);
        a = std::make_unique<GMStuffView>("A\\items.idx", 0, 9, nullptr, TAction("item changed"),
                                          "marker.plr", 0, strip, 0);
        b = std::make_unique<GMStuffView>("B\\items.idx", 0, 9, nullptr, TAction("item changed"),
                                          "marker.plr", 0, strip, 0);
        a->Play();
        // Item 14 lies in the second row, so the marker comes into view only after a scroll by one
        // row.
        a->SelectItem(14, false);
        Present();
    }
    // The strips go before the stage they play on, and the folder goes last, when nothing here
    // uses its files any more.
    ~World() {
        a.reset();
        b.reset();
        delete stage;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
        gApplication = nullptr;
        std::error_code ec;
        // The form with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::filesystem::remove_all(folder, ec);
    }
    void Present() { stage->Refresh(); }

    GMSourceSet sources;
    std::string folder;
    BenchApp app;
    TStage* stage = nullptr;
    std::unique_ptr<GMStuffView> a, b;
};

void BM_StripPageTurn(benchmark::State& state) {
    World world;
    // Down one row and back: the second row holds the marked thumbnail.
    world.a->ScrollVertical(51);
    world.Present();
    if (world.a->GetScrollOffset().y != -51 || !world.a->GetMarker()->IsVisible()) {
        state.SkipWithError("the strip does not turn");
        return;
    }
    // The check above left the strip at offset -51, so the first timed turn goes back to 0. After
    // that the sign flips each pass, and the strip swings between the first two rows without
    // reaching an end.
    long direction = -51;
    for (auto _ : state) {
        world.a->ScrollVertical(direction);
        direction = -direction;
        world.Present();
    }
}
BENCHMARK(BM_StripPageTurn);

void BM_CategoryChange(benchmark::State& state) {
    World world;
    GMStuffView* views[2] = {world.a.get(), world.b.get()};
    int current = 0;
    auto change = [&] {
        views[current]->Stop();
        views[current]->Idle();
        // Switches between 0 and 1. The old strip is stopped before the new one plays, as both
        // occupy the same place on the stage.
        current = 1 - current;
        views[current]->Play();
        world.Present();
    };
    change();
    // The first change leads from a to b, so b must be playing now. Item 9 is the last of its
    // visible first row.
    if (!(world.b->GetState() & kScenePlaying) || !world.b->FindThumbnail(9)->IsLoaded()) {
        state.SkipWithError("the category does not change");
        return;
    }
    for (auto _ : state)
        change();
}
BENCHMARK(BM_CategoryChange);

void BM_DecodeRowThumbnailsAlone(benchmark::State& state) {
    World world;
    auto decode = [&] {
        long pixels = 0;
        // Ids 10 to 18, the row that a page turn brings in.
        for (int id = 10; id < 19; ++id) {
            const std::string name = "A\\t" + std::to_string(id) + ".plr";
            // Buffer and file are new for each thumbnail, so opening the file and setting up the
            // picture count in the time.
            GBuffer picture(static_cast<GBufferImp*>(nullptr));
            TFile file(name.c_str(), kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
            if (picture.Load(&file) && picture.HasStorage())
                pixels += picture.GetWidth() * picture.GetHeight();
        }
        return pixels;
    };
    // Nine pictures of 64 x 51 make 29376 pixels; a thumbnail that fails to load adds nothing and
    // shows up here.
    if (decode() != 9 * 64 * 51) {
        state.SkipWithError("the thumbnails do not decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decode());
}
BENCHMARK(BM_DecodeRowThumbnailsAlone);

} // namespace

// The fashion menu on a real stage on the headless screen, over the sample media. A drag frame end
// to end: the colour slider's value into layer 1, the rebuild of the 483 x 311 scene picture
// through the kit's HLS filter, the recomposition, the conversion to the screen, the present;
// beside it the kit's HLS filter alone and its plain per-pixel form on the same pixels. And a
// scene change: the scene picture read, one undo step, the face placed, the frame drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/body_menu.h"
#include "app/face_document.h"
#include "bench/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage_window.h"
#include "engine/elements/slider.h"
#include "engine/media/movie.h"
#include "host/headless/headless.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/headless/headless_screen.h"
#include "host/screen.h"
#include "picturekit/effect_layers.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer.h"
#include "picturekit/source_set.h"
#include "picturekit/standard_tools.h"
#include "tools/samplemedia/samplemedia.h"

namespace {

using benchsupport::BenchApp;
using benchsupport::Row;

// The sample media of the menu, written once for the run.
struct Media {
    std::string folder;
    Media() {
        SetDiagnosticsSwitch(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-fashion-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern + "/";
        std::string error;
        for (const char* name : {"SceneMenu", "scenes", "Sounds", "Fonts"})
            if (!samplemedia::WriteFolder(folder, name, &error))
                std::abort();
        // A face document as the beauty menu writes it: the face 264 x 314.
        GBuffer face(TRect(0, 0, 264, 314), 32), small(TRect(0, 0, 4, 4), 32);
        face.BeginDraw();
        for (int32_t y = 0; y < 314; ++y)
            for (int32_t x = 0; x < 264; ++x)
                Row(face, y)[x] = ((x - 132) * (x - 132) + (y - 157) * (y - 157) < 120 * 120)
                                      ? 0xFF000000u | uint32_t(x * 523 + y * 91)
                                      : 0x00FFFFFFu;
        face.EndDraw();
        GMFaceDocument doc;
        doc.thumbnail = doc.faceLayer = doc.neckLayer = doc.lipsLayer = doc.photograph = doc.eyeshadowLayer =
            doc.blushLayer = &small;
        doc.fashionFace = &face;
        TFile file((folder + "look.cvb").c_str(), kLocationAsGiven, 1, FourCC("ZqbF"), FourCC("????"));
        if (!file.Open() || !GMFaceExport().Export(nullptr, &file, &doc))
            std::abort();
    }
    ~Media() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Media& TheMedia() {
    static Media media;
    return media;
}

// The menu playing on a stage of its own, with the face of look.cvb open on the first scene.
struct World {
    BenchApp app;
    TStage* stage = nullptr;
    std::unique_ptr<GMSourceSet> sources;
    std::unique_ptr<StandardToolSet> tools;
    std::unique_ptr<GMBodyMenu> menu;

    World() {
        Media& media = TheMedia();
        stage = benchsupport::OpenHeadlessStage(&app, TPixel(0, 255, 0));
        sources = std::make_unique<GMSourceSet>();
        tools = std::make_unique<StandardToolSet>();
        SetMediaPath((media.folder + "Media\\").c_str());
        ResetStageSceneRoad();
        menu = std::make_unique<GMBodyMenu>(0);
        menu->Play();
        if (menu->introMovie)
            menu->introMovie->Stop();
        host::headless::ScriptFileDialog({{}, host::DialogOutcome::kConfirmed, {media.folder + "look.cvb"}});
        menu->OnOpenFace(0);
        Frame();
    }
    ~World() {
        menu->Kill();
        menu.reset();
        tools.reset();
        sources.reset();
        delete stage;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
        gApplication = nullptr;
    }
    void Frame() {
        menu->Idle();
        stage->Refresh();
        host::PresentScreen();
    }
    HSLLayer* Scene() {
        return dynamic_cast<HSLLayer*>(menu->picture->GetLayerManager().FindLayerById(kBodySceneLayer));
    }
    // The screen shows the composition at a point of the picture outside the face.
    bool ScreenShowsPicture(int32_t x, int32_t y) {
        GBuffer* composite = menu->picture->GetBuffer();
        composite->Lock();
        const uint32_t p = Row(*composite, y)[x];
        composite->Unlock();
        const uint16_t expected =
            uint16_t(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
        return host::ScreenPixel(GMBodyMenu::kViewBounds.x + x, GMBodyMenu::kViewBounds.y + y) == expected;
    }
};

// The change the slider makes, as the scene layer hands it to the filter.
picturekit::HLSChange SliderChange(long saturation) {
    picturekit::HLSChange c;
    c.saturation = saturation;
    return c;
}

// The scene picture as the menu reads it, and the layer's own pixels for it.
bool ScenePicture(GBuffer& out) {
    TFile file("scenes\\scene01.plr", kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
    return out.Load(&file) && out.HasStorage() && out.GetWidth() == 483;
}

void BM_DragFrame(benchmark::State& state) {
    World w;
    VLSliderControl* slider = w.menu->colorSlider;
    w.menu->OnSliderPressed(0);
    slider->SetValue(60, true);
    const int before = w.Scene()->GetRebuildCount();
    w.Frame();
    GBuffer source(static_cast<GBufferImp*>(nullptr));
    if (!ScenePicture(source))
        return state.SkipWithError("the scene picture does not read");
    source.Lock();
    const uint32_t expected = picturekit::HLSPixelPlain(Row(source, 5)[5], SliderChange(slider->GetValue()));
    source.Unlock();
    GBuffer* composite = w.menu->picture->GetBuffer();
    composite->Lock();
    const uint32_t shown = Row(*composite, 5)[5];
    composite->Unlock();
    if (w.Scene()->GetRebuildCount() != before + 1 || (shown | 0xFF000000u) != (expected | 0xFF000000u) ||
        !w.ScreenShowsPicture(5, 5))
        return state.SkipWithError("the drag frame does not show the changed scene");
    long values[2] = {-90, 90};
    int i = 0;
    for (auto _ : state) {
        slider->SetValue(values[i ^= 1], true);
        w.Frame();
    }
    state.counters["of_60Hz_frame"] = benchmark::Counter(
        double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

// The kit's HLS filter alone on the same 483 x 311 scene picture.
void BM_HLSFilterOnScene(benchmark::State& state) {
    TheMedia();
    GMSourceSet sources;
    SetMediaPath((TheMedia().folder + "Media\\").c_str());
    GBuffer source(static_cast<GBufferImp*>(nullptr));
    if (!ScenePicture(source))
        return state.SkipWithError("the scene picture does not read");
    const TRect all(0, 0, 483, 311);
    GBuffer dest(all, 32);
    GHLSFilter f;
    f.fSource = &source;
    f.fSourceRect = all;
    f.fSaturation = 90;
    f.Apply(&dest, all);
    source.Lock();
    dest.Lock();
    const bool same =
        Row(dest, 100)[200] == picturekit::HLSPixelPlain(Row(source, 100)[200], SliderChange(90));
    dest.Unlock();
    source.Unlock();
    if (!same)
        return state.SkipWithError("the filter differs from the plain form");
    long values[2] = {-90, 90};
    int i = 0;
    for (auto _ : state) {
        f.fSaturation = values[i ^= 1];
        f.Apply(&dest, all);
    }
}
BENCHMARK(BM_HLSFilterOnScene)->Unit(benchmark::kMicrosecond);

// The plain per-pixel form on the same pixels: RGBToHLS, the change, HLSToRGB.
void BM_HLSPlainOnScene(benchmark::State& state) {
    TheMedia();
    GMSourceSet sources;
    SetMediaPath((TheMedia().folder + "Media\\").c_str());
    GBuffer source(static_cast<GBufferImp*>(nullptr));
    if (!ScenePicture(source))
        return state.SkipWithError("the scene picture does not read");
    GBuffer dest(TRect(0, 0, 483, 311), 32);
    long values[2] = {-90, 90};
    int i = 0;
    for (auto _ : state) {
        const picturekit::HLSChange c = SliderChange(values[i ^= 1]);
        source.Lock();
        dest.BeginDraw();
        for (int32_t y = 0; y < 311; ++y) {
            const uint32_t* s = Row(source, y);
            uint32_t* d = Row(dest, y);
            for (int32_t x = 0; x < 483; ++x)
                d[x] = picturekit::HLSPixelPlain(s[x], c);
        }
        dest.EndDraw();
        source.Unlock();
        benchmark::DoNotOptimize(dest.GetBits());
    }
}
BENCHMARK(BM_HLSPlainOnScene)->Unit(benchmark::kMicrosecond);

void BM_SceneChange(benchmark::State& state) {
    World w;
    GMBodyView* strip = w.menu->sceneView;
    strip->SelectItem(2, true);
    w.Frame();
    TPoint at;
    w.menu->picture->GetLayerManager().FindLayerById(kBodyFaceLayer)->GetPosition(at);
    if (strip->GetSelectedId() != 2 || w.Scene()->GetUserData() != 2 || !w.menu->controller->CanUndo() ||
        at.x != 330 - GMBodyMenu::kFaceAnchorX || !w.ScreenShowsPicture(5, 5))
        return state.SkipWithError("the scene change does not show the scene");
    long ids[2] = {1, 2};
    int i = 0;
    for (auto _ : state) {
        strip->SelectItem(ids[i ^= 1], true);
        w.Frame();
    }
}
BENCHMARK(BM_SceneChange)->Unit(benchmark::kMicrosecond);

} // namespace

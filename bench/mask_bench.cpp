// The mask panels over the sample media, end to end: a paint stroke frame (the mouse move through
// the panel, the picture element and the tool handler, the mask tool's stamps, the recomposition
// of the changed area and the element's conversion to the screen) on define face at zoom 1 over
// the green backdrop and on define lips with the red tint at zoom 4 (the lip layer rebuilt after
// each stamp), at each brush size; beside it the kit's stroke on a plain layer of the face's size
// with the same brush. Then a fill of the whole face layer, and mask neck's Next (recomposition
// over white and the lip cut).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/define_face_scene.h"
#include "app/define_lips_scene.h"
#include "app/face_picture.h"
#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "app/mask_neck_scene.h"
#include "app/position_face_scene.h"
#include "bench/bench_support.h"
#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/media_path.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/radio.h"
#include "picturekit/brush_set.h"
#include "picturekit/brushes.h"
#include "picturekit/fill_tool.h"
#include "picturekit/filters.h"
#include "picturekit/layer.h"
#include "picturekit/mask_tool.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/rect_utils.h"
#include "picturekit/type_manager.h"
#include "tools/samplemedia/samplemedia.h"

namespace {

using benchsupport::FrameStage;

const std::string& SampleFolder() {
    static const std::string folder = [] {
        SetDiagnosticsSwitch(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-maskbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::string error;
        if (!samplemedia::WriteAll(pattern + "/", &error))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(SampleFolder(), ec);
        });
        return pattern + "/";
    }();
    return folder;
}

// The title's application object with the beauty menu and the road's panels, an imported
// photograph, and the stage's part of a frame.
struct Road {
    ScopedScreenFormat format{2, true, true};
    FrameStage stage;
    TSceneStage* previous = SetSceneStage(&stage);
    GlimoraApp app;
    GMHeadMenu* menu = nullptr;
    TBuffer screen;
    TPoint at{100, 150}; // the drag, in view pixels
    int dir = 1;

    Road() {
        SetMediaPath((SampleFolder() + "Media\\").c_str());
        gApplication = &app;
        app.brushSet = new GMBrushSet;
        menu = new GMHeadMenu(0);
        app.headMenu = menu;
        app.positionFaceScene = new GMPositionFaceScene(0);
        app.defineFaceScene = new GMDefineFaceScene(0);
        app.maskNeckScene = new GMMaskNeckScene(0);
        app.defineLipsScene = new GMDefineLipsScene(0);
        menu->Play();
        menu->Idle();
        screen.Create(640, 480);
        // The import's hand-over with a 220 x 280 photograph.
        GBuffer photo(TRect(0, 0, 220, 280), 32);
        photo.BeginDraw();
        for (int32_t y = 0; y < 280; ++y)
            for (int32_t x = 0; x < 220; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(photo.GetBits()) +
                                            y * photo.GetRowBytes())[x] =
                    0xFF000000u | (uint32_t(x * 37 + y * 11) & 0xFFFFFF);
        photo.EndDraw();
        menu->CapturePendingDefines();
        menu->DeactivateNotify();
        menu->importedPhoto = new GBuffer(photo.GetBounds(), 32);
        menu->importedPhoto->CopyFrom(photo, photo.GetBounds(), photo.GetBounds(), 0);
        menu->controller->SetLayer11Buffer(&photo);
        menu->facePicture->GetLayerManager().FindLayerById(kFacePhotoLayer)->SetPosition(TPoint{22, 17});
        menu->controller->ShowLayer(kFacePhotoLayer);
        app.positionFaceScene->masksPresent = false;
        app.positionFaceScene->EnterWithFace(menu->facePicture, true, true);
        app.positionFaceScene->OnNext(0);
        Idle();
    }
    ~Road() {
        delete app.defineLipsScene;
        delete app.maskNeckScene;
        delete app.defineFaceScene;
        delete app.positionFaceScene;
        delete menu;
        gApplication = nullptr;
        SetSceneStage(previous);
        SetMediaPath(nullptr);
    }
    void Idle() {
        for (TScene* s :
             {static_cast<TScene*>(app.positionFaceScene), static_cast<TScene*>(app.defineFaceScene),
              static_cast<TScene*>(app.maskNeckScene), static_cast<TScene*>(app.defineLipsScene)})
            s->Idle();
    }
    void ToLips() {
        app.defineFaceScene->OnNext(0);
        Idle();
        app.maskNeckScene->OnNext(0);
        Idle();
    }
    void Mouse(GMMaskFrame* panel, long type) {
        TRect b;
        panel->view->GetBounds(b);
        TPoint p{b.x + at.x, b.y + at.y};
        panel->LocalToGlobal(p);
        TEvent event;
        event.Set(type, p.x, p.y, 0, type == kEventMouseUp ? 0u : uint32_t(kModLeftButton));
        panel->HandleEvent(&event);
    }
    // A fast drag over the face: 8 pixels a frame.
    void Step() {
        if (at.x > 200 || at.x < 60)
            dir = -dir;
        at.x += dir * 8;
        at.y = 190 + int32_t(40 * std::sin(at.x / 30.0));
    }
    // The stage's part: the view draws what was invalidated into the stage buffer.
    TRect Redraw(GMMaskFrame* panel) {
        TRect r = stage.dirty;
        stage.dirty = TRect();
        TRect b;
        panel->view->GetBounds(b);
        TPoint corner{b.x, b.y};
        panel->LocalToGlobal(corner);
        TRect src(r.x - corner.x, r.y - corner.y, r.width, r.height);
        ClipRectToBounds(TRect(0, 0, b.width, b.height), src);
        if (src.width > 0 && src.height > 0)
            panel->view->Draw(&screen, corner.x + src.x, corner.y + src.y, src, stage.GetBackgroundPixel());
        return src;
    }
    long AlphaSum(long layerId) {
        GBuffer* b = menu->facePicture->GetLayerManager().FindLayerById(layerId)->GetDrawBuffer();
        long sum = 0;
        b->Lock();
        for (int32_t y = 0; y < b->GetBounds().height; ++y)
            for (int32_t x = 0; x < b->GetBounds().width; ++x)
                sum += reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b->GetBits()) +
                                                   y * b->GetRowBytes())[x] >>
                       24;
        b->Unlock();
        return sum;
    }
};

VLRadioButton* BrushOf(GMMaskFrame* panel, int64_t size) {
    return size == 0 ? panel->smallBrush : size == 1 ? panel->mediumBrush : panel->largeBrush;
}

void StrokeFrame(benchmark::State& state, bool lips) {
    Road road;
    if (lips)
        road.ToLips();
    GMMaskFrame* panel =
        lips ? static_cast<GMMaskFrame*>(road.app.defineLipsScene) : road.app.defineFaceScene;
    BrushOf(panel, state.range(0))->SetOn(true);
    const long layer = panel->GetSettings().layerId;
    const long before = road.AlphaSum(layer);
    road.Mouse(panel, kEventMouseDown);
    road.Step();
    road.Mouse(panel, kEventMouseMove);
    road.Redraw(panel);
    if (road.AlphaSum(layer) == before) {
        state.SkipWithError("the stroke changed no alpha");
        return;
    }
    double area = 0;
    for (auto _ : state) {
        road.Step();
        road.Mouse(panel, kEventMouseMove);
        TRect r = road.Redraw(panel);
        area += double(r.width) * r.height;
    }
    road.Mouse(panel, kEventMouseUp);
    state.counters["redrawn_px"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

void BM_DefineFaceStrokeFrame(benchmark::State& state) {
    StrokeFrame(state, false);
}

void BM_DefineLipsStrokeFrame(benchmark::State& state) {
    StrokeFrame(state, true);
}

// The anchor: the kit's mask tool with the same brush on a plain 264 x 314 layer, stamps and
// recomposition only.
void BM_KitStrokeOnPlainLayer(benchmark::State& state) {
    Road road; // the brushes and tools of the program
    static const char* const kBrushes[] = {"SBru", "MBru", "LBru"};
    GMPicture picture(TRect(0, 0, 264, 314));
    LayerManager& manager = picture.GetLayerManager();
    auto* layer = new GMBufferLayer(&manager, "", 11, kBlendCopy, true);
    GBuffer plain(TRect(0, 0, 264, 314), 32);
    GFillFilter opaque;
    opaque.SetColor(0xFF808080u);
    opaque.Apply(&plain, plain.GetBounds());
    layer->SetBuffer(&plain);
    manager.AddLayer(layer);
    MaskTool tool;
    tool.fInvert = true;
    tool.SetLayerManager(&manager);
    tool.SetLayerId(11);
    tool.SetBrush(long(FourCC(*reinterpret_cast<const char(*)[5]>(kBrushes[state.range(0)]))));
    ToolEvent e;
    e.point = TPoint{road.at.x, road.at.y};
    tool.MouseDown(e);
    road.Step();
    e.point = road.at;
    tool.MouseMove(e);
    GBuffer* stroked = layer->GetBuffer();
    stroked->Lock();
    const uint32_t pixel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(stroked->GetBits()) +
                                                       road.at.y * stroked->GetRowBytes())[road.at.x];
    stroked->Unlock();
    if (pixel >> 24 == 255) {
        state.SkipWithError("the kit's stroke changed no alpha");
        return;
    }
    for (auto _ : state) {
        road.Step();
        e.point = road.at;
        tool.MouseMove(e);
        TRect changed;
        manager.GetChangedBounds(changed);
        ClipRectToBounds(picture.GetBounds(), changed);
        picture.Redraw(changed);
        manager.Invalidate(false, TRect());
    }
}

// A fill over the whole face layer, alternately clearing and restoring its alpha, with the redraw.
void BM_FillWholeFaceLayer(benchmark::State& state) {
    Road road;
    GMDefineFaceScene* panel = road.app.defineFaceScene;
    panel->fillButton->SetOn(true);
    auto* fill = dynamic_cast<FillTool*>(
        TypeManager<long, ToolInterface>::Instance()->Lookup(FillTool::GetClassType()));
    fill->fClip = TRect();
    // Opaque everywhere first (clear), so the flood covers the layer.
    panel->OnClear(0);
    const long full = road.AlphaSum(kFacePhotoLayer);
    fill->fFillValue = 0;
    road.Mouse(panel, kEventMouseDown);
    road.Mouse(panel, kEventMouseUp);
    if (full != 220L * 280 * 255 || road.AlphaSum(kFacePhotoLayer) != 0) {
        state.SkipWithError("the fill did not cover the face layer");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        value ^= 0xFF000000u;
        fill->fFillValue = value;
        road.Mouse(panel, kEventMouseDown);
        road.Mouse(panel, kEventMouseUp);
        benchmark::DoNotOptimize(road.Redraw(panel));
    }
    state.counters["px"] = 220.0 * 280;
}

// Mask neck's Next: the recomposition over white and the lip cut. Entering again is not timed.
void BM_MaskNeckNext(benchmark::State& state) {
    Road road;
    road.app.defineFaceScene->OnNext(0);
    road.Idle();
    GMMaskNeckScene* neck = road.app.maskNeckScene;
    neck->OnNext(0);
    road.Idle();
    if (road.menu->facePicture->GetLayerManager()
            .FindLayerById(kFaceLipAreaLayer)
            ->GetDrawBuffer()
            ->GetBounds()
            .width != 124) {
        state.SkipWithError("no lip area was cut");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        road.app.defineLipsScene->Kill();
        neck->EnterWithFace(road.menu->facePicture, true, false);
        state.ResumeTiming();
        neck->OnNext(0);
    }
}

} // namespace

BENCHMARK(BM_DefineFaceStrokeFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefineLipsStrokeFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitStrokeOnPlainLayer)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillWholeFaceLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskNeckNext)->Unit(benchmark::kMicrosecond);

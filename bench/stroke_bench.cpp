// One brush stroke frame on the twelve-layer face picture, end to end: the mouse move through the
// scene, the picture element and the tool event handler, the mask tool's stamps along the path,
// then the stage's redraw of the element: the recomposition of the changed area, the zoomed copy,
// the conversion to the screen format and the copy to the stage buffer. The last benchmark runs
// the same frame on a real stage on the headless screen: its Refresh and the present included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/display/stage_window.h"
#include "host/headless/headless.h"
#include "host/headless/headless_screen.h"
#include "host/screen.h"
#include "picturekit/brushes.h"
#include "picturekit/mask_tool.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/picture.h"
#include "picturekit/rect_utils.h"
#include "picturekit/tool_handler.h"

namespace {

using benchsupport::BenchApp;
using benchsupport::FrameStage;
using benchsupport::Row;

constexpr int32_t kW = 640, kH = 480;
constexpr long kMaskLayer = 11;
constexpr long kBrushCode = long(FourCC("MBru"));

// Pictures made from here on own a tool event handler, as in the program.
const bool kHandlerInstalled = (InstallToolEventHandler(), true);

// A soft disc of diameter d: opaque inside, fading over its outer quarter.
GBuffer* Disc(int32_t d) {
    auto* b = new GBuffer(TRect(0, 0, d, d), 32);
    b->BeginDraw();
    const double r = d / 2.0;
    for (int32_t y = 0; y < d; ++y)
        for (int32_t x = 0; x < d; ++x) {
            double t = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            double a = t < 0.75 ? 1.0 : t > 1.0 ? 0.0 : (1.0 - t) * 4.0;
            Row(*b, y)[x] = uint32_t(a * 255.0) << 24;
        }
    b->EndDraw();
    return b;
}

// The face picture: a copy-mode photograph and eleven "over" layers, each holding a feathered
// ellipse of its own colour somewhere over the face.
struct Face {
    GMPicture picture{TRect(0, 0, kW, kH)};

    Face() {
        LayerManager& m = picture.GetLayerManager();
        for (int32_t i = 0; i < 12; ++i) {
            auto* layer = new GMBufferLayer(&m, "face", 10 + i, i == 0 ? kBlendCopy : kBlendOver, true);
            layer->SetDepth(i);
            GBuffer b(TRect(0, 0, kW, kH), 32);
            b.BeginDraw();
            const double cx = 320 + 40 * std::sin(i), cy = 240 + 30 * std::cos(i);
            const double rx = 60 + 13 * i, ry = 80 + 9 * i;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    uint32_t rgb = uint32_t(x * 37 + y * 11 + i * 5000) & 0xFFFFFF;
                    double e = std::hypot((x - cx) / rx, (y - cy) / ry);
                    double a = i == 0 ? 1.0 : e < 0.9 ? 1.0 : e > 1.0 ? 0.0 : (1.0 - e) * 10.0;
                    Row(b, y)[x] = uint32_t(a * 255.0) << 24 | rgb;
                }
            b.EndDraw();
            layer->SetBuffer(&b);
            m.AddLayer(layer);
        }
        m.Invalidate(false, TRect());
    }
};

// The mask tool set on the face picture's mask layer with a disc brush, and the drag's path.
struct Rig {
    Face face;
    LayerManager& manager = face.picture.GetLayerManager();
    MaskTool tool;
    TPoint p{200, 240};
    int32_t step, dir = 1;

    Rig(int zoom, int32_t brushSize) : step(8 / zoom) { // a fast drag: 8 stage pixels a frame
        BrushRegistry::Instance()->Register(kBrushCode, new BufferBrush(Disc(brushSize)));
        tool.SetLayerManager(&manager);
        tool.SetLayerId(kMaskLayer);
        tool.SetBrush(kBrushCode);
    }
    ~Rig() { BrushRegistry::DeleteInstance(); }

    TPoint Next() {
        if (p.x > 440 || p.x < 200)
            dir = -dir;
        p.x += dir * step;
        p.y = 240 + int32_t(60 * std::sin(p.x / 40.0));
        return p;
    }
    // Recomposes what the stamps changed; the changed area comes back.
    TRect Recompose() {
        TRect changed;
        manager.GetChangedBounds(changed);
        ClipRectToBounds(face.picture.GetBounds(), changed);
        face.picture.Redraw(changed);
        manager.Invalidate(false, TRect());
        return changed;
    }
};

// The face picture in the program's picture element, filling the 640 x 480 stage, at a zoom.
struct ElementRig {
    // The program's screen: 5-6-5 pixels, element buffers on display surfaces.
    ScopedScreenFormat format{2, true, true};
    FrameStage stage;
    TSceneStage* previous = SetSceneStage(&stage);
    Rig rig;
    TScene* scene = new TScene(TRect(0, 0, kW, kH));
    GMMutablePicture* element = new GMMutablePicture(TRect(0, 0, kW, kH), k_Opaque | k_WantsNotify, scene, 0);
    GMPictureController* controller = new GMPictureController(&rig.face.picture, element);
    TBuffer screen;
    TPoint at{200, 240}; // the drag, in stage pixels
    int dir = 1;

    ElementRig(float zoom, int32_t brushSize) : rig(1, brushSize) {
        screen.Create(kW, kH);
        element->SetToolEventHandler(&rig.face.picture.GetToolEventHandler());
        element->SetZoom(zoom);
        controller->SetTool(&rig.tool);
        element->Show();
        Redraw();
    }
    ~ElementRig() {
        controller->SetTool(nullptr);
        delete controller;
        delete scene; // and the element with it
        SetSceneStage(previous);
    }
    void Mouse(long type) {
        TEvent event;
        event.Set(type, at.x, at.y, 0, 0);
        scene->HandleEvent(&event);
    }
    // A fast drag: 8 stage pixels a frame, whatever the zoom.
    void Step() {
        if (at.x > 440 || at.x < 200)
            dir = -dir;
        at.x += dir * 8;
        at.y = 240 + int32_t(60 * std::sin(at.x / 40.0));
    }
    // The stage's part: the element draws what was invalidated into the stage buffer.
    TRect Redraw() {
        TRect r = stage.dirty;
        stage.dirty = TRect();
        ClipRectToBounds(TRect(0, 0, kW, kH), r);
        element->Draw(&screen, r.x, r.y, r, stage.GetBackgroundPixel());
        return r;
    }
};

void BM_StrokeFrame(benchmark::State& state) {
    ElementRig e(float(state.range(0)), int32_t(state.range(1)));
    e.Mouse(kEventMouseDown);
    double area = 0;
    for (auto _ : state) {
        e.Step();
        e.Mouse(kEventMouseMove);
        TRect r = e.Redraw();
        area += double(r.width) * r.height;
    }
    e.Mouse(kEventMouseUp);
    state.counters["redrawn_px"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

// The element's part alone: recomposing, zooming and converting one brush-sized changed area.
void BM_ElementRedraw(benchmark::State& state) {
    const int zoom = int(state.range(0));
    const int32_t side = int32_t(state.range(1));
    ElementRig e(float(zoom), side);
    // Inside what the element shows at either zoom.
    const TRect changed(60, 50, side, side);
    for (auto _ : state) {
        e.controller->Invalidate(true, changed);
        benchmark::DoNotOptimize(e.Redraw());
    }
    state.counters["redrawn_px"] = double(side * zoom) * side * zoom;
}

// The kit's part alone: the stamps along the path and the recomposition.
void BM_StrokeStampsAndRecompose(benchmark::State& state) {
    Rig rig(int(state.range(0)), int32_t(state.range(1)));
    ToolEvent e;
    e.point = rig.p;
    rig.tool.MouseDown(e);
    for (auto _ : state) {
        e.point = rig.Next();
        rig.tool.MouseMove(e);
        benchmark::DoNotOptimize(rig.Recompose());
    }
}

// The element's frame on a stage of its own on the headless screen: what the element invalidates
// goes to the stage, whose Refresh draws the playing scene there, flips and presents.
struct StageRig {
    BenchApp app;
    TStage* stage = nullptr;
    ElementRig* e = nullptr;

    // The stage and its display device come first; the element's rig then puts its own device in
    // place for the element's buffers and gives the stage's back when it goes.
    StageRig(float zoom, int32_t brushSize) {
        stage = benchsupport::OpenHeadlessStage(&app, TPixel(0, 255, 0));
        e = new ElementRig(zoom, brushSize);
        // The scene draws itself on the stage the program's way.
        ResetStageSceneRoad();
        if (!app.GetSceneList()->FindNode(e->scene))
            app.AddScene(e->scene);
        e->scene->SetState(kScenePlaying);
        Frame(TRect(0, 0, kW, kH));
    }
    ~StageRig() {
        e->scene->ClearState(kScenePlaying);
        app.GetSceneList()->Remove(e->scene);
        delete e;
        delete stage;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
        gApplication = nullptr;
    }
    // The screen shows what the element draws into a buffer of its own (the stage's cursor is off).
    bool ScreenShowsElement() {
        e->element->Draw(&e->screen, 0, 0, TRect(0, 0, kW, kH), e->stage.GetBackgroundPixel());
        e->screen.Lock();
        const auto* bits = static_cast<const uint8_t*>(e->screen.GetBits());
        bool same = true;
        for (int32_t y = 0; y < kH && same; ++y)
            for (int32_t x = 0; x < kW && same; ++x) {
                uint16_t v;
                std::memcpy(&v, bits + y * e->screen.GetRowBytes() + x * 2, 2);
                same = host::ScreenPixel(x, y) == v;
            }
        e->screen.Unlock();
        return same;
    }
    void Frame(TRect dirty) {
        stage->Invalidate(&dirty);
        stage->Refresh();
        host::PresentScreen();
    }
};

void BM_StrokeFrameOnStage(benchmark::State& state) {
    StageRig s(float(state.range(0)), int32_t(state.range(1)));
    ElementRig& e = *s.e;
    if (!s.ScreenShowsElement())
        return state.SkipWithError("the stage's screen differs from the element's own drawing");
    e.Mouse(kEventMouseDown);
    double area = 0;
    for (auto _ : state) {
        e.Step();
        e.Mouse(kEventMouseMove);
        TRect r = e.stage.dirty;
        e.stage.dirty = TRect();
        ClipRectToBounds(TRect(0, 0, kW, kH), r);
        s.Frame(r);
        area += double(r.width) * r.height;
    }
    e.Mouse(kEventMouseUp);
    state.counters["redrawn_px"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_StrokeFrameOnStage)
    ->ArgsProduct({{1, 4}, {9, 21, 41}})
    ->ArgNames({"zoom", "brush"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeFrame)
    ->ArgsProduct({{1, 4}, {9, 21, 41}})
    ->ArgNames({"zoom", "brush"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ElementRedraw)
    ->ArgsProduct({{1, 4}, {9, 21, 41}})
    ->ArgNames({"zoom", "brush"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeStampsAndRecompose)
    ->ArgsProduct({{1, 4}, {9, 21, 41}})
    ->ArgNames({"zoom", "brush"})
    ->Unit(benchmark::kMicrosecond);

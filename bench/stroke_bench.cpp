// One brush stroke frame on the twelve-layer face picture: the mouse move through the tool event
// handler, the mask tool's stamps along the path, the recomposition of the changed area, then the
// zoomed copy and the conversion of that area to the screen format that the picture element will
// do (stood in for here by the kit's stretch copy and GetImageData).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "picturekit/brushes.h"
#include "picturekit/mask_tool.h"
#include "picturekit/picture.h"
#include "picturekit/rect_utils.h"
#include "picturekit/tool_handler.h"

namespace {

constexpr int32_t kW = 640, kH = 480;
constexpr long kMaskLayer = 11;
constexpr long kBrushCode = long(FourCC("MBru"));

uint32_t* Row(GBuffer& b, int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b.GetBits()) + int64_t(y) * b.GetRowBytes());
}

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

void BM_StrokeFrame(benchmark::State& state) {
    const int zoom = int(state.range(0));
    Rig rig(zoom, int32_t(state.range(1)));
    VistrelToolEventHandler handler;
    handler.SetTool(&rig.tool);
    const TRect element(0, 0, kW, kH);
    // The element's zoomed pixels and the screen-format rows of the changed area.
    GBuffer zoomed(TRect(0, 0, kW, kH), 32);
    std::vector<uint16_t> screen(size_t(kW) * kH);
    handler.HandleNotify(101, rig.p, true, &element);
    for (auto _ : state) {
        handler.HandleNotify(103, rig.Next(), true, &element);
        TRect changed = rig.Recompose();
        TRect at(0, 0, std::min(changed.width * zoom, kW), std::min(changed.height * zoom, kH));
        rig.face.picture.GetBuffer()->CopyTo(zoomed, changed,
                                             TRect(0, 0, changed.width * zoom, changed.height * zoom), 0);
        zoomed.GetImageData(screen.data(), long(at.width) * 2, &at);
        benchmark::DoNotOptimize(screen.data());
    }
    handler.HandleNotify(102, rig.p, true, &element);
    state.counters["stamps"] = double(std::abs(rig.step) + 1);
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

} // namespace

BENCHMARK(BM_StrokeFrame)
    ->ArgsProduct({{1, 4}, {9, 21, 41}})
    ->ArgNames({"zoom", "brush"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeStampsAndRecompose)
    ->ArgsProduct({{1, 4}, {9, 21, 41}})
    ->ArgNames({"zoom", "brush"})
    ->Unit(benchmark::kMicrosecond);

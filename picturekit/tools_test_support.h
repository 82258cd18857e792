// Fixtures shared by the tool tests: a layer manager with buffer layers and a registry of brushes
// made in test code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picturekit/brushes.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/test_pixels.h"
#include "picturekit/tools.h"

namespace tooltest {

// A w x h 32-bit picture of one value.
inline GBuffer* Solid(int32_t w, int32_t h, uint32_t v) {
    auto* b = new GBuffer(TRect(0, 0, w, h), 32);
    kittest::Paint(*b, [v](int32_t, int32_t) { return v; });
    return b;
}

// A manager whose layers are buffer layers made from solid pictures.
struct LayersFixture : ::testing::Test {
    LayerManager manager;

    GMBufferLayer* AddLayer(long id, long depth, int32_t w, int32_t h, uint32_t v, TPoint at = {}) {
        auto* layer = new GMBufferLayer(&manager, "layer", id, kBlendOver, true);
        layer->SetDepth(depth);
        GBuffer* b = Solid(w, h, v);
        layer->SetBuffer(b);
        delete b;
        layer->SetPosition(at);
        manager.AddLayer(layer);
        return layer;
    }
    GBuffer& BufferOf(long id) { return *manager.FindLayerById(id)->GetDrawBuffer(); }
    uint32_t Pixel(long id, int32_t x, int32_t y) { return kittest::Get(BufferOf(id), x, y); }
    // Clears the layers' changed marks.
    void ClearChanges() { manager.Invalidate(false, TRect()); }
    TRect ChangedOf(long id) { return manager.FindLayerById(id)->ChangedRect(); }
};

// Registers a brush under code for the test's lifetime of the registry.
inline void RegisterBrush(long code, GBuffer* picture) {
    BrushRegistry::Instance()->Register(code, new BufferBrush(picture));
}

// A tool that records the calls it receives.
struct RecordingTool : ToolInterface {
    std::vector<std::string> calls;
    std::vector<TPoint> points;
    void MouseDown(ToolEvent& e) override { Note("down", e); }
    void MouseUp(ToolEvent& e) override { Note("up", e); }
    void MouseMove(ToolEvent& e) override { Note("move", e); }
    void Activate() override { calls.push_back("activate"); }
    void Deactivate() override { calls.push_back("deactivate"); }
    void MouseEnter(ToolEvent&) override { calls.push_back("enter"); }
    void MouseLeave(ToolEvent&) override { calls.push_back("leave"); }
    long GetType() override { return long(FourCC("test")); }
    void Note(const char* what, const ToolEvent& e) {
        calls.push_back(what);
        points.push_back(e.point);
    }
};

} // namespace tooltest

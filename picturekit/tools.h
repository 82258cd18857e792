// The shared tool bases: a tool bound to one layer, a tool bound to a set of candidate layers, the
// do-nothing tool that stands in when none is set, and the tool registry.
#pragma once

#include <set>
#include <utility>

#include "engine/core/fourcc.h"
#include "picturekit/tool_interface.h"
#include "picturekit/type_manager.h"

class GMBufferLayer;
class LayerManager;

// The tool registry, keyed by tool code; it owns the tools.
using ToolRegistry = TypeManager<long, ToolInterface>;

// The tool codes.
constexpr long kMoveToolType = long(FourCC("move"));
constexpr long kBrushToolType = long(FourCC("draw"));
constexpr long kMaskToolType = long(FourCC("mask"));
constexpr long kDropperToolType = long(FourCC("drop"));
constexpr long kFillToolType = long(FourCC("fill"));
constexpr long kSelectionToolType = long(FourCC("selt"));
constexpr long kNullToolType = long(FourCC("null"));

// x inside when bounds.x <= x and x - bounds.x < width, likewise y.
inline bool PointInBounds(const TRect& b, const TPoint& p) {
    return b.x <= p.x && int64_t(p.x) - b.x < b.width && b.y <= p.y && int64_t(p.y) - b.y < b.height;
}

// The buffer layer with that id in manager, or null (no manager, no such layer, another kind).
GMBufferLayer* FindBufferLayer(LayerManager* manager, long id);

class LayerTool : public ToolInterface {
public:
    virtual void SetLayerId(long id) { fLayerId = id; }
    virtual long GetLayerId() { return fLayerId; }
    virtual void SetLayerIdAndHold(long id) {
        fLayerId = id;
        fHold = true;
    }
    virtual void ClearHold() { fHold = false; }
    virtual long GetReserved() { return fReserved; }
    // State for the tool's user; the tools themselves never read it.
    virtual bool IsHeld() { return fHold; }
    virtual void SetLayerManager(LayerManager* manager) { fManager = manager; }
    virtual LayerManager* GetLayerManager() { return fManager; }

protected:
    GMBufferLayer* FindLayer() { return FindBufferLayer(fManager, fLayerId); }

    long fLayerId = 0;
    long fReserved = 0;
    bool fHold = false;
    LayerManager* fManager = nullptr;
};

class MultiLayerTool : public ToolInterface {
public:
    using LayerIds = std::set<long>;

    MultiLayerTool(LayerManager* manager, LayerIds ids) : fLayerIds(std::move(ids)), fManager(manager) {}

    virtual void SetLayerIds(LayerIds ids) { fLayerIds = std::move(ids); }
    virtual LayerIds GetLayerIds() { return fLayerIds; }
    virtual void SetLayerManager(LayerManager* manager) { fManager = manager; }
    virtual LayerManager* GetLayerManager() { return fManager; }

protected:
    LayerIds fLayerIds;
    LayerManager* fManager = nullptr;
};

class NullTool : public ToolInterface {
public:
    void MouseDown(ToolEvent&) override {}
    void MouseUp(ToolEvent&) override {}
    void MouseMove(ToolEvent&) override {}
    void Activate() override {}
    void Deactivate() override {}
    void MouseEnter(ToolEvent&) override {}
    void MouseLeave(ToolEvent&) override {}
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kNullToolType; }

    // The one instance, alive for the whole run; it is never registered.
    static NullTool* Instance();
};

// The layers of one picture in depth order: compositing, the area that needs redrawing with its
// update callback, and one step of undo (a copy of one layer, swapped back and forth).
#pragma once

#include <set>

#include "engine/core/base.h"
#include "picturekit/layer.h"

struct LayerDepthLess {
    bool operator()(LayerInterface* a, LayerInterface* b) const { return a->GetDepth() < b->GetDepth(); }
};

// Ascending depth, at most one layer per depth.
using LayerSet = std::set<LayerInterface*, LayerDepthLess>;

class LayerManager : public THeapObject {
public:
    class UpdatedCallback {
    public:
        virtual void Updated(LayerManager* sender) = 0;
        virtual ~UpdatedCallback() = default;
    };

    LayerManager() = default;
    // Deletes the undo copy and every layer (each invalidated over its bounds first).
    virtual ~LayerManager();
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    // Takes the layer into the set unless its depth is taken; marks it changed either way.
    void AddLayer(LayerInterface* layer);
    // Takes the layer out of the set (the caller owns it again) and invalidates its bounds.
    void RemoveLayer(LayerInterface* layer);
    // Layers of the set missing from layers are invalidated and deleted; the set becomes layers.
    void SetLayers(const LayerSet& layers);
    LayerImp* FindLayerById(const long& id);
    LayerImp* FindLayerByDepth(const long& depth);
    LayerSet GetLayersWithState(const long& state);
    LayerSet GetLayers() const { return fLayers; }
    void DrawLayers(GBuffer* dest, const TRect& area, const LayerSet& layers);
    void DrawVisibleLayers(GBuffer* dest, const TRect& area);
    bool HasChangedVisibleLayer();
    TRect& GetChangedBounds(TRect& out);
    // add: marks every layer changed over rect, grows the dirty rectangle and calls back;
    // otherwise clears the marks and the dirty rectangle.
    void Invalidate(bool add, TRect rect);
    // Keeps a copy of layer as the one undo step.
    void SaveUndo(LayerInterface* layer);
    // Swaps the undo copy with its live layer; the swapped layer's id, or 0 when nothing is done.
    long UndoRedo();
    void DeleteLayer(LayerInterface* layer);
    void FlushPendingDeletes();
    UpdatedCallback* SetUpdatedCallback(UpdatedCallback* callback);

    // The fields the picture reaches directly.
    bool fCanUndo = false;
    bool fCanRedo = false;
    bool fModified = false;
    long fCurrentEditId = 0;
    long fPreviousEditId = 0;
    long fNextEditId = 1;

    const TRect& GetDirtyRect() const { return fDirty; }
    LayerImp* GetUndoCopy() const { return fUndoCopy; }

private:
    LayerSet fLayers;
    std::set<LayerInterface*> fPending; // by object, so each queued layer is deleted once
    LayerImp* fUndoCopy = nullptr;
    TRect fDirty;
    UpdatedCallback* fCallback = nullptr;
};

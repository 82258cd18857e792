/*
 * Keeps a depth-ordered set of layers that it owns, draws them in that order and gathers the area
 * that changed. Changes pass through Invalidate, which marks the layers, grows one dirty rectangle
 * and then calls back. Deletion has two stages: layers are queued first and freed in one flush,
 * after the set that compares them by depth has let go of them. The undo copy is owned too, but
 * lives outside the set and changes places with its live layer on an undo or redo.
 */
#include "picturekit/layer_manager.h"

#include "picturekit/gbuffer.h"
#include "picturekit/rect_utils.h"

using picturekit::GrowRect;

namespace {
TRect BoundsOf(LayerInterface* layer) {
    TRect r;
    // A layer that is not a LayerImp has no bounds to ask for and yields the default rectangle.
    if (auto* imp = dynamic_cast<LayerImp*>(layer))
        imp->GetBounds(r);
    return r;
}
} // namespace

LayerManager::~LayerManager() {
    delete fUndoCopy;
    fUndoCopy = nullptr;
    // The walk is over a copy, so a callback that changes the set cannot invalidate the iterator.
    LayerSet layers = fLayers;
    for (LayerInterface* layer : layers) {
        Invalidate(true, BoundsOf(layer));
        DeleteLayer(layer);
    }
    // Emptied before the flush, so no freed layer stays in a set whose lookups read its depth.
    fLayers.clear();
    FlushPendingDeletes();
}

void LayerManager::AddLayer(LayerInterface* layer) {
    if (!layer)
        return;
    fLayers.insert(layer);
    layer->SetChanged(true, BoundsOf(layer), false);
}

void LayerManager::RemoveLayer(LayerInterface* layer) {
    if (!layer)
        return;
    auto it = fLayers.find(layer);
    // Only this object leaves the set; another layer at its depth stays.
    if (it == fLayers.end() || *it != layer)
        return;
    fLayers.erase(it);
    // The layer is already out of the set, so Invalidate marks only the others.
    Invalidate(true, BoundsOf(layer));
}

void LayerManager::SetLayers(const LayerSet& layers) {
    LayerSet current = fLayers;
    for (LayerInterface* layer : current) {
        auto it = layers.find(layer);
        if (it == layers.end() || *it != layer) {
            Invalidate(true, BoundsOf(layer));
            DeleteLayer(layer);
        }
    }
    // The new set is in place before the flush, so a dropped layer is no longer a member when it
    // is freed. Layers new to the set are not marked changed here.
    fLayers = layers;
    FlushPendingDeletes();
}

LayerImp* LayerManager::FindLayerById(const long& id) {
    for (LayerInterface* layer : fLayers)
        if (layer->GetId() == id)
            return dynamic_cast<LayerImp*>(layer);
    return nullptr;
}

LayerImp* LayerManager::FindLayerByDepth(const long& depth) {
    for (LayerInterface* layer : fLayers)
        if (layer->GetDepth() == depth)
            return dynamic_cast<LayerImp*>(layer);
    return nullptr;
}

LayerSet LayerManager::GetLayersWithState(const long& state) {
    LayerSet out;
    for (LayerInterface* layer : fLayers) {
        auto* imp = dynamic_cast<LayerImp*>(layer);
        if (imp && imp->HasState(state))
            out.insert(layer);
    }
    return out;
}

void LayerManager::DrawLayers(GBuffer* dest, const TRect& area, const LayerSet& layers) {
    if (!dest)
        return;
    GBufferDrawScope draw(dest);
    for (LayerInterface* layer : layers)
        layer->Draw(dest, area);
}

void LayerManager::DrawVisibleLayers(GBuffer* dest, const TRect& area) {
    DrawLayers(dest, area, GetLayersWithState(kLayerVisible));
}

bool LayerManager::HasChangedVisibleLayer() {
    for (LayerInterface* layer : fLayers)
        if (layer->IsVisible() && layer->IsChanged())
            return true;
    return false;
}

TRect& LayerManager::GetChangedBounds(TRect& out) {
    out.Set(0, 0, 0, 0);
    for (LayerInterface* layer : fLayers) {
        auto* imp = dynamic_cast<LayerImp*>(layer);
        if (imp && imp->IsChanged()) {
            TRect r;
            GrowRect(out, imp->GetChangedBounds(r));
        }
    }
    // The dirty rectangle covers what no layer reports any more, such as the place of a removed
    // layer.
    GrowRect(out, fDirty);
    return out;
}

void LayerManager::Invalidate(bool add, TRect rect) {
    for (LayerInterface* layer : fLayers)
        layer->SetChanged(add, rect, false);
    if (!add) {
        fDirty.Set(0, 0, 0, 0);
        return;
    }
    GrowRect(fDirty, rect);
    // Called last, so the callback already sees the new marks and the grown rectangle.
    if (fCallback)
        fCallback->Updated(this);
}

void LayerManager::SaveUndo(LayerInterface* layer) {
    if (!layer)
        return;
    delete fUndoCopy;
    fUndoCopy = nullptr;
    LayerInterface* copy = layer->Clone();
    fUndoCopy = dynamic_cast<LayerImp*>(copy);
    // A clone of another type cannot serve as the undo copy, so it is freed.
    if (copy && !fUndoCopy)
        delete copy;
    // Each save takes a fresh id: from 0 a save gives 1, undo swaps back to 0, and the next save
    // gives 2, not 1.
    fPreviousEditId = fCurrentEditId;
    fCurrentEditId = fNextEditId;
    ++fNextEditId;
    fCanUndo = true;
    fCanRedo = false;
    fModified = true;
}

long LayerManager::UndoRedo() {
    if ((!fCanUndo && !fCanRedo) || !fUndoCopy)
        return 0;
    const long id = fUndoCopy->GetId();
    LayerImp* live = FindLayerById(id);
    if (!live)
        return 0;
    // The copy must take a free depth slot once live has left; otherwise nothing is swapped.
    auto holder = fLayers.find(fUndoCopy);
    if (holder != fLayers.end() && *holder != live)
        return 0;
    // Live leaves first: while it holds the slot, AddLayer would refuse a copy of the same depth.
    RemoveLayer(live);
    AddLayer(fUndoCopy);
    TRect u, liveBounds;
    fUndoCopy->GetBounds(u);
    GrowRect(u, live->GetBounds(liveBounds));
    // Old and new place are joined, so a moved layer is redrawn at both.
    Invalidate(true, u);
    fUndoCopy->ResetAccumulatedRect();
    // Ownership swaps as well: the former live layer is now the copy, and the next call brings it
    // back.
    fUndoCopy = live;
    if (fCanUndo) {
        fCanUndo = false;
        fCanRedo = true;
    } else {
        fCanRedo = false;
        fCanUndo = true;
    }
    std::swap(fCurrentEditId, fPreviousEditId);
    return id;
}

void LayerManager::DeleteLayer(LayerInterface* layer) {
    if (layer)
        fPending.insert(layer);
}

void LayerManager::FlushPendingDeletes() {
    // The queue is swapped out first, so a layer queued while others are being freed waits for the
    // next flush and does not disturb this walk.
    std::set<LayerInterface*> pending;
    pending.swap(fPending);
    for (LayerInterface* layer : pending) {
        // A queued layer still in the set or kept as the undo copy is let go there first.
        auto it = fLayers.find(layer);
        if (it != fLayers.end() && *it == layer)
            fLayers.erase(it);
        if (layer == fUndoCopy)
            fUndoCopy = nullptr;
        delete layer;
    }
}

LayerManager::UpdatedCallback* LayerManager::SetUpdatedCallback(UpdatedCallback* callback) {
    UpdatedCallback* previous = fCallback;
    fCallback = callback;
    return previous;
}

/*
 * Lets the pointer pick one of the tool's layers and drag it. MouseDown finds the hit layer, saves
 * undo, selects it and starts the drag; MouseMove then moves it by id until the drag ends.
 */
#include "picturekit/selection_tool.h"

#include "engine/core/debug.h"
#include "picturekit/layer_manager.h"
#include "picturekit/move_tool.h"

void SelectionTool::MouseDown(ToolEvent& event) {
    if (!fManager)
        return;
    const LayerIds ids = fLayerIds;
    // Starting at -1 lets depth 0 win. Between equal depths the layer listed first is kept, since
    // a later one must be strictly higher.
    long bestDepth = -1;
    GMBufferLayer* best = nullptr;
    for (long id : ids) {
        GMBufferLayer* layer = FindBufferLayer(fManager, id);
        if (!layer || layer->GetDepth() <= bestDepth)
            continue;
        TRect bounds;
        if (PointInBounds(layer->GetBounds(bounds), event.point)) {
            bestDepth = layer->GetDepth();
            best = layer;
        }
    }
    if (!best) {
        for (long id : ids)
            if (LayerImp* layer = fManager->FindLayerById(id); layer && layer->IsSelected())
                layer->Deselect();
        return;
    }
    // Undo is saved before the selection and the drag change anything.
    fManager->SaveUndo(best);
    SelectLayer(best->GetId());
    fDragging = true;
    fSelectedId = best->GetId();
    fLast = event.point;
    TRect bounds;
    fManager->Invalidate(true, best->GetBounds(bounds));
}

void SelectionTool::MouseMove(ToolEvent& event) {
    if (!fDragging || !fManager)
        return;
    // The layer is looked up again on each move, because it may have gone since the press; the
    // drag then ends.
    LayerImp* layer = fManager->FindLayerById(fSelectedId);
    if (!layer) {
        fDragging = false;
        return;
    }
    DragLayerBy(layer, fLast, event.point);
}

void SelectionTool::SelectLayer(long id) {
    if (!fManager)
        return;
    LayerImp* chosen = fManager->FindLayerById(id);
    // An unknown id returns before anything is deselected, so the present selection survives.
    if (!chosen)
        return;
    chosen->Select();
    DebugPrintf("selected layer %d", int(id));
    for (long other : fLayerIds) {
        LayerImp* layer = fManager->FindLayerById(other);
        if (layer && layer != chosen && layer->IsSelected())
            layer->Deselect();
    }
}

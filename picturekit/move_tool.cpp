/*
 * Drags a layer by adding each pointer step to its current position, after the press has saved one
 * undo copy.
 */
#include "picturekit/move_tool.h"

#include "picturekit/layer_manager.h"

void DragLayerBy(LayerImp* layer, TPoint& last, const TPoint& now) {
    if (layer) {
        TPoint position;
        layer->GetPosition(position);
        layer->SetPosition(TPoint{position.x + now.x - last.x, position.y + now.y - last.y});
    }
    last = now;
}

void MoveTool::MouseDown(ToolEvent& event) {
    GMBufferLayer* layer = FindLayer();
    if (!layer)
        return;
    fManager->SaveUndo(layer); // the whole drag is one undo step
    fLast = event.point;
    fDragging = true;
}

void MoveTool::MouseMove(ToolEvent& event) {
    if (!fDragging)
        return;
    // Looked up on every move, since the layer may be gone by now; the drag then ends until a new
    // press.
    GMBufferLayer* layer = FindLayer();
    if (!layer) {
        fDragging = false;
        return;
    }
    DragLayerBy(layer, fLast, event.point);
}

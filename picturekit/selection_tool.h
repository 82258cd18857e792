// The selection tool: a press selects the topmost candidate layer under the pointer and drags it;
// a press over none deselects every candidate.
#pragma once

#include "picturekit/tools.h"

class SelectionTool : public MultiLayerTool {
public:
    SelectionTool(LayerManager* manager, LayerIds ids, long selectionLayerId)
        : MultiLayerTool(manager, std::move(ids)), fSelectionLayerId(selectionLayerId) {}

    void MouseDown(ToolEvent& event) override;
    void MouseUp(ToolEvent&) override { fDragging = false; }
    void MouseMove(ToolEvent& event) override;
    // The selection-marking layer kind does not exist in this kit, so there is nothing to show.
    void Activate() override {}
    void Deactivate() override { fDragging = false; }
    void MouseEnter(ToolEvent&) override {}
    void MouseLeave(ToolEvent&) override {}
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kSelectionToolType; }

    virtual void SetSelectionLayerId(long id) { fSelectionLayerId = id; }
    virtual long GetSelectionLayerId() { return fSelectionLayerId; }
    // Selects the layer with id and deselects every other candidate.
    virtual void SelectLayer(long id);

    bool IsDragging() const { return fDragging; }
    long GetSelectedLayerId() const { return fSelectedId; }

private:
    TPoint fLast;
    bool fDragging = false;
    long fSelectedId = 0;
    long fSelectionLayerId = 0;
};

// The move tool: a drag moves the tool's layer by whole pixels.
#pragma once

#include "picturekit/tools.h"

class MoveTool : public LayerTool {
public:
    void MouseDown(ToolEvent& event) override;
    void MouseUp(ToolEvent&) override { fDragging = false; }
    void MouseMove(ToolEvent& event) override;
    void Activate() override {}
    void Deactivate() override { fDragging = false; }
    void MouseEnter(ToolEvent&) override {}
    void MouseLeave(ToolEvent&) override {}
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kMoveToolType; }

    // A word for the tool's user; the tool never reads it.
    virtual void SetUserWord(long word) { fUserWord = word; }
    virtual long GetUserWord() { return fUserWord; }

    bool IsDragging() const { return fDragging; }

private:
    TPoint fLast;
    bool fDragging = false;
    long fUserWord = 0;
};

class LayerImp;

// Moves layer by the pointer's travel from last to now; last becomes now.
void DragLayerBy(LayerImp* layer, TPoint& last, const TPoint& now);

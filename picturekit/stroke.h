// The stroke logic shared by the painting tools: one stamp where the button goes down, then a
// stamp at every point of the line from the previous pointer position on each move.
#pragma once

#include "engine/core/base.h"
#include "picturekit/line_walk.h"
#include "picturekit/tools.h"

class GBuffer;

class DrawTool : public LayerTool {
public:
    void MouseDown(ToolEvent& event) override;
    void MouseUp(ToolEvent& event) override;
    void MouseMove(ToolEvent& event) override;
    void Activate() override {}
    void Deactivate() override;
    void MouseEnter(ToolEvent&) override {}
    void MouseLeave(ToolEvent&) override {}

    virtual void SetBrush(long code) { fBrush = code; }
    virtual long GetBrush() { return fBrush; }
    // Stamps the brush centred on a layer-local point; a stamp wholly off the layer, or without a
    // layer or a brush with pixels, changes nothing.
    virtual void StampAt(const TPoint& p);

    bool IsDrawing() const { return fDrawing; }

protected:
    // What a stamp does to the layer buffer over stamp, with the brush's matching brushRect (both
    // already clipped, equal in size).
    virtual void ApplyStamp(GBuffer* layerBuffer, GBuffer* brush, const TRect& brushRect, const TRect& stamp,
                            long brushCode) = 0;

    TPoint fLast;
    bool fDrawing = false;
    long fBrush = 0;
};

// Stamps with its tool at every plotted point; it lives on the stack for one move.
class BufferLineFunction : public LineFunction {
public:
    explicit BufferLineFunction(DrawTool* tool) : fTool(tool) {}
    void Plot(long x, long y) override { fTool->StampAt(TPoint{int32_t(x), int32_t(y)}); }

private:
    DrawTool* fTool;
};

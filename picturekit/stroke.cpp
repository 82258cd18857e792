/*
 * Turns a press, moves and a release into brush stamps on the tool's layer. A press saves one undo
 * step and stamps once; a move walks the line from fLast, and BufferLineFunction calls StampAt for
 * each plotted point. StampAt clips and leaves the pixel work to ApplyStamp.
 */
#include "picturekit/stroke.h"

#include "picturekit/brushes.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/rect_utils.h"

void DrawTool::MouseDown(ToolEvent& event) {
    GMBufferLayer* layer = FindLayer();
    if (!layer)
        return;
    // Converts the event's point in place, so fLast is in layer coordinates like the points of
    // later moves.
    layer->PictureToLocal(event.point);
    fLast = event.point;
    fManager->SaveUndo(layer); // the whole stroke is one undo step
    fDrawing = true;
    StampAt(fLast);
}

void DrawTool::MouseMove(ToolEvent& event) {
    if (!fDrawing)
        return;
    GMBufferLayer* layer = FindLayer();
    if (!layer)
        return;
    layer->PictureToLocal(event.point);
    BufferLineFunction line(this);
    line.WalkLine(fLast.x, fLast.y, event.point.x, event.point.y);
    fLast = event.point;
}

void DrawTool::MouseUp(ToolEvent&) {
    fDrawing = false;
}

void DrawTool::Deactivate() {
    fDrawing = false;
}

void DrawTool::StampAt(const TPoint& p) {
    BrushInterface* brush = FindBrush(fBrush);
    GBuffer* picture = brush ? brush->GetBuffer() : nullptr;
    GMBufferLayer* layer = FindLayer();
    GBuffer* target = layer ? layer->GetDrawBuffer() : nullptr;
    if (!picture || !picture->HasStorage() || !target || !target->HasStorage())
        return;
    TRect brushBounds, targetBounds;
    picture->GetBounds(brushBounds);
    target->GetBounds(targetBounds);
    TRect source(0, 0, brushBounds.width, brushBounds.height);
    // Halves round down: a 4-wide brush at x = 10 starts at 8 and covers 8 to 11.
    TRect stamp(p.x - brushBounds.width / 2, p.y - brushBounds.height / 2, brushBounds.width,
                brushBounds.height);
    // Both rectangles are cut together: that brush at x = 0 goes from -2..1 to 0..1, and source
    // then starts at brush column 2.
    ClipRectPair(brushBounds, source, targetBounds, stamp);
    if (!(stamp.x + stamp.width > targetBounds.x && stamp.x < targetBounds.x + targetBounds.width &&
          stamp.y + stamp.height > targetBounds.y && stamp.y < targetBounds.y + targetBounds.height))
        return;
    ApplyStamp(target, picture, source, stamp, fBrush);
    // The layer only marks the area; the picture element asks for the redraw after the event.
    layer->SetChanged(true, stamp, false);
}

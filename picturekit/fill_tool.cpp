/*
 * A press turns the event's point into layer coordinates, in place, and makes it the seed of a
 * boundary fill over the clip or, when the clip is empty, over the whole buffer.
 */
#include "picturekit/fill_tool.h"

#include "picturekit/filters.h"
#include "picturekit/layer_manager.h"
#include "picturekit/rect_utils.h"

void FillTool::MouseDown(ToolEvent& event) {
    GMBufferLayer* layer = FindLayer();
    GBuffer* buffer = layer ? layer->GetBuffer() : nullptr;
    if (!buffer || !buffer->HasStorage())
        return;
    layer->PictureToLocal(event.point);
    // Comes before Apply, which overwrites the pixels in place.
    fManager->SaveUndo(layer);
    GBoundaryFillFilter fill;
    fill.fMask = fChannelMask;
    fill.fColor = fFillValue;
    fill.fReserved1 = fReserved1;
    fill.fReserved2 = fReserved2;
    fill.fSeedX = event.point.x;
    fill.fSeedY = event.point.y;
    TRect area;
    if (picturekit::IsEmptyRect(fClip))
        buffer->GetBounds(area);
    else
        area = fClip;
    fill.Apply(buffer, area);
    layer->MarkModified();
    // The whole area is reported, not only the pixels that changed.
    layer->SetChanged(true, area, false);
}

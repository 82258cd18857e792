#include "picturekit/brush_tool.h"

#include "picturekit/filters.h"

namespace {
constexpr uint32_t kNothingWritten = 0xFFFFFFFF;
}

uint32_t BrushTool::GetColorWritten(long code) const {
    auto it = fWritten.find(code);
    return it == fWritten.end() ? kNothingWritten : it->second.color;
}

void BrushTool::ApplyStamp(GBuffer* layerBuffer, GBuffer* brush, const TRect& brushRect, const TRect& stamp,
                           long brushCode) {
    auto it = fWritten.find(brushCode);
    const uint32_t written =
        it != fWritten.end() && it->second.picture == brush ? it->second.color : kNothingWritten;
    if (fColor != written) {
        // The whole brush takes the colour, so a first stamp cut at an edge leaves no part of the
        // brush in the old colour.
        GFillFilter fill;
        fill.fColor = fColor;
        TRect all;
        brush->GetBounds(all);
        fill.Apply(brush, all);
        fWritten[brushCode] = Written{brush, fColor};
    }
    GBrushAlphaOverlayFilter over;
    over.fBrush = brush;
    over.fBrushRect = brushRect;
    over.Apply(layerBuffer, stamp);
}

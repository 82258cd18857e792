/*
 * Turns each stamp into one alpha mask filter run over the stamp's rectangle, with the brush as
 * mask.
 */
#include "picturekit/mask_tool.h"

#include "picturekit/filters.h"

void MaskTool::ApplyStamp(GBuffer* layerBuffer, GBuffer* brush, const TRect& brushRect, const TRect& stamp,
                          long) {
    GAlphaMaskFilter mask;
    mask.fMask = brush;
    mask.fMaskRect = brushRect;
    mask.fInvert = fInvert;
    mask.Apply(layerBuffer, stamp);
}

// The mask tool: each stamp adds opacity through the brush, or takes it away when inverted.
#pragma once

#include "picturekit/stroke.h"

class MaskTool : public DrawTool {
public:
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kMaskToolType; }

    // False: stamps raise the layer's alpha; true: they lower it. Set directly by the tool's user.
    bool fInvert = false;

protected:
    void ApplyStamp(GBuffer* layerBuffer, GBuffer* brush, const TRect& brushRect, const TRect& stamp,
                    long brushCode) override;
};

// The brush tool: each stamp lays the brush over the layer in the tool's colour.
#pragma once

#include <cstdint>
#include <map>

#include "picturekit/stroke.h"

class BrushTool : public DrawTool {
public:
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kBrushToolType; }

    // Only red, green and blue are used.
    virtual void SetColor(unsigned long argb) { fColor = uint32_t(argb); }
    virtual unsigned long GetColor() { return fColor; }
    // The colour last written into the brush under code; 0xFFFFFFFF when none was.
    uint32_t GetColorWritten(long code) const;

protected:
    void ApplyStamp(GBuffer* layerBuffer, GBuffer* brush, const TRect& brushRect, const TRect& stamp,
                    long brushCode) override;

private:
    struct Written {
        GBuffer* picture;
        uint32_t color;
    };

    uint32_t fColor = 0;
    // Kept per brush code, so that going back to another brush size recolours that brush too;
    // the picture tells a brush registered again under the same code.
    std::map<long, Written> fWritten;
};

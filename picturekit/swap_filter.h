// Reverses the byte order of every pixel: 0xAARRGGBB becomes 0xBBGGRRAA. The inkjet road hands
// the printer the picture in the byte order the other side reads.
#pragma once

#include "picturekit/filters.h"

class GSwapFilter : public FilterInterface {
public:
    // Each pixel of area in dest becomes the source pixel at the same offset from fSourceRect's
    // origin, bytes reversed. Nothing is drawn unless both buffers are 32-bit and area lies inside
    // dest and its size, placed at fSourceRect's origin, inside the source.
    void Apply(GBuffer* dest, const TRect& area) override;

    GBuffer* fSource = nullptr;
    TRect fSourceRect;
};

// What a scene asks of the graphics it stacks, draws and hit-tests. The graphic element derives
// from this; a scene files a medium into its VISIBLE list only when it is one.
#pragma once

#include "engine/core/medium.h"
#include "engine/display/pixel.h"

class TBuffer;

class TGraphicMedium : public TMedium {
public:
    using TMedium::TMedium;
    ~TGraphicMedium() override = default;

    // Position and size in the owner scene's coordinates.
    virtual void GetBounds(TRect& out) const = 0;
    // The name of one of the stage's cursors, or null for none.
    virtual const char* GetCursor() const = 0;
    // Whether (x, y), in the owner scene's coordinates, hits the graphic; key is transparent.
    virtual bool HitTest(long x, long y, const TPixel& key) = 0;
    // Copies src (in the graphic's own coordinates) to dest at (dx, dy).
    virtual void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) = 0;
};

// The graphic behind a medium of a VISIBLE list, or null when it is none.
inline TGraphicMedium* AsGraphic(TMedium* medium) {
    return dynamic_cast<TGraphicMedium*>(medium);
}

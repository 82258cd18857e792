#include "app/color_swatch.h"

#include "engine/display/canvas.h"
#include "engine/display/pixel.h"

GMColorSwatch::GMColorSwatch(long width, long height, long x, long y, long flags, TScene* scene, long tag)
    : VLCanvas(width, height, x, y, flags | k_Opaque, scene, tag) {}

bool GMColorSwatch::IsType(uint32_t tag) const {
    return tag == FourCC("GMcs") || VLCanvas::IsType(tag);
}

uint32_t GMColorSwatch::GetTypeTag() const {
    return FourCC("GMcs");
}

void GMColorSwatch::Load() {
    VLCanvas::Load();
    // A canvas that could not be made stays unloaded, and nothing is painted.
    if (IsLoaded())
        SetColor(colour);
}

void GMColorSwatch::SetColor(unsigned long value) {
    colour = value;
    SetPenSize(0, kPenNone);
    SetFillColor(TPixel(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)));
    SetFillMode(kFillSolid);
    // Loading paints the stored colour.
    if (!IsLoaded()) {
        Load();
        return;
    }
    DrawRectangle(0, 0, fBounds.width, fBounds.height);
}

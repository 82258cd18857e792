// A small element showing one flat colour: the colour chosen for eye shadow, blush or lipstick,
// from a catalog item or from the colour dialog.
#pragma once

#include "engine/elements/canvas_element.h"

#include <cstdint>

class GMColorSwatch : public VLCanvas {
public:
    // Copied without colour key: k_Opaque joins the flags.
    GMColorSwatch(long width, long height, long x, long y, long flags, TScene* scene, long tag);
    ~GMColorSwatch() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // The canvas's load, then the stored colour painted again.
    void Load() override;

    // 0x00RRGGBB (the top byte is ignored); stored and painted over the whole canvas, which is
    // loaded first when needed.
    void SetColor(unsigned long colour);
    unsigned long GetColor() const { return colour; }

private:
    unsigned long colour = 0;
};

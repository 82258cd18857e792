// The fill tool: a press floods the connected region around it that differs from the fill value
// in the masked bits.
#pragma once

#include <cstdint>

#include "picturekit/tools.h"

class FillTool : public LayerTool {
public:
    void MouseDown(ToolEvent& event) override;
    void MouseUp(ToolEvent&) override {}
    void MouseMove(ToolEvent&) override {}
    void Activate() override {}
    void Deactivate() override {}
    void MouseEnter(ToolEvent&) override {}
    void MouseLeave(ToolEvent&) override {}
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kFillToolType; }

    // Written directly by the tool's user.
    uint32_t fFillValue = 0;
    uint32_t fChannelMask = 0; // the bits tested and written
    uint32_t fReserved1 = 0;   // handed to the fill filter, which does not act on them
    uint32_t fReserved2 = 0;
    TRect fClip; // layer coordinates; width and height 0: no clip
};

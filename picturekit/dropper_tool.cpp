/*
 * Reads one pixel of the picture's composite for a press, a move while pressed and a release, and
 * passes it to the callback. Sample does all the reading and reports 0 when there is no usable
 * 32-bit composite.
 */
#include "picturekit/dropper_tool.h"

#include <algorithm>

#include "picturekit/picture.h"

void DropperTool::MouseDown(ToolEvent& event) {
    fPressed = true;
    Sample(event.point);
}

void DropperTool::MouseUp(ToolEvent& event) {
    // Cleared before Sample, which derives the final flag from it.
    fPressed = false;
    Sample(event.point);
}

void DropperTool::MouseMove(ToolEvent& event) {
    if (fPressed)
        Sample(event.point);
}

void DropperTool::Sample(const TPoint& p) {
    if (!fPicture || !fCallback)
        return;
    GBuffer* composite = fPicture->GetBuffer();
    uint32_t pixel = 0;
    // The sizes must be positive because clamp needs an upper bound of at least 0.
    if (composite && composite->HasStorage() && composite->GetDepth() == 32 && composite->GetWidth() > 0 &&
        composite->GetHeight() > 0) {
        GBufferLockScope lock(composite);
        if (lock.ok() && composite->GetBits()) {
            // Moves and the release may lie off the picture: the nearest edge pixel answers.
            const long x = std::clamp<long>(p.x, 0, composite->GetWidth() - 1);
            const long y = std::clamp<long>(p.y, 0, composite->GetHeight() - 1);
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(composite->GetBits()) + y * composite->GetRowBytes());
            pixel = row[x];
        }
    }
    fCallback(pixel, !fPressed);
}

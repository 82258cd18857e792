/*
 * Crops a brush's picture to its visible pixels as the brush is built, and finds registered
 * brushes by code.
 */
#include "picturekit/brushes.h"

#include "picturekit/alpha_bounds.h"
#include "picturekit/gbuffer.h"

SmallBufferBrush::SmallBufferBrush(GBuffer* picture) : BufferBrush(picture) {
    TRect visible;
    if (!picture || !picture->HasStorage() || !AlphaBounds(picture, &visible))
        return;
    TRect to(0, 0, visible.width, visible.height);
    auto* cropped = new GBuffer(to, picture->GetDepth());
    if (!cropped || !cropped->HasStorage()) {
        delete cropped;
        return; // short of memory: the uncropped brush still stamps
    }
    // The copy must come before SetBuffer, which deletes picture, the source of the copy.
    picture->CopyTo(*cropped, visible, to, 0);
    SetBuffer(cropped);
}

BrushInterface* FindBrush(long code) {
    BrushRegistry* registry = BrushRegistry::Existing();
    return registry ? registry->Lookup(code) : nullptr;
}

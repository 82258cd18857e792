// What a scene asks of the stage: the cursor level that gates the mouse, the colour key, the
// cursor position and named cursors, and invalidation. The default works on whatever stage the
// application made; tests put their own in its place.
#pragma once

#include "engine/core/base.h"
#include "engine/display/pixel.h"

class TSceneStage {
public:
    virtual ~TSceneStage() = default;

    virtual long GetCursorLevel() = 0;
    // The background pixel, the colour key of transparent copies.
    virtual TPixel GetBackgroundPixel() = 0;
    // Stage coordinates.
    virtual TPoint GetCursorPosition() = 0;
    // A rectangle in stage coordinates to redraw.
    virtual void Invalidate(const TRect& rect) = 0;
    virtual const char* GetDefaultCursorName() = 0;
    // Shows the named cursor of the stage's table; false when the table does not know it.
    virtual bool ShowNamedCursor(const char* name) = 0;
};

// Never null.
TSceneStage* GetSceneStage();
// Null puts the default back. Answers the one it replaces.
TSceneStage* SetSceneStage(TSceneStage* stage);

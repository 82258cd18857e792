// The stage bound to its one top-level window: it makes the window, sizes it, answers its
// creation and paint events, gives it palettes and moves the system cursor with the drawn one.
#pragma once

#include "engine/display/stage.h"

class TWinStage : public TStage {
public:
    TWinStage(const char* name, long flags);
    ~TWinStage() override;

    bool IsType(uint32_t code) override;
    void SetPalette(TPalette* palette) override;
    void OpenWindow() override;
    void HandleWindowEvent(TEvent* event) override;
    void SetSecondPalette(TPalette* palette) override;
    void SetCursorPos(long x, long y) override;
};

// The stage as start-up makes it; null when it or its window cannot be made.
TStage* NewStage(const char* name, long flags);

// The dropper: reports the composite picture's colour under the pointer while pressed, the last
// report (at the release) being final.
#pragma once

#include "picturekit/tools.h"

class GMPicture;

class DropperTool : public ToolInterface {
public:
    using Callback = void (*)(unsigned long argb, bool final);

    void MouseDown(ToolEvent& event) override;
    void MouseUp(ToolEvent& event) override;
    void MouseMove(ToolEvent& event) override;
    void Activate() override {}
    void Deactivate() override { fPressed = false; }
    void MouseEnter(ToolEvent&) override {}
    void MouseLeave(ToolEvent&) override {}
    long GetType() override { return GetClassType(); }
    static long GetClassType() { return kDropperToolType; }

    void SetPicture(GMPicture* picture) { fPicture = picture; }
    void SetCallback(Callback callback) { fCallback = callback; }

private:
    void Sample(const TPoint& p);

    bool fPressed = false;
    GMPicture* fPicture = nullptr;
    Callback fCallback = nullptr;
};

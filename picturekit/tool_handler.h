// The event handler a picture owns: it turns the picture element's mouse notifications into calls
// on the current tool, with points moved into picture coordinates by the handler's origin.
#pragma once

#include "engine/core/base.h"
#include "picturekit/tool_interface.h"

class VistrelToolEventHandler : public ToolEventHandlerInterface, public THeapObject {
public:
    VistrelToolEventHandler();
    ~VistrelToolEventHandler() override = default;

    void GetOrigin(TPoint* origin) override;
    void SetOrigin(const TPoint& origin) override { fOrigin = origin; }
    // Deactivates the current tool, then activates tool (the null tool when none).
    void SetTool(ToolInterface* tool) override;
    ToolInterface* GetTool() override { return fTool; }

    // One mouse event the picture element forwards: the engine event code, the event's stage
    // point, whether the element itself is under the pointer, and the stage bounds of the graphic
    // under the pointer (null when what is hit is not a graphic).
    void HandleNotify(long code, const TPoint& stagePoint, bool isSelf, const TRect* hitGraphicBounds);
    // The actions sent to the element's notify target: "mouse enter" and "mouse leave" reach the
    // tool; every action counts as handled.
    long DoAction(const char* action);

    bool IsInside() const { return fInside; }

private:
    ToolInterface* fTool;
    TPoint fOrigin; // (0, 0) until the owner sets it
    bool fInside = false;
};

// The maker the pictures use; InstallToolEventHandler hands it to the pictures.
ToolEventHandlerInterface* MakeVistrelToolEventHandler();
void InstallToolEventHandler();

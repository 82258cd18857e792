// The event handler a picture owns: it turns the picture element's mouse notifications into calls
// on the current tool, with points moved into picture coordinates by the handler's origin and
// the element's zoom.
#pragma once

#include "engine/core/base.h"
#include "engine/core/medium.h"
#include "picturekit/tool_interface.h"

class VistrelToolEventHandler : public ToolEventHandlerInterface, public TNotifyHandler {
public:
    VistrelToolEventHandler();
    ~VistrelToolEventHandler() override = default;

    void GetOrigin(TPoint* origin) override;
    void SetOrigin(const TPoint& origin) override { fOrigin = origin; }
    // Deactivates the current tool, then activates tool (the null tool when none).
    void SetTool(ToolInterface* tool) override;
    ToolInterface* GetTool() override { return fTool; }
    // Element pixels per picture pixel, set by the element showing the picture; a zoom that is
    // not a positive number is refused.
    void SetZoom(float zoom);
    float GetZoom() const { return fZoom; }

    // The road from the element (a medium whose notify target is this handler): hit is the
    // medium under the pointer; a graphic's bounds are tracked for enter and leave.
    void HandleNotify(TEvent* event, TMedium* hit, bool isSelf) override;
    long DoAction(TAction action, void* params) override;

    // One mouse event: the engine event code, the event's stage point, whether the element itself
    // is under the pointer, and the stage bounds of the graphic under the pointer (null when what
    // is hit is not a graphic).
    void HandleNotify(long code, const TPoint& stagePoint, bool isSelf, const TRect* hitGraphicBounds);
    // "mouse enter" and "mouse leave" reach the tool; every action counts as handled.
    long DoAction(const char* action);

    bool IsInside() const { return fInside; }

private:
    ToolInterface* fTool;
    TPoint fOrigin; // (0, 0) until the owner sets it
    float fZoom = 1.0f;
    bool fInside = false;
};

// The maker the pictures use; InstallToolEventHandler hands it to the pictures.
ToolEventHandlerInterface* MakeVistrelToolEventHandler();
void InstallToolEventHandler();

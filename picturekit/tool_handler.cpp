#include "picturekit/tool_handler.h"

#include <cstring>

#include "picturekit/tools.h"

VistrelToolEventHandler::VistrelToolEventHandler() : fTool(NullTool::Instance()) {}

void VistrelToolEventHandler::GetOrigin(TPoint* origin) {
    if (origin)
        *origin = fOrigin;
}

void VistrelToolEventHandler::SetTool(ToolInterface* tool) {
    fTool->Deactivate();
    fTool = tool ? tool : NullTool::Instance();
    fTool->Activate();
}

void VistrelToolEventHandler::HandleNotify(long code, const TPoint& stagePoint, bool isSelf,
                                           const TRect* hitGraphicBounds) {
    ToolEvent event;
    event.code = int32_t(code);
    event.point = TPoint{stagePoint.x - fOrigin.x, stagePoint.y - fOrigin.y};
    switch (code) {
    case 101:
        if (isSelf)
            fTool->MouseDown(event);
        break;
    case 102:
        // A release reaches the tool wherever it lies, so a drag ending off the element ends.
        fTool->MouseUp(event);
        break;
    case 103:
        if (isSelf && hitGraphicBounds) {
            const bool in = PointInBounds(*hitGraphicBounds, stagePoint);
            if (fInside && !in) {
                ToolEvent leave;
                fTool->MouseLeave(leave);
                fInside = false;
            } else if (!fInside && in) {
                ToolEvent enter;
                fTool->MouseEnter(enter);
                fInside = true;
            }
        }
        fTool->MouseMove(event);
        break;
    default:
        break;
    }
}

long VistrelToolEventHandler::DoAction(const char* action) {
    if (!action)
        return 1;
    ToolEvent none;
    if (std::strcmp(action, "mouse enter") == 0) {
        fTool->MouseEnter(none);
        fInside = true;
    } else if (std::strcmp(action, "mouse leave") == 0) {
        fTool->MouseLeave(none);
        fInside = false;
    }
    return 1;
}

ToolEventHandlerInterface* MakeVistrelToolEventHandler() {
    return new VistrelToolEventHandler;
}

void InstallToolEventHandler() {
    SetToolEventHandlerMaker(&MakeVistrelToolEventHandler);
}

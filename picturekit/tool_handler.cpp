/*
 * Routes mouse notifications and named actions to the current tool. The engine-facing HandleNotify
 * works out the hit graphic's stage bounds and passes plain values to the second overload, which
 * converts the point and picks the tool call. fTool is never null, since the null tool stands in
 * when none is set, so calls need no check. fInside is shared by pointer tracking and the named
 * enter and leave actions.
 */
#include "picturekit/tool_handler.h"

#include <cmath>
#include <cstring>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/elements/graphic.h"
#include "picturekit/tools.h"

VistrelToolEventHandler::VistrelToolEventHandler() : fTool(NullTool::Instance()) {}

void VistrelToolEventHandler::GetOrigin(TPoint* origin) {
    if (origin)
        *origin = fOrigin;
}

void VistrelToolEventHandler::SetTool(ToolInterface* tool) {
    // Deactivating first lets the old tool end unfinished work; a DrawTool, for one, drops its
    // stroke. This happens even when the same tool is set again.
    fTool->Deactivate();
    fTool = tool ? tool : NullTool::Instance();
    fTool->Activate();
}

void VistrelToolEventHandler::SetZoom(float zoom) {
    // Points are divided by the zoom, so zero, negative, infinite and NaN values are ignored and
    // the previous zoom stays.
    if (std::isfinite(zoom) && zoom > 0.0f)
        fZoom = zoom;
}

void VistrelToolEventHandler::HandleNotify(TEvent* event, TMedium* hit, bool isSelf) {
    if (!event)
        return;
    TRect bounds;
    const TRect* hitBounds = nullptr;
    auto* graphic = hit && hit->IsType(FourCC("GRPC")) ? AsGraphic(hit) : nullptr;
    if (graphic) {
        // A graphic knows its size once it is loaded.
        if (auto* g = dynamic_cast<VLGraphic*>(graphic); g && !g->IsLoaded())
            g->Load();
        graphic->GetBounds(bounds);
        // Bounds are moved to stage coordinates because they are compared with the event's stage
        // point.
        if (TScene* scene = graphic->GetScene())
            scene->LocalToGlobal(bounds);
        hitBounds = &bounds;
    }
    HandleNotify(event->GetType(), TPoint{int32_t(event->GetX()), int32_t(event->GetY())}, isSelf, hitBounds);
}

long VistrelToolEventHandler::DoAction(TAction action, void*) {
    // An unnamed action becomes null, which counts as handled without reaching the tool.
    return DoAction(action.IsNamed() ? action.GetName() : nullptr);
}

void VistrelToolEventHandler::HandleNotify(long code, const TPoint& stagePoint, bool isSelf,
                                           const TRect* hitGraphicBounds) {
    ToolEvent event;
    event.code = int32_t(code);
    // A picture pixel covers zoom element pixels; points left of the origin round downwards too.
    event.point = TPoint{int32_t(std::floor(double(stagePoint.x - fOrigin.x) / fZoom)),
                         int32_t(std::floor(double(stagePoint.y - fOrigin.y) / fZoom))};
    switch (code) {
    case 101:
        // A stroke can start only on the element itself, unlike a release or a move.
        if (isSelf)
            fTool->MouseDown(event);
        break;
    case 102:
        // A release reaches the tool wherever it lies, so a drag ending off the element ends.
        fTool->MouseUp(event);
        break;
    case 103:
        // Without a graphic's bounds, or off the element, fInside keeps its value and no enter or
        // leave is sent.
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
        // Sent after any enter or leave, so the tool knows about the crossing before it gets the
        // move.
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
        // Recorded so that the next move inside the bounds does not send a second enter.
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

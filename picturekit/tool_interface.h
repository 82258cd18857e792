// What a picture needs of the tools: the tool interface, the record a tool gets for each mouse
// event, and the event handler interface the picture owns through its holder.
#pragma once

#include <cstdint>

#include "engine/core/base.h"

struct ToolEvent {
    int32_t code = 0; // engine event code: 101 press, 102 release, 103 move
    TPoint point;     // picture coordinates; drawing tools may replace it with a layer-local point
};

class ToolInterface : public THeapObject {
public:
    virtual void MouseDown(ToolEvent& event) = 0;
    virtual void MouseUp(ToolEvent& event) = 0;
    virtual void MouseMove(ToolEvent& event) = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void MouseEnter(ToolEvent& event) = 0;
    virtual void MouseLeave(ToolEvent& event) = 0;
    virtual long GetType() = 0;
    virtual ~ToolInterface() = default;
};

class ToolEventHandlerInterface {
public:
    virtual void GetOrigin(TPoint* origin) = 0;
    virtual void SetOrigin(const TPoint& origin) = 0;
    virtual void SetTool(ToolInterface* tool) = 0;
    virtual ToolInterface* GetTool() = 0;
    virtual ~ToolEventHandlerInterface() = default;
};

// The picture's holder of its tool event handler; it deletes the handler it holds.
class ToolEventHandler : public THeapObject {
public:
    explicit ToolEventHandler(ToolEventHandlerInterface* handler = nullptr) : fHandler(handler) {}
    virtual ~ToolEventHandler() { delete fHandler; }
    ToolEventHandler(const ToolEventHandler&) = delete;
    ToolEventHandler& operator=(const ToolEventHandler&) = delete;

    ToolEventHandlerInterface* GetHandler() const { return fHandler; }
    // Takes a new handler (deleting the one held).
    void SetHandler(ToolEventHandlerInterface* handler) {
        if (handler == fHandler)
            return;
        delete fHandler;
        fHandler = handler;
    }

private:
    ToolEventHandlerInterface* fHandler;
};

// Makes the handler a new picture holds; the tool framework installs its maker here. Until one is
// installed pictures have no handler, and tool requests on them do nothing.
using ToolEventHandlerMaker = ToolEventHandlerInterface* (*)();
void SetToolEventHandlerMaker(ToolEventHandlerMaker maker);
ToolEventHandlerInterface* CreateToolEventHandler();

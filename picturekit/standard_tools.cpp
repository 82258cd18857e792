/*
 * Ties the shared tool registry to one object's lifetime: construction fills it, destruction
 * deletes it with its tools.
 */
#include "picturekit/standard_tools.h"

#include "picturekit/brush_tool.h"
#include "picturekit/dropper_tool.h"
#include "picturekit/fill_tool.h"
#include "picturekit/mask_tool.h"
#include "picturekit/move_tool.h"
#include "picturekit/selection_tool.h"
#include "picturekit/tool_handler.h"

StandardToolSet::StandardToolSet() {
    InstallToolEventHandler();
    ToolInterface* tools[] = {
        new MoveTool,    new BrushTool, new MaskTool,
        new DropperTool, new FillTool,  new SelectionTool(nullptr, MultiLayerTool::LayerIds(), 0),
    };
    ToolRegistry* registry = ToolRegistry::Instance();
    for (ToolInterface* tool : tools) {
        // Registering hands the tool over to the registry; with no registry to take it, it is
        // deleted here instead of leaking.
        if (tool && registry)
            registry->Register(tool->GetType(), tool);
        else
            delete tool;
    }
}

StandardToolSet::~StandardToolSet() {
    ToolRegistry::DeleteInstance();
}

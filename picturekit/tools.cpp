/*
 * Narrows a manager's layer to a buffer layer by dynamic_cast, and supplies the shared static null
 * tool.
 */
#include "picturekit/tools.h"

#include "picturekit/layer_manager.h"

GMBufferLayer* FindBufferLayer(LayerManager* manager, long id) {
    if (!manager)
        return nullptr;
    return dynamic_cast<GMBufferLayer*>(manager->FindLayerById(id));
}

namespace {
NullTool sNullTool;
}

NullTool* NullTool::Instance() {
    return &sNullTool;
}

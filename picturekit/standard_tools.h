// The application member that creates the six standard tools and registers them by code.
#pragma once

#include "engine/core/memory.h"

class StandardToolSet : public THeapObject {
public:
    // Creates and registers the tools and lets new pictures make the tool event handler.
    StandardToolSet();
    // Deletes the tool registry and with it every registered tool.
    ~StandardToolSet();
    StandardToolSet(const StandardToolSet&) = delete;
    StandardToolSet& operator=(const StandardToolSet&) = delete;
};

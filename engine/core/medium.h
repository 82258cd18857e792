// The least of a medium the application object needs: the state bits and the unload that the
// memory purge asks for. The media's own issue fills this in.
#pragma once

#include "engine/core/base.h"
#include "engine/core/flags.h"

class TMedium : public TBase {
public:
    ~TMedium() override = default;
    // Subclasses clear kMediumLoaded when they give their data back.
    virtual void Unload() {}
};

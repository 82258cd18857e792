#include "engine/core/standin_hooks.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "host/dialogs.h"
#include "host/process.h"

bool InitDirectSound(host::Window*) {
    if (host::IsComponentStarted(host::Component::kSound))
        return true;
    if (host::StartComponent(host::Component::kSound))
        return true;
    SetDebugWindowSize(600, 400);
    DebugMessage(-1, -1, "<<< Failed to create global DirectSound Object... >>>");
    DebugMessage(-1, -1, "the sound device could not be opened");
    DebugPause();
    return false;
}

void ReleaseGlobalDirectSound() {
    host::StopComponent(host::Component::kSound);
}

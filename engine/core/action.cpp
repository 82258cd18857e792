#include "engine/core/action.h"

#include "engine/core/debug.h"

#include <cstdio>
#include <cstring>

bool TAction::Is(const char* name) const {
    return fNamed && name && std::strcmp(fName, name) == 0;
}

TScriptable::TScriptable(const char* name) {
    SetScriptName(name);
}

void TScriptable::SetScriptName(const char* name) {
    std::snprintf(fName, sizeof fName, "%s", name ? name : "");
}

long TScriptable::DoAction(TAction action, void*) {
    if (action.IsNamed())
        DebugPrintf("Unhandled Action %s", action.GetName());
    else
        DebugPrintf("Unhandled Number Action %ld", action.GetNumber());
    return 0;
}

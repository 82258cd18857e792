/*
 * Starts the QuickTime component on demand and stops it again; one already running counts as
 * success, and a failed start shows a message box and answers 0.
 */
#include "engine/core/standin_hooks.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "host/dialogs.h"
#include "host/process.h"

long QuickTimeStartup() {
    if (host::IsComponentStarted(host::Component::kQuickTime))
        return 1;
    if (host::StartComponent(host::Component::kQuickTime))
        return 1;
    host::MessageBox("QT Initialize failure", ApplicationCaption(), host::kMB_OK);
    return 0;
}

void QuickTimeShutdown() {
    host::StopComponent(host::Component::kQuickTime);
}

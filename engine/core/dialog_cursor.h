// The stage's drawn cursor put away while a system dialog or box is up, and the boxes themselves:
// the engine's canvas and application and the kit's open and save dialogs all use these.
#pragma once

#include <string>

// The stage registers how its own cursor is hidden and shown again (its cursor level goes down
// and up by one). Until it does, only the system cursor is handled. Null hooks do nothing.
void SetDialogStageCursorHooks(void (*hideStageCursor)(), void (*showStageCursor)());

// While it lives the stage's cursor is hidden and the system cursor shown; afterwards the system
// cursor is hidden and the stage's shown again.
class DialogCursorScope {
public:
    DialogCursorScope();
    ~DialogCursorScope();
    DialogCursorScope(const DialogCursorScope&) = delete;
    DialogCursorScope& operator=(const DialogCursorScope&) = delete;
};

// A message box with the system cursor shown around it; answers the button chosen.
int ShowDialogMessage(const std::string& text, const std::string& caption, unsigned flags);

// What the kit's open and save dialogs share: the stage's drawn cursor put away while a system
// dialog or box is up, the boxes themselves, and the entries of their file-type lists.
#pragma once

#include <string>

#include "host/file_dialogs.h"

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

// One file type of a dialog's list: "description (*.ext)" matching "*.ext". A type without a
// description shows only "(*.ext)".
host::FileFilter FileTypeEntry(const char* description, const char* extension);

// The system path of an engine folder (backslashes, mixed case); empty for none.
std::string DialogFolder(const std::string& folder);

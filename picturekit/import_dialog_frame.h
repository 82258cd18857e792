// What the kit's open and save dialogs share: the entries of their file-type lists and their
// folders. The cursor scope and the boxes around them are the engine's (engine/core/dialog_cursor.h).
#pragma once

#include <string>

#include "host/file_dialogs.h"

// One file type of a dialog's list: "description (*.ext)" matching "*.ext". A type without a
// description shows only "(*.ext)".
host::FileFilter FileTypeEntry(const char* description, const char* extension);

// The system path of an engine folder (backslashes, mixed case); empty for none.
std::string DialogFolder(const std::string& folder);

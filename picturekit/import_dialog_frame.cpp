/*
 * Builds type entries and the start folder for file dialogs; a null extension counts as empty, so
 * "Photos" with null gives "Photos (*.)" matching "*.".
 */
#include "picturekit/import_dialog_frame.h"

#include "host/files.h"

host::FileFilter FileTypeEntry(const char* description, const char* extension) {
    const std::string ext = extension ? extension : "";
    const std::string text = description && *description ? std::string(description) + " " : std::string();
    return host::FileFilter{text + "(*." + ext + ")", {"*." + ext}};
}

std::string DialogFolder(const std::string& folder) {
    return folder.empty() ? std::string() : host::ResolvePath(folder.c_str());
}

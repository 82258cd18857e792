#include "picturekit/import_dialog_frame.h"

#include "engine/core/application.h"
#include "host/dialogs.h"
#include "host/files.h"

namespace {

void (*sHideStageCursor)() = nullptr;
void (*sShowStageCursor)() = nullptr;

} // namespace

void SetDialogStageCursorHooks(void (*hideStageCursor)(), void (*showStageCursor)()) {
    sHideStageCursor = hideStageCursor;
    sShowStageCursor = showStageCursor;
}

DialogCursorScope::DialogCursorScope() {
    if (sHideStageCursor)
        sHideStageCursor();
    ShowCursorExact();
}

DialogCursorScope::~DialogCursorScope() {
    HideCursorExact();
    if (sShowStageCursor)
        sShowStageCursor();
}

int ShowDialogMessage(const std::string& text, const std::string& caption, unsigned flags) {
    DialogCursorScope cursor;
    return host::MessageBox(text.c_str(), caption.c_str(), flags);
}

host::FileFilter FileTypeEntry(const char* description, const char* extension) {
    const std::string ext = extension ? extension : "";
    const std::string text = description && *description ? std::string(description) + " " : std::string();
    return host::FileFilter{text + "(*." + ext + ")", {"*." + ext}};
}

std::string DialogFolder(const std::string& folder) {
    return folder.empty() ? std::string() : host::ResolvePath(folder.c_str());
}

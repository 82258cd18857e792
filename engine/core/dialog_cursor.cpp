/*
 * Swaps the stage's drawn cursor for the system cursor while a box is up.
 */
#include "engine/core/dialog_cursor.h"

#include "engine/core/application.h"
#include "host/dialogs.h"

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

// Undoes the constructor in reverse order, so this scope doesn't show both cursors at once.
DialogCursorScope::~DialogCursorScope() {
    HideCursorExact();
    if (sShowStageCursor)
        sShowStageCursor();
}

int ShowDialogMessage(const std::string& text, const std::string& caption, unsigned flags) {
    // Needs a name: an unnamed temporary would end before the box opens.
    DialogCursorScope cursor;
    return host::MessageBox(text.c_str(), caption.c_str(), flags);
}

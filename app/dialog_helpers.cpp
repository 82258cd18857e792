#include "app/dialog_helpers.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/display/stage.h"
#include "host/dialogs.h"
#include "host/file_dialogs.h"
#include "engine/core/dialog_cursor.h"

#include <cstdio>

namespace {

// The frame every helper shares: cursors swapped for the dialog's length and the stage brought to
// the window first, so the dialog opens over a current picture.
class DialogFrame {
public:
    DialogFrame() {
        if (gStage) {
            gStage->RenderDirty();
            gStage->Flip();
        }
    }

private:
    DialogCursorScope fCursor;
};

// Kept for the whole run and offered again by every colour dialog.
host::CustomColors sCustomColours{};
// The folder the browser selects when it opens.
std::string sStartFolder;

} // namespace

bool Alert(const char* text, long type) {
    const unsigned flags = type == 0   ? host::kMB_OKCANCEL | host::kMB_ICONQUESTION
                           : type == 1 ? host::kMB_OK | host::kMB_ICONEXCLAMATION
                                       : host::kMB_YESNO | host::kMB_ICONEXCLAMATION;
    int answer;
    {
        DialogFrame frame;
        answer = host::MessageBox(text ? text : "", ApplicationCaption(), flags);
    }
    return answer != host::kIDCANCEL && answer != host::kIDNO;
}

long AskSaveChanges(const char* documentName, long situation) {
    if (!gStage)
        return kKeepWorking;
    const char* name = documentName && *documentName ? documentName : "your document";
    // The name is an argument of the fixed text, never a format of its own.
    const char* format = situation == 1
                             ? "Do you want to save changes to the document \"%s\" before quitting?"
                             : "Do you want to save changes to the document \"%s\" before closing it?";
    const int size = std::snprintf(nullptr, 0, format, name);
    std::string text(size_t(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, name);
    int answer;
    {
        DialogFrame frame;
        answer = host::MessageBox(text.c_str(), ApplicationCaption(),
                                  host::kMB_YESNOCANCEL | host::kMB_ICONEXCLAMATION);
    }
    if (answer == host::kIDYES)
        return kSaveChanges;
    if (answer == host::kIDNO)
        return kDiscardChanges;
    return kKeepWorking;
}

bool PickColor(long* colour) {
    if (!colour)
        return false;
    uint32_t chosen = uint32_t(*colour) & 0xFFFFFF;
    host::DialogOutcome outcome;
    {
        DialogFrame frame;
        outcome = host::ShowColorDialog(ApplicationCaption(), chosen, sCustomColours);
    }
    if (outcome != host::DialogOutcome::kConfirmed)
        return false;
    *colour = long(chosen & 0xFFFFFF);
    return true;
}

bool ChooseFolder(const std::string& title, std::string& result, const std::string& startFolder) {
    sStartFolder = startFolder;
    host::FolderDialogOptions options;
    options.title = title;
    options.startFolder = sStartFolder;
    // The status line shows the folder selected.
    options.onSelectionChanged = [](const std::string& path) { return path; };
    host::FolderDialogResult chosen;
    {
        DialogFrame frame;
        chosen = host::ShowFolderDialog(options);
    }
    if (chosen.outcome != host::DialogOutcome::kConfirmed)
        return false;
    DebugPrintf("success");
    if (chosen.path.empty())
        return false;
    result = chosen.path;
    return true;
}

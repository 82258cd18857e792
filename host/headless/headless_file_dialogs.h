// Test control of the headless file, colour and folder dialogs: scripted answers, played like a
// user would (select files, switch types, press the extra button), and a record of what was shown.
#pragma once

#include "host/file_dialogs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::headless {

// One user action inside a file dialog, played in order before the dialog ends.
struct FileDialogAction {
    enum Kind {
        kSelect,       // select `text` (a path): the preview callback runs
        kChooseFilter, // pick the file type `index`: the type-change callback runs (save)
        kTypeName,     // type `text` into the name field (save)
        kPressExtra,   // press the extra button
    };
    Kind kind = kSelect;
    std::string text;
    int index = 0;
};

struct FileDialogScript {
    std::vector<FileDialogAction> actions;
    DialogOutcome outcome = DialogOutcome::kCancelled;
    // Confirmed: the chosen paths. An empty list on a save dialog takes the start folder and the
    // name field ("folder/name"), with the default extension added like the desktop does.
    std::vector<std::string> paths;
    // The answer to the question before a save replaces a file: No returns to the dialog, which the
    // script then ends cancelled.
    bool replace = true;
};

struct PreviewCall {
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    bool drew = false;
    std::vector<uint32_t> pixels; // the area after the callback, width x height
};

struct TypeChangeCall {
    int filterIndex = 0;
    std::string nameBefore;
    std::string nameAfter;
};

struct FileDialogCall {
    bool save = false;
    FileDialogOptions options; // as shown, without the callbacks (they may be gone by now)
    bool hasExtraButton = false;
    bool hasPreview = false;
    bool hasTypeChange = false;
    std::vector<PreviewCall> previews;
    std::vector<TypeChangeCall> typeChanges;
    int extraPresses = 0;
    std::vector<std::string> replaceQuestions; // asked before a save replaced a file
    FileDialogResult result;
};

// Every dialog shown while no script is left answers cancelled.
void ScriptFileDialog(FileDialogScript script);
const std::vector<FileDialogCall>& FileDialogCalls();

struct ColorDialogScript {
    DialogOutcome outcome = DialogOutcome::kCancelled;
    uint32_t colour = 0; // 0xRRGGBB, when confirmed
};

struct ColorDialogCall {
    std::string title;
    uint32_t initial = 0;
    CustomColors customShown{};
    DialogOutcome outcome = DialogOutcome::kCancelled;
};

void ScriptColorDialog(ColorDialogScript script);
const std::vector<ColorDialogCall>& ColorDialogCalls();

struct FolderDialogScript {
    std::vector<std::string> selections; // folders selected in turn; the status callback runs
    DialogOutcome outcome = DialogOutcome::kCancelled;
    std::string path; // confirmed: the folder (empty: the last selection)
};

struct FolderDialogCall {
    std::string title;
    std::string startFolder;
    std::vector<std::string> statusTexts; // what the status line showed, in order
    FolderDialogResult result;
};

void ScriptFolderDialog(FolderDialogScript script);
const std::vector<FolderDialogCall>& FolderDialogCalls();

void ResetFileDialogs();

} // namespace host::headless

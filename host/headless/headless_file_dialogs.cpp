/*
 * Plays file, colour and folder dialogs from queued scripts in place of a user. A shown dialog
 * takes the oldest script of its kind, runs the caller's callbacks as the script directs, and
 * stores a record before returning its result. Open and save share one path that differs in how
 * the name field is handled. Queues and records sit in one process-wide state, so scripts must be
 * queued before the dialog they are meant for, and leftovers last until the reset.
 */
#include "host/headless/headless_file_dialogs.h"

#include <deque>

namespace host::headless {
namespace {

struct State {
    std::deque<FileDialogScript> fileScripts;
    std::vector<FileDialogCall> fileCalls;
    std::deque<ColorDialogScript> colorScripts;
    std::vector<ColorDialogCall> colorCalls;
    std::deque<FolderDialogScript> folderScripts;
    std::vector<FolderDialogCall> folderCalls;
};

State& S() {
    static State state;
    return state;
}

// An empty queue gives a default script, whose outcome is cancelled. The script leaves the queue
// before any callback runs.
template <typename T> T Next(std::deque<T>& scripts) {
    if (scripts.empty())
        return T{};
    T script = std::move(scripts.front());
    scripts.pop_front();
    return script;
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/scrap" and "a.jpg" give "/scrap/a.jpg"; a folder that already ends in a slash, such as "/",
// gets no second one.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Does nothing without a callback or when a side is outside 1 to kMaxPreviewSide, which also
// bounds the buffer. The callback draws straight into the recorded pixels, with a stride equal to
// the width, and the record is kept even when it reports that it drew nothing.
void Preview(const FileDialogOptions& options, const std::string& path, FileDialogCall& call) {
    int32_t w = options.previewWidth, h = options.previewHeight;
    if (!options.onPreview || w <= 0 || h <= 0 || w > kMaxPreviewSide || h > kMaxPreviewSide)
        return;
    PreviewCall preview{path, w, h, false, std::vector<uint32_t>(size_t(w) * size_t(h), kPreviewBackground)};
    PreviewArea area{preview.pixels.data(), w, h, w, kPreviewBackground};
    preview.drew = options.onPreview(path, area);
    call.previews.push_back(std::move(preview));
}

// Plays the script's actions against local copies of the name and filter, then settles the
// outcome. The name field exists for saves only; an open dialog takes its paths from the script
// alone.
FileDialogResult RunFileDialog(const FileDialogOptions& options, bool save) {
    NativeDialogScope scope;
    FileDialogScript script = Next(S().fileScripts);
    FileDialogCall call;
    call.save = save;
    call.options = options;
    call.options.onExtraButton = nullptr;
    call.options.onPreview = nullptr;
    call.options.onTypeChange = nullptr;
    call.hasExtraButton = !options.extraButtonLabel.empty() && options.onExtraButton;
    call.hasPreview = static_cast<bool>(options.onPreview);
    call.hasTypeChange = static_cast<bool>(options.onTypeChange);

    int filters = static_cast<int>(options.filters.size());
    // No filters gives -1, and a selected index outside the list falls back to the first filter.
    int filterIndex =
        filters == 0
            ? -1
            : (options.selectedFilter >= 0 && options.selectedFilter < filters ? options.selectedFilter : 0);
    std::string name = save ? options.initialName : "";
    bool closedByExtra = false;
    for (const FileDialogAction& action : script.actions) {
        switch (action.kind) {
        case FileDialogAction::kSelect:
            if (save)
                name = FileName(action.text);
            Preview(options, action.text, call);
            break;
        case FileDialogAction::kChooseFilter:
            // Picking the current type again counts as no change, so the callback does not run and
            // nothing is recorded.
            if (action.index < 0 || action.index >= filters || action.index == filterIndex)
                break;
            filterIndex = action.index;
            if (save && options.onTypeChange) {
                // nameAfter starts as the old name, so a callback that returns no value is
                // recorded as leaving the name alone.
                TypeChangeCall change{filterIndex, name, name};
                if (std::optional<std::string> renamed = options.onTypeChange(name, filterIndex))
                    name = change.nameAfter = *renamed;
                call.typeChanges.push_back(change);
            }
            break;
        case FileDialogAction::kTypeName:
            if (save)
                name = action.text;
            break;
        case FileDialogAction::kPressExtra:
            if (!call.hasExtraButton)
                break; // the dialog has no such button
            ++call.extraPresses;
            closedByExtra = options.onExtraButton();
            break;
        }
        // The break inside the switch leaves only the switch; this one ends the playback, so
        // actions after a closing press are not played.
        if (closedByExtra)
            break;
    }

    FileDialogResult& result = call.result;
    result.filterIndex = filterIndex;
    if (closedByExtra) {
        result.outcome = DialogOutcome::kClosedByExtra;
    } else if (script.outcome == DialogOutcome::kConfirmed) {
        std::vector<std::string> paths = script.paths;
        // Paths given by the script win over the name field. With neither, the list stays empty
        // and goes to SetChosenPaths like that.
        if (save && paths.empty() && !name.empty())
            paths.push_back(JoinPath(options.startFolder, name));
        // This must come before the paths are moved into the result. An empty string means there
        // is nothing to ask.
        const std::string question = save && !paths.empty() ? ReplaceQuestion(options, paths[0]) : "";
        if (!question.empty())
            call.replaceQuestions.push_back(question);
        if (!question.empty() && !script.replace)
            result.outcome = DialogOutcome::kCancelled;
        else
            SetChosenPaths(result, std::move(paths), options, save);
    } else {
        // Only a press whose callback returned true may report kClosedByExtra; a script that
        // merely names that outcome ends as cancelled.
        result.outcome =
            script.outcome == DialogOutcome::kClosedByExtra ? DialogOutcome::kCancelled : script.outcome;
    }
    S().fileCalls.push_back(std::move(call));
    // The local result was moved away with the call, so the return value is read from the stored
    // record.
    return S().fileCalls.back().result;
}

} // namespace

void ScriptFileDialog(FileDialogScript script) {
    S().fileScripts.push_back(std::move(script));
}
const std::vector<FileDialogCall>& FileDialogCalls() {
    return S().fileCalls;
}
void ScriptColorDialog(ColorDialogScript script) {
    S().colorScripts.push_back(script);
}
const std::vector<ColorDialogCall>& ColorDialogCalls() {
    return S().colorCalls;
}
void ScriptFolderDialog(FolderDialogScript script) {
    S().folderScripts.push_back(std::move(script));
}
const std::vector<FolderDialogCall>& FolderDialogCalls() {
    return S().folderCalls;
}
void ResetFileDialogs() {
    // Assigns into the same object: references to the record lists stay valid, but references to
    // their elements do not.
    S() = State{};
}

} // namespace host::headless

namespace host {

using namespace host::headless;

FileDialogResult ShowOpenDialog(const FileDialogOptions& options) {
    return RunFileDialog(options, false);
}
FileDialogResult ShowSaveDialog(const FileDialogOptions& options) {
    return RunFileDialog(options, true);
}

// The top byte is dropped on the way in and out, so 0xFF123456 is recorded as 0x123456. The call
// is recorded before the custom colours change, so it holds the ones that were offered. Unless
// confirmed, both of the caller's values stay as they were.
DialogOutcome ShowColorDialog(const std::string& title, uint32_t& colour, CustomColors& customColours) {
    NativeDialogScope scope;
    ColorDialogScript script = Next(S().colorScripts);
    S().colorCalls.push_back({title, colour & 0xFFFFFF, customColours, script.outcome});
    if (script.outcome == DialogOutcome::kConfirmed) {
        colour = script.colour & 0xFFFFFF;
        RememberCustomColor(customColours, colour);
    }
    return script.outcome;
}

FolderDialogResult ShowFolderDialog(const FolderDialogOptions& options) {
    NativeDialogScope scope;
    FolderDialogScript script = Next(S().folderScripts);
    FolderDialogCall call{options.title, options.startFolder, {}, {}};
    for (const std::string& folder : script.selections)
        call.statusTexts.push_back(options.onSelectionChanged ? options.onSelectionChanged(folder) : "");
    FolderDialogResult& result = call.result;
    result.outcome = script.outcome;
    if (script.outcome == DialogOutcome::kConfirmed) {
        // A confirmed folder is the scripted path, else the last selection, else the start folder.
        // If all three are empty the outcome turns into a failure.
        result.path = !script.path.empty()         ? script.path
                      : !script.selections.empty() ? script.selections.back()
                                                   : options.startFolder;
        if (result.path.empty())
            result.outcome = DialogOutcome::kFailed;
    } else if (script.outcome == DialogOutcome::kClosedByExtra) {
        result.outcome = DialogOutcome::kCancelled;
    }
    S().folderCalls.push_back(call);
    return S().folderCalls.back().result;
}

} // namespace host

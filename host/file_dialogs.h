// Native file, colour and folder dialogs. The host shows the dialog and calls the caller's hooks;
// what the filters offer, how a preview is scaled and how a name is renamed stays with the caller.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

// How a modal dialog ended.
enum class DialogOutcome {
    kConfirmed,     // the user chose (OK, Open, Save, Print)
    kCancelled,     // the user cancelled or closed the dialog
    kClosedByExtra, // the extra button's callback asked the dialog to close
    kFailed,        // the dialog could not be shown (no display, bad arguments)
};

// One entry of a file-type list: "JPEG (*.jpg)" with its patterns ("*.jpg"). Patterns use * and ?
// and are matched without regard to case.
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// The colour a preview area starts with.
constexpr uint32_t kPreviewBackground = 0xF0F0F0;
// Preview areas larger than this on either side are not offered.
constexpr int32_t kMaxPreviewSide = 4096;

// The preview area handed to the preview callback: width x height pixels 0x00RRGGBB, rows top
// down, `stride` pixels apart. It arrives filled with `background`.
struct PreviewArea {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint32_t background = 0;
};

struct FileDialogOptions {
    std::string title;       // empty: the backend's own title
    std::string startFolder; // empty: the current folder
    std::vector<FileFilter> filters;
    int selectedFilter = 0;       // index into filters (out of range: the first)
    std::string initialName;      // save: the proposed file name
    std::string defaultExtension; // save: added (after a dot) to a chosen name without extension
    bool allowMultiple = false;   // open: more than one file may be chosen
    bool overwritePrompt = true;  // save: ask before replacing a file

    // Optional extra button. Its callback answers true to close the dialog (kClosedByExtra).
    std::string extraButtonLabel;
    std::function<bool()> onExtraButton;

    // Optional preview of the selected file: called with its path whenever the selection changes;
    // answers true when it drew into the area. previewWidth x previewHeight is the area's size.
    std::function<bool(const std::string& path, PreviewArea& area)> onPreview;
    int32_t previewWidth = 200;
    int32_t previewHeight = 200;

    // Optional save hook: the user picked another file type (filterIndex); it gets the text of
    // the name field (maybe empty) and answers the new name, or nothing to leave it.
    std::function<std::optional<std::string>(const std::string& currentName, int filterIndex)> onTypeChange;
};

struct FileDialogResult {
    DialogOutcome outcome = DialogOutcome::kCancelled;
    std::vector<std::string> paths; // the chosen paths when confirmed
    int filterIndex = -1;           // the file type selected when the dialog ended
};

FileDialogResult ShowOpenDialog(const FileDialogOptions& options);
FileDialogResult ShowSaveDialog(const FileDialogOptions& options);

// Colour chooser. colour is 0xRRGGBB in and out; customColours (0xRRGGBB) are kept by the caller
// for the whole run, offered in the dialog and updated with a newly chosen colour. On cancel or
// failure colour is unchanged.
using CustomColors = std::array<uint32_t, 16>;
DialogOutcome ShowColorDialog(const std::string& title, uint32_t& colour, CustomColors& customColours);

struct FolderDialogOptions {
    std::string title;
    std::string startFolder; // selected when the dialog opens (empty: none)
    // Called whenever the selection changes; its answer is shown as the dialog's status line.
    std::function<std::string(const std::string& path)> onSelectionChanged;
};

struct FolderDialogResult {
    DialogOutcome outcome = DialogOutcome::kCancelled;
    std::string path;
};

FolderDialogResult ShowFolderDialog(const FolderDialogOptions& options);

// The desktop backend leaves full screen before a native dialog and drops the input queued
// while it was up. The screen backend registers these; every dialog calls before() on entry and
// after() on exit. Either may be empty.
void SetNativeDialogHooks(std::function<void()> before, std::function<void()> after);

// Calls the registered hooks around a dialog (used by every backend).
class NativeDialogScope {
public:
    NativeDialogScope();
    ~NativeDialogScope();
    NativeDialogScope(const NativeDialogScope&) = delete;
    NativeDialogScope& operator=(const NativeDialogScope&) = delete;
};

// Shared rules of the backends.
// True when name matches the pattern (* and ?), without regard to ASCII case.
bool MatchesFilePattern(const std::string& pattern, const std::string& name);
// True when the file name (folder part ignored) matches one of the filter's patterns.
bool MatchesFilter(const FileFilter& filter, const std::string& path);
// The path with "." + extension added when its file name has no extension (extension empty or the
// name empty: unchanged).
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
// The question a save asks before it replaces a file, about the path with its default extension
// added (the desktop chooser would look at the typed name alone): empty when there is nothing to
// ask (no prompt wanted, or no file there).
std::string ReplaceQuestion(const FileDialogOptions& options, const std::string& chosenPath);
// Fills in a confirmed answer: one path unless several are allowed, on save the default extension
// added; no path at all is a failure.
void SetChosenPaths(FileDialogResult& result, std::vector<std::string> paths,
                    const FileDialogOptions& options, bool save);
// Puts a confirmed colour first among the custom colours unless it is already one of them.
void RememberCustomColor(CustomColors& customColours, uint32_t colour);

} // namespace host

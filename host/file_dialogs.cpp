/*
 * Holds the rules shared by the dialog backends: framing a dialog with hooks, matching names
 * against filters, completing a chosen path and recording results and colours. Filters and
 * extensions look only at the part after the last slash, so a dot in a folder name has no effect.
 * The replace question and a save result both go through WithDefaultExtension, so the user is
 * asked about the same path that is returned. The registered hooks are the only state kept between
 * calls.
 */
#include "host/file_dialogs.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace host {
namespace {

struct Hooks {
    std::function<void()> before;
    std::function<void()> after;
};

Hooks& DialogHooks() {
    static Hooks hooks;
    return hooks;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a signed char holds for bytes above 127.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string FileNamePart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void SetNativeDialogHooks(std::function<void()> before, std::function<void()> after) {
    DialogHooks() = {std::move(before), std::move(after)};
}

NativeDialogScope::NativeDialogScope() {
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (DialogHooks().before)
        DialogHooks().before();
}

NativeDialogScope::~NativeDialogScope() {
    if (DialogHooks().after)
        DialogHooks().after();
}

bool MatchesFilePattern(const std::string& pattern, const std::string& name) {
    // Iterative glob with one backtrack point: linear enough for file names, no recursion.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // On a mismatch the latest star swallows one more character and matching resumes after
            // it. With "a*b*c" and "aXbYbZc", the second star first takes nothing, then grows to
            // "YbZ" before 'c' fits. Earlier stars need no retry.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesFilter(const FileFilter& filter, const std::string& path) {
    std::string name = FileNamePart(path);
    return std::any_of(filter.patterns.begin(), filter.patterns.end(),
                       [&](const std::string& pattern) { return MatchesFilePattern(pattern, name); });
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    std::string name = FileNamePart(path);
    if (extension.empty() || name.empty())
        return path;
    size_t dot = name.find_last_of('.');
    // A leading dot or a trailing dot is not an extension: ".hidden" has its dot at 0, and in
    // "face." dot + 1 equals the size.
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size())
        return path;
    // "name." keeps its dot and takes the extension after it.
    return path + (name.back() == '.' ? "" : ".") + extension;
}

std::string ReplaceQuestion(const FileDialogOptions& options, const std::string& chosenPath) {
    const std::string path = WithDefaultExtension(chosenPath, options.defaultExtension);
    struct stat st;
    if (!options.overwritePrompt || path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return "A file named \"" + FileNamePart(path) + "\" already exists. Do you want to replace it?";
}

void SetChosenPaths(FileDialogResult& result, std::vector<std::string> paths,
                    const FileDialogOptions& options, bool save) {
    if (!options.allowMultiple && paths.size() > 1)
        paths.resize(1);
    if (save)
        for (std::string& path : paths)
            path = WithDefaultExtension(path, options.defaultExtension);
    result.paths = std::move(paths);
    result.outcome = result.paths.empty() ? DialogOutcome::kFailed : DialogOutcome::kConfirmed;
}

void RememberCustomColor(CustomColors& customColours, uint32_t colour) {
    // Masking comes before the search so that values differing only in the top byte count as
    // duplicates.
    colour &= 0xFFFFFF;
    if (std::find(customColours.begin(), customColours.end(), colour) != customColours.end())
        return;
    // Entries 0 to 14 move to 1 to 15, dropping the last; copying from the back keeps the
    // overlapping ranges intact.
    std::copy_backward(customColours.begin(), customColours.end() - 1, customColours.end());
    customColours[0] = colour;
}

} // namespace host

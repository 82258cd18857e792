/*
 * Checks the scripted dialogs through the public show functions: a test queues scripts, shows
 * dialogs with real callbacks, then compares both the returned result and the stored record.
 * Scripts are used up in the order they were queued, so the order of the show calls decides which
 * script each one gets. Most save tests start from one shared set of picture options and vary the
 * name, folder or prompt. One test works on real files in a scratch folder, because the replace
 * question depends on what exists on disk.
 */
#include "host/headless/headless_file_dialogs.h"
#include "host/scratch_folder_test_support.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

using host::DialogOutcome;
using host::headless::FileDialogAction;
using host::headless::FileDialogScript;

// Scripts and records are process-wide, so they are cleared on both sides of a test: leftovers
// from elsewhere cannot answer its dialogs, and its own cannot reach the next test.
class HeadlessFileDialogs : public ::testing::Test {
protected:
    void SetUp() override { host::headless::ResetFileDialogs(); }
    void TearDown() override { host::headless::ResetFileDialogs(); }
};

// Save options with JPEG selected, matching the initial name and default extension. The filter
// order must match the extension table in the type-change callback, which is indexed by filter
// without a range check of its own.
host::FileDialogOptions PictureSave() {
    host::FileDialogOptions options;
    options.title = "Export";
    options.startFolder = "/scrap";
    options.filters = {{"BMP (*.bmp)", {"*.bmp"}}, {"JPEG (*.jpg)", {"*.jpg"}}, {"Targa (*.tga)", {"*.tga"}}};
    options.selectedFilter = 1;
    options.initialName = "untitled.jpg";
    options.defaultExtension = "jpg";
    // The callback uses only its arguments and a static table, so it stays valid after the local
    // options are returned. It cuts the name at the first dot: "untitled.jpg" with index 2 becomes
    // "untitled.tga".
    options.onTypeChange = [&](const std::string& name, int index) -> std::optional<std::string> {
        static const char* ext[] = {".bmp", ".jpg", ".tga"};
        std::string base = name.empty() ? "untitled" : name.substr(0, name.find('.'));
        return base + ext[index];
    };
    return options;
}

// With no script queued the default one applies. A cancelled dialog still reports the selected
// filter and records its options, and the extra button counts as present because it has both a
// label and a callback.
TEST_F(HeadlessFileDialogs, UnscriptedDialogCancelsAndRecordsWhatWasShown) {
    host::FileDialogOptions options = PictureSave();
    options.extraButtonLabel = "Download";
    options.onExtraButton = [] { return true; };
    host::FileDialogResult result = host::ShowSaveDialog(options);
    EXPECT_EQ(result.outcome, DialogOutcome::kCancelled);
    EXPECT_TRUE(result.paths.empty());
    ASSERT_EQ(host::headless::FileDialogCalls().size(), 1u);
    const auto& call = host::headless::FileDialogCalls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.options.title, "Export");
    ASSERT_EQ(call.options.filters.size(), 3u);
    EXPECT_EQ(call.options.filters[1].patterns[0], "*.jpg");
    EXPECT_EQ(call.options.initialName, "untitled.jpg");
    EXPECT_TRUE(call.hasExtraButton);
    EXPECT_TRUE(call.hasTypeChange);
    EXPECT_FALSE(call.hasPreview);
    EXPECT_EQ(result.filterIndex, 1);
}

TEST_F(HeadlessFileDialogs, TypeChangeRenamesTheProposedName) {
    FileDialogScript script;
    // The name goes from "untitled.jpg" to "untitled.tga", is cleared, and then becomes
    // "untitled.bmp" because the callback supplies a base for an empty name. Index 7 is out of
    // range, so two changes are recorded, not three.
    script.actions = {{FileDialogAction::kChooseFilter, "", 2},
                      {FileDialogAction::kTypeName, "", 0},
                      {FileDialogAction::kChooseFilter, "", 0},
                      {FileDialogAction::kChooseFilter, "", 7}}; // no such type: ignored
    script.outcome = DialogOutcome::kConfirmed;
    host::headless::ScriptFileDialog(script);
    host::FileDialogResult result = host::ShowSaveDialog(PictureSave());
    ASSERT_EQ(result.outcome, DialogOutcome::kConfirmed);
    EXPECT_EQ(result.paths, std::vector<std::string>{"/scrap/untitled.bmp"});
    EXPECT_EQ(result.filterIndex, 0);
    const auto& changes = host::headless::FileDialogCalls()[0].typeChanges;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].nameBefore, "untitled.jpg");
    EXPECT_EQ(changes[0].nameAfter, "untitled.tga");
    EXPECT_EQ(changes[1].nameBefore, ""); // the user had cleared the field
    EXPECT_EQ(changes[1].nameAfter, "untitled.bmp");
}

// The first save uses the start folder and typed name, and gains the extension. The second has an
// explicit path that already carries one, which is kept with its capitals even though JPEG is the
// selected type.
TEST_F(HeadlessFileDialogs, SaveAddsTheDefaultExtensionToATypedName) {
    FileDialogScript script;
    script.actions = {{FileDialogAction::kTypeName, "face", 0}};
    script.outcome = DialogOutcome::kConfirmed;
    host::headless::ScriptFileDialog(script);
    // Queuing took a copy, so the same object can be altered and queued again.
    script.actions.clear();
    script.paths = {"/elsewhere/face.BMP"};
    host::headless::ScriptFileDialog(script);
    EXPECT_EQ(host::ShowSaveDialog(PictureSave()).paths, std::vector<std::string>{"/scrap/face.jpg"});
    EXPECT_EQ(host::ShowSaveDialog(PictureSave()).paths, std::vector<std::string>{"/elsewhere/face.BMP"});
}

// "face" saved as JPEG becomes "face.jpg": when that file is there the question is asked about it,
// not about the typed name, and No keeps it.
TEST_F(HeadlessFileDialogs, ReplacingTheFileWithTheAddedExtensionIsAskedFirst) {
    const std::filesystem::path folder = host::testing::MakeScratchFolder("corvella-save");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "face.jpg") << "old";
    // A decoy: the question must name "face.jpg", which shows that the extension is added before
    // the check for an existing file.
    std::ofstream(folder / "face") << "not the one saved";
    const std::string question = "A file named \"face.jpg\" already exists. Do you want to replace it?";
    const struct {
        const char* typed;
        bool prompt, replace;
        DialogOutcome outcome;
        bool asked;
    } cases[] = {
        {"face", true, false, DialogOutcome::kCancelled, true},
        {"face", true, true, DialogOutcome::kConfirmed, true},
        {"face.jpg", true, true, DialogOutcome::kConfirmed, true},
        {"face", false, false, DialogOutcome::kConfirmed, false}, // the caller asks for no prompt
        {"new", true, false, DialogOutcome::kConfirmed, false},   // nothing to replace
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.replace ? " yes" : " no"));
        // Drops the previous case's record, so index 0 below is the dialog of the current case.
        host::headless::ResetFileDialogs();
        FileDialogScript script;
        script.actions = {{FileDialogAction::kTypeName, c.typed, 0}};
        script.outcome = DialogOutcome::kConfirmed;
        script.replace = c.replace;
        host::headless::ScriptFileDialog(script);
        host::FileDialogOptions options = PictureSave();
        options.startFolder = folder.string();
        options.overwritePrompt = c.prompt;
        const host::FileDialogResult result = host::ShowSaveDialog(options);
        EXPECT_EQ(result.outcome, c.outcome);
        const auto& asked = host::headless::FileDialogCalls()[0].replaceQuestions;
        EXPECT_EQ(asked, c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
    }
    // The record left is that of the last case, "new", which was saved without a question and
    // gained the default extension.
    EXPECT_EQ(host::headless::FileDialogCalls()[0].result.paths,
              std::vector<std::string>{(folder / "new.jpg").string()});
    std::filesystem::remove_all(folder);
}

// The save needs its name cleared, since the initial name would otherwise supply a path. The open
// dialog has no name field to fall back on, so an empty path list is enough.
TEST_F(HeadlessFileDialogs, ConfirmingWithNothingChosenFails) {
    FileDialogScript script;
    script.actions = {{FileDialogAction::kTypeName, "", 0}};
    script.outcome = DialogOutcome::kConfirmed;
    host::headless::ScriptFileDialog(script);
    script.actions.clear();
    host::headless::ScriptFileDialog(script);
    EXPECT_EQ(host::ShowSaveDialog(PictureSave()).outcome, DialogOutcome::kFailed);
    EXPECT_EQ(host::ShowOpenDialog({}).outcome, DialogOutcome::kFailed);
}

TEST_F(HeadlessFileDialogs, PreviewDrawsIntoABackgroundFilledArea) {
    host::FileDialogOptions options;
    options.previewWidth = 4;
    options.previewHeight = 3;
    std::vector<std::string> asked;
    options.onPreview = [&](const std::string& path, host::PreviewArea& area) {
        asked.push_back(path);
        // The last pixel is 4 * 3 - 1 = 11. It is checked on every callback, so the second
        // selection also shows that each preview starts from a freshly filled area.
        EXPECT_EQ(area.pixels[area.stride * area.height - 1], area.background);
        if (path.find(".bmp") == std::string::npos)
            return false;
        // Row 1, column 1 of a 4-wide area is index 5, the pixel checked in the record below.
        area.pixels[area.stride + 1] = 0x123456;
        return true;
    };
    FileDialogScript script;
    script.actions = {{FileDialogAction::kSelect, "/p/a.bmp", 0},
                      {FileDialogAction::kSelect, "/p/notes.txt", 0}};
    script.outcome = DialogOutcome::kConfirmed;
    script.paths = {"/p/a.bmp", "/p/b.bmp"};
    host::headless::ScriptFileDialog(script);
    host::FileDialogResult result = host::ShowOpenDialog(options);
    EXPECT_EQ(result.paths, std::vector<std::string>{"/p/a.bmp"}); // one file unless allowMultiple
    EXPECT_EQ(asked, (std::vector<std::string>{"/p/a.bmp", "/p/notes.txt"}));
    const auto& previews = host::headless::FileDialogCalls()[0].previews;
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_TRUE(previews[0].drew);
    EXPECT_EQ(previews[0].width, 4);
    EXPECT_EQ(previews[0].pixels[5], 0x123456u);
    EXPECT_EQ(previews[0].pixels[0], host::kPreviewBackground);
    EXPECT_FALSE(previews[1].drew);
}

// The callback returns false on the first press and true on the second, so the third is not
// played. Closing this way overrides the confirmed outcome in the script.
TEST_F(HeadlessFileDialogs, ExtraButtonClosesTheDialogOnlyWhenItSaysSo) {
    int presses = 0;
    host::FileDialogOptions options;
    options.extraButtonLabel = "Download";
    options.onExtraButton = [&] { return ++presses == 2; };
    FileDialogScript script;
    script.actions = {{FileDialogAction::kPressExtra, "", 0},
                      {FileDialogAction::kPressExtra, "", 0},
                      {FileDialogAction::kPressExtra, "", 0}};
    script.outcome = DialogOutcome::kConfirmed;
    script.paths = {"/p/a.bmp"};
    host::headless::ScriptFileDialog(script);
    // Queued twice: the first copy serves the dialog with the button, the second the dialog
    // without it.
    host::headless::ScriptFileDialog(script);
    EXPECT_EQ(host::ShowOpenDialog(options).outcome, DialogOutcome::kClosedByExtra);
    EXPECT_EQ(presses, 2);
    // The callback is still set, but a button needs a label too. The presses are skipped, so the
    // script runs to its confirmed end.
    options.extraButtonLabel.clear(); // no button: presses go nowhere
    EXPECT_EQ(host::ShowOpenDialog(options).outcome, DialogOutcome::kConfirmed);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(host::headless::FileDialogCalls()[1].extraPresses, 0);
}

// Cancelled scripts carry a colour to show that it is ignored: after two of them the value is
// still 0xFF8000. The newest confirmed colour goes to the front of the custom list, so 0x123456
// ends up second, behind 0xABCDEF.
TEST_F(HeadlessFileDialogs, ColourKeepsItsValueOnCancelAndRemembersCustomColours) {
    uint32_t colour = 0xFF8000;
    host::CustomColors custom{};
    host::headless::ScriptColorDialog({DialogOutcome::kCancelled, 0x00FF00});
    host::headless::ScriptColorDialog({DialogOutcome::kCancelled, 0x00FF00});
    host::headless::ScriptColorDialog({DialogOutcome::kConfirmed, 0x123456});
    host::headless::ScriptColorDialog({DialogOutcome::kConfirmed, 0xABCDEF});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(host::ShowColorDialog("Corvella", colour, custom), DialogOutcome::kCancelled);
    EXPECT_EQ(colour, 0xFF8000u);
    EXPECT_EQ(host::ShowColorDialog("Corvella", colour, custom), DialogOutcome::kConfirmed);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(host::ShowColorDialog("Corvella", colour, custom), DialogOutcome::kConfirmed);
    const auto& calls = host::headless::ColorDialogCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].initial, 0xFF8000u);
    EXPECT_EQ(calls[3].customShown[0], 0x123456u); // offered again in the next call
    EXPECT_EQ(custom[0], 0xABCDEFu);
    EXPECT_EQ(custom[1], 0x123456u);
}

TEST_F(HeadlessFileDialogs, FolderStatusLineFollowsTheSelection) {
    host::FolderDialogOptions options;
    options.title = "Choose a folder";
    options.startFolder = "/home/u";
    options.onSelectionChanged = [](const std::string& path) { return "-> " + path; };
    // Three endings in turn: confirmed with no path, which takes the last selection; cancelled
    // with a path, which must not be reported; and confirmed with neither, which takes the start
    // folder.
    host::headless::ScriptFolderDialog({{"/home/u/a", "/home/u/b"}, DialogOutcome::kConfirmed, ""});
    host::headless::ScriptFolderDialog({{}, DialogOutcome::kCancelled, "/x"});
    host::headless::ScriptFolderDialog({{}, DialogOutcome::kConfirmed, ""});
    host::FolderDialogResult chosen = host::ShowFolderDialog(options);
    EXPECT_EQ(chosen.outcome, DialogOutcome::kConfirmed);
    EXPECT_EQ(chosen.path, "/home/u/b");
    host::FolderDialogResult cancelled = host::ShowFolderDialog(options);
    EXPECT_EQ(cancelled.outcome, DialogOutcome::kCancelled);
    EXPECT_EQ(cancelled.path, "");
    EXPECT_EQ(host::ShowFolderDialog(options).path, "/home/u"); // confirmed on the start folder
    const auto& calls = host::headless::FolderDialogCalls();
    EXPECT_EQ(calls[0].statusTexts, (std::vector<std::string>{"-> /home/u/a", "-> /home/u/b"}));
    EXPECT_EQ(calls[0].startFolder, "/home/u");
}

} // namespace

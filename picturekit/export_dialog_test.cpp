/*
 * Drives the save dialog without a screen: a test scripts the user's actions and answer, calls Run
 * or RunSet, and then looks at the recorded dialog calls, the message boxes and the files in a
 * scratch folder. The fixture registers the built-in writers, and a small document writer stands
 * for one that the caller brings. Together the tests cover the options given to the dialog, the
 * choice of writer, renaming on a type change, and what is left on disk after success, cancel and
 * failure.
 */
#include "picturekit/export_dialog.h"

#include <cerrno>
#include <gtest/gtest.h>

#include "engine/core/fourcc.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "picturekit/export_formats.h"
#include "picturekit/export_interface.h"
#include "picturekit/import_dialog_test_support.h"
#include "picturekit/picture_files_test_support.h"
#include "picturekit/planar_source.h"

using host::DialogOutcome;
using host::FileFilter;
using host::headless::FileDialogAction;
using host::headless::FileDialogCalls;
using host::headless::MessageBoxCalls;
using host::headless::ScriptFileDialog;
using namespace kittest;

namespace {

// The application's document writer as far as the dialog sees it: one listed type and one not.
class DocumentWriter : public ExportInterface {
public:
    // Counts the call, keeps the record pointer for comparison and writes three bytes that tell
    // this road apart from ExportSet's "SET". The picture is not touched, so it may be null.
    bool Export(GBuffer* picture, TFile* file, void* record) override {
        ++exports;
        lastRecord = record;
        return file->Write("DOC", 3) == 3;
    }
    bool ExportSet(const PlaneSet& planes, TFile* file, void* record) override {
        ++setExports;
        lastRecord = record;
        return file->Write("SET", 3) == 3;
    }
    uint32_t GetType() override { return FourCC("ZqbF"); }
    // Both types belong to one writer: "fac" shows up in the dialog's list, while "old" can only
    // be found by its extension.
    std::vector<ExportFileType> GetFileTypes() override {
        return {ExportFileType{FourCC("ZqbF"), FourCC("ogle"), "fac", "Face document", true},
                ExportFileType{FourCC("ZqbF"), FourCC("ogle"), "old", "Old face document", false}};
    }
    int exports = 0;
    int setExports = 0;
    void* lastRecord = nullptr;
};

} // namespace

class ExportDialogTest : public PictureFileTest {
protected:
    // The scripted dialogs are reset first, so nothing recorded by an earlier test is counted.
    // GMExportFormats registers the built-in writers, which have to be there before a test runs
    // the dialog.
    void SetUp() override {
        PictureFileTest::SetUp();
        host::headless::ResetFileDialogs();
        formats = std::make_unique<GMExportFormats>();
        dialog = ExportDialog::Create();
        picture = MakePicture(4, 3);
    }
    // Resetting formats deletes the registry, so the next test starts with a new one.
    void TearDown() override {
        ExportDialog::Destroy(dialog);
        formats.reset();
        PictureFileTest::TearDown();
    }
    // The user saves under the start folder with the name field as typed.
    static void SaveAs(const std::string& path, std::vector<FileDialogAction> actions = {}) {
        ScriptFileDialog({std::move(actions), DialogOutcome::kConfirmed, {path}});
    }
    // The actions still run before the cancel, so a test can change the type or the name and then
    // leave without saving.
    static void Cancel(std::vector<FileDialogAction> actions = {}) {
        ScriptFileDialog({std::move(actions), DialogOutcome::kCancelled, {}});
    }
    // Files in the scratch folder other than the scaffolding.
    size_t FileCount() {
        // Counts regular files directly in root and does not go into subfolders. A file saved
        // under Media or Pictures would not show up here.
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            n += entry.is_regular_file();
        return n;
    }

    std::unique_ptr<GMExportFormats> formats;
    ExportDialog* dialog = nullptr;
    std::unique_ptr<GBuffer> picture;
};

TEST_F(ExportDialogTest, ScrapbookOffersTheRegisteredWritersWithTheSecondPreselected) {
    dialog->SetDefaultFileName("untitled.JPG");
    // Starts with text in it, so that the empty string afterwards proves the path was cleared.
    std::string path = "something";
    Cancel();
    EXPECT_EQ(dialog->GetLastOutcome(), ExportDialog::Outcome::kNotRun);
    EXPECT_FALSE(dialog->Run(picture.get(), &path, nullptr));
    EXPECT_EQ(dialog->GetLastOutcome(), ExportDialog::Outcome::kCancelled);
    EXPECT_EQ(path, "");
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_EQ(FileCount(), 0u);

    ASSERT_EQ(FileDialogCalls().size(), 1u);
    const auto& call = FileDialogCalls()[0];
    EXPECT_TRUE(call.save);
    // The list does not follow the order of registration, which is JPEG, Targa, BMP, but the order
    // of the registry's map.
    EXPECT_TRUE(SameFileTypes(
        call.options.filters,
        {{"Windows BMP (*.bmp)", {"*.bmp"}}, {"JPEG (*.jpg)", {"*.jpg"}}, {"Targa (*.tga)", {"*.tga"}}}));
    EXPECT_EQ(call.options.selectedFilter, 1);
    EXPECT_EQ(call.result.filterIndex, 1); // JPEG is the type shown
    EXPECT_EQ(call.options.initialName, "untitled.JPG");
    EXPECT_EQ(call.options.defaultExtension, "jpg");
    EXPECT_TRUE(call.options.overwritePrompt);
    EXPECT_TRUE(call.options.title.empty());
    EXPECT_TRUE(call.options.startFolder.empty()); // the initial directory is not used by default
    EXPECT_TRUE(call.hasTypeChange);
}

TEST_F(ExportDialogTest, FaceDocumentSaveUsesItsOwnWriterInAnyCase) {
    DocumentWriter writer;
    dialog->AddExporter(&writer);
    // The null is dropped, so the count below is 1.
    dialog->AddExporter(nullptr);
    dialog->SetOfferRegisteredFormats(false);
    dialog->SetUseInitialDirectory(true);
    // Given with a backslash; the dialog must receive the folder as "Media/", which is checked
    // below.
    dialog->SetInitialDirectory(root + "Media\\");
    dialog->SetDefaultFileName("untitled.fac");
    EXPECT_EQ(dialog->GetExporters().size(), 1u);
    EXPECT_EQ(dialog->FindExporterByExtension("OLD"), &writer); // unlisted types count here
    // Only the own writers are searched here, so "bmp" is not found although a registered writer
    // has it.
    EXPECT_EQ(dialog->FindExporterByExtension("bmp"), nullptr);

    int record = 0;
    std::string path;
    // The upper-case extension still matches "fac", and the file keeps the name exactly as chosen.
    SaveAs(root + "Media/Mine.FAC");
    ASSERT_TRUE(dialog->Run(picture.get(), &path, &record));
    EXPECT_EQ(path, root + "Media/Mine.FAC");
    EXPECT_EQ(Get("Media/Mine.FAC"), "DOC");
    EXPECT_EQ(writer.lastRecord, &record);
    // The document writer takes everything from its record: no picture is needed.
    SaveAs(root + "Media/Record.fac");
    EXPECT_TRUE(dialog->Run(nullptr, &path, &record));
    EXPECT_EQ(Get("Media/Record.fac"), "DOC");
    // Saves over the file made by the first run, which must work like a new save.
    SaveAs(root + "Media/Mine.FAC");
    ASSERT_TRUE(dialog->Run(picture.get(), &path, &record));
    const auto& call = FileDialogCalls().back();
    EXPECT_TRUE(SameFileTypes(call.options.filters, {{"Face document (*.fac)", {"*.fac"}}}));
    EXPECT_EQ(call.options.startFolder, root + "Media/");
    EXPECT_EQ(call.options.defaultExtension, "fac");

    // A typed name without extension takes the default one from the dialog.
    ScriptFileDialog({{{FileDialogAction::kTypeName, "Second", 0}}, DialogOutcome::kConfirmed, {}});
    ASSERT_TRUE(dialog->Run(picture.get(), &path, nullptr));
    EXPECT_EQ(path, root + "Media/Second.fac");

    // The set road goes to the writer's ExportSet.
    PlaneSet planes;
    SaveAs(root + "planes.fac");
    // A null outPath is allowed, so only the file and the counter show the result.
    ASSERT_TRUE(dialog->RunSet(&planes, nullptr, &record));
    EXPECT_EQ(writer.setExports, 1);
    EXPECT_EQ(Get("planes.fac"), "SET");
}

// The text after the last dot counts, in lower case: "a.b.TGA" gives "tga". A name without a dot
// gives an empty string, whatever its length.
TEST_F(ExportDialogTest, DefaultExtensionIsTheTextAfterTheLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"untitled.fac", "fac"},
        {"Face.JPEG", "jpeg"},
        {"a.b.TGA", "tga"},
        {"picture", ""},
        {"", ""},
        {"ab", ""},
    };
    for (auto [name, extension] : cases) {
        dialog->SetDefaultFileName(name);
        EXPECT_EQ(dialog->DefaultExtension(), extension) << name;
    }
}

// A name is cut at its last dot, and "untitled" steps in when nothing is left before it, as with
// "" and ".jpg". "face." loses its bare dot, so no second one appears.
TEST_F(ExportDialogTest, ChoosingAnotherTypeRenamesTheName) {
    const FileFilter bmp{"Windows BMP (*.bmp)", {"*.bmp"}};
    const std::pair<const char*, const char*> cases[] = {
        {"face.jpg", "face.bmp"},       {"", "untitled.bmp"},     {"face", "face.bmp"},
        {"my.face.jpg", "my.face.bmp"}, {".jpg", "untitled.bmp"}, {"face.", "face.bmp"},
    };
    for (auto [name, renamed] : cases)
        EXPECT_EQ(ExportDialog::RenameForType(name, bmp), renamed) << name;

    // Through the dialog: the hook sees the name field and the entry picked.
    dialog->SetDefaultFileName("face.jpg");
    // Picks BMP, empties the name field, then picks Targa. Typing is not a type change, so three
    // actions leave two recorded changes, and the second starts from the empty name.
    Cancel({{FileDialogAction::kChooseFilter, "", 0},
            {FileDialogAction::kTypeName, "", 0},
            {FileDialogAction::kChooseFilter, "", 2}});
    EXPECT_FALSE(dialog->Run(picture.get(), nullptr, nullptr));
    const auto& changes = FileDialogCalls().back().typeChanges;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].filterIndex, 0);
    EXPECT_EQ(changes[0].nameBefore, "face.jpg");
    EXPECT_EQ(changes[0].nameAfter, "face.bmp");
    EXPECT_EQ(changes[1].nameBefore, "");
    EXPECT_EQ(changes[1].nameAfter, "untitled.tga");
}

TEST_F(ExportDialogTest, TheChosenTypeIsWrittenWhole) {
    std::string path;
    SaveAs(root + "shot.BMP");
    ASSERT_TRUE(dialog->Run(picture.get(), &path, nullptr));
    EXPECT_EQ(dialog->GetLastOutcome(), ExportDialog::Outcome::kWritten);
    EXPECT_EQ(path, root + "shot.BMP");
    // BMP files begin with the letters "BM", which shows that the extension chose the writer
    // although JPEG was preselected.
    EXPECT_EQ(Get("shot.BMP").substr(0, 2), "BM");
    EXPECT_EQ(FileCount(), 1u); // no temporary file left behind
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(ExportDialogTest, NoWriterForTheExtensionWritesNothing) {
    // One unknown extension, one name without any, and "old", which belongs only to the document
    // writer that this test does not add.
    for (const char* name : {"shot.xyz", "shot", "shot.old"}) {
        std::string path;
        SaveAs(root + name);
        EXPECT_FALSE(dialog->Run(picture.get(), &path, nullptr)) << name;
        EXPECT_EQ(dialog->GetLastOutcome(), ExportDialog::Outcome::kFailed) << name;
        EXPECT_EQ(path, root + name); // chosen, though nothing was written
        EXPECT_FALSE(Exists(name)) << name;
    }
    // A missing writer is reported through the outcome alone; a message box belongs to a failed
    // write.
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_EQ(FileCount(), 0u);
}

// The system error is carried through the file's error code to the message: a full disk and a
// read-only volume have their own texts, and EIO falls to the general one.
TEST_F(ExportDialogTest, WriteFailuresSayWhyAndKeepTheOldFile) {
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "The disk may be full"},
        {EROFS, "The volume may be locked"},
        {EIO, "An error occurred when writing this file"},
    };
    for (auto [systemError, text] : cases) {
        // Written anew in each round, so that the comparison at the end holds for that round's
        // failure alone.
        Put("Pictures/old.tga", "the old picture");
        host::headless::ResetMessageBoxes();
        host::FailNextFileWrite(systemError);
        std::string path;
        SaveAs(root + "Pictures/old.tga");
        EXPECT_FALSE(dialog->Run(picture.get(), &path, nullptr));
        EXPECT_EQ(dialog->GetLastOutcome(), ExportDialog::Outcome::kFailed);
        EXPECT_EQ(path, root + "Pictures/old.tga");
        ASSERT_EQ(Boxes(), 1u) << text;
        EXPECT_EQ(MessageBoxCalls()[0].text, text);
        EXPECT_EQ(MessageBoxCalls()[0].caption, "File old.tga");
        EXPECT_EQ(MessageBoxCalls()[0].flags, unsigned(host::kMB_OK));
        EXPECT_EQ(Get("Pictures/old.tga"), "the old picture");
        // One entry in the folder means that the temporary file made beside the target was removed
        // again.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root + "Pictures"),
                                std::filesystem::directory_iterator()),
                  1);
    }
    // Takes back the forced failure, so the cases below fail for their own reasons.
    host::FailNextFileWrite(0);

    // A folder that is not there: the file cannot even be made.
    host::headless::ResetMessageBoxes();
    SaveAs(root + "missing/new.bmp");
    EXPECT_FALSE(dialog->Run(picture.get(), nullptr, nullptr));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "An error occurred when writing this file");
    EXPECT_EQ(MessageBoxCalls()[0].caption, "File new.bmp");

    // A path longer than a file name may be is refused, never written under a cut name.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    std::filesystem::create_directories(root + deep);
    host::headless::ResetMessageBoxes();
    SaveAs(root + deep + "long.bmp");
    EXPECT_FALSE(dialog->Run(picture.get(), nullptr, nullptr));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "An error occurred when writing this file");
    EXPECT_TRUE(std::filesystem::is_empty(root + deep));
    // The first 120 characters of deep name the outer folder. It may hold only the inner one, so
    // no file was written at a shortened path either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root + deep.substr(0, 120)),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ExportDialogTest, CancelledOrWithoutAPictureNothingHappens) {
    Put("keep.bmp", "old");
    // An existing file is selected before the cancel, and its content must survive.
    Cancel({{FileDialogAction::kSelect, root + "keep.bmp", 0}});
    EXPECT_FALSE(dialog->Run(picture.get(), nullptr, nullptr));
    EXPECT_EQ(Get("keep.bmp"), "old");

    // Remembers the number of dialogs so far, to show that the two calls below return before
    // opening one.
    const size_t shown = FileDialogCalls().size();
    std::string path = "x";
    // Without a record a null picture is refused; RunSet below refuses null planes. Both clear the
    // path and show no message.
    EXPECT_FALSE(dialog->Run(nullptr, &path, nullptr));
    EXPECT_EQ(dialog->GetLastOutcome(), ExportDialog::Outcome::kFailed);
    EXPECT_FALSE(dialog->RunSet(nullptr, &path, nullptr));
    EXPECT_EQ(path, "");
    EXPECT_EQ(FileDialogCalls().size(), shown);
    EXPECT_EQ(Boxes(), 0u);
}

TEST(ExportDialogTexts, FailureTextByErrorCode) {
    EXPECT_STREQ(ExportDialog::WriteFailureText(TFile::kDiskFull), "The disk may be full");
    EXPECT_STREQ(ExportDialog::WriteFailureText(TFile::kDriveLocked), "The volume may be locked");
    EXPECT_STREQ(ExportDialog::WriteFailureText(TFile::kOtherError),
                 "An error occurred when writing this file");
    // Even kNoError gets the general text, because whatever is not a full disk or a locked drive
    // falls to the default case.
    EXPECT_STREQ(ExportDialog::WriteFailureText(TFile::kNoError), "An error occurred when writing this file");
}

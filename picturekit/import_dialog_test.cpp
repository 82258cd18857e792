/*
 * Runs the import dialog against scripted headless file dialogs and checks its filters, preview,
 * reading, failures, cursor handling and online download. Typically a test writes files under
 * root, scripts one dialog outcome, calls Run, then compares the storage handed back with the
 * recorded dialog calls and message boxes. The script has to be set before Run, because Run plays
 * it through to the end. ImportDialog keeps its online settings in static state, so the fixture
 * resets them on both sides of each test, and the download fixture then switches them on.
 */
#include "picturekit/import_dialog.h"

#include <gtest/gtest.h>
#include <tuple>

#include "engine/core/application.h"
#include "engine/core/dialog_cursor.h"
#include "engine/core/fourcc.h"
#include "host/dialogs.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/input.h"
#include "host/photo_service.h"
#include "picturekit/export_formats.h"
#include "picturekit/image_writers.h"
#include "picturekit/import_dialog_frame.h"
#include "picturekit/import_dialog_test_support.h"
#include "picturekit/picture_files_test_support.h"
#include "picturekit/planar_source.h"
#include "picturekit/qtif_source.h"
#include "picturekit/source_set.h"

using host::DialogOutcome;
using host::FileFilter;
using host::headless::FileDialogAction;
using host::headless::FileDialogCalls;
using host::headless::MessageBoxCalls;
using host::headless::ScriptFileDialog;
using namespace kittest;

namespace {

// A reader of its own: answers a 2 x 2 storage and records what it was handed.
class RecordingSource : public AcquireSource {
public:
    // Counts the call and notes its arguments before any early return, so refused calls are
    // recorded too. With fillsRecordOnly the answer hangs on param alone: 42 gives true and 0
    // gives false, and *out is left untouched both times.
    bool Acquire(GBufferImp** out, TFile* file, long param) override {
        ++calls;
        handedOut = out != nullptr;
        lastParam = param;
        lastName = file ? file->GetName() : "";
        if (!out)
            return false;
        if (fillsRecordOnly)
            return param != 0; // a document reader fills the record and hands back no picture
        *out = GBuffer::CreateImp(TRect(0, 0, 2, 2), 32);
        return *out != nullptr;
    }
    uint32_t GetType() override { return FourCC("Rcrd"); }
    std::vector<SourceFileType> GetFileTypes() override {
        return {SourceFileType{FourCC("Rcrd"), "rec", "Recorded files", false, false},
                SourceFileType{FourCC("Rcrd"), "", "No extension", true, false}};
    }
    // AGivenSourceReadsWhateverIsChosen still expects a read, so this refusal must not stop a
    // source that is passed to Run.
    bool CanRead(TFile*) override { return false; }

    int calls = 0;
    bool fillsRecordOnly = false;
    bool handedOut = false;
    long lastParam = 0;
    std::string lastName;
};

// Kept outside the test so that its captureless cursor hooks can reach them; the test zeroes them
// before use.
int sStageHides = 0, sStageShows = 0;

} // namespace

class ImportDialogTest : public PictureFileTest {
protected:
    // The base comes first. The online switch, download directory and photo service folder outlive
    // a dialog, so values left by an earlier test are cleared here.
    void SetUp() override {
        PictureFileTest::SetUp();
        host::headless::ResetFileDialogs();
        sources = std::make_unique<GMSourceSet>();
        ImportDialog::SetOnlineService(false);
        ImportDialog::SetDownloadDirectory("");
        host::SetPhotoServiceFolder("");
    }
    void TearDown() override {
        // The sources go before the base fixture is torn down; the cursor hooks are cleared
        // further down because SetUp does not do it.
        sources.reset();
        ImportDialog::SetOnlineService(false);
        ImportDialog::SetDownloadDirectory("");
        host::SetPhotoServiceFolder("");
        SetDialogStageCursorHooks(nullptr, nullptr);
        PictureFileTest::TearDown();
    }
    // A picture file written by the kit's own writer; answers its full path.
    std::string Picture(const std::string& relative, ExportInterface& writer, int32_t w, int32_t h) {
        Put(relative, "");
        auto picture = MakePicture(w, h);
        EXPECT_TRUE(ExportToFile(&writer, picture.get(), (root + relative).c_str(), kLocationAsGiven));
        return root + relative;
    }
    // Scripts a dialog that is confirmed with this one path; call it before each Run that should
    // read a file.
    static void Choose(const std::string& path, std::vector<FileDialogAction> actions = {}) {
        ScriptFileDialog({std::move(actions), DialogOutcome::kConfirmed, {path}});
    }
    static void Expect(GBufferImp* storage, int32_t w, int32_t h) {
        // A failed ASSERT_NE leaves only this helper: the null storage is not read, but the
        // calling test goes on.
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(storage->GetBounds().width, w);
        EXPECT_EQ(storage->GetBounds().height, h);
    }

    std::unique_ptr<GMSourceSet> sources;
    DIBExport bmp;
    JPEGExport jpeg;
};

TEST_F(ImportDialogTest, FilterListsTheListedTypesOrTheSourcesOwn) {
    const std::vector<FileFilter> registered = {
        {"All supported file types", {"*.jpg", "*.bmp", "*.tga", "*.pic", "*.gif"}},
        {"JPEG files (*.jpg)", {"*.jpg"}},
        {"Windows Bitmap files (*.bmp)", {"*.bmp"}},
        {"Targa files (*.tga)", {"*.tga"}},
        {"Macintosh PICT files (*.pic)", {"*.pic"}},
        {"CompuServe GIF files (*.gif)", {"*.gif"}},
    };
    EXPECT_TRUE(SameFileTypes(ImportDialog::BuildFilters(nullptr), registered));

    // A given source offers every type of its own, listed or not; one without an extension has no
    // pattern. The planar reader has no description.
    RecordingSource own;
    EXPECT_TRUE(SameFileTypes(ImportDialog::BuildFilters(&own), {{"All supported file types", {"*.rec"}},
                                                                 {"Recorded files (*.rec)", {"*.rec"}}}));
    EXPECT_TRUE(SameFileTypes(ImportDialog::BuildFilters(sources->GetSources().planar),
                              {{"All supported file types", {"*.plr"}}, {"(*.plr)", {"*.plr"}}}));

    // What the open dialog is shown.
    ImportDialog dialog;
    dialog.SetInitialDirectory((root + "Media\\").c_str());
    GBufferImp* out = nullptr;
    // No script is set, so the headless dialog yields no file and Run answers false, yet the
    // options it was shown are recorded.
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    ASSERT_EQ(FileDialogCalls().size(), 1u);
    const auto& call = FileDialogCalls()[0];
    EXPECT_FALSE(call.save);
    EXPECT_TRUE(SameFileTypes(call.options.filters, registered));
    EXPECT_EQ(call.options.selectedFilter, 0);
    EXPECT_EQ(call.options.startFolder, root + "Media/");
    EXPECT_TRUE(call.hasPreview);
    EXPECT_EQ(call.options.previewWidth, ImportDialog::kPreviewWidth);
    EXPECT_EQ(call.options.previewHeight, ImportDialog::kPreviewHeight);
    EXPECT_FALSE(call.hasExtraButton); // no online service, no download button
}

TEST_F(ImportDialogTest, PreviewGeometry) {
    struct Case {
        int32_t w, h, cw, ch;
        TRect drawn;
    };
    // The ratio r is the larger of w / cw and h / ch, but at least 1, so a picture is never
    // enlarged. For 100 x 300 in 200 x 200, r is 300 / 200 = 1.5, the width 100 / 1.5 = 66.7
    // becomes 66 and x is (200 - 66) / 2 = 67. A zero size on either side gives an empty rectangle
    // at the origin.
    const Case cases[] = {
        {400, 300, 200, 200, TRect(0, 25, 200, 150)}, // r = 2
        {100, 50, 200, 200, TRect(50, 75, 100, 50)},  // smaller both ways: own size, centred
        {200, 100, 200, 200, TRect(0, 50, 200, 100)}, // equal one way: r = 1
        {100, 300, 200, 200, TRect(67, 0, 66, 200)},  // r = 1.5, fractions dropped
        {201, 199, 200, 200, TRect(0, 1, 200, 198)},  // r = 1.005
        {3, 1000, 165, 221, TRect(82, 0, 0, 221)},    // too thin to show a column
        {0, 10, 200, 200, TRect(0, 0, 0, 0)},         {10, 10, 0, 200, TRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        TRect r = ImportDialog::PreviewRect(c.w, c.h, c.cw, c.ch);
        EXPECT_EQ(r.x, c.drawn.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.drawn.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.drawn.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.drawn.height) << c.w << "x" << c.h;
    }
}

TEST_F(ImportDialogTest, PreviewDrawsTheSelectedFileScaledAndCentred) {
    const std::string picture = Picture("Shots/face.bmp", bmp, 40, 20);
    // A JPEG named .jpeg: no reader takes "jpeg", the content tells.
    const std::string jpegName = Picture("Shots/face.jpeg", jpeg, 16, 16);
    Put("Shots/notes.txt", "not a picture");
    ScriptFileDialog({{{FileDialogAction::kSelect, picture},
                       {FileDialogAction::kSelect, jpegName},
                       {FileDialogAction::kSelect, root + "Shots/notes.txt"},
                       {FileDialogAction::kSelect, root + "Shots/missing.bmp"},
                       {FileDialogAction::kSelect, root + "Shots"}},
                      DialogOutcome::kCancelled,
                      {}});
    ImportDialog dialog;
    GBufferImp* out = nullptr;
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Boxes(), 0u); // no box for a file that cannot be previewed
    ASSERT_EQ(FileDialogCalls().size(), 1u);
    const auto& previews = FileDialogCalls()[0].previews;
    ASSERT_EQ(previews.size(), 5u);

    // 40 x 20 in 165 x 221 is drawn at its own size at (62, 100); the BMP drops alpha.
    const auto& p = previews[0];
    EXPECT_TRUE(p.drew);
    // Preview pixels are stored row by row with no padding, so (62, 100) lies at 100 * width + 62.
    auto at = [&](int32_t x, int32_t y) { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; };
    auto source = MakePicture(40, 20);
    EXPECT_EQ(at(62, 100), kittest::Get(*source, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(at(62 + 39, 100 + 19), kittest::Get(*source, 39, 19) & 0xFFFFFF);
    EXPECT_EQ(at(61, 100), host::kPreviewBackground);
    EXPECT_EQ(at(62, 99), host::kPreviewBackground);
    EXPECT_EQ(at(62 + 40, 100), host::kPreviewBackground);

    EXPECT_TRUE(previews[1].drew);
    // The text file, the missing file and the folder must each leave the area entirely background,
    // without a trace of the preview before.
    for (size_t i = 2; i < previews.size(); ++i) {
        EXPECT_FALSE(previews[i].drew) << previews[i].path;
        EXPECT_EQ(std::count(previews[i].pixels.begin(), previews[i].pixels.end(), host::kPreviewBackground),
                  std::ptrdiff_t(previews[i].pixels.size()));
    }
}

TEST_F(ImportDialogTest, ScaledPreviewKeepsProportions) {
    auto picture = MakePicture(400, 300);
    // 400 x 300 in 200 x 200 halves to 200 x 150, centred over rows 25 to 174, so rows 24 and 175
    // are checked as background.
    std::vector<uint32_t> pixels(200 * 200, host::kPreviewBackground);
    host::PreviewArea area{pixels.data(), 200, 200, 200, host::kPreviewBackground};
    ASSERT_TRUE(ImportDialog::DrawPreview(*picture, area));
    // Nearest pixel: drawn (x, y) shows source (2x, 2y).
    EXPECT_EQ(pixels[25 * 200 + 0], kittest::Get(*picture, 0, 0) & 0xFFFFFF);
    // The last drawn pixel (199, 149) maps to source (398, 298), since doubling never reaches the
    // odd column 399 or row 299.
    EXPECT_EQ(pixels[(25 + 149) * 200 + 199], kittest::Get(*picture, 398, 298) & 0xFFFFFF);
    EXPECT_EQ(pixels[24 * 200], host::kPreviewBackground);
    EXPECT_EQ(pixels[175 * 200], host::kPreviewBackground);
}

TEST_F(ImportDialogTest, RunReadsTheChosenFileByExtensionOrElseByContent) {
    // "face.jpeg": no reader takes "jpeg", the content tells.
    const std::string bmpName = Picture("face.BMP", bmp, 7, 5), jpegName = Picture("face.jpeg", jpeg, 16, 8);
    ImportDialog dialog;
    // One dialog object serves both files, which shows that a second Run replaces the file kept
    // from the first.
    for (const auto& [path, w, h] : {std::tuple{bmpName, 7, 5}, std::tuple{jpegName, 16, 8}}) {
        Choose(path);
        GBufferImp* out = nullptr;
        ASSERT_TRUE(dialog.Run(&out, nullptr, 0)) << path;
        Expect(out, w, h);
        GBuffer read(out);
        if (path == bmpName) {
            // The BMP carries no alpha and is read back opaque, hence the forced top byte. JPEG is
            // lossy, so only its size is compared.
            EXPECT_EQ(kittest::Get(read, 6, 4), kittest::Get(*MakePicture(7, 5), 6, 4) | 0xFF000000);
        }
        ASSERT_NE(dialog.GetFile(), nullptr);
        EXPECT_STREQ(dialog.GetFile()->GetName(), path.c_str());
        EXPECT_FALSE(dialog.GetFile()->IsOpen());
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(ImportDialogTest, FailuresAnswerFalse) {
    ImportDialog dialog;
    // An address that is neither null nor valid shows that Run itself clears the pointer, even
    // when cancelled.
    GBufferImp* out = reinterpret_cast<GBufferImp*>(uintptr_t(8)); // cleared at the start

    // Cancelled: nothing shown, no file.
    ScriptFileDialog({{}, DialogOutcome::kCancelled, {}});
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dialog.GetFile(), nullptr);

    // No reader takes the name or the content: no message.
    Choose(Put("notes.dat", "plain text"));
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_EQ(Boxes(), 0u);

    // The dialog could not be shown.
    ScriptFileDialog({{}, DialogOutcome::kFailed, {}});
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_EQ(Boxes(), 0u);

    // The reader fails: the file layer's box names the file.
    const std::string broken = Put("broken.bmp", "BM not much of a bitmap");
    Choose(broken);
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "File Open failed in file " + broken);
    EXPECT_EQ(MessageBoxCalls()[0].caption, "Could Not Open File");

    // Nowhere to put the picture: no dialog at all.
    const size_t shown = FileDialogCalls().size();
    // Without an out pointer Run must fail before it opens anything, so the recorded call count
    // stays the same.
    EXPECT_FALSE(dialog.Run(nullptr, nullptr, 0));
    EXPECT_EQ(FileDialogCalls().size(), shown);
}

TEST_F(ImportDialogTest, AGivenSourceReadsWhateverIsChosen) {
    const std::string picture = Picture("face.bmp", bmp, 3, 3);
    RecordingSource own;
    Choose(picture);
    ImportDialog dialog;
    GBufferImp* out = nullptr;
    ASSERT_TRUE(dialog.Run(&out, &own, 42));
    // The chosen BMP is 3 x 3 but the result is 2 x 2, so the given source did the reading rather
    // than the BMP reader.
    Expect(out, 2, 2);
    delete out;
    EXPECT_EQ(own.calls, 1);
    EXPECT_TRUE(own.handedOut);
    EXPECT_EQ(own.lastParam, 42);
    EXPECT_EQ(own.lastName, picture);

    // With a record the read is done when the reader says so, though no picture comes back;
    // without one a reader that delivers nothing has failed.
    own.fillsRecordOnly = true;
    Choose(picture);
    EXPECT_TRUE(dialog.Run(&out, &own, 42));
    // The pointer deleted above is still in out before this Run, so null here also shows that it
    // was cleared.
    EXPECT_EQ(out, nullptr);
    Choose(picture);
    EXPECT_FALSE(dialog.Run(&out, &own, 0));
}

TEST_F(ImportDialogTest, CursorsChangeHandsAroundTheDialog) {
    SetDialogStageCursorHooks([] { ++sStageHides; }, [] { ++sStageShows; });
    sStageHides = sStageShows = 0;
    // The test starts with the cursor hidden, at count -1, which is what Run has to restore.
    HideCursorExact();
    // Sampled by the native-dialog frame, which the backend enters once the dialog is up.
    static int countInside, hidesInside, showsInside;
    // A value no cursor check expects, so a hook that never ran cannot pass as a count of 0.
    countInside = 99;
    host::SetNativeDialogHooks(
        [] {
            countInside = host::GetCursorDisplayCount();
            hidesInside = sStageHides;
            showsInside = sStageShows;
        },
        nullptr);
    ImportDialog dialog;
    GBufferImp* out = nullptr;
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    host::SetNativeDialogHooks(nullptr, nullptr);
    EXPECT_EQ(countInside, 0); // the system cursor shows while the dialog is up
    EXPECT_EQ(hidesInside, 1);
    // The stage cursor comes back only after the dialog: its show count is 0 here and 1 at the
    // end.
    EXPECT_EQ(showsInside, 0);
    EXPECT_EQ(host::GetCursorDisplayCount(), -1);
    EXPECT_EQ(sStageShows, 1);
}

class ImportDownloadTest : public ImportDialogTest {
protected:
    // The base SetUp clears the photo folder and turns the service off, so it has to run before
    // the settings made here.
    void SetUp() override {
        ImportDialogTest::SetUp();
        std::filesystem::create_directories(root + "PhotoService/Inbox");
        host::SetPhotoServiceFolder(root + "PhotoService");
        ImportDialog::SetDownloadDirectory((root + "Scrapbook\\PhotoNet online Downloads").c_str());
        ImportDialog::SetOnlineService(true);
    }
    // The script ends in a cancel after the press, so a Run that succeeds got its picture from the
    // download and not from the chooser.
    static void PressDownload() {
        ScriptFileDialog({{{FileDialogAction::kPressExtra, "", 0}}, DialogOutcome::kCancelled, {}});
    }
    const std::string downloads = "Scrapbook/PhotoNet online Downloads/";
};

TEST_F(ImportDownloadTest, TwoPicturesDownloadedOpenTheFirst) {
    Picture("PhotoService/Inbox/a.bmp", bmp, 5, 4);
    Picture("PhotoService/Inbox/b.jpg", jpeg, 8, 8);
    PressDownload();
    ImportDialog dialog;
    GBufferImp* out = nullptr;
    ASSERT_TRUE(dialog.Run(&out, nullptr, 0));
    // 5 x 4 is a.bmp, the first of the downloaded list; b.jpg would be 8 x 8.
    Expect(out, 5, 4);
    delete out;

    ASSERT_EQ(FileDialogCalls().size(), 1u);
    const auto& call = FileDialogCalls()[0];
    EXPECT_TRUE(call.hasExtraButton);
    EXPECT_EQ(call.options.extraButtonLabel, "Download from PhotoNet online");
    EXPECT_EQ(call.options.previewHeight, ImportDialog::kOnlinePreviewHeight);
    EXPECT_EQ(call.extraPresses, 1);

    EXPECT_TRUE(ImportDialog::GetDownloaded());
    EXPECT_EQ(ImportDialog::GetDownloadList(),
              (std::vector<std::string>{root + downloads + "a.bmp", root + downloads + "b.jpg"}));
    EXPECT_STREQ(dialog.GetFile()->GetName(), (root + downloads + "a.bmp").c_str());
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text,
              "Your PhotoNet online image has been downloaded and saved in the following directory:\n" +
                  root + "Scrapbook/PhotoNet online Downloads");
    EXPECT_EQ(MessageBoxCalls()[0].caption, "PhotoNet online");
    EXPECT_EQ(MessageBoxCalls()[0].flags, host::kMB_OK | host::kMB_ICONEXCLAMATION);
}

TEST_F(ImportDownloadTest, NothingDownloadedClosesWithoutAMessage) {
    // The inbox is empty here, so the press yields no list, no box and no picture.
    PressDownload();
    ImportDialog dialog;
    GBufferImp* out = nullptr;
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_FALSE(ImportDialog::GetDownloaded());
    EXPECT_TRUE(ImportDialog::GetDownloadList().empty());
    EXPECT_EQ(Boxes(), 0u);

    // Without the online service the button is not there to press.
    Picture("PhotoService/Inbox/a.bmp", bmp, 5, 4);
    // A picture now waits in the inbox, so only the missing button can explain that nothing is
    // downloaded.
    ImportDialog::SetOnlineService(false);
    PressDownload();
    EXPECT_FALSE(dialog.Run(&out, nullptr, 0));
    EXPECT_EQ(FileDialogCalls().back().extraPresses, 0);
    EXPECT_FALSE(ImportDialog::GetDownloaded());
}

// The scrapbook scene: what it builds, the preview of large, small, damaged and foreign documents,
// the filter and folder, the keys, and leaving it.
#include "app/extras/scrapbook_test_support.h"

#include "app/standin_scene.h"
#include "app/text_widgets.h"
#include "engine/elements/button.h"
#include "engine/elements/canvas_element.h"
#include "engine/elements/radio.h"
#include "engine/elements/slider.h"

namespace {

using namespace scraptest;

// Opening the scene must start the file view as well, since it is a scene of its own that the
// scrapbook reports as its current view. With nothing chosen, page setup stays available while the
// other outputs are hidden, and the inactive pictures stand where the photo service's buttons
// would be.
TEST_F(ScrapbookTest, ItIsTheSceneTablesScrapbookAndStartsWithNothingPreviewed) {
    Face("look.cvb");
    GMScrapbook* scrap = Open();
    EXPECT_TRUE(scrap->GetState() & kScenePlaying);
    EXPECT_TRUE(scrap->fileView->GetState() & kScenePlaying);
    TScene* view = nullptr;
    scrap->GetCurrentView(&view);
    EXPECT_EQ(view, scrap->fileView);
    EXPECT_TRUE(scrap->fileView->ShowsFaces());
    EXPECT_FALSE(scrap->fileView->ShowsFashion());
    EXPECT_EQ(scrap->filterGroup->GetSelected(), scrap->facesRadio);
    EXPECT_TRUE(OutputsHidden());
    EXPECT_TRUE(Shown(scrap->pageSetupButton));
    EXPECT_TRUE(Shown(scrap->returnButton) && Shown(scrap->quitButton) && Shown(scrap->changeFolderButton));
    EXPECT_TRUE(Shown(scrap->photoSaveInactive) && Shown(scrap->photoPrintInactive));
    EXPECT_FALSE(Shown(scrap->listSlider)); // one document does not scroll
    // The folder's path, shortened in its middle to the text's width.
    const std::string shownFolder = scrap->folderText->GetText();
    // The cut falls in the middle of the path, so its last nine letters, the folder's own name,
    // survive.
    EXPECT_EQ(shownFolder.substr(shownFolder.size() - 9), "Scrapbook");
    EXPECT_EQ(scrap->fileView->GetEntries().size(), 1u);
    GBuffer out;
    // With no preview the call answers false, which is what the output handlers rely on to do
    // nothing.
    EXPECT_FALSE(scrap->GetSelectedImage(out));
}

TEST_F(ScrapbookTest, LargeDocumentsAreFittedAndSmallOnesKeepTheirSizeCentred) {
    // The larger ratio decides. 662 x 282 gives 2 and 1, so both sides are halved to 331 x 141,
    // and the 141 rows left over put it at row 70, rounded down. 100 x 564 is halved by its height
    // to 50 x 282 and starts at column 140. 331 x 100 is as wide as the preview, so its ratio of 1
    // keeps its size. 330 x 281 leaves one spare pixel each way, which halves to 0.
    const struct {
        long w, h;
        TRect at;
    } cases[] = {{662, 282, TRect(0, 70, 331, 141)},
                 {200, 100, TRect(65, 91, 200, 100)},
                 {331, 100, TRect(0, 91, 331, 100)},
                 {100, 564, TRect(140, 0, 50, 282)},
                 {330, 281, TRect(0, 0, 330, 281)}};
    for (const auto& c : cases) {
        const TRect r = GMScrapbook::PreviewRect(c.w, c.h);
        EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}),
                  (std::vector<int32_t>{c.at.x, c.at.y, c.at.width, c.at.height}))
            << c.w << "x" << c.h;
    }

    Fashion("wide.cvf", 662, 282, 0xFFFF0000);
    Face("small.cvb", 200, 100, 0xFF0000FF);
    GMScrapbook* scrap = Open();
    // The two documents are of different kinds and the view starts with faces alone, so both must
    // be on before either can be chosen.
    scrap->bothRadio->SetOn(true);
    Choose("wide.cvf");
    ASSERT_TRUE(Shown(scrap->preview));
    EXPECT_TRUE(OutputsShown());
    EXPECT_STREQ(scrap->fileNameText->GetText(), "wide.cvf");
    GBuffer picture;
    ASSERT_TRUE(scrap->GetSelectedImage(picture));
    EXPECT_EQ(picture.GetWidth(), 662); // the whole picture, not the preview
    EXPECT_EQ(picture.GetHeight(), 282);
    // The far corner carries the document's colour, so the picture is neither cropped nor scaled
    // down.
    EXPECT_EQ(kittest::Get(picture, 661, 281), 0xFFFF0000u);
    EXPECT_EQ(scrap->shownType, kFashionDocumentType);
    // The preview's canvas: white above the fitted picture, the picture from row 70.
    TCanvas* canvas = scrap->preview->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    TPixel above, inside;
    // Rows 69 and 70 are the two sides of the upper edge worked out above; an error of one row
    // would change one of the two colours.
    canvas->GetPixel(165, 69, above);
    canvas->GetPixel(165, 70, inside);
    EXPECT_EQ(above, TPixel(255, 255, 255));
    EXPECT_EQ(inside, TPixel(255, 0, 0));

    Choose("small.cvb");
    EXPECT_EQ(scrap->shownType, kFaceDocumentType);
    EXPECT_STREQ(scrap->fileNameText->GetText(), "small.cvb");
    // A new preview draws on a canvas of its own.
    canvas = scrap->preview->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Columns 64 and 65 are the two sides of the left edge of the 200 x 100 picture placed at 65,
    // 91.
    canvas->GetPixel(64, 91, above);
    canvas->GetPixel(65, 91, inside);
    EXPECT_EQ(above, TPixel(255, 255, 255));
    EXPECT_EQ(inside, TPixel(0, 0, 255));
}

// Five ways a document can fail: damaged after its type code, not a document at all, listed with
// the other kind's type, listed with an unknown type, and missing from the disk. Each must leave
// the scene as if nothing had been chosen, with no message.
TEST_F(ScrapbookTest, ADamagedOrForeignDocumentClearsThePreviewAndHidesTheOutputs) {
    Face("good.cvb");
    GMScrapbook* scrap = Open();
    Choose("good.cvb");
    ASSERT_TRUE(OutputsShown());
    // The right type code, then nothing readable.
    std::ofstream(fFolder + "/damaged.cvb", std::ios::binary) << "ZqbF" << std::string(40, '\x7f');
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // scene reads it.
    std::ofstream(fFolder + "/other.cvb", std::ios::binary) << "not a document at all";
    const GMFileEntry cases[] = {{fFolder + "/damaged.cvb", kFaceDocumentType},
                                 {fFolder + "/other.cvb", kFaceDocumentType},
                                 {fFolder + "/good.cvb", kFashionDocumentType},
                                 {fFolder + "/good.cvb", 0x41424344},
                                 {fFolder + "/missing.cvb", kFaceDocumentType}};
    for (const GMFileEntry& entry : cases) {
        // A good document is previewed again before each case, so a cleared preview can only come
        // from the bad entry that follows.
        Choose("good.cvb");
        ASSERT_TRUE(OutputsShown());
        // Called directly with a made-up entry, so the path and the type can disagree in ways a
        // choice from the list would not give.
        scrap->ShowFile(&entry);
        EXPECT_FALSE(Shown(scrap->preview)) << entry.path;
        EXPECT_TRUE(OutputsHidden()) << entry.path;
        // The text must be null. An empty string would fail here, since a null matches only
        // another null in this comparison.
        EXPECT_STREQ(scrap->fileNameText->GetText(), nullptr) << entry.path;
        GBuffer out;
        EXPECT_FALSE(scrap->GetSelectedImage(out)) << entry.path;
    }
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
}

TEST_F(ScrapbookTest, TheFilterRescansAndClearsThePreview) {
    Face("a.cvb");
    Fashion("b.cvf");
    GMScrapbook* scrap = Open();
    EXPECT_EQ(scrap->fileView->GetEntries().size(), 1u);
    Choose("a.cvb");
    // The preview goes even though a.cvb is still in the new list: a change of filter always
    // starts with nothing chosen.
    scrap->bothRadio->SetOn(true);
    EXPECT_EQ(scrap->fileView->GetEntries().size(), 2u);
    EXPECT_TRUE(OutputsHidden());
    EXPECT_FALSE(Shown(scrap->preview));
    scrap->fashionRadio->SetOn(true);
    ASSERT_EQ(scrap->fileView->GetEntries().size(), 1u);
    EXPECT_EQ(DocumentShownName(scrap->fileView->GetEntries()[0].path), "b.cvf");
    // Added while only fashion documents are listed, so its appearance later proves that the
    // folder was read again and not just filtered from memory.
    Face("c.cvb");
    Choose("b.cvf");
    scrap->facesRadio->SetOn(true);
    EXPECT_EQ(scrap->fileView->GetEntries().size(), 2u); // rescanned: c.cvb is new
    EXPECT_TRUE(OutputsHidden());

    // The choice and the folder outlast a stop.
    scrap->Stop();
    // The stop is completed in Idle, after which the file view has given up its initialised state.
    scrap->Idle();
    EXPECT_FALSE(scrap->fileView->GetState() & kSceneInitialised);
    Open();
    EXPECT_EQ(scrap->filterGroup->GetSelected(), scrap->facesRadio);
    // The list is built anew on opening: a.cvb and c.cvb, from the same folder and with the same
    // filter.
    EXPECT_EQ(scrap->fileView->GetEntries().size(), 2u);
}

TEST_F(ScrapbookTest, ManyDocumentsShowTheScrollControlsWhichMoveTheList) {
    // Fourteen documents are more than the view shows at once, which is what brings out the scroll
    // controls; their pictures are tiny to keep the test quick.
    for (int i = 0; i < 14; ++i)
        Face("doc" + std::to_string(i) + ".cvb", 4, 4);
    GMScrapbook* scrap = Open();
    EXPECT_TRUE(Shown(scrap->listSlider));
    EXPECT_TRUE(Shown(scrap->scrollUpButton) && Shown(scrap->scrollDownButton));
    scrap->OnScrollDown(0);
    scrap->OnScrollDown(0);
    // Slider and list must move together: the arrows change the slider's value as well as the
    // view's offset.
    EXPECT_GT(scrap->listSlider->GetValue(), 0);
    EXPECT_NE(scrap->fileView->GetScrollOffset().y, 0);
    scrap->OnFilterChanged(0); // the same filter: the list goes back to its top all the same
    EXPECT_EQ(scrap->listSlider->GetValue(), 0);
}

TEST_F(ScrapbookTest, ChangingTheFolderListsItsDocumentsAndShowsIt) {
    Face("here.cvb");
    const std::string other = fRoot + "Other Folder";
    fs::create_directories(other);
    GMScrapbook* scrap = Open();
    Choose("here.cvb");
    const std::string saved = fFolder;
    // The helpers write into fFolder, so it is pointed at the other folder to create the two
    // documents there and put back at the end.
    fFolder = other;
    Face("there1.cvb");
    Face("there2.cvb");
    // Confirms the folder dialog with the new folder. The answer is used once, so the later call
    // finds none and counts as cancelled.
    headless::ScriptFolderDialog({{}, host::DialogOutcome::kConfirmed, other});
    const auto before = Cursors();
    scrap->changeFolderButton->SimulateClick(true);
    // The folder dialog, too, needs the system cursor, and the drawn one must be back when the
    // click returns.
    EXPECT_EQ(Cursors(), before);
    ASSERT_EQ(headless::FolderDialogCalls().size(), 1u);
    EXPECT_EQ(headless::FolderDialogCalls()[0].title, "Choose Folder for Scrapbook");
    EXPECT_EQ(scrap->fileView->GetEntries().size(), 2u);
    const std::string shown = scrap->folderText->GetText();
    EXPECT_EQ(shown.substr(shown.size() - 6), "Folder");
    // The document previewed came from the old folder, so the preview must go with it.
    EXPECT_TRUE(OutputsHidden());
    // Cancelled: the folder stays.
    scrap->OnChangeFolder(0);
    EXPECT_EQ(std::string(scrap->folderText->GetText()), shown);
    std::string folder;
    scrap->fileView->GetFolder(folder);
    // The view's own folder is checked too, since the shown text is shortened and could hide a
    // difference.
    EXPECT_EQ(folder, other);
    fFolder = saved;
}

TEST_F(ScrapbookTest, NothingActsWithoutAPreviewAndDeleteAsksAfterAChoice) {
    Face("keep.cvb");
    GMScrapbook* scrap = Open();
    // Backspace and Delete go on to the scene; the print and inkjet keys are taken.
    EXPECT_EQ(Key(8), 0);
    EXPECT_EQ(Key(46), 0);
    EXPECT_EQ(Key(80, kModCtrl), 1);
    EXPECT_EQ(Key(75, kModCtrl), 1);
    EXPECT_EQ(Key(80), 0); // without Ctrl: nothing
    // Delete asked nothing, because there is no document to ask about.
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    EXPECT_TRUE(headless::PrintJobs().empty());
    EXPECT_TRUE(headless::PrintDialogCalls().empty());

    Choose("keep.cvb");
    headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    // The key is passed on with 0 although the question was shown, just as it is without a
    // preview.
    EXPECT_EQ(Key(46), 0);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text,
              "Are you sure you want to permanently remove the selected picture \"keep.cvb\"?");
    EXPECT_TRUE(fs::exists(fFolder + "/keep.cvb"));
    EXPECT_TRUE(OutputsShown()); // cancelled: the preview stays

    headless::ScriptMessageBoxAnswers({host::kIDOK});
    // Backspace takes the same road as Delete. After an OK the file is gone, the list is read
    // again and the preview is cleared.
    EXPECT_EQ(Key(8), 0);
    EXPECT_FALSE(fs::exists(fFolder + "/keep.cvb"));
    EXPECT_TRUE(scrap->fileView->GetEntries().empty());
    EXPECT_TRUE(OutputsHidden());
}

// A removal that fails after the user agreed must leave the preview as it was, so the user can see
// which document is still there.
TEST_F(ScrapbookTest, AFailedRemovalSaysSoAndKeepsTheFileListed) {
    Face("stuck.cvb");
    GMScrapbook* scrap = Open();
    Choose("stuck.cvb");
    // Swapped for a link behind the view's back: its target is never removed.
    fs::rename(fFolder + "/stuck.cvb", fRoot + "target.cvb");
    // The path still exists but is now a link, so a removal that followed it would destroy a file
    // outside the folder.
    fs::create_symlink(fRoot + "target.cvb", fFolder + "/stuck.cvb");
    // One answer for the question and one for the notice of the failure.
    headless::ScriptMessageBoxAnswers({host::kIDOK, host::kIDOK});
    scrap->deleteButton->SimulateClick(true);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(headless::MessageBoxCalls()[1].text, "The picture \"stuck.cvb\" could not be removed.");
    EXPECT_TRUE(fs::exists(fRoot + "target.cvb"));
    EXPECT_TRUE(OutputsShown());
}

// Without a return scene, Enter leads to the main menu; with one set, it leads there and the menu
// stays stopped.
TEST_F(ScrapbookTest, EnterReturnsToTheSceneThatOpenedItElseTheMainMenu) {
    GMScrapbook* scrap = Open();
    EXPECT_EQ(Key(13), 1);
    EXPECT_TRUE(fApp->mainMenu->GetState() & kScenePlaying);
    // Enter starts the next scene at once, but the scrapbook and its file view are checked as
    // stopped only after this Idle.
    scrap->Idle();
    EXPECT_FALSE(scrap->GetState() & kScenePlaying);
    EXPECT_FALSE(scrap->fileView->GetState() & kScenePlaying);
    // The menu is stopped fully here, so that the last check can tell whether the second Enter
    // started it again.
    fApp->mainMenu->DoAction("stop", nullptr);
    fApp->mainMenu->Idle();

    // A scene of its own that needs no media stands for the one that opened the scrapbook.
    auto* opener = new GMStandInScene(0, "Opener");
    // Set before the scene is opened again, as the scrapbook looks to it when Enter is pressed.
    scrap->SetReturnScene(opener);
    Open();
    EXPECT_EQ(Key(13), 1);
    EXPECT_TRUE(opener->GetState() & kScenePlaying);
    EXPECT_FALSE(fApp->mainMenu->GetState() & kScenePlaying);
}

TEST_F(ScrapbookTest, CtrlQAsksAndQuitsOnlyOnOK) {
    Open();
    headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    // Key 81 with Ctrl is the Q shortcut; it answers 1 even when the user then cancels.
    EXPECT_EQ(Key(81, kModCtrl), 1);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, "Are you sure you want to quit Corvella?");
    // A quit takes effect when the messages are pumped, so the flag is read after that in both
    // halves; read earlier, it would prove nothing about the cancel.
    testsupport::PumpMessages();
    EXPECT_EQ(fApp->GetFlags() & kApplicationClosing, 0u);
    headless::ScriptMessageBoxAnswers({host::kIDOK});
    EXPECT_EQ(Key(81, kModCtrl), 1);
    testsupport::PumpMessages();
    EXPECT_NE(fApp->GetFlags() & kApplicationClosing, 0u);
}

} // namespace

// The scrapbook's output roads: printing and page setup, export, the photo service's save and
// print order with the browser, and the inkjet printer; each inside the dialog frame.
#include "app/extras/scrapbook_output.h"

#include <cerrno>

#include "app/extras/scrapbook_test_support.h"
#include "engine/core/list.h"
#include "engine/elements/button.h"
#include "host/browser.h"
#include "host/files.h"
#include "picturekit/import_dialog_frame.h"
#include "picturekit/swap_filter.h"

namespace {

using namespace scraptest;

class ScrapbookOutputTest : public ScrapbookTest {
protected:
    void SetUp() override {
        ScrapbookTest::SetUp();
        fs::create_directories(fRoot + "pages");
        headless::RecordingPrinterConfig printer;
        // A page of 2400 x 3000 dots at 300 to the inch, which is 8 x 10 inches; the expected
        // positions in the tests are worked out from these numbers.
        printer.geometry = {2400, 3000, 300, 300};
        printer.outputFolder = fRoot + "pages";
        headless::ConfigureRecordingPrinter(printer);
    }
    // Previews a 300 x 200 face document of one colour.
    void Preview(uint32_t colour = 0xFF1E90C8) {
        // The default colour has three different channels (1E, 90, C8), so swapped bytes cannot
        // pass unnoticed.
        Face("look.cvb", 300, 200, colour);
        Open();
        Choose("look.cvb");
        ASSERT_TRUE(OutputsShown());
        // Taken after the document is chosen, so a later difference comes from the output road and
        // not from opening the scene.
        fBefore = Cursors();
    }
    void ExpectCursorsAsBefore() { EXPECT_EQ(Cursors(), fBefore); }
    // Counts by walking the scene's list, so a canvas left behind by a print shows up as one more.
    size_t MediaCount() {
        size_t n = 0;
        TListIteratorForward<TMedium*> it(fScrap->GetMediaList());
        while (it.Next())
            ++n;
        return n;
    }
    std::string Outbox() const { return host::PhotoServiceOutbox(); }
    std::pair<long, int> fBefore;
};

TEST_F(ScrapbookOutputTest, CtrlPPrintsAt72PixelsPerInchCentred) {
    Preview();
    const size_t media = MediaCount();
    headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, std::nullopt});
    // Key 80 with Ctrl is the P shortcut; 1 means the scene took the key.
    EXPECT_EQ(Key(80, kModCtrl), 1);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::PrintDialogCalls().size(), 1u);
    const auto jobs = headless::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].fromDialog);
    EXPECT_TRUE(jobs[0].finished);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    ASSERT_EQ(jobs[0].pages[0].draws.size(), 1u);
    const headless::PrintedDraw& d = jobs[0].pages[0].draws[0];
    // 300 x 200 pixels at 72 to the inch on a 300 dpi page: about 4.2 by 2.8 inches.
    EXPECT_EQ(d.w, 300 * 300 / 72);
    // Whole-number division gives 1250 dots across and 833 down.
    EXPECT_EQ(d.h, 200 * 300 / 72);
    EXPECT_EQ(d.pictureWidth, 300);
    // The page's middle is at 1200, 1500. One dot of slack is allowed because 3000 - 833 is odd
    // and cannot be halved exactly.
    EXPECT_NEAR(d.x + d.w / 2.0, 1200, 1);
    EXPECT_NEAR(d.y + d.h / 2.0, 1500, 1);
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    // The canvas made for the print is gone again.
    EXPECT_EQ(MediaCount(), media);
}

TEST_F(ScrapbookOutputTest, AFailingPrinterShowsThePrintingProblemBox) {
    Preview();
    headless::RecordingPrinterConfig failing;
    failing.geometry = {2400, 3000, 300, 300};
    // The failure is set at the end of the page, after the job has begun, so the test also sees
    // that a started job is aborted.
    failing.failStep = headless::PrintStep::kEndPage;
    headless::ConfigureRecordingPrinter(failing);
    headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, std::nullopt});
    fScrap->printButton->SimulateClick(true);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, "Sorry, your picture couldn't be printed.");
    EXPECT_EQ(headless::MessageBoxCalls()[0].caption, "Printing Problem");
    EXPECT_TRUE(headless::PrintJobs()[0].aborted);
    // Cancelling the print dialog prints nothing and says nothing.
    fScrap->OnPrint(0);
    // The one job still listed is the aborted one above. No answer was scripted for the second
    // dialog, which then counts as a cancel.
    EXPECT_EQ(headless::PrintJobs().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls().size(), 1u);
    ExpectCursorsAsBefore();
}

TEST_F(ScrapbookOutputTest, PageSetupSettingsReachTheNextPrintDialog) {
    Open();
    fBefore = Cursors();
    host::PrintSettings chosen;
    chosen.orientation = host::PageOrientation::kLandscape;
    chosen.paperName = "na_letter";
    headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, chosen});
    fScrap->pageSetupButton->SimulateClick(true); // needs no preview
    ExpectCursorsAsBefore();
    // Written after the scene was opened, so the file view does not list it yet.
    Face("look.cvb", 300, 200);
    fScrap->facesRadio->SetOn(true);
    // Faces is the filter the scene starts with, so it is the change to both that rescans the
    // folder and lets the next line find the document.
    fScrap->bothRadio->SetOn(true);
    Choose("look.cvb");
    // No answer is needed here: the test looks at the settings the dialog was shown with, not at a
    // printed page.
    fScrap->OnPrint(0);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::PrintDialogCalls().size(), 2u);
    EXPECT_TRUE(headless::PrintDialogCalls()[0].pageSetup);
    EXPECT_FALSE(headless::PrintDialogCalls()[1].pageSetup);
    EXPECT_EQ(headless::PrintDialogCalls()[1].shown.orientation, host::PageOrientation::kLandscape);
    EXPECT_EQ(headless::PrintDialogCalls()[1].shown.paperName, "na_letter");
}

TEST_F(ScrapbookOutputTest, ExportStartsInTheScrapbookFolderAndOnlyAFailureSaysSo) {
    Preview();
    const std::string target = fRoot + "exported.jpg";
    // The scripted answer names the file, so it is written there and not under the suggested name.
    headless::ScriptFileDialog({{}, host::DialogOutcome::kConfirmed, {target}});
    fScrap->exportButton->SimulateClick(true);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::FileDialogCalls().size(), 1u);
    std::string scrapbook;
    ASSERT_TRUE(GetScrapbookFolder(scrapbook));
    EXPECT_EQ(headless::FileDialogCalls()[0].options.startFolder, DialogFolder(scrapbook));
    EXPECT_EQ(headless::FileDialogCalls()[0].options.initialName, "untitled.jpg");
    EXPECT_TRUE(fs::file_size(target) > 0);
    EXPECT_TRUE(headless::MessageBoxCalls().empty());

    headless::ScriptFileDialog({{}, host::DialogOutcome::kCancelled, {}});
    fScrap->OnExport(0);
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    ExpectCursorsAsBefore();

    // Makes the next write fail as if the disk were full, so the dialog ends with the failed
    // outcome and not with a cancel.
    host::FailNextFileWrite(ENOSPC);
    headless::ScriptFileDialog({{}, host::DialogOutcome::kConfirmed, {fRoot + "full.bmp"}});
    fScrap->OnExport(0);
    ExpectCursorsAsBefore();
    // Two boxes for one failure: the first comes from the export itself, the second from OnExport.
    // The list gathers calls over the whole test, and the checks above showed it empty until now.
    ASSERT_EQ(headless::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, "The disk may be full");
    EXPECT_EQ(headless::MessageBoxCalls()[1].text, kExportFailedText);
    // The partly written file must not stay on the disk.
    EXPECT_FALSE(fs::exists(fRoot + "full.bmp"));
}

TEST_F(ScrapbookOutputTest, ASaveReachesTheOutboxAndLeavesNoUploadBehind) {
    Preview();
    fScrap->photoSaveButton->SimulateClick(true);
    // A second save of the same picture, called directly, to make the names collide in the outbox.
    fScrap->OnPhotoServiceSave(0);
    ExpectCursorsAsBefore();
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    ASSERT_TRUE(fs::exists(Outbox() + "/image.jpg"));
    EXPECT_TRUE(fs::exists(Outbox() + "/image (2).jpg")); // never replaced
    std::ifstream in(Outbox() + "/image.jpg", std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    // FF D8 is the marker that opens every JPEG stream, so these two bytes tell a real encoding
    // from an empty or raw file.
    EXPECT_EQ(uint8_t(magic[0]), 0xFF); // a JPEG file
    EXPECT_EQ(uint8_t(magic[1]), 0xD8);
    // The private upload folder goes when SendToPhotoService returns, after each of the two saves.
    EXPECT_EQ(Count(fRoot + "tmp"), 0u);
    EXPECT_TRUE(headless::BrowserLaunches().empty());
}

// The write fails before the image list is built, so the service is not called. The empty address
// then ends OnPhotoServicePrint before its question, which is why one message box is expected and
// not two.
TEST_F(ScrapbookOutputTest, AFailedUploadWriteSaysSoCallsNoServiceAndLeavesNothing) {
    Preview();
    host::FailNextFileWrite(ENOSPC);
    fScrap->OnPhotoServicePrint(0);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, kExportFailedText);
    EXPECT_EQ(Count(fRoot + "tmp"), 0u);
    EXPECT_EQ(Count(Outbox()), 0u);
    EXPECT_TRUE(headless::BrowserLaunches().empty());
}

TEST_F(ScrapbookOutputTest, ThePrintOrderAsksThenOpensItsPageAndQuits) {
    Preview();
    // Cancel answers the question about closing the program.
    headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    fScrap->photoPrintButton->SimulateClick(true);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, kPhotoOrderQuestion);
    // The 0 passed to Alert gives a box with OK and Cancel; the plain notices pass 1.
    EXPECT_EQ(headless::MessageBoxCalls()[0].flags, unsigned(host::kMB_OKCANCEL | host::kMB_ICONQUESTION));
    EXPECT_TRUE(headless::BrowserLaunches().empty());
    // The order was delivered before the question, so it is in the outbox even after a cancel.
    EXPECT_TRUE(fs::exists(Outbox() + "/order-1/image.jpg"));
    // The quit travels through the message queue. Pumping first gives a wrongly sent one the
    // chance to arrive before the flag is read.
    testsupport::PumpMessages();
    EXPECT_EQ(fApp->GetFlags() & kApplicationClosing, 0u);

    headless::ScriptMessageBoxAnswers({host::kIDOK});
    fScrap->OnPhotoServicePrint(0);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::BrowserLaunches().size(), 1u);
    // The cancelled order took the first number, so the accepted one is order-2. canonical fails
    // on a missing path, so it also proves that the page was written.
    const std::string page = fs::canonical(Outbox() + "/order-2/order.html").string();
    EXPECT_EQ(headless::BrowserLaunches()[0],
              (std::vector<std::string>{"xdg-open", host::FileAddress(page)}));
    EXPECT_EQ(Count(fRoot + "tmp"), 0u);
    testsupport::PumpMessages();
    EXPECT_NE(fApp->GetFlags() & kApplicationClosing, 0u);
}

TEST_F(ScrapbookOutputTest, ABrowserThatFailsGivesTheAddressWholeAndTheProgramGoesOn) {
    // The data folder's path may hold anything, "%s" included: the message never takes it as a format.
    Preview();
    headless::ScriptBrowserResult(host::kBrowserNotFound);
    // The first OK accepts the question, the second closes the message about the browser.
    headless::ScriptMessageBoxAnswers({host::kIDOK, host::kIDOK});
    fScrap->OnPhotoServicePrint(0);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::MessageBoxCalls().size(), 2u);
    const std::string page = fs::canonical(Outbox() + "/order-1/order.html").string();
    EXPECT_EQ(headless::MessageBoxCalls()[1].text, "Opening the PhotoNet print URL failed. Please go to \"" +
                                                       host::FileAddress(page) + "\" to print your photo.");
    testsupport::PumpMessages();
    // The program quits only when the browser started, so the user can still read and copy the
    // address.
    EXPECT_EQ(fApp->GetFlags() & kApplicationClosing, 0u);
    // The percent signs must come out unchanged, since the text is joined and not used as a
    // format.
    EXPECT_EQ(BrowserFailureText("%s%n"), "Opening the PhotoNet print URL failed. Please go to \"%s%n\" to "
                                          "print your photo.");
    // Addresses the opener refuses never reach it.
    EXPECT_EQ(OpenURLInBrowser("http://example.com/a b"), host::kBrowserRefused);
    EXPECT_EQ(OpenURLInBrowser(nullptr), host::kBrowserRefused);
    // The single launch is the failed one of the order above; the two refused addresses added
    // none.
    EXPECT_EQ(headless::BrowserLaunches().size(), 1u);
}

// Key 75 with Ctrl is the K shortcut. Unlike the ordinary print it opens no dialog, and the
// picture is enlarged to the page instead of being kept at 72 pixels to the inch.
TEST_F(ScrapbookOutputTest, CtrlKSendsAKnownColourToTheInkjetPrinterUnchangedAndFitted) {
    Preview(0xFF1E90C8);
    EXPECT_EQ(Key(75, kModCtrl), 1);
    ExpectCursorsAsBefore();
    const auto jobs = headless::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].fromDialog);
    EXPECT_TRUE(jobs[0].finished);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    const headless::PrintedDraw& d = jobs[0].pages[0].draws[0];
    int32_t x, y, w, h;
    host::FitCentred(300, 200, 2400, 3000, x, y, w, h);
    EXPECT_EQ((std::vector<int32_t>{d.x, d.y, d.w, d.h}), (std::vector<int32_t>{x, y, w, h}));
    // The width is what limits the fit: 300 pixels over 2400 dots makes each pixel eight dots
    // wide.
    EXPECT_EQ(d.w, 2400);
    int32_t pw = 0, ph = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(headless::ReadPpm(jobs[0].pages[0].file, pw, ph, pixels));
    // The dot at the middle of the page lies inside the centred picture. Had the bytes stayed
    // reversed, it would read C8901E.
    EXPECT_EQ(pixels[size_t(1500) * size_t(pw) + 1200], 0x1E90C8u);
    EXPECT_TRUE(headless::MessageBoxCalls().empty());

    // No printer: the stand-in says so; the cursors come back all the same.
    headless::RecordingPrinterConfig none;
    none.hasDefaultPrinter = false;
    headless::ConfigureRecordingPrinter(none);
    fScrap->inkjetPrintButton->SimulateClick(true);
    ExpectCursorsAsBefore();
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    // The text is the printer component's own; OnInkjetPrint shows no message itself.
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, host::kInkjetNoPrinterText);
}

TEST_F(ScrapbookOutputTest, TheSwappedPictureReadsBackAsItsOwnColours) {
    GBuffer picture(TRect(0, 0, 3, 2), 32);
    // Each pixel is its index times 0x102030, so all six differ. The last, index 5, is 0x50A0F0:
    // no channel overflows into the next.
    kittest::Paint(picture,
                   [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 3 + x) * 0x102030u; });
    GBuffer swapped(TRect(0, 0, 3, 2), 32);
    GSwapFilter swap;
    swap.fSource = &picture;
    swap.fSourceRect = picture.GetBounds();
    swap.Apply(&swapped, picture.GetBounds());
    host::InkjetBitmap bitmap;
    ASSERT_TRUE(BitmapFromSwapped(swapped, bitmap));
    EXPECT_EQ(bitmap.width, 3);
    // Three pixels need 9 bytes, and the row is filled up to 12.
    EXPECT_EQ(bitmap.RowBytes(), 12);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t* p = bitmap.bits.data() + (1 - y) * 12 + 3 * x; // bottom-up
            // Blue is stored first, so the third byte is the red one.
            const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            EXPECT_EQ(rgb, (kittest::Get(picture, x, y) & 0xFFFFFF)) << x << "," << y;
        }
    // At 16 bits the four-byte steps of the conversion would read the wrong pixels, so this depth
    // is refused.
    GBuffer shallow(TRect(0, 0, 3, 2), 16);
    EXPECT_FALSE(BitmapFromSwapped(shallow, bitmap));
}

// Each handler must stop at the missing picture. OnInkjetPrint has already opened its frame by
// then, so the cursor check covers that early return too. Page setup is left out because it works
// without a preview.
TEST_F(ScrapbookOutputTest, WithoutAPreviewTheRoadsDoNothing) {
    Open();
    fBefore = Cursors();
    GMScrapbook* scrap = fScrap;
    EXPECT_EQ(scrap->OnPrint(0), 0);
    EXPECT_EQ(scrap->OnExport(0), 0);
    EXPECT_EQ(scrap->OnPhotoServiceSave(0), 0);
    EXPECT_EQ(scrap->OnPhotoServicePrint(0), 0);
    EXPECT_EQ(scrap->OnInkjetPrint(0), 0);
    ExpectCursorsAsBefore();
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    EXPECT_TRUE(headless::PrintJobs().empty());
    EXPECT_TRUE(headless::FileDialogCalls().empty());
    EXPECT_EQ(Count(Outbox()), 0u);
}

} // namespace

/*
 * Drives print jobs against a recording printer and checks both sides: the status each step
 * answers, and the record left behind of jobs, steps, pages, draws and dialog calls. A test sets
 * up the printer or scripts the dialogs first, then opens a job and runs its steps, and finally
 * reads the record. That record and the set-up are shared by the whole process rather than held in
 * the fixture, so they are reset around every test. Tests that look at pixels read the page back
 * from the picture file the printer wrote into the scratch folder.
 */
#include "host/headless/headless_print.h"
#include "host/scratch_folder_test_support.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

using host::headless::PrintStep;

class HeadlessPrint : public ::testing::Test {
protected:
    void SetUp() override {
        host::headless::ResetPrinting();
        folder_ = host::testing::MakeScratchFolder("corvella-print");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        // Resets again so that no later test inherits a set-up that names the folder about to be
        // deleted.
        host::headless::ResetPrinting();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

// A 2 x 2 picture: red, green / blue, white, with padding in each row.
const uint32_t kPixels[] = {0xFF0000, 0x00FF00, 0xDEAD, 0x0000FF, 0xFFFFFF, 0xDEAD};
// The stride is 3 words for a width of 2, so row 1 starts at index 3 (blue). A printer that took
// the width for the stride would start row 1 on the 0xDEAD word, and the pixel checks below would
// fail.
const host::PrintPicture kPicture{kPixels, 2, 2, 3};

TEST_F(HeadlessPrint, PageIsWrittenAsAPictureTheTestCanRead) {
    host::headless::RecordingPrinterConfig config;
    config.geometry = {20, 10, 72, 72};
    config.outputFolder = folder_.string();
    host::headless::ConfigureRecordingPrinter(config);

    std::unique_ptr<host::PrintJob> job = host::OpenDefaultPrinter({});
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Geometry().width, 20);
    EXPECT_EQ(job->StartDocument("Document"), host::kPrintOk);
    EXPECT_EQ(job->StartPage(), host::kPrintOk);
    // Two source columns over 8 units give 4 units each, so the second column would cover x 20 to
    // 23, past the last page column 19. Only red and blue can show; green and white are cut off.
    EXPECT_EQ(job->DrawPicture(kPicture, 16, 4, 8, 4), host::kPrintOk); // cut at the right edge
    EXPECT_EQ(job->EndPage(), host::kPrintOk);
    EXPECT_EQ(job->EndDocument(), host::kPrintOk);

    auto jobs = host::headless::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].fromDialog);
    EXPECT_TRUE(jobs[0].finished);
    EXPECT_EQ(jobs[0].documentName, "Document");
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    ASSERT_EQ(jobs[0].pages[0].draws.size(), 1u);
    // The record keeps the size of the source picture, not the part that was left after cutting.
    EXPECT_EQ(jobs[0].pages[0].draws[0].pictureWidth, 2);

    int32_t w = 0, h = 0;
    std::vector<uint32_t> page;
    ASSERT_TRUE(host::headless::ReadPpm(jobs[0].pages[0].file, w, h, page));
    ASSERT_EQ(w, 20);
    ASSERT_EQ(h, 10);
    auto at = [&](int x, int y) { return page[size_t(y) * 20 + size_t(x)]; };
    EXPECT_EQ(at(15, 4), 0xFFFFFFu); // outside: paper
    EXPECT_EQ(at(16, 4), 0xFF0000u); // each source pixel covers 4 x 2
    EXPECT_EQ(at(19, 5), 0xFF0000u);
    EXPECT_EQ(at(16, 6), 0x0000FFu);
    EXPECT_EQ(at(19, 7), 0x0000FFu);
    // Row 8 is the first one below the picture (4 + 4), so the bottom edge is exclusive and the
    // paper shows again.
    EXPECT_EQ(at(16, 8), 0xFFFFFFu);
}

TEST_F(HeadlessPrint, NoDefaultPrinter) {
    host::headless::RecordingPrinterConfig config;
    config.hasDefaultPrinter = false;
    host::headless::ConfigureRecordingPrinter(config);
    // A missing printer is answered with a null job, and the attempt leaves no job in the record.
    EXPECT_EQ(host::OpenDefaultPrinter({}), nullptr);
    EXPECT_TRUE(host::headless::PrintJobs().empty());
}

TEST_F(HeadlessPrint, ScriptedFailureAtEachStep) {
    for (PrintStep step : {PrintStep::kStartDocument, PrintStep::kStartPage, PrintStep::kDraw,
                           PrintStep::kEndPage, PrintStep::kEndDocument, PrintStep::kAbort}) {
        // Each round starts from an empty record, so that PrintJobs()[0] further down is this
        // round's job.
        host::headless::ResetPrinting();
        host::headless::RecordingPrinterConfig config;
        config.geometry = {8, 8, 72, 72};
        config.outputFolder = folder_.string();
        config.failStep = step;
        config.failStatus = host::kPrintOutOfDisk;
        host::headless::ConfigureRecordingPrinter(config);
        auto job = host::OpenDefaultPrinter({});
        ASSERT_TRUE(job);
        // Runs the steps as a careful caller would: stop at the first failure.
        std::vector<host::PrintStatus> got;
        // Notes the status and answers whether to go on. The && chain below stops at the first
        // false, so the last entry in got belongs to the step that failed.
        auto run = [&](host::PrintStatus s) {
            got.push_back(s);
            return s == host::kPrintOk;
        };
        bool ok = run(job->StartDocument("Document")) && run(job->StartPage()) &&
                  run(job->DrawPicture(kPicture, 0, 0, 2, 2)) && run(job->EndPage());
        // Abort never follows from the chain, so it gets its own branch: all page steps succeed
        // first, then the abort itself is made to fail.
        if (step == PrintStep::kAbort) {
            run(job->Abort());
        } else if (ok) {
            run(job->EndDocument());
        }
        EXPECT_EQ(got.back(), host::kPrintOutOfDisk) << int(step);
        // Taken as a copy while the job still exists, because dropping an unfinished job counts as
        // an abort and would come after the steps checked here.
        auto record = host::headless::PrintJobs()[0];
        // The failed step is recorded too, and it must be the last: nothing may follow it.
        EXPECT_EQ(record.steps.back().step, step);
        EXPECT_FALSE(record.finished);
        // A page enters the record only once EndPage has succeeded. Failures up to and including
        // EndPage therefore leave 0 pages, while the two later ones leave 1.
        bool pageKept = step == PrintStep::kEndDocument || step == PrintStep::kAbort;
        EXPECT_EQ(record.pages.size(), pageKept ? 1u : 0u) << int(step);
    }
}

TEST_F(HeadlessPrint, FailureOnTheSecondPageOnly) {
    host::headless::RecordingPrinterConfig config;
    config.geometry = {4, 4, 72, 72};
    config.failStep = PrintStep::kStartPage;
    // Counts calls of the failing step alone: the first StartPage passes, the second fails and the
    // third passes again. With no failStatus set, the failure is kPrintError.
    config.failOccurrence = 2;
    host::headless::ConfigureRecordingPrinter(config);
    auto job = host::OpenDefaultPrinter({});
    job->StartDocument("Two pages");
    EXPECT_EQ(job->StartPage(), host::kPrintOk);
    EXPECT_EQ(job->EndPage(), host::kPrintOk);
    EXPECT_EQ(job->StartPage(), host::kPrintError);
    // The failed start leaves the document open and no page begun, so the same job can try again.
    EXPECT_EQ(job->StartPage(), host::kPrintOk);
}

TEST_F(HeadlessPrint, StepsOutOfOrderAndBadPicturesAreRefused) {
    host::headless::RecordingPrinterConfig config;
    config.geometry = {4, 4, 72, 72};
    host::headless::ConfigureRecordingPrinter(config);
    auto job = host::OpenDefaultPrinter({});
    // Before StartDocument there is nothing to add a page to, to end or to abort, so all three are
    // refused.
    EXPECT_EQ(job->StartPage(), host::kPrintError);
    EXPECT_EQ(job->EndDocument(), host::kPrintError);
    EXPECT_EQ(job->Abort(), host::kPrintError);
    ASSERT_EQ(job->StartDocument("Document"), host::kPrintOk);
    // A refusal does not disturb the job: the first document stays open, and the StartPage below
    // still succeeds.
    EXPECT_EQ(job->StartDocument("Again"), host::kPrintError);
    EXPECT_EQ(job->DrawPicture(kPicture, 0, 0, 1, 1), host::kPrintError); // no page yet
    ASSERT_EQ(job->StartPage(), host::kPrintOk);
    EXPECT_EQ(job->EndDocument(), host::kPrintError); // page still open
    EXPECT_EQ(job->DrawPicture({nullptr, 2, 2, 2}, 0, 0, 1, 1), host::kPrintError);
    EXPECT_EQ(job->DrawPicture({kPixels, 3, 2, 2}, 0, 0, 1, 1), host::kPrintError); // stride too short
    // An empty target is no error, unlike the unusable pictures above it.
    EXPECT_EQ(job->DrawPicture(kPicture, 0, 0, 0, 5), host::kPrintOk);              // covers nothing
    // The target runs from x = -1000000 to 1000000 on a page 4 wide. It is accepted, so a target
    // may lie mostly outside the page.
    EXPECT_EQ(job->DrawPicture(kPicture, -1000000, -5, 2000000, 100), host::kPrintOk);
    job.reset(); // dropped mid-page: the printer sees an abort
    EXPECT_TRUE(host::headless::PrintJobs()[0].aborted);
}

TEST_F(HeadlessPrint, HugePageAnswersOutOfMemory) {
    host::headless::RecordingPrinterConfig config;
    // 100000 x 100000 is 10,000,000,000 pixels, more than a 32-bit count can hold. The refusal
    // comes from StartPage as a status of its own, not as a crash or a general error.
    config.geometry = {100000, 100000, 2400, 2400};
    host::headless::ConfigureRecordingPrinter(config);
    auto job = host::OpenDefaultPrinter({});
    job->StartDocument("Document");
    EXPECT_EQ(job->StartPage(), host::kPrintOutOfMemory);
}

TEST_F(HeadlessPrint, DialogsRecordTheSettingsAndKeepThemOnCancel) {
    host::PrintSettings settings;
    settings.dpi = 72;
    host::PrintSettings landscape = settings;
    landscape.orientation = host::PageOrientation::kLandscape;
    // The answers form one queue for both kinds of dialog, used up in the order given: the first
    // goes to the page setup, the next two to the print dialogs.
    host::headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, landscape});
    host::headless::ScriptPrintDialog({host::DialogOutcome::kCancelled, std::nullopt});
    // Confirmed without new settings: the dialog keeps those it was shown, here the landscape ones
    // from the page setup.
    host::headless::ScriptPrintDialog({host::DialogOutcome::kConfirmed, std::nullopt});

    EXPECT_EQ(host::ShowPageSetupDialog(settings), host::DialogOutcome::kConfirmed);
    EXPECT_EQ(settings.orientation, host::PageOrientation::kLandscape);
    host::PrintDialogAnswer cancelled = host::ShowPrintDialog(settings);
    EXPECT_EQ(cancelled.outcome, host::DialogOutcome::kCancelled);
    EXPECT_EQ(cancelled.job, nullptr);
    host::PrintDialogAnswer printed = host::ShowPrintDialog(settings);
    ASSERT_TRUE(printed.job);
    // A landscape A4 sheet is 297 mm, about 842 dots at 72 dpi; the geometry is the smaller
    // printable part.
    EXPECT_EQ(printed.job->Geometry().width, 805); // landscape A4 at 72 dpi from the page setup
    EXPECT_EQ(host::ShowPrintDialog(settings).outcome, host::DialogOutcome::kCancelled); // unscripted

    const auto& calls = host::headless::PrintDialogCalls();
    // Every dialog shown is counted, including the cancelled and the unscripted one.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].pageSetup);
    EXPECT_FALSE(calls[1].pageSetup);
    EXPECT_EQ(calls[1].shown.orientation, host::PageOrientation::kLandscape);
    // The cancelled dialog made no job, so the first record is the one from the confirmed dialog.
    EXPECT_TRUE(host::headless::PrintJobs()[0].fromDialog);
}

} // namespace

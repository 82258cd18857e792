/*
 * Drives PDF print jobs through their whole life: start a document, start and end pages, draw,
 * then end, abort or drop the job. What lands on disk is judged by reading the file back as raw
 * bytes and searching for PDF keywords. Each test gets its own scratch folder from the fixture, so
 * one test's files cannot affect another's. The failure tests check that files already there keep
 * their bytes and that unfinished jobs leave nothing behind.
 */
#include "host/gtk/gtk_print.h"
#include "host/scratch_folder_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty string, so a missing PDF shows up as a failed
// search in the caller.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after each hit, so overlapping matches count too.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PdfPrint : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = host::testing::MakeScratchFolder("corvella-pdf");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

const uint32_t kPixels[300 * 200] = {};

TEST_F(PdfPrint, PagesGoIntoTheFileAtThePaperSize) {
    host::PrintSettings settings; // A4 portrait at 300 dpi
    std::filesystem::path pdf = folder_ / "out.pdf";
    auto job = host::gtk::OpenPdfPrintJob(pdf.string(), settings);
    host::PrintGeometry g = job->Geometry();
    // 197.3 mm / 25.4 * 300 is 2330.3, which comes out as 2330 whole device units.
    EXPECT_EQ(g.width, 2330); // (210 - 12.7) mm at 300 dpi
    EXPECT_EQ(g.dpiX, 300);
    ASSERT_EQ(job->StartDocument("Document"), host::kPrintOk);
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(job->StartPage(), host::kPrintOk);
        // A 300 x 200 picture at 72 pixels per inch: 1250 x 833 device units at 300 dpi.
        EXPECT_EQ(job->DrawPicture({kPixels, 300, 200, 300}, 100, 100, 1250, 833), host::kPrintOk);
        ASSERT_EQ(job->EndPage(), host::kPrintOk);
    }
    ASSERT_EQ(job->EndDocument(), host::kPrintOk);
    // Read only after EndDocument has succeeded, when the PDF is complete.
    std::string text = Slurp(pdf);
    EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
    // The character after "/Page" is part of the search, because a bare "/Type /Page" would also
    // match the page tree's "/Type /Pages". Either separator is accepted, and the two pages of the
    // loop must add up to 2.
    EXPECT_EQ(Count(text, "/Type /Page\n") + Count(text, "/Type /Page "), 2);
    EXPECT_NE(text.find("/MediaBox [ 0 0 595.2"), std::string::npos) << "A4 is 595 x 842 points";
    EXPECT_NE(text.find("/Width 300"), std::string::npos);
}

TEST_F(PdfPrint, LandscapeTurnsThePage) {
    host::PrintSettings settings;
    settings.orientation = host::PageOrientation::kLandscape;
    std::filesystem::path pdf = folder_ / "wide.pdf";
    auto job = host::gtk::OpenPdfPrintJob(pdf.string(), settings);
    EXPECT_GT(job->Geometry().width, job->Geometry().height);
    job->StartDocument("Document");
    job->StartPage();
    job->EndPage();
    ASSERT_EQ(job->EndDocument(), host::kPrintOk);
    // The long side comes first: 297 mm is 841.89 points, against 595.28 for the upright page.
    EXPECT_NE(Slurp(pdf).find("/MediaBox [ 0 0 841.8"), std::string::npos);
}

TEST_F(PdfPrint, AbortedOrUnfinishedJobLeavesNoFile) {
    std::filesystem::path pdf = folder_ / "gone.pdf";
    auto job = host::gtk::OpenPdfPrintJob(pdf.string(), {});
    job->StartDocument("Document");
    job->StartPage();
    EXPECT_EQ(job->Abort(), host::kPrintOk);
    // Checked while the job object still lives, so Abort itself has to leave no file, not the
    // destructor.
    EXPECT_FALSE(std::filesystem::exists(pdf));

    job = host::gtk::OpenPdfPrintJob(pdf.string(), {});
    job->StartDocument("Document");
    // Destroying a started job without EndDocument or Abort must count as giving it up.
    job.reset();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PdfPrint, UnwritablePathFailsAtStartAndKeepsWhatIsThere) {
    // The parent folders do not exist, so the failure must show at StartDocument, and StartPage
    // must then refuse as well.
    auto job = host::gtk::OpenPdfPrintJob((folder_ / "no" / "such" / "folder.pdf").string(), {});
    EXPECT_NE(job->StartDocument("Document"), host::kPrintOk);
    EXPECT_EQ(job->StartPage(), host::kPrintError);

    // A file already there keeps its bytes through a job that never ends, whether or not it could
    // be written (the superuser may write a read-only file), and through an aborted one.
    std::filesystem::path readOnly = folder_ / "keep.pdf";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // permissions change.
    std::ofstream(readOnly) << "precious";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    job = host::gtk::OpenPdfPrintJob(readOnly.string(), {});
    job->StartDocument("Document");
    job->StartPage();
    job.reset();
    EXPECT_EQ(Slurp(readOnly), "precious");
    std::filesystem::path writable = folder_ / "old.pdf";
    std::ofstream(writable) << "old";
    job = host::gtk::OpenPdfPrintJob(writable.string(), {});
    ASSERT_EQ(job->StartDocument("Document"), host::kPrintOk);
    job->StartPage();
    job->Abort();
    job.reset();
    EXPECT_EQ(Slurp(writable), "old");
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);
}

TEST_F(PdfPrint, OversizedPictureIsRefused) {
    // Only the source width is large; the target is a mere 100 x 1 units, so the refusal hangs on
    // the picture's own size. The page must still end normally afterwards.
    static std::vector<uint32_t> wide(40000, 0);
    auto job = host::gtk::OpenPdfPrintJob((folder_ / "x.pdf").string(), {});
    job->StartDocument("Document");
    job->StartPage();
    EXPECT_EQ(job->DrawPicture({wide.data(), 40000, 1, 40000}, 0, 0, 100, 1), host::kPrintError);
    EXPECT_EQ(job->EndPage(), host::kPrintOk);
}

} // namespace

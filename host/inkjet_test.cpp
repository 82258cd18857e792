/*
 * Checks the fitting arithmetic on its own, then prints small bitmaps of known colours through the
 * recording printer and looks at the recorded draws, the page pixels and the message boxes. Both
 * the printer and the message box record are shared state, so the fixture clears them before and
 * after each test.
 */
#include "host/inkjet.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "host/dialogs.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_print.h"
#include "host/scratch_folder_test_support.h"

namespace {

namespace headless = host::headless;

class InkjetTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetPrinting();
        headless::ResetMessageBoxes();
        folder_ = host::testing::MakeScratchFolder("corvella-inkjet");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        headless::ResetPrinting();
        headless::ResetMessageBoxes();
        std::filesystem::remove_all(folder_);
    }
    // w x h of one colour (0xRRGGBB), bottom-up rows with their padding.
    static host::InkjetBitmap Solid(int32_t w, int32_t h, uint32_t rgb) {
        host::InkjetBitmap b;
        b.width = w;
        b.height = h;
        // Fills the padding with 0xEE as well, so code that took padding bytes for pixels would
        // show a colour no test expects.
        b.bits.assign(size_t(b.RowBytes() * h), 0xEE);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = b.bits.data() + y * b.RowBytes() + 3 * x;
                // Stored blue first, so the lowest byte of 0xRRGGBB leads.
                p[0] = uint8_t(rgb);
                p[1] = uint8_t(rgb >> 8);
                p[2] = uint8_t(rgb >> 16);
            }
        return b;
    }
    std::filesystem::path folder_;
};

TEST_F(InkjetTest, FittingKeepsTheProportionsAndCentres) {
    // Columns are the picture, the area, then the expected place. 100 x 400 in 600 x 800 is bound
    // by height: fw = 800 * 100 / 400 = 200 and x = (600 - 200) / 2 = 200. The 10 x 10 row shows
    // that small pictures are enlarged, and the last two that an empty picture or area gives all
    // zeros.
    const struct {
        int32_t w, h, pw, ph, x, y, fw, fh;
    } cases[] = {{300, 200, 600, 800, 0, 200, 600, 400},
                 {100, 400, 600, 800, 200, 0, 200, 800},
                 {10, 10, 600, 800, 0, 100, 600, 600},
                 {5, 3, 5, 3, 0, 0, 5, 3},
                 {0, 3, 5, 3, 0, 0, 0, 0},
                 {3, 5, 0, 3, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        int32_t x, y, fw, fh;
        host::FitCentred(c.w, c.h, c.pw, c.ph, x, y, fw, fh);
        EXPECT_EQ((std::vector<int32_t>{x, y, fw, fh}), (std::vector<int32_t>{c.x, c.y, c.fw, c.fh}))
            << c.w << "x" << c.h;
    }
}

TEST_F(InkjetTest, AKnownColourReachesTheDefaultPrinterFittedAndCentred) {
    headless::RecordingPrinterConfig config;
    config.geometry = {60, 80, 72, 72};
    config.outputFolder = folder_.string();
    headless::ConfigureRecordingPrinter(config);
    // Three pixels take 9 bytes and are padded to 12, so the row padding is exercised too.
    const host::InkjetBitmap bitmap = Solid(3, 2, 0x1E90C8);
    const host::InkjetBitmap* list[] = {&bitmap};
    EXPECT_EQ(host::InkjetPrintImages(1, list, nullptr), host::kInkjetOk);
    const auto jobs = headless::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].fromDialog);
    EXPECT_TRUE(jobs[0].finished);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    ASSERT_EQ(jobs[0].pages[0].draws.size(), 1u);
    const headless::PrintedDraw& d = jobs[0].pages[0].draws[0];
    // The width binds: 60 across gives 60 * 2 / 3 = 40 down, and (80 - 40) / 2 leaves 20 rows of
    // paper above.
    EXPECT_EQ((std::vector<int32_t>{d.x, d.y, d.w, d.h, d.pictureWidth, d.pictureHeight}),
              (std::vector<int32_t>{0, 20, 60, 40, 3, 2}));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> page;
    ASSERT_TRUE(headless::ReadPpm(jobs[0].pages[0].file, w, h, page));
    // Row 40, column 30 is the middle of the page, well inside the picture's rows 20 to 59.
    EXPECT_EQ(page[size_t(40) * 60 + 30], 0x1E90C8u);
    EXPECT_EQ(page[size_t(5) * 60 + 30], 0xFFFFFFu); // above the picture: paper
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
}

TEST_F(InkjetTest, RowsGoTopDownFromTheBottomUpBitmap) {
    headless::RecordingPrinterConfig config;
    config.geometry = {4, 4, 72, 72};
    config.outputFolder = folder_.string();
    headless::ConfigureRecordingPrinter(config);
    // On the 4 x 4 page this 1 x 2 picture becomes 2 x 4 at x = 1, so column 1 lies inside it and
    // each source row covers two page rows.
    host::InkjetBitmap bitmap = Solid(1, 2, 0x0000FF);
    bitmap.bits[0] = 0; // the first stored row is the bottom one: make it red
    // Byte 2 is the red one, as pixels are stored blue, green, red.
    bitmap.bits[2] = 0xFF;
    const host::InkjetBitmap* list[] = {&bitmap};
    ASSERT_EQ(host::InkjetPrintImages(1, list, nullptr), host::kInkjetOk);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> page;
    ASSERT_TRUE(headless::ReadPpm(headless::PrintJobs()[0].pages[0].file, w, h, page));
    EXPECT_EQ(page[1], 0x0000FFu);         // top: blue
    // Row 3, column 1, from the first stored row. Without the flip the two colours would change
    // places.
    EXPECT_EQ(page[3 * 4 + 1], 0xFF0000u); // bottom: red
}

TEST_F(InkjetTest, NoPrinterOrAFailedJobIsToldAndABadBitmapRefused) {
    const host::InkjetBitmap bitmap = Solid(2, 2, 0);
    const host::InkjetBitmap* list[] = {&bitmap};
    headless::RecordingPrinterConfig none;
    none.hasDefaultPrinter = false;
    headless::ConfigureRecordingPrinter(none);
    EXPECT_EQ(host::InkjetPrintImages(1, list, nullptr), host::kInkjetNoPrinter);
    headless::RecordingPrinterConfig failing;
    // The job opens and its page starts, so this failure comes midway and has to be aborted.
    failing.failStep = headless::PrintStep::kDraw;
    headless::ConfigureRecordingPrinter(failing);
    EXPECT_EQ(host::InkjetPrintImages(1, list, nullptr), host::kInkjetFailed);
    // One box for each failed call, in the order of the calls.
    ASSERT_EQ(headless::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, host::kInkjetNoPrinterText);
    EXPECT_EQ(headless::MessageBoxCalls()[1].text, host::kInkjetFailedText);
    EXPECT_EQ(headless::MessageBoxCalls()[1].caption, host::kInkjetCaption);
    // The failed job was aborted, and its page never reached EndPage, so none is kept.
    EXPECT_TRUE(headless::PrintJobs().back().aborted);
    EXPECT_TRUE(headless::PrintJobs().back().pages.empty());

    host::InkjetBitmap shortBits = Solid(2, 2, 0);
    // A 2 x 2 bitmap needs 2 rows of 8 bytes, 16 in all.
    shortBits.bits.resize(7);
    const host::InkjetBitmap* bad[] = {&shortBits};
    EXPECT_EQ(host::InkjetPrintImages(1, bad, nullptr), host::kInkjetBadBitmap);
    // An empty list is refused even though the bitmap in it is good.
    EXPECT_EQ(host::InkjetPrintImages(0, list, nullptr), host::kInkjetBadBitmap);
    // Still two: a refused bitmap is reported by the return value alone, with no box.
    EXPECT_EQ(headless::MessageBoxCalls().size(), 2u);
}

} // namespace

// The loose comparison of desktop and headless frames, and the frame files.
#include "tests/e2e/frame_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// A menu-like picture: a gradient backdrop and a row of bright buttons.
e2e::RgbFrame Menu(int shift = 0, bool withButton = true, int noise = 0) {
    // Shift moves both buttons right while the backdrop stays; noise adds 0, 1 or 2 times its
    // value to the backdrop's red only.
    e2e::RgbFrame f{640, 480, std::vector<uint8_t>(640 * 480 * 3)};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &f.rgb[(size_t(y) * 640 + size_t(x)) * 3];
            const int sx = x - shift;
            const bool button = withButton && y >= 394 && y < 416 && sx >= 92 && sx < 282;
            const bool other = y >= 442 && y < 472 && sx >= 352 && sx < 527;
            const int n = ((x * 7 + y * 13) % 3) * noise;
            p[0] = uint8_t(button || other ? 250 : 120 + n);
            p[1] = uint8_t(button || other ? 200 : 40 + (y / 8));
            p[2] = uint8_t(button || other ? 230 : 140);
        }
    return f;
}

TEST(FrameCompare, OnlyAWrongSceneAMissingElementOrAShiftedLayoutDiffers) {
    const e2e::RgbFrame base = Menu();
    EXPECT_EQ(e2e::CompareFrames(base, base, {}).differing, 0);
    // A 16-bit screen's rounding and dithering stay inside the tolerance.
    EXPECT_EQ(e2e::CompareFrames(base, Menu(0, true, 6), {}).differing, 0);
    // The button spans 26 blocks, and 25 differ. In the remaining corner block it covers just 4
    // columns by 6 rows, too little to lift the mean past 24.
    EXPECT_GT(e2e::CompareFrames(base, Menu(0, false), {}).differing, 12);
    // Only 24-pixel strips at the ends of both buttons change, since their interiors are one flat
    // colour; that still tips 16 blocks.
    EXPECT_GT(e2e::CompareFrames(base, Menu(24), {}).differing, 12);
    e2e::RgbFrame other = base;
    // Inverting moves mid-range values least, yet even the backdrop's bottom rows change by about
    // 32 on average, above the tolerance.
    for (size_t i = 0; i < other.rgb.size(); ++i)
        other.rgb[i] = uint8_t(255 - other.rgb[i]);
    const e2e::FrameDifference wrong = e2e::CompareFrames(base, other, {});
    EXPECT_EQ(wrong.differing, wrong.blocks);
    // Blocks are visited left to right, then down, so the list opens along the top row; the final
    // 3 begins "32,0".
    EXPECT_EQ(wrong.where.substr(0, 10), "0,0 16,0 3");
    // Blocks where a movie plays are left out; a frame of another size differs everywhere.
    EXPECT_EQ(e2e::CompareFrames(base, Menu(0, false), {{92, 394, 190, 22}}).differing, 0);
    const e2e::RgbFrame small{320, 240, std::vector<uint8_t>(320 * 240 * 3)};
    const e2e::FrameDifference sized = e2e::CompareFrames(base, small, {});
    // The grid comes from the first frame, giving 40 * 30 = 1200 blocks, and no pixels are read
    // when sizes differ.
    EXPECT_EQ(sized.differing, sized.blocks);
}

TEST(FrameFiles, APPMReadsBackAndAPNGHasItsSignatureAndSize) {
    const std::string folder = ::testing::TempDir();
    const e2e::RgbFrame base = Menu();
    ASSERT_TRUE(e2e::WritePPMFile(base, folder + "e2e-frame.ppm"));
    e2e::RgbFrame back;
    ASSERT_TRUE(e2e::ReadPPMFile(folder + "e2e-frame.ppm", &back));
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.rgb, base.rgb);
    // The header promises 921,600 bytes but five follow. This read overwrites back, so it must
    // come after the round-trip checks.
    std::ofstream(folder + "e2e-bad.ppm", std::ios::binary) << "P6\n640 480\n255\nshort";
    EXPECT_FALSE(e2e::ReadPPMFile(folder + "e2e-bad.ppm", &back));
    EXPECT_FALSE(e2e::ReadPPMFile(folder + "e2e-missing.ppm", &back));

    ASSERT_TRUE(e2e::WritePNGFile(base, folder + "e2e-frame.png"));
    std::ifstream png(folder + "e2e-frame.png", std::ios::binary);
    // 24 bytes reach through the signature (8), chunk length (4), type (4), width (4) and height
    // (4).
    std::string head(24, '\0');
    png.read(head.data(), 24);
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.substr(12, 4), "IHDR");
    // 0x0280 is 640 and 0x01e0 is 480; the length argument is needed because the text starts with
    // a zero byte.
    EXPECT_EQ(head.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
    for (const char* name : {"e2e-frame.ppm", "e2e-bad.ppm", "e2e-frame.png"})
        std::remove((folder + name).c_str());
}

} // namespace

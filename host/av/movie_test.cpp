/*
 * Writes small generated movies to a scratch folder and checks how MovieFile opens, decodes,
 * converts and loads them, and how it reads their sound. Each generated picture carries its own
 * frame number, so the tests can tell which picture was really decoded instead of trusting the
 * movie's own counter. Conversion works on the frame decoded last, so DecodeFrame comes before
 * ConvertFrame or StampOf. The last test stops and restarts movie support for the whole process,
 * and so has to leave it started.
 */
#include "host/movie.h"

#include "host/av/av_test_support.h"
#include "host/process.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

using av::testing::DrawTestFrame;
using av::testing::FileBytes;
using av::testing::ScratchFolder;
using av::testing::TestSpec;
using av::testing::WriteTestMovie;

// The frame number stamped in a decoded frame, converted to 32-bit pixels.
int StampOf(MovieFile& movie) {
    // Needs an earlier successful DecodeFrame. The stride is in bytes, so it is the width times 4
    // for 32-bit pixels. A failed conversion gives -2, which equals no frame number that the tests
    // ask for.
    std::vector<uint32_t> pixels(size_t(movie.Width()) * movie.Height());
    MovieTarget target{MoviePixels::kBGRX32, pixels.data(), movie.Width() * 4, movie.Width(), movie.Height()};
    if (!movie.ConvertFrame(target)) {
        return -2;
    }
    return samplemedia::ReadFrameNumber(pixels.data(), movie.Width(), movie.Height());
}

// Thirty frames over 3000 ms make 100 ms a frame. Frame 7 therefore starts at 700, and 799 still
// belongs to it because times round down to a frame. A time far past the end is held at the last
// frame, 29.
TEST(MovieFileTest, BothContainersGiveEveryFrameInOrderAndOutOfOrder) {
    ScratchFolder folder;
    for (bool avi : {false, true}) {
        SCOPED_TRACE(avi ? "avi" : "mov");
        const std::string path = folder.Path(avi ? "m.AVI" : "m.MOV");
        ASSERT_TRUE(WriteTestMovie(path, TestSpec(64, 40, 30, avi)));
        std::string error;
        auto movie = MovieFile::Open(path.c_str(), &error);
        ASSERT_TRUE(movie) << error;
        EXPECT_EQ(movie->Width(), 64);
        EXPECT_EQ(movie->Height(), 40);
        EXPECT_EQ(movie->FrameCount(), 30);
        EXPECT_EQ(movie->DurationMs(), 3000);
        EXPECT_EQ(movie->FrameTimeMs(7), 700);
        EXPECT_EQ(movie->FrameAtMs(799), 7);
        EXPECT_EQ(movie->FrameAtMs(100000), 29);
        EXPECT_FALSE(movie->HasSound());
        // The order mixes single steps forward, jumps ahead, the last frame, a jump back, a single
        // step back and a jump to near the end. The stamp is compared as well as DecodedFrame,
        // since a wrong seek could report the right number over the wrong picture.
        for (int64_t f : {0, 1, 2, 13, 29, 5, 4, 28}) {
            ASSERT_TRUE(movie->DecodeFrame(f, &error)) << f << " " << error;
            EXPECT_EQ(movie->DecodedFrame(), f);
            EXPECT_EQ(StampOf(*movie), f);
        }
        // Valid frames are 0 to 29, so 30 is the first that must be refused; decoding does not
        // clamp as FrameAtMs does.
        EXPECT_FALSE(movie->DecodeFrame(30, &error));
    }
}

TEST(MovieFileTest, ConvertsIntoEachTargetFormat) {
    ScratchFolder folder;
    const std::string path = folder.Path("c.mov");
    ASSERT_TRUE(WriteTestMovie(path, TestSpec(40, 8, 3, false)));
    auto movie = MovieFile::Open(path.c_str(), nullptr);
    ASSERT_TRUE(movie);
    std::string error;
    ASSERT_TRUE(movie->DecodeFrame(2, &error));
    std::vector<uint32_t> expected(40 * 8);
    DrawTestFrame(2, expected.data(), 40, 8);
    // The second sample is row 3, column 30, in the right-hand part of the picture.
    const uint32_t left = expected[0], right = expected[3 * 40 + 30]; // red 40; blue with green 3
    // Sized for the widest format, 4 bytes a pixel, with 64 bytes to spare. The non-zero fill
    // keeps untouched memory from passing for a converted pixel in the first case.
    std::vector<uint8_t> bits(40 * 8 * 4 + 64, 0xEE);
    // The expected 16-bit values drop the low bits of each channel. Red 40 becomes 5, giving
    // 0x2800 in 565 and 0x1400 in 555. Green 3 becomes 0 in both, so the right pixel is plain
    // blue, 31; rounding to the nearest 6-bit step would have given green 1.
    struct Case {
        MoviePixels format;
        int bytes;
        uint32_t left, right;
    } cases[] = {
        {MoviePixels::kRGB565, 2, uint32_t((40 >> 3) << 11), uint32_t(31 | (3 >> 2) << 5)},
        {MoviePixels::kRGB555, 2, uint32_t((40 >> 3) << 10), uint32_t(31 | (3 >> 3) << 5)},
        {MoviePixels::kBGR24, 3, left & 0xFFFFFF, right & 0xFFFFFF},
        {MoviePixels::kBGRX32, 4, left & 0xFFFFFF, right & 0xFFFFFF},
    };
    for (const Case& c : cases) {
        MovieTarget target{c.format, bits.data(), 40 * c.bytes, 40, 8};
        ASSERT_TRUE(movie->ConvertFrame(target));
        // Both start at zero because the narrow formats copy only 2 or 3 bytes into them, and the
        // rest must compare as zero.
        uint32_t a = 0, b = 0;
        std::memcpy(&a, &bits[0], size_t(c.bytes));
        // Rows are packed without padding here: in a 2-byte format the pixel lies at byte 3 * 40 *
        // 2 + 30 * 2 = 300.
        std::memcpy(&b, &bits[size_t(3 * 40 * c.bytes + 30 * c.bytes)], size_t(c.bytes));
        // The fourth byte of a 32-bit pixel carries no colour, so it is masked off and may hold
        // anything.
        EXPECT_EQ(a & (c.bytes == 4 ? 0xFFFFFFu : ~0u), c.left);
        EXPECT_EQ(b & (c.bytes == 4 ? 0xFFFFFFu : ~0u), c.right);
    }
    // The 8-bit target takes the nearest palette entry: entry 7 is exactly the left colour.
    uint32_t palette[256];
    // Grey fills the unused entries, so they lie far from both colours of the picture.
    for (int i = 0; i < 256; ++i) {
        palette[i] = 0x808080;
    }
    palette[7] = left & 0xFFFFFF;
    // Pure blue differs from the picture's blue by 3 in green, so finding entry 9 needs a nearest
    // match and not an exact one.
    palette[9] = 0x0000FF;
    palette[200] = 0xFFFFFF;
    palette[201] = 0x000000;
    MovieTarget indexed{MoviePixels::kIndex8, bits.data(), 40, 40, 8, palette};
    ASSERT_TRUE(movie->ConvertFrame(indexed));
    EXPECT_EQ(bits[0], 7);
    EXPECT_EQ(bits[3 * 40 + 20], 9);
    // A smaller target gets the top-left part.
    std::vector<uint16_t> small(10 * 4, 0);
    // The stride is 20 bytes for 10 pixels of 2 bytes. The 40 by 8 picture is cut to this size,
    // not scaled.
    MovieTarget cut{MoviePixels::kRGB565, small.data(), 20, 10, 4};
    ASSERT_TRUE(movie->ConvertFrame(cut));
    EXPECT_EQ(small[0], uint16_t((40 >> 3) << 11));
}

// One second of mono sound is read first at its own rate, where it must come back sample for
// sample, and then at twice the rate in stereo.
TEST(MovieFileTest, SoundIsResampledAndRewound) {
    ScratchFolder folder;
    const std::string path = folder.Path("s.mov");
    auto spec = TestSpec(32, 8, 10, false);
    spec.soundRate = 11025;
    spec.sound = av::testing::TestTone(11025, 1);
    ASSERT_TRUE(WriteTestMovie(path, spec));
    auto movie = MovieFile::Open(path.c_str(), nullptr);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->HasSound());
    EXPECT_EQ(movie->SoundRate(), 11025);
    EXPECT_EQ(movie->SoundChannels(), 1);
    std::vector<int16_t> all(20000);
    // More is asked for than exists, so the short count marks the end of the sound.
    EXPECT_EQ(movie->ReadSound(all.data(), all.size()), 11025u);
    all.resize(11025);
    EXPECT_EQ(all, spec.sound);
    // The first read ran to the end; without the rewind the second would find nothing left.
    movie->RewindSound();
    ASSERT_TRUE(movie->SetSoundOutput(22050, 2));
    std::vector<int16_t> twice(50000);
    // ReadSound counts frames, not samples: 25000 stereo frames fill the 50000 samples. The 11025
    // source frames become about 22050, and the margin of 64 allows for the resampler's edges.
    const size_t got = movie->ReadSound(twice.data(), 25000);
    EXPECT_NEAR(double(got), 22050.0, 64.0);
    EXPECT_EQ(twice[0], twice[1]); // mono doubled on both channels
}

TEST(MovieFileTest, LoadAllKeepsPlayingFromMemoryAndRespectsItsCap) {
    ScratchFolder folder;
    const std::string path = folder.Path("l.mov");
    ASSERT_TRUE(WriteTestMovie(path, TestSpec(32, 8, 5, false)));
    MovieLimits tight;
    // Sixteen bytes is less than any movie file needs, so loading must fail while opening still
    // works.
    tight.maxLoadAllBytes = 16;
    auto capped = MovieFile::Open(path.c_str(), nullptr, tight);
    ASSERT_TRUE(capped);
    std::string error;
    EXPECT_FALSE(capped->LoadAll(&error));
    EXPECT_FALSE(error.empty());
    auto movie = MovieFile::Open(path.c_str(), nullptr);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->DecodeFrame(1, &error));
    ASSERT_TRUE(movie->LoadAll(&error)) << error;
    // With the file gone, later frames can only come from memory. Frame 4 checks going forward and
    // frame 0 going back, after a load made in the middle of play.
    std::filesystem::remove(path);
    ASSERT_TRUE(movie->DecodeFrame(4, &error)) << error;
    EXPECT_EQ(StampOf(*movie), 4);
    ASSERT_TRUE(movie->DecodeFrame(0, &error)) << error;
    EXPECT_EQ(StampOf(*movie), 0);
}

TEST(MovieFileTest, BadFilesFailToOpenWithAMessage) {
    ScratchFolder folder;
    const std::string path = folder.Path("b.mov");
    ASSERT_TRUE(WriteTestMovie(path, TestSpec(64, 40, 4, false)));
    const std::vector<uint8_t> good = FileBytes(path);
    MovieLimits narrow;
    narrow.maxWidth = 63;
    MovieLimits few;
    few.maxFrames = 3;
    // The limits sit one below the real movie, 63 against a width of 64 and 3 against 4 frames.
    // The "as avi" case hands over good QuickTime bytes with the flag off: the flag picks the
    // container, not the content.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool quickTime;
        MovieLimits limits;
    } cases[] = {
        {"empty", {}, true, {}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40), true, {}},
        {"as avi", good, false, {}},
        {"too wide", good, true, narrow},
        {"too many frames", good, true, few},
        {"noise", std::vector<uint8_t>(4096, 0x5A), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so a message left by the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(MovieFile::OpenBytes(c.bytes, c.quickTime, &error, c.limits));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(MovieFile::Open(folder.Path("missing.mov").c_str(), &error));
    EXPECT_FALSE(error.empty());
}

// Case is ignored and only the last extension counts, so "a.mov.bak" is refused. A bare "qt" has
// no dot and is no extension, and a null name gives false.
TEST(MovieFileTest, ExtensionsNameTheDemuxer) {
    EXPECT_TRUE(IsQuickTimeName("a\\B.MOV"));
    EXPECT_TRUE(IsQuickTimeName("x.Qt"));
    EXPECT_FALSE(IsQuickTimeName("qt"));
    EXPECT_FALSE(IsQuickTimeName("a.avi"));
    EXPECT_FALSE(IsQuickTimeName("a.mov.bak"));
    EXPECT_FALSE(IsQuickTimeName(nullptr));
}

TEST(MovieFileTest, AFailedStartRefusesEveryMovie) {
    // Movies may be running already, so they are stopped first to make StartMovies do its work
    // again and meet the failure.
    StopMovies();
    SetComponentFailure(Component::kQuickTime, true);
    EXPECT_FALSE(StartMovies());
    std::string error;
    EXPECT_FALSE(MovieFile::OpenBytes({1, 2, 3}, true, &error));
    // Clearing the failure and starting again shows that a failed start is not final, and leaves
    // movies usable for whatever runs next in the process.
    SetComponentFailure(Component::kQuickTime, false);
    EXPECT_TRUE(StartMovies());
    EXPECT_TRUE(MoviesStarted());
}

} // namespace
} // namespace host

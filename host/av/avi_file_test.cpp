/*
 * Builds small movies whose frames carry their own number in the picture, opens them through the
 * AVI reader and reads that number back from the decoded bitmap. A wrong frame, swapped rows or a
 * broken chain of difference frames thus shows up as a wrong number. The header, the index, sound
 * reads and time conversion are checked against the values the movies were built from. The last
 * test hands broken bytes straight to the header parser, which must answer with a message.
 */
#include "host/av/av_test_support.h"
#include "host/fourcc.h"
#include "host/movie.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

using namespace av::testing;

// The stamp of a packed bitmap at 8 (grey palette) or 24 bits, bottom row first.
int StampOfDib(const uint8_t* dib, int width, int height) {
    // These offsets are those of a BITMAPINFOHEADER: its own size at 0, bits per pixel at 14,
    // colours used at 32.
    uint32_t header = 0, used = 0;
    uint16_t bits = 0;
    std::memcpy(&header, dib, 4);
    std::memcpy(&bits, dib + 14, 2);
    std::memcpy(&used, dib + 32, 4);
    // At 8 bits a count of zero means a full palette of 256 four-byte entries; at 24 bits the
    // pixels follow the header directly.
    const uint8_t* data = dib + header + (bits == 8 ? (used ? used : 256) * 4 : 0);
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, which gives 16 bytes, not
    // 15.
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    std::vector<uint32_t> argb(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + size_t(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            // The palette is skipped, not looked up, so an 8-bit index must equal its grey level:
            // 0x80 becomes 0xFF808080. At 24 bits the bytes lie blue, green, red.
            argb[size_t(y) * width + x] =
                bits == 8 ? 0xFF000000u | row[x] * 0x010101u
                          : 0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        }
    }
    return samplemedia::ReadFrameNumber(argb.data(), width, height);
}

TEST(AviFileTest, TheWritersMovieGivesItsFieldsFramesAndSound) {
    ScratchFolder folder;
    const std::string path = folder.Path("a.avi");
    auto spec = TestSpec(48, 12, 12, true);
    spec.soundRate = 11025;
    spec.sound = TestTone(11025, 1);
    ASSERT_TRUE(WriteTestMovie(path, spec));
    std::string error;
    auto file = AviFile::Open(path.c_str(), &error);
    ASSERT_TRUE(file) << error;
    const AviHeader& h = file->Header();
    EXPECT_EQ(h.streams, 2u);
    const int video = file->FindStream(FourCC("vids")), audio = file->FindStream(FourCC("auds"));
    ASSERT_EQ(video, 0);
    ASSERT_EQ(audio, 1);
    EXPECT_EQ(h.info[0].length, 12u);
    EXPECT_EQ(h.info[0].format.size(), 40u);
    // One sample is one 16-bit mono value, so lengths and positions in this stream count values,
    // not bytes.
    EXPECT_EQ(h.info[1].sampleSize, 2u);
    EXPECT_EQ(h.info[1].length, 11025u);
    EXPECT_EQ(h.samples[0].size(), 12u);
    // The order steps forward, jumps ahead and goes back, so a frame may not depend on which one
    // was asked for before.
    for (int64_t f : {0, 1, 11, 3}) {
        const uint8_t* dib = file->GetFrame(video, f, &error);
        ASSERT_NE(dib, nullptr) << error;
        EXPECT_EQ(StampOfDib(dib, 48, 12), f);
    }
    EXPECT_EQ(file->GetFrame(video, 12, &error), nullptr);
    // Sound by sample number, across chunks.
    std::vector<int16_t> got(3000);
    size_t bytes = 0;
    int64_t samples = 0;
    ASSERT_TRUE(file->Read(audio, 500, 3000, got.data(), got.size() * 2, &bytes, &samples));
    EXPECT_EQ(samples, 3000);
    EXPECT_EQ(bytes, 6000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), spec.sound.begin() + 500));
    // What does not fit stays unread.
    ASSERT_TRUE(file->Read(audio, 0, 3000, got.data(), 1001, &bytes, &samples));
    // 1001 bytes hold 500 whole two-byte samples; the odd byte is not filled with half a sample.
    EXPECT_EQ(samples, 500);
    EXPECT_EQ(file->TimeToSample(video, 250), 2);
    // The result equals the stream's length, one past its last sample: the conversion does not
    // clamp.
    EXPECT_EQ(file->TimeToSample(audio, 1000), 11025);
}

TEST(AviFileTest, RunLengthFramesDecodeFromTheirKeyFrameAndReadRaw) {
    const auto bytes = BuildRLE8Avi(64, 16, 9, 4);
    std::string error;
    auto file = AviFile::OpenBytes(bytes, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->FindKeyBefore(0, 6), 4);
    EXPECT_EQ(file->FindKeyBefore(0, 3), 0);
    EXPECT_EQ(AviPaletteBytes(file->Header().info[0].format), 1024);
    // Frame 6 lies behind a later key frame than 3, and going back to 5 means decoding again from
    // key frame 4.
    for (int64_t f : {0, 3, 6, 5, 8}) {
        const uint8_t* dib = file->GetFrame(0, f, &error);
        ASSERT_NE(dib, nullptr) << error;
        EXPECT_EQ(StampOfDib(dib, 64, 16), f);
    }
    std::vector<uint8_t> raw(file->Header().info[0].suggestedBufferSize);
    size_t got = 0;
    int64_t samples = 0;
    ASSERT_TRUE(file->Read(0, 5, 1, raw.data(), raw.size(), &got, &samples));
    EXPECT_EQ(samples, 1);
    // The size matches the index entry because Read hands out the stored chunk, still compressed.
    EXPECT_EQ(got, file->Header().samples[0][5].size);
}

TEST(AviFileTest, DamagedHeadersFailWithAMessage) {
    const auto good = BuildRLE8Avi(32, 8, 2, 1);
    // The format holds four palette entries while the header claims `used` of them; 200 would need
    // 800 bytes where 16 exist.
    auto withPalette = [&](uint32_t used) {
        AviStreamSpec v;
        v.format = BitmapFormat(32, 8, 8, 1, std::vector<uint32_t>(4, 0));
        std::memcpy(&v.format[32], &used, 4);
        v.chunks = {{0, 1}};
        return BuildAvi({v}, 100000, 32, 8);
    };
    AviStreamSpec wide;
    wide.format = BitmapFormat(100000, 8, 24, 0, {});
    wide.chunks = {{}};
    AviStreamSpec noRate = wide;
    noRate.format = BitmapFormat(8, 8, 24, 0, {});
    noRate.rate = 0;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not riff", std::vector<uint8_t>(64, 'x')},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
        {"palette beyond the format", withPalette(200)},
        {"too wide", BuildAvi({wide}, 100000, 8, 8)},
        {"no frame rate", BuildAvi({noRate}, 100000, 8, 8)},
        {"no streams", BuildAvi({}, 100000, 8, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviHeader header;
        EXPECT_FALSE(ReadAviHeader(c.bytes, &header).empty());
    }
    AviHeader header;
    // The same builder with a true count passes, so the case with 200 fails because of the count
    // alone.
    EXPECT_EQ(ReadAviHeader(withPalette(4), &header), "");
    // An index entry pointing past the end of the file.
    auto bad = good;
    // An index entry ends with a four-byte offset and a four-byte size, so these are the low bytes
    // of the last offset, which becomes at least 65535.
    bad[bad.size() - 8] = 0xFF;
    bad[bad.size() - 7] = 0xFF;
    EXPECT_FALSE(ReadAviHeader(bad, &header).empty());
}

} // namespace
} // namespace host

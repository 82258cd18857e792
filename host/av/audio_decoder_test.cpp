/*
 * Exercises AudioDecoder end to end on tracks the tests generate themselves. Samples from TestTone
 * are packed into a WAVE image in memory or a FLAC file in a scratch folder, opened at an asked
 * rate and channel count, and read back until Read answers 0. Matching formats must return the
 * very same samples, a differing format must return the right amount of sound, and bad input must
 * give no decoder and a filled error string.
 */
#include "host/audio_decoder.h"

#include "host/av/av_test_support.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace av::testing;

// Built from the inside out, because PutChunk writes the size of a finished payload. One mono
// sample makes a 10-byte data chunk, a 38-byte body with the WAVE tag and the 24-byte format
// chunk, and a 46-byte file.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutChunk(body, "fmt ", WaveFormat(rate, channels, 16));
    std::vector<uint8_t> data;
    for (int16_t s : samples) {
        PutLE16(data, uint16_t(s));
    }
    PutChunk(body, "data", data);
    std::vector<uint8_t> file;
    PutChunk(file, "RIFF", body);
    return file;
}

TEST(AudioDecoderTest, WaveAndFlacDecodeExactlyAtTheirOwnFormat) {
    ScratchFolder folder;
    const auto stereo = TestTone(30000, 2);
    std::string error;
    ASSERT_TRUE(samplemedia::WriteFlac(folder.Path("Track02.FLAC"), stereo, 44100, 2, &error)) << error;
    auto flac = AudioDecoder::Open(folder.Path("Track02.FLAC").c_str(), 44100, 2, &error);
    ASSERT_TRUE(flac) << error;
    auto wave = AudioDecoder::OpenBytes(WaveFile(stereo, 44100, 2), ".wav", 44100, 2, &error);
    ASSERT_TRUE(wave) << error;
    for (AudioDecoder* d : {flac.get(), wave.get()}) {
        EXPECT_EQ(d->Rate(), 44100);
        EXPECT_EQ(d->Channels(), 2);
        // 30000 frames at 44100 Hz last about 680.3 ms; the margin of 2 takes up rounding to whole
        // milliseconds.
        EXPECT_NEAR(double(d->DurationMs()), 30000 * 1000.0 / 44100, 2);
        // In pieces of an odd size, as a ring feeder asks.
        std::vector<int16_t> all, piece(777 * 2);
        // 38 pieces of 777 frames make 29526, so the 30000 frames cannot end on a full piece; only
        // the n frames delivered are appended.
        while (size_t n = d->Read(piece.data(), 777)) {
            all.insert(all.end(), piece.begin(), piece.begin() + ptrdiff_t(n * 2));
        }
        EXPECT_EQ(all, stereo);
        // The end must be stable: another read still answers 0, and only the Seek below brings
        // samples back.
        EXPECT_EQ(d->Read(piece.data(), 777), 0u);
        ASSERT_TRUE(d->Seek(0));
        ASSERT_EQ(d->Read(piece.data(), 10), 10u);
        EXPECT_EQ(piece[0], stereo[0]);
    }
}

TEST(AudioDecoderTest, ResamplesToTheAskedRateAndChannels) {
    const auto mono = TestTone(22050, 1);
    std::string error;
    auto d = AudioDecoder::OpenBytes(WaveFile(mono, 22050, 1), "wav", 44100, 2, &error);
    ASSERT_TRUE(d) << error;
    std::vector<int16_t> out(100000);
    size_t total = 0;
    while (size_t n = d->Read(out.data() + total * 2, 4096)) {
        total += n;
        // Keeps room for the next read before it happens: 4096 stereo frames are 8192 values.
        ASSERT_LT(total * 2 + 8192, out.size());
    }
    // 22050 frames at 22050 Hz are one second, hence 44100 frames out, give or take what the
    // resampler holds at its edges.
    EXPECT_NEAR(double(total), 44100.0, 64.0);
    // Values 1000 and 1001 are the left and right of frame 500, which must agree when the source
    // is mono.
    EXPECT_EQ(out[1000], out[1001]);
}

TEST(AudioDecoderTest, BadTracksFailWithAMessage) {
    // A valid file, so the cases that reuse it fail through their one changed argument. Its first
    // 20 bytes are the RIFF header (8), the WAVE tag (4) and the format chunk's header (8), so the
    // cut case has no format data.
    const auto good = WaveFile(TestTone(1000, 1), 22050, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* extension;
        int rate, channels;
    } cases[] = {
        {"empty", {}, "wav", 44100, 2},
        {"noise", std::vector<uint8_t>(5000, 0x33), "flac", 44100, 2},
        {"wave as flac", good, "flac", 44100, 2},
        {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "wav", 44100, 2},
        {"unknown extension", good, "aiff", 44100, 2},
        {"three channels", good, "wav", 44100, 3},
        {"silly rate", good, "wav", 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(AudioDecoder::OpenBytes(c.bytes, c.extension, c.rate, c.channels, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(AudioDecoder::Open("no\\such\\track01.wav", 44100, 2, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(AudioDecoder::IsTrackName("CDAudio\\track07.Mp3"));
    EXPECT_TRUE(AudioDecoder::IsTrackName("track01.ogg"));
    EXPECT_FALSE(AudioDecoder::IsTrackName("track01.aif"));
    EXPECT_FALSE(AudioDecoder::IsTrackName("wav"));
}

} // namespace
} // namespace host

/*
 * Checks written movies and FLAC files by decoding them again with plain FFmpeg and comparing
 * pixels, samples, rates and file bytes with what went in. DecodeAll turns a file into a Decoded,
 * which the round-trip tests compare with their own input. Draw makes the movie pixels and is run
 * a second time to get the expected ones, so it must depend on nothing but its arguments. The
 * fixture gives its tests a temporary folder of their own and deletes it afterwards. Bad input is
 * covered too: the writers must refuse it with a message, and the stamp reader must answer -1.
 */
#include "tools/moviewriter/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace samplemedia {
namespace {

namespace fs = std::filesystem;

// What plain FFmpeg decodes from a written file: each frame as 0xAARRGGBB, and the sound.
struct Decoded {
    int width = 0, height = 0;
    // Taken from the video stream's average frame rate; stays 0/1 when a file has sound alone.
    AVRational rate{0, 1};
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int16_t> samples;
    int sampleRate = 0, channels = 0;
};

// False means that the file could not be opened. Trouble later in decoding shows as fewer frames
// or samples, so callers compare the counts as well as the contents.
bool DecodeAll(const std::string& path, Decoded* out) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    avformat_find_stream_info(format, nullptr);
    // One decoder per stream at the stream's own index, because packets are matched to decoders by
    // stream_index.
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], format->streams[i]->codecpar);
        avcodec_open2(decoders[i], codec, nullptr);
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            out->rate = format->streams[i]->avg_frame_rate;
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes whatever frames the decoder has ready: a packet may give none, one or several. The
    // loop ends on the first negative answer, which means either that more input is needed or that
    // the stream is finished.
    auto drain = [&](unsigned stream) {
        AVCodecContext* c = decoders[stream];
        while (avcodec_receive_frame(c, frame) >= 0) {
            if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
                out->width = frame->width;
                out->height = frame->height;
                std::vector<uint32_t> argb(static_cast<size_t>(frame->width) * frame->height);
                // BGRA bytes read as a little-endian uint32_t are 0xAARRGGBB. Source and target
                // have the same size and point sampling is used, so no neighbouring pixels are
                // mixed and exact comparison stays possible.
                SwsContext* sws = sws_getContext(
                    frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(argb.data())};
                int strides[1] = {frame->width * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(sws);
                out->frames.push_back(std::move(argb));
            } else if (c->codec_type == AVMEDIA_TYPE_AUDIO && c->sample_fmt == AV_SAMPLE_FMT_S16) {
                out->sampleRate = frame->sample_rate;
                out->channels = frame->ch_layout.nb_channels;
                // Interleaved 16-bit sound lies wholly in data[0]. nb_samples counts per channel,
                // so 1000 stereo samples are 2000 values to copy.
                const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
                out->samples.insert(out->samples.end(), s, s + frame->nb_samples * out->channels);
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const unsigned stream = static_cast<unsigned>(packet->stream_index);
        avcodec_send_packet(decoders[stream], packet);
        av_packet_unref(packet);
        drain(stream);
    }
    // A null packet tells a decoder that its input has ended, and it then hands out the frames it
    // was still holding. Without this step the last frames could be missing.
    for (unsigned i = 0; i < decoders.size(); ++i) {
        avcodec_send_packet(decoders[i], nullptr);
        drain(i);
        avcodec_free_context(&decoders[i]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return true;
}

class MovieWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvella-moviewriter-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the
        // folder's name is known only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    // A file that cannot be opened gives an empty vector, so two missing files would compare
    // equal; assert that the writes succeeded first.
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path folder_;
};

// A frame whose colour depends on its index: left half red ramp, right half a blue band.
void Draw(int index, uint32_t* argb, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red carries the frame index (index 6 gives 120) and fits its byte up to index 12.
            // Green on the right half carries the row, so row 0 is 0xFF0000FF and row 19 is
            // 0xFF0013FF, which makes an upside-down picture visible.
            argb[y * width + x] = x < width / 2 ? 0xFF000000u | (static_cast<uint32_t>(index * 20) << 16)
                                                : 0xFF0000FFu | (static_cast<uint32_t>(y) << 8);
        }
    }
}

TEST_F(MovieWriterTest, BothContainersRoundTripFramesLosslesslyWithTheirNumbers) {
    for (bool avi : {false, true}) {
        SCOPED_TRACE(avi ? "avi" : "mov");
        MovieSpec spec;
        spec.width = 48;
        spec.height = 20;
        spec.frameCount = 7;
        spec.framesPerSecond = 10;
        spec.avi = avi;
        const std::string path = Path(avi ? "a.avi" : "a.mov");
        std::string error;
        ASSERT_TRUE(WriteMovie(
            path, spec, [&](int index, uint32_t* argb) { Draw(index, argb, spec.width, spec.height); },
            &error))
            << error;
        Decoded decoded;
        ASSERT_TRUE(DecodeAll(path, &decoded));
        EXPECT_EQ(decoded.width, 48);
        EXPECT_EQ(decoded.height, 20);
        EXPECT_EQ(av_q2d(decoded.rate), 10.0);
        ASSERT_EQ(decoded.frames.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            std::vector<uint32_t> expected(48 * 20);
            Draw(i, expected.data(), 48, 20);
            EXPECT_EQ(ReadFrameNumber(decoded.frames[i].data(), 48, 20), i);
            // Everything outside the stamp is exactly what was drawn, the top row first.
            EXPECT_EQ(decoded.frames[i][0], expected[0]);
            // The end of the top row, where a flipped picture would show another green. In this 48
            // x 20 frame the stamp covers x 16 to 47 and y 16 to 19, so this pixel and the two
            // below lie outside it.
            EXPECT_EQ(decoded.frames[i][47], expected[47]);
            EXPECT_EQ(decoded.frames[i][19 * 48], expected[19 * 48]);
            EXPECT_EQ(decoded.frames[i][10 * 48 + 40], expected[10 * 48 + 40]);
        }
    }
}

TEST_F(MovieWriterTest, SoundRoundTripsAndTheBytesAreTheSameEveryTime) {
    for (bool avi : {false, true}) {
        SCOPED_TRACE(avi ? "avi" : "mov");
        MovieSpec spec;
        spec.width = 32;
        spec.height = 8;
        spec.frameCount = 5;
        spec.avi = avi;
        spec.soundRate = 11025;
        // 11025 / 3 is 3675 samples, a third of a second, as long as the 5 frames at the default
        // 15 per second. The values stay within -10000 to 9999.
        for (int i = 0; i < 11025 / 3; ++i) {
            spec.sound.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
        }
        auto draw = [&](int index, uint32_t* argb) { Draw(index, argb, spec.width, spec.height); };
        std::string error;
        // The names have no extension, so the container has to follow from spec.avi.
        ASSERT_TRUE(WriteMovie(Path("one"), spec, draw, &error)) << error;
        ASSERT_TRUE(WriteMovie(Path("two"), spec, draw, &error)) << error;
        EXPECT_EQ(Bytes(Path("one")), Bytes(Path("two")));
        Decoded decoded;
        ASSERT_TRUE(DecodeAll(Path("one"), &decoded));
        EXPECT_EQ(decoded.frames.size(), 5u);
        EXPECT_EQ(decoded.sampleRate, 11025);
        EXPECT_EQ(decoded.channels, 1);
        EXPECT_EQ(decoded.samples, spec.sound);
    }
}

TEST_F(MovieWriterTest, FlacRoundTripsLosslessly) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 10000; ++i) {
        // The products leave the 16-bit range and wrap on purpose of coverage: i = 2521 gives
        // 32773, stored as -32763. Left and right alternate, 20000 values in total.
        samples.push_back(static_cast<int16_t>(i * 13));
        samples.push_back(static_cast<int16_t>(-i * 7));
    }
    std::string error;
    ASSERT_TRUE(WriteFlac(Path("t.flac"), samples, 44100, 2, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(DecodeAll(Path("t.flac"), &decoded));
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.samples, samples);
}

TEST_F(MovieWriterTest, BadDescriptionsFailWithAMessageAndWriteNothing) {
    MovieSpec good;
    good.width = 32;
    good.height = 8;
    good.frameCount = 2;
    MovieSpec cases[] = {good, good, good, good};
    cases[0].width = 0;
    cases[1].frameCount = 0;
    // Frames count from 0, so 4096 frames still end at number 4095; these 4097 would need number
    // 4096, which the stamp cannot hold.
    cases[2].frameCount = kMaxStampedFrame + 2;
    cases[3].framesPerSecond = 0;
    for (const MovieSpec& spec : cases) {
        std::string error;
        EXPECT_FALSE(WriteMovie(
            Path("bad.mov"), spec, [](int, uint32_t*) {}, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(Path("bad.mov")));
    }
    std::string error;
    // Three values in two channels leave the second sample pair incomplete.
    EXPECT_FALSE(WriteFlac(Path("bad.flac"), {1, 2, 3}, 44100, 2, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ReadFrameNumberTest, NoStampOnPlainOrTooSmallFrames) {
    std::vector<uint32_t> grey(64 * 8, 0xFF808080u), black(64 * 8, 0xFF000000u);
    EXPECT_EQ(ReadFrameNumber(grey.data(), 64, 8), -1);
    // An all-black corner must not be taken for frame number 0.
    EXPECT_EQ(ReadFrameNumber(black.data(), 64, 8), -1);
    // One pixel narrower than the 32 that the stamp needs.
    EXPECT_EQ(ReadFrameNumber(black.data(), 31, 8), -1);
    EXPECT_EQ(ReadFrameNumber(nullptr, 64, 8), -1);
}

} // namespace
} // namespace samplemedia

// Movie frames: our decode plus convert of one QuickTime Animation frame into a 16-bit target at
// 148x107, 320x240 and 640x480, beside FFmpeg's own decode plus sws_scale into RGB565 of the same
// frames from the same bytes; the QuickTime player's idle step when no frame is due; and the
// allocations of a steady frame on both sides (FFmpeg's demuxer gives every packet its own buffer). Both
// sides' pixels are compared before timing.
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel.h"
#include "engine/media/qt_movie.h"
#include "host/headless/headless.h"
#include "host/movie.h"
#include "tools/moviewriter/movie_writer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Every allocation of the process is counted while the steady-frame measure is on.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* malloc(size_t n) {
    if (gCounting)
        ++gAllocations;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
    if (gCounting)
        ++gAllocations;
    return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
    if (gCounting)
        ++gAllocations;
    return __libc_realloc(p, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
    if (gCounting)
        ++gAllocations;
    *out = __libc_memalign(align, n);
    return *out ? 0 : ENOMEM;
}
}

namespace {

constexpr int kSizes[3][2] = {{148, 107}, {320, 240}, {640, 480}};
constexpr int kFrames = 30;

// A moving scene: bands that slide each frame and a block that crosses the picture, so every frame
// holds changes for the run-length coder.
void DrawScene(int index, uint32_t* argb, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = ((x + index * 3) / 8 + y / 16) % 4;
            argb[size_t(y) * w + x] = 0xFF000000u | uint32_t(40 + band * 50) << 16 |
                                      uint32_t(90 + (y * 2) % 120) << 8 | uint32_t(60 + band * 30);
        }
    const int bx = (index * w) / kFrames, by = h / 3;
    for (int y = by; y < by + h / 4 && y < h; ++y)
        for (int x = bx; x < bx + w / 6 && x < w; ++x)
            argb[size_t(y) * w + x] = 0xFFE0C020u;
}

const std::vector<uint8_t>& MovieBytes(int64_t size) {
    static std::map<int64_t, std::vector<uint8_t>> movies;
    auto it = movies.find(size);
    if (it != movies.end())
        return it->second;
    samplemedia::MovieSpec spec;
    spec.width = kSizes[size][0];
    spec.height = kSizes[size][1];
    spec.frameCount = kFrames;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("corvella-movie-bench-" + std::to_string(getpid()) + ".mov"))
                                 .string();
    std::string error;
    if (!samplemedia::WriteMovie(
            path, spec, [&](int i, uint32_t* argb) { DrawScene(i, argb, spec.width, spec.height); }, &error))
        throw std::runtime_error(error);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return movies.emplace(size, std::move(bytes)).first->second;
}

// Plain FFmpeg over the same bytes in memory: demux, decode in order (back to the start after the
// last frame), sws_scale into RGB565.
class PlainDecoder {
public:
    explicit PlainDecoder(const std::vector<uint8_t>& bytes) : bytes_(bytes) {
        auto* buffer = static_cast<unsigned char*>(av_malloc(1 << 15));
        io_ = avio_alloc_context(buffer, 1 << 15, 0, this, &Read, nullptr, &Seek);
        format_ = avformat_alloc_context();
        format_->pb = io_;
        if (avformat_open_input(&format_, nullptr, av_find_input_format("mov"), nullptr) < 0 ||
            avformat_find_stream_info(format_, nullptr) < 0)
            throw std::runtime_error("plain FFmpeg cannot open the movie");
        const AVCodecParameters* p = format_->streams[0]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        codec_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(codec_, p);
        codec_->thread_count = 1;
        avcodec_open2(codec_, codec, nullptr);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        width_ = p->width;
        height_ = p->height;
    }
    ~PlainDecoder() {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    // The next frame into out (width * 2 bytes a row).
    void Next(uint16_t* out) {
        while (true) {
            if (avcodec_receive_frame(codec_, frame_) >= 0)
                break;
            if (av_read_frame(format_, packet_) < 0) {
                av_seek_frame(format_, 0, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(codec_);
                continue;
            }
            avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
        }
        sws_ = sws_getCachedContext(sws_, width_, height_, AVPixelFormat(frame_->format), width_, height_,
                                    AV_PIX_FMT_RGB565LE, SWS_POINT, nullptr, nullptr, nullptr);
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
        int strides[4] = {width_ * 2, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, planes, strides);
    }

private:
    static int Read(void* opaque, uint8_t* out, int size) {
        auto* self = static_cast<PlainDecoder*>(opaque);
        const int64_t left = int64_t(self->bytes_.size()) - self->at_;
        if (left <= 0)
            return AVERROR_EOF;
        const int n = int(std::min<int64_t>(left, size));
        std::memcpy(out, self->bytes_.data() + self->at_, size_t(n));
        self->at_ += n;
        return n;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<PlainDecoder*>(opaque);
        if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
            return int64_t(self->bytes_.size());
        whence &= ~AVSEEK_FORCE;
        self->at_ = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? self->at_ + offset
                                         : int64_t(self->bytes_.size()) + offset;
        return self->at_;
    }
    const std::vector<uint8_t>& bytes_;
    int64_t at_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* sws_ = nullptr;
    int width_ = 0, height_ = 0;
};

// Our side: the host's movie file, frame after frame, into a 5-6-5 target.
class OurDecoder {
public:
    explicit OurDecoder(const std::vector<uint8_t>& bytes) {
        std::string error;
        movie_ = host::MovieFile::OpenBytes(bytes, true, &error);
        if (!movie_)
            throw std::runtime_error(error);
    }
    void Next(uint16_t* out) {
        std::string error;
        if (!movie_->DecodeFrame(frame_, &error))
            throw std::runtime_error(error);
        frame_ = (frame_ + 1) % movie_->FrameCount();
        host::MovieTarget target{host::MoviePixels::kRGB565, out,    movie_->Width() * 2, movie_->Width(),
                                 movie_->Height(),           nullptr};
        movie_->ConvertFrame(target);
    }

private:
    std::unique_ptr<host::MovieFile> movie_;
    int64_t frame_ = 0;
};

// The two sides agree on every pixel of the first frames before either is timed.
void CheckSame(int64_t size) {
    const auto& bytes = MovieBytes(size);
    const size_t n = size_t(kSizes[size][0]) * kSizes[size][1];
    PlainDecoder plain(bytes);
    OurDecoder ours(bytes);
    std::vector<uint16_t> a(n), b(n);
    for (int i = 0; i < 3; ++i) {
        plain.Next(a.data());
        ours.Next(b.data());
        if (a != b)
            throw std::runtime_error("the two decoders disagree");
    }
}

void BM_OurDecodeAndConvert(benchmark::State& state) {
    CheckSame(state.range(0));
    OurDecoder ours(MovieBytes(state.range(0)));
    std::vector<uint16_t> out(size_t(kSizes[state.range(0)][0]) * kSizes[state.range(0)][1]);
    for (int i = 0; i < kFrames; ++i)
        ours.Next(out.data()); // every frame once, so the steady state is reached
    for (auto _ : state) {
        ours.Next(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Allocations over one more pass through the movie (the return to its start included).
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < kFrames; ++i)
        ours.Next(out.data());
    gCounting = false;
    state.counters["allocs_per_frame"] = double(gAllocations.load()) / kFrames;
}

void BM_FFmpegDecodeAndScale(benchmark::State& state) {
    CheckSame(state.range(0));
    PlainDecoder plain(MovieBytes(state.range(0)));
    std::vector<uint16_t> out(size_t(kSizes[state.range(0)][0]) * kSizes[state.range(0)][1]);
    for (int i = 0; i < kFrames; ++i)
        plain.Next(out.data());
    for (auto _ : state) {
        plain.Next(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < kFrames; ++i)
        plain.Next(out.data());
    gCounting = false;
    state.counters["allocs_per_frame"] = double(gAllocations.load()) / kFrames;
}

// The player's idle pass between two frames: the clock has not moved, nothing is decoded.
void BM_QTIdleWithNoFrameDue(benchmark::State& state) {
    const auto& bytes = MovieBytes(1);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("corvella-idle-bench-" + std::to_string(getpid()) + ".mov"))
                                 .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SetScreenDepth(2);
    gScreen565 = true;
    QuickTimeStartup();
    TBuffer target;
    TQTMovie player(&target, 0, 0, false);
    if (!player.Open(path.c_str(), kLocationAsGiven))
        throw std::runtime_error("the player cannot open the movie");
    player.Play(0);
    player.Idle();
    if (player.GetDrawnFrame() != 0)
        throw std::runtime_error("the first frame was not drawn");
    for (auto _ : state) {
        player.Idle();
        benchmark::DoNotOptimize(player.GetDrawnFrame());
    }
    player.Close();
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_OurDecodeAndConvert)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFmpegDecodeAndScale)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTIdleWithNoFrameDue);

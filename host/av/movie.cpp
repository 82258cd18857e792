/*
 * Opens AVI and QuickTime movies with FFmpeg and gives out their frames and sound. Opening starts
 * the movie component, wraps the file or bytes in a source and picks the first usable picture and
 * sound streams. The container's index becomes a sorted table of frame times, and time lookup, key
 * frame search and decoding all work on positions in that table. A picture takes two calls:
 * DecodeFrame leaves it in a shared frame, then ConvertFrame writes it to the caller's pixels.
 * Sound runs through a reader of its own on the same source.
 */
#include "host/movie.h"

#include "host/av/av_io.h"
#include "host/av/sound_reader.h"
#include "host/process.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace host {
namespace {

// Only the letters of `name` are lowered, and only ASCII ones, so `tail` must be given in lower
// case: "CLIP.MOV" ends with ".mov".
bool EndsWith(const char* name, const char* tail) {
    const size_t n = std::strlen(name), t = std::strlen(tail);
    if (n < t) {
        return false;
    }
    for (size_t i = 0; i < t; ++i) {
        char c = name[n - t + i];
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
        if (c != tail[i]) {
            return false;
        }
    }
    return true;
}

// Indexed targets share the 15-bit format because ConvertFrame first makes 15-bit colours and then
// looks each one up in the palette.
AVPixelFormat SwsFormat(MoviePixels p) {
    switch (p) {
    case MoviePixels::kIndex8:
    case MoviePixels::kRGB555:
        return AV_PIX_FMT_RGB555LE;
    case MoviePixels::kRGB565:
        return AV_PIX_FMT_RGB565LE;
    case MoviePixels::kBGR24:
        return AV_PIX_FMT_BGR24;
    case MoviePixels::kBGRX32:
        return AV_PIX_FMT_BGR0;
    }
    return AV_PIX_FMT_NONE;
}

int BytesPerPixel(MoviePixels p) {
    switch (p) {
    case MoviePixels::kIndex8:
        return 1;
    case MoviePixels::kRGB565:
    case MoviePixels::kRGB555:
        return 2;
    case MoviePixels::kBGR24:
        return 3;
    case MoviePixels::kBGRX32:
        return 4;
    }
    return 0;
}

// One demuxer, decoder, packet and frame serve all picture calls, and decoded_ and ended_ record
// where the decoder stands. Calls therefore change each other's starting point and must not
// overlap.
class FfMovie final : public MovieFile {
public:
    ~FfMovie() override { sws_freeContext(sws_); }

    bool Init(std::shared_ptr<av::Source> source, bool quickTime, const MovieLimits& limits,
              std::string* error) {
        source_ = std::move(source);
        limits_ = limits;
        container_ = quickTime ? av::Container::kQuickTime : av::Container::kAVI;
        video_ = av::OpenDemuxer(source_, container_, error);
        if (!video_) {
            return false;
        }
        for (unsigned i = 0; i < video_->nb_streams; ++i) {
            const AVCodecParameters* p = video_->streams[i]->codecpar;
            // The first stream of each kind wins. A sound stream with an unknown codec is passed
            // over, so a later one can still be chosen.
            if (p->codec_type == AVMEDIA_TYPE_VIDEO && videoStream_ < 0) {
                videoStream_ = int(i);
            } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && soundStream_ < 0 &&
                       p->codec_id != AV_CODEC_ID_NONE) {
                soundStream_ = int(i);
            }
        }
        if (videoStream_ < 0 && soundStream_ < 0) {
            *error = "the movie has no stream we can play";
            return false;
        }
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_) {
            *error = "out of memory";
            return false;
        }
        // Pictures come before sound because InitSound sets the duration only if the video has
        // left it at zero. A video stream that cannot be used fails the whole movie.
        if (videoStream_ >= 0 && !InitVideo(error)) {
            return false;
        }
        if (soundStream_ >= 0 && !InitSound(error)) {
            // A sound stream we cannot decode leaves the picture playing silently.
            error->clear();
        }
        // The demuxer then returns packets of the picture stream alone, so DecodeFrame spends no
        // passes on sound.
        for (unsigned i = 0; i < video_->nb_streams; ++i) {
            video_->streams[i]->discard = int(i) == videoStream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        return true;
    }

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    int64_t FrameCount() const override { return int64_t(timestamps_.size()); }
    int64_t DurationMs() const override { return durationMs_; }

    // Times count from the first frame, and numbers out of range are clamped. With a time base of
    // 1/600 and timestamps 0, 50, 100, frame 2 is at 100 * 1000 / 600, rounded to 167 ms.
    int64_t FrameTimeMs(int64_t frame) const override {
        if (timestamps_.empty()) {
            return 0;
        }
        frame = std::clamp<int64_t>(frame, 0, FrameCount() - 1);
        return av_rescale_q(timestamps_[size_t(frame)] - timestamps_[0], timeBase_, AVRational{1, 1000});
    }

    // Gives the frame on show at that time, the last one whose timestamp has been reached.
    // Rounding down keeps a frame from showing early: with timestamps 0, 50, 100 at 1/600, 166 ms
    // is 99.6, cut to 99, so frame 1. Times past the end give the last frame.
    int64_t FrameAtMs(int64_t ms) const override {
        if (timestamps_.empty() || ms <= 0) {
            return 0;
        }
        const int64_t ts =
            timestamps_[0] + av_rescale_q_rnd(ms, AVRational{1, 1000}, timeBase_, AV_ROUND_DOWN);
        auto it = std::upper_bound(timestamps_.begin(), timestamps_.end(), ts);
        return std::max<int64_t>(0, int64_t(it - timestamps_.begin()) - 1);
    }

    int64_t KeyFrameBefore(int64_t frame) const override {
        // The inner max keeps the upper bound from falling to -1 on an empty table, which
        // std::clamp does not allow. The loop then stops at 0 before it touches keys_.
        frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, FrameCount() - 1));
        while (frame > 0 && !keys_[size_t(frame)]) {
            --frame;
        }
        return frame;
    }

    bool LoadAll(std::string* error) override { return source_->LoadAll(limits_.maxLoadAllBytes, error); }

    // Returns at once if the wanted frame was the last one decoded. Otherwise it goes on from the
    // current position or restarts at a key frame, then takes frames from the decoder and feeds it
    // packets until the wanted position is reached.
    bool DecodeFrame(int64_t frame, std::string* error) override {
        if (frame < 0 || frame >= FrameCount()) {
            *error = "no such frame";
            return false;
        }
        if (frame == decoded_) {
            return true;
        }
        const int64_t key = KeyFrameBefore(frame);
        // Going on is possible only if no newer key frame lies between. With keys at 0 and 10 and
        // frame 4 decoded, frame 7 goes on, 12 seeks to 10 and 2 seeks to 0. A drained decoder
        // takes no more packets until it is flushed, so ended_ forces a seek too.
        if (!(decoded_ >= 0 && frame > decoded_ && key <= decoded_) || ended_) {
            if (av_seek_frame(video_.get(), videoStream_, timestamps_[size_t(key)], AVSEEK_FLAG_BACKWARD) <
                0) {
                *error = "cannot seek in the movie";
                return false;
            }
            // Without the flush the decoder could still return frames from the old position, or
            // stay in its end state.
            avcodec_flush_buffers(videoDecoder_.get());
            decoded_ = -1;
            ended_ = false;
        }
        // A damaged file may hold packets that give no frames: the work per call stays bounded.
        int64_t budget = frame - std::max<int64_t>(decoded_, key) + 64;
        while (budget-- > 0) {
            int result = avcodec_receive_frame(videoDecoder_.get(), frame_.get());
            if (result >= 0) {
                haveFrame_ = true;
                decoded_ =
                    IndexOf(frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp
                                                                            : frame_->pts);
                // Earlier frames are decoded and passed over because later ones build on them. A
                // frame beyond the wanted one also ends the search, so DecodedFrame can be higher
                // than the number asked for.
                if (decoded_ >= frame) {
                    return true;
                }
                continue;
            }
            if (result == AVERROR_EOF) {
                ended_ = true;
                break;
            }
            // EAGAIN is no failure: the decoder wants another packet, which is read next.
            if (result != AVERROR(EAGAIN)) {
                *error = "cannot decode a frame: " + av::AvErrorText(result);
                return false;
            }
            result = av_read_frame(video_.get(), packet_.get());
            if (result < 0) {
                // An empty packet tells the decoder that no more input comes. It then gives out
                // the frames it still holds and ends with AVERROR_EOF. Any read error is handled
                // this way, not just the end of the file.
                avcodec_send_packet(videoDecoder_.get(), nullptr);
                continue;
            }
            // Packets over the size limit are dropped without an error; `result` still holds the
            // success of the read.
            if (packet_->stream_index == videoStream_ && packet_->size <= limits_.maxPacketBytes) {
                result = avcodec_send_packet(videoDecoder_.get(), packet_.get());
            }
            // Each packet read owns a reference to its data, so it is released whether or not it
            // was sent.
            av_packet_unref(packet_.get());
            if (result < 0 && result != AVERROR(EAGAIN)) {
                *error = "cannot decode a frame: " + av::AvErrorText(result);
                return false;
            }
        }
        *error = "the frame is missing from the movie";
        return false;
    }

    int64_t DecodedFrame() const override { return decoded_; }

    // Needs a frame from DecodeFrame and copies it at its own size, without scaling. A smaller
    // target gets the top left part. The frame must still have the size found at opening, since
    // the scaler and the scratch rows are set up from that.
    bool ConvertFrame(const MovieTarget& target) override {
        if (!haveFrame_ || !target.bits || target.width <= 0 || target.height <= 0 ||
            frame_->width != width_ || frame_->height != height_ ||
            (target.format == MoviePixels::kIndex8 && !target.palette)) {
            return false;
        }
        const AVPixelFormat out = SwsFormat(target.format);
        // The cached context is kept while formats and sizes stay the same; otherwise it is freed
        // and replaced, so the result must be stored back in sws_.
        sws_ = sws_getCachedContext(sws_, width_, height_, AVPixelFormat(frame_->format), width_, height_,
                                    out, SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws_) {
            return false;
        }
        // The scaler writes the full picture, so it may write to the target directly only if the
        // target holds every row and column. Smaller targets go through scratch_ and a clipped
        // copy.
        const bool direct =
            target.format != MoviePixels::kIndex8 && target.width >= width_ && target.height >= height_;
        if (direct) {
            uint8_t* planes[4] = {static_cast<uint8_t*>(target.bits), nullptr, nullptr, nullptr};
            int strides[4] = {target.rowBytes, 0, 0, 0};
            sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, planes, strides);
            return true;
        }
        const int bpp = target.format == MoviePixels::kIndex8 ? 2 : BytesPerPixel(target.format);
        // Rows are padded to 32 bytes: a width of 50 at 3 bytes is 150, rounded up to 160.
        const int stride = FFALIGN(width_ * bpp, 32);
        scratch_.resize(size_t(stride) * size_t(height_));
        uint8_t* planes[4] = {scratch_.data(), nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, planes, strides);
        const int w = std::min(width_, target.width), h = std::min(height_, target.height);
        auto* dst = static_cast<uint8_t*>(target.bits);
        if (target.format != MoviePixels::kIndex8) {
            for (int y = 0; y < h; ++y) {
                std::memcpy(dst + ptrdiff_t(y) * target.rowBytes, scratch_.data() + ptrdiff_t(y) * stride,
                            size_t(w) * size_t(bpp));
            }
            return true;
        }
        UsePalette(target.palette);
        for (int y = 0; y < h; ++y) {
            const auto* src = reinterpret_cast<const uint16_t*>(scratch_.data() + ptrdiff_t(y) * stride);
            uint8_t* row = dst + ptrdiff_t(y) * target.rowBytes;
            for (int x = 0; x < w; ++x) {
                // The mask clears the unused top bit, which keeps the index within the 32768
                // entries of lut_.
                row[x] = Nearest(src[x] & 0x7FFF);
            }
        }
        return true;
    }

    // sound_ is null if there is no sound stream or it could not be opened, and the sound calls
    // then answer with false or zero.
    bool HasSound() const override { return sound_ != nullptr; }
    int32_t SoundRate() const override { return sound_ ? sound_->Rate() : 0; }
    int32_t SoundChannels() const override { return sound_ ? sound_->Channels() : 0; }
    bool SetSoundOutput(int32_t rate, int32_t channels) override {
        return sound_ && sound_->SetOutput(rate, channels);
    }
    size_t ReadSound(int16_t* out, size_t frames) override { return sound_ ? sound_->Read(out, frames) : 0; }
    void RewindSound() override {
        if (sound_) {
            sound_->Seek(0);
        }
    }

private:
    // Checks codec, size, frame count and time base against the limits before the decoder is
    // opened, and builds the frame table in between. A false return makes Init fail.
    bool InitVideo(std::string* error) {
        AVStream* stream = video_->streams[videoStream_];
        const AVCodecParameters* p = stream->codecpar;
        if (!av::VideoCodecAllowed(p->codec_id)) {
            *error = std::string("unsupported video codec ") + avcodec_get_name(p->codec_id);
            return false;
        }
        if (int64_t(p->width) <= 0 || int64_t(p->height) <= 0 || int64_t(p->width) > limits_.maxWidth ||
            int64_t(p->height) > limits_.maxHeight) {
            *error = "the movie's frame size is out of range";
            return false;
        }
        // The index alone decides how many frames there are. The count is checked before the
        // tables reserve memory for it.
        const int count = avformat_index_get_entries_count(stream);
        if (int64_t(count) > limits_.maxFrames) {
            *error = "the movie has too many frames";
            return false;
        }
        timeBase_ = stream->time_base;
        // The time base is a divisor below and in the time conversions, so zero or negative parts
        // are refused here.
        if (timeBase_.num <= 0 || timeBase_.den <= 0) {
            *error = "the movie's time base is out of range";
            return false;
        }
        timestamps_.reserve(size_t(count));
        keys_.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(stream, i);
            // Timestamps must rise strictly because FrameAtMs and IndexOf search them by halves.
            // Entries 0, 50, 50, 100 are kept as 0, 50, 100.
            if (!e || e->timestamp == AV_NOPTS_VALUE ||
                (!timestamps_.empty() && e->timestamp <= timestamps_.back())) {
                continue; // the index holds each frame once, in order; anything else is dropped
            }
            timestamps_.push_back(e->timestamp);
            // The first kept entry counts as a key frame even if it is not flagged, so the search
            // backwards has a start for each frame. Both vectors grow together and share their
            // positions.
            keys_.push_back((e->flags & AVINDEX_KEYFRAME) != 0 || timestamps_.size() == 1);
        }
        if (!timestamps_.empty()) {
            // A frame's duration: the gap to the next, the last one's from the stream's average rate.
            const __int128 span = __int128(timestamps_.back()) - timestamps_.front();
            // The timestamps come from the file, and their difference times 1000 can overflow 64
            // bits, hence the wider type. At 1/600 a span of 5950 gives 9916 ms.
            const __int128 ms = span * 1000 * timeBase_.num / timeBase_.den;
            if (ms < 0 || ms > limits_.maxDurationMs) {
                *error = "the movie is too long";
                return false;
            }
            durationMs_ = int64_t(ms);
            AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0) {
                // At 12 frames a second the last frame adds 83 ms.
                durationMs_ += av_rescale(1000, rate.den, rate.num);
            }
        }
        videoDecoder_ = av::OpenDecoder(p, error);
        if (!videoDecoder_) {
            return false;
        }
        width_ = p->width;
        height_ = p->height;
        return true;
    }

    bool InitSound(std::string* error) {
        sound_ = std::make_unique<av::SoundReader>();
        if (!sound_->Open(source_, container_, soundStream_, false, 0, 0, limits_.maxPacketBytes, error)) {
            // A reader that failed to open is dropped, so HasSound says false and the other sound
            // calls do not reach it.
            sound_.reset();
            return false;
        }
        // The sound's length counts only if the video gave no duration, and it is capped at the
        // limit.
        if (!durationMs_) {
            durationMs_ = std::min(limits_.maxDurationMs, sound_->DurationMs());
        }
        return true;
    }

    // Turns a decoded frame's timestamp into a table position, the last entry not after it. With
    // 0, 50, 100 a timestamp of 99 gives 1, and one before the first entry gives 0.
    int64_t IndexOf(int64_t ts) const {
        auto it = std::upper_bound(timestamps_.begin(), timestamps_.end(), ts);
        return std::max<int64_t>(0, int64_t(it - timestamps_.begin()) - 1);
    }

    void UsePalette(const uint32_t* palette) {
        // lutReady_ matters for the first call: an all-black palette equals the zeroed palette_,
        // but the table has not been filled with its marker yet and would answer 0 for each
        // colour.
        if (std::memcmp(palette, palette_, sizeof palette_) == 0 && lutReady_) {
            return;
        }
        std::memcpy(palette_, palette, sizeof palette_);
        // 0xFFFF marks a colour not looked up yet; real entries are 0 to 255, so the two cannot be
        // confused.
        std::fill(std::begin(lut_), std::end(lut_), uint16_t(0xFFFF));
        lutReady_ = true;
    }

    // The palette entry nearest to a 15-bit colour, found once per colour and palette.
    uint8_t Nearest(unsigned c) {
        if (lut_[c] != 0xFFFF) {
            return uint8_t(lut_[c]);
        }
        // Widens five bits to the palette's 0 to 255 range: 31 becomes 255 and 16 becomes 131.
        const int r = int((c >> 10) & 31) * 255 / 31, g = int((c >> 5) & 31) * 255 / 31,
                  b = int(c & 31) * 255 / 31;
        // The largest possible distance is 9 * 255 * 255 = 585225, so entry 0 always beats the
        // starting value. On a tie the lower index stays.
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = int((palette_[i] >> 16) & 0xFF) - r, dg = int((palette_[i] >> 8) & 0xFF) - g,
                      db = int(palette_[i] & 0xFF) - b;
            // Green weighs most and blue least: a difference of 10 costs 400 in green, 300 in red
            // and 200 in blue.
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        lut_[c] = uint16_t(best);
        return uint8_t(best);
    }

    std::shared_ptr<av::Source> source_;
    MovieLimits limits_;
    av::Container container_ = av::Container::kQuickTime;
    av::FormatPtr video_;
    int videoStream_ = -1, soundStream_ = -1;
    av::CodecPtr videoDecoder_;
    // Frame times in units of timeBase_, strictly rising; a frame's number is its position here
    // and in keys_.
    std::vector<int64_t> timestamps_;
    std::vector<bool> keys_;
    AVRational timeBase_{1, 1};
    int32_t width_ = 0, height_ = 0;
    int64_t durationMs_ = 0;
    av::FramePtr frame_;
    av::PacketPtr packet_;
    // Table position of the last frame the decoder gave, or -1 after a seek until the next one
    // arrives.
    int64_t decoded_ = -1;
    bool haveFrame_ = false, ended_ = false;
    SwsContext* sws_ = nullptr;
    std::vector<uint8_t> scratch_;
    // Entries hold red in bits 16 to 23, then green, then blue.
    uint32_t palette_[256] = {};
    uint16_t lut_[32768] = {};
    bool lutReady_ = false;

    std::unique_ptr<av::SoundReader> sound_;
};

} // namespace

// Can be called again at no cost once the component runs; both ways of opening a movie go through
// it.
bool StartMovies() {
    if (IsComponentStarted(Component::kQuickTime)) {
        return true;
    }
    // The decoders are the system component that stood for the movie library: a test can make it fail.
    if (!StartComponent(Component::kQuickTime)) {
        return false;
    }
    av_log_set_level(AV_LOG_QUIET);
    // An FFmpeg library built without either demuxer counts as a failed start. The component is
    // stopped again, so the early return above does not report success next time.
    if (!av_find_input_format("mov") || !av_find_input_format("avi")) {
        StopComponent(Component::kQuickTime);
        return false;
    }
    return true;
}

void StopMovies() {
    StopComponent(Component::kQuickTime);
}
bool MoviesStarted() {
    return IsComponentStarted(Component::kQuickTime);
}

bool IsQuickTimeName(const char* name) {
    return name && (EndsWith(name, ".mov") || EndsWith(name, ".qt"));
}

std::unique_ptr<MovieFile> MovieFile::Open(const char* path, std::string* error, const MovieLimits& limits) {
    std::string scratch;
    // A caller may pass no error string; the local one takes its place so that the code below can
    // write to it unchecked.
    error = error ? error : &scratch;
    if (!StartMovies()) {
        *error = "movies are not available";
        return nullptr;
    }
    auto source = av::Source::OpenFile(path, limits.maxFileBytes, error);
    if (!source) {
        return nullptr;
    }
    auto movie = std::make_unique<FfMovie>();
    // The name alone picks the container: .mov and .qt are read as QuickTime, everything else as
    // AVI.
    if (!movie->Init(std::move(source), IsQuickTimeName(path), limits, error)) {
        return nullptr;
    }
    return movie;
}

std::unique_ptr<MovieFile> MovieFile::OpenBytes(std::vector<uint8_t> bytes, bool quickTime,
                                                std::string* error, const MovieLimits& limits) {
    std::string scratch;
    error = error ? error : &scratch;
    if (!StartMovies()) {
        *error = "movies are not available";
        return nullptr;
    }
    // Bytes have no name to judge by, so the caller states the container, and the file size limit
    // is applied here before the source takes them over.
    if (int64_t(bytes.size()) > limits.maxFileBytes) {
        *error = "the file is too large";
        return nullptr;
    }
    auto movie = std::make_unique<FfMovie>();
    if (!movie->Init(av::Source::FromBytes(std::move(bytes)), quickTime, limits, error)) {
        return nullptr;
    }
    return movie;
}

} // namespace host

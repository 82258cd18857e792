/*
 * Turns drawn frames and 16-bit samples into QuickTime, AVI and FLAC files with the FFmpeg
 * libraries, and stamps each movie frame with a number that can be read back from its pixels. Both
 * writers follow one path: open a muxer on a memory buffer, add the streams, write the header,
 * encode piece by piece, then flush and write the buffer to disk. Nothing reaches the disk before
 * that last step, so an encoding error leaves no file behind. The stamp writer and reader share
 * the cell constants and have to change together. Failures come back as false or -1, with a
 * message if the caller passed a string for it.
 */
#include "tools/moviewriter/movie_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace samplemedia {
namespace {

// A cell spans several pixels so that the reader can average over it.
constexpr int kCell = 2;         // stamp cell size in pixels
constexpr int kCellsPerRow = 16; // 4 marker bits + 12 number bits
constexpr int kStampWidth = kCell * kCellsPerRow;
constexpr int kStampHeight = kCell * 2; // the code row, then its complement
// Four fixed bits ahead of the number, so that plain black or white corners are not taken for a
// stamp.
constexpr unsigned kMarker = 0xB;       // 1011
constexpr int kMaxSide = 4096;

// The caller may pass nullptr when it does not want the message.
void SetError(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
}

std::string AvError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// The code row's 16 bits, most significant first: the marker, then the number.
unsigned StampBits(int number) {
    // Number 5 gives 0xB005. Only the low 12 bits are kept, so 4096 would read as 0.
    return (kMarker << 12) | (static_cast<unsigned>(number) & 0xFFF);
}

// Draws into the bottom right corner of a picture whose rows follow each other without gaps. A
// picture smaller than the stamp is left as it is.
void StampInto(uint32_t* argb, int width, int height, int number) {
    if (width < kStampWidth || height < kStampHeight) {
        return;
    }
    const unsigned bits = StampBits(number);
    // In a 640 by 480 picture the stamp starts at (608, 476).
    const int x0 = width - kStampWidth, y0 = height - kStampHeight;
    for (int row = 0; row < 2; ++row) {
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            // Cell 0 at the left takes bit 15, the last cell bit 0; ReadFrameNumber shifts the
            // bits in by the same order.
            bool on = (bits >> (kCellsPerRow - 1 - cell)) & 1;
            // The second row is the inverse of the first, which lets the reader reject a picture
            // that only happens to show the marker.
            if (row == 1) {
                on = !on;
            }
            const uint32_t colour = on ? 0xFFFFFFFFu : 0xFF000000u;
            for (int y = 0; y < kCell; ++y) {
                for (int x = 0; x < kCell; ++x) {
                    argb[static_cast<size_t>(y0 + row * kCell + y) * width + x0 + cell * kCell + x] = colour;
                }
            }
        }
    }
}

// Output into memory, so the muxer can seek back to patch sizes; the file is written once at the end.
struct MemoryOutput {
    // The whole file so far. It only grows; a write further back replaces bytes in place.
    std::vector<uint8_t> bytes;
    // Where the next write goes. Seek may put it past the end, and the next write then fills the
    // gap with zeros.
    int64_t position = 0;

    static int Write(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        if (size < 0) {
            return AVERROR(EINVAL);
        }
        // With 400 bytes held, 50 bytes at position 100 end at 150 and change no size; at position
        // 380 they end at 430 and the vector grows by 30.
        const size_t end = static_cast<size_t>(self->position) + static_cast<size_t>(size);
        if (end > self->bytes.size()) {
            self->bytes.resize(end);
        }
        std::memcpy(self->bytes.data() + self->position, data, static_cast<size_t>(size));
        self->position = static_cast<int64_t>(end);
        return size;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        // AVSEEK_FORCE is a flag that may be mixed into whence; it has to go before the
        // comparisons below.
        whence &= ~AVSEEK_FORCE;
        // A question for the size, not a move: the position stays as it is.
        if (whence == AVSEEK_SIZE) {
            return static_cast<int64_t>(self->bytes.size());
        }
        int64_t target = offset;
        if (whence == SEEK_CUR) {
            target += self->position;
        } else if (whence == SEEK_END) {
            target += static_cast<int64_t>(self->bytes.size());
        } else if (whence != SEEK_SET) {
            return AVERROR(EINVAL);
        }
        // A place before the start is refused, one past the end is allowed.
        if (target < 0) {
            return AVERROR(EINVAL);
        }
        self->position = target;
        return target;
    }
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        SetError(error, "cannot create " + path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and the result of closing counts, because
    // buffered bytes may fail to reach the disk only then.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        SetError(error, "cannot write " + path);
        // Half a file is removed, so that nobody takes it for a finished one.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Frees the context and its streams but not the custom output behind pb, which IoDeleter looks
// after.
struct FormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
// The free functions for codecs, frames and packets take the address of the pointer and clear it;
// here that is the local copy, which is enough as the unique_ptr is letting go anyway.
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct IoDeleter {
    void operator()(AVIOContext* io) const {
        if (io) {
            // The buffer is freed through the context, since libavformat may have swapped the one
            // handed over for another, and avio_context_free does not release it.
            av_freep(&io->buffer);
        }
        avio_context_free(&io);
    }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using IoPtr = std::unique_ptr<AVIOContext, IoDeleter>;

// One muxer with its memory output and its encoders.
class Muxer {
public:
    // The first call on a muxer. After it come AddStream for each stream, Begin once, Encode as
    // often as needed, and Finish; the header needs all streams, and packets need the header.
    bool Open(const char* formatName, std::string* error) {
        const AVOutputFormat* format = av_guess_format(formatName, nullptr, nullptr);
        AVFormatContext* context = nullptr;
        if (!format || avformat_alloc_output_context2(&context, format, nullptr, nullptr) < 0) {
            SetError(error, std::string("no muxer for ") + formatName);
            return false;
        }
        // From here on the context is freed with the muxer, on the error paths below too.
        format_.reset(context);
        // Leaves out data such as the library's version, so that the same input gives the same
        // bytes.
        format_->flags |= AVFMT_FLAG_BITEXACT;
        constexpr int kBufferSize = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (!buffer) {
            SetError(error, "out of memory");
            return false;
        }
        // The context keeps the address of output_, so a muxer must stay where it is once opened.
        // The 1 makes it an output, which is why there is no read function.
        io_.reset(avio_alloc_context(buffer, kBufferSize, 1, &output_, nullptr, &MemoryOutput::Write,
                                     &MemoryOutput::Seek));
        if (!io_) {
            // No context has taken the buffer over, so it has to be freed here.
            av_free(buffer);
            SetError(error, "out of memory");
            return false;
        }
        format_->pb = io_.get();
        // Tells libavformat that pb belongs to the caller, so it does not close it.
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        return true;
    }

    // Adds a stream with an opened encoder configured by `configure`; answers its index or -1.
    int AddStream(AVCodecID id, const std::function<void(AVCodecContext*)>& configure, std::string* error) {
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec) {
            SetError(error, std::string("no encoder for ") + avcodec_get_name(id));
            return -1;
        }
        CodecPtr encoder(avcodec_alloc_context3(codec));
        AVStream* stream = avformat_new_stream(format_.get(), nullptr);
        if (!encoder || !stream) {
            SetError(error, "out of memory");
            return -1;
        }
        // Size, format, rate and time base have to be set before the encoder is opened.
        configure(encoder.get());
        encoder->flags |= AV_CODEC_FLAG_BITEXACT;
        // Some containers keep the codec's setup data once in their own header instead of in the
        // packets, and the encoder has to know that before it is opened.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        int result = avcodec_open2(encoder.get(), codec, nullptr);
        if (result < 0) {
            SetError(error, AvError("cannot open the encoder", result));
            return -1;
        }
        // Copied after opening, because the encoder fills in some of its parameters and its setup
        // data only then.
        result = avcodec_parameters_from_context(stream->codecpar, encoder.get());
        if (result < 0) {
            SetError(error, AvError("cannot describe the stream", result));
            return -1;
        }
        // Only a wish: writing the header may choose another time base, which is why Encode
        // converts each packet.
        stream->time_base = encoder->time_base;
        // Each successful call adds one stream and one encoder, so the same index serves for both.
        // After a failure the muxer is not used further, as a stream may be there without its
        // encoder.
        encoders_.push_back(std::move(encoder));
        return stream->index;
    }

    // Takes an index that AddStream gave; -1 must not get here.
    AVCodecContext* Encoder(int stream) { return encoders_[static_cast<size_t>(stream)].get(); }

    bool Begin(std::string* error, bool bottomUp = false) {
        AVDictionary* options = nullptr;
        // The AVI muxer then takes raw RGB rows as already stored from the bottom up. WriteMovie
        // has to flip the rows itself to match.
        if (bottomUp) {
            av_dict_set(&options, "flipped_raw_rgb", "1", 0);
        }
        const int result = avformat_write_header(format_.get(), &options);
        // Writing the header leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&options);
        if (result < 0) {
            SetError(error, AvError("cannot write the header", result));
            return false;
        }
        return true;
    }

    // Sends a frame (nullptr flushes) to a stream's encoder and muxes what comes out.
    bool Encode(int stream, const AVFrame* frame, std::string* error) {
        AVCodecContext* encoder = Encoder(stream);
        int result = avcodec_send_frame(encoder, frame);
        if (result < 0) {
            SetError(error, AvError("cannot encode", result));
            return false;
        }
        PacketPtr packet(av_packet_alloc());
        if (!packet) {
            SetError(error, "out of memory");
            return false;
        }
        // An encoder may hold frames back, so one frame can bring no packet, one or several; all
        // that are ready are taken.
        while ((result = avcodec_receive_packet(encoder, packet.get())) >= 0) {
            // Every frame lasts one frame's time, the last one too (else the movie ends a frame early).
            if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                // One unit of the encoder's time base, which is one frame, so this has to come
                // before the conversion below.
                packet->duration = 1;
            }
            // If the encoder counts in 1/15 s and the stream in 1/600 s, time 3 becomes 120.
            av_packet_rescale_ts(packet.get(), encoder->time_base, format_->streams[stream]->time_base);
            packet->stream_index = stream;
            // Takes over the packet's data and leaves it blank, on failure too, so the same packet
            // can be filled again. It may hold packets back to order the streams by time.
            result = av_interleaved_write_frame(format_.get(), packet.get());
            if (result < 0) {
                SetError(error, AvError("cannot write a packet", result));
                return false;
            }
        }
        // These two end the loop normally: the encoder wants another frame, or it has been flushed
        // and is empty.
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) {
            SetError(error, AvError("cannot encode", result));
            return false;
        }
        return true;
    }

    // The last call: a flushed encoder takes no more frames.
    bool Finish(const std::string& path, std::string* error) {
        // Each encoder gives up the frames it still holds before the trailer, which closes the
        // file's tables.
        for (size_t i = 0; i < encoders_.size(); ++i) {
            if (!Encode(static_cast<int>(i), nullptr, error)) {
                return false;
            }
        }
        const int result = av_write_trailer(format_.get());
        if (result < 0) {
            SetError(error, AvError("cannot finish the file", result));
            return false;
        }
        // What is still in the output buffer has to arrive in output_ before its bytes are written
        // to disk.
        avio_flush(io_.get());
        return WriteFile(path, output_.bytes, error);
    }

private:
    // The order matters: members are destroyed from the last to the first, so the format context
    // goes while its output still exists, and that goes before the bytes it points to.
    MemoryOutput output_;
    IoPtr io_;
    FormatPtr format_;
    std::vector<CodecPtr> encoders_;
};

// Makes a sound frame if a layout is given, else a picture; the arguments of the other kind are
// ignored. Answers nullptr on any failure, and what was made so far is freed.
FramePtr AllocFrame(int format, int width, int height, int samples, const AVChannelLayout* layout, int rate) {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        return frame;
    }
    frame->format = format;
    if (layout) {
        frame->nb_samples = samples;
        frame->sample_rate = rate;
        if (av_channel_layout_copy(&frame->ch_layout, layout) < 0) {
            return nullptr;
        }
    } else {
        frame->width = width;
        frame->height = height;
    }
    // The buffer size follows from the format and the dimensions or sample count, so those are set
    // first. The 0 leaves the row alignment to the library, so a row may be longer than its
    // pixels.
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    return frame;
}

} // namespace

bool WriteMovie(const std::string& path, const MovieSpec& spec,
                const std::function<void(int index, uint32_t* argb)>& drawFrame, std::string* error) {
    // A QuickTime movie may be sound alone (no frames); everything else needs frames of a size.
    const bool soundOnly = spec.frameCount == 0 && !spec.sound.empty() && !spec.avi;
    // Frames count from 0, so one more than the highest number that can be stamped is allowed. A
    // movie with neither frames nor sound fails here, as does an AVI without frames. The bounds on
    // the two rates also keep the divisions further down above zero.
    if ((!soundOnly && (spec.width <= 0 || spec.height <= 0 || spec.frameCount <= 0)) ||
        spec.width > kMaxSide || spec.height > kMaxSide || spec.frameCount < 0 ||
        spec.frameCount > kMaxStampedFrame + 1 || spec.framesPerSecond <= 0 || spec.framesPerSecond > 120 ||
        (!spec.sound.empty() && (spec.soundRate < 1000 || spec.soundRate > 96000))) {
        SetError(error, "bad movie description");
        return false;
    }
    Muxer muxer;
    if (!muxer.Open(spec.avi ? "avi" : "mov", error)) {
        return false;
    }
    // QuickTime Animation takes RGB; the AVI's uncompressed frames are BGR.
    const AVPixelFormat pixels = spec.avi ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB24;
    // -1 stands for no video stream as well as for a failure; soundOnly tells the two apart below.
    const int video = soundOnly ? -1
                                : muxer.AddStream(
                                      spec.avi ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_QTRLE,
                                      [&](AVCodecContext* c) {
                                          c->width = spec.width;
                                          c->height = spec.height;
                                          c->pix_fmt = pixels;
                                          // One unit is one frame, so the frame's index serves as
                                          // its time.
                                          c->time_base = AVRational{1, spec.framesPerSecond};
                                          c->framerate = AVRational{spec.framesPerSecond, 1};
                                          // At most twelve frames from one full picture to the
                                          // next, for the codec that stores differences.
                                          c->gop_size = 12;
                                      },
                                      error);
    if (video < 0 && !soundOnly) {
        return false;
    }
    int audio = -1;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (!spec.sound.empty()) {
        audio = muxer.AddStream(
            spec.avi ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_S16BE,
            [&](AVCodecContext* c) {
                c->sample_fmt = AV_SAMPLE_FMT_S16;
                c->sample_rate = spec.soundRate;
                av_channel_layout_copy(&c->ch_layout, &mono);
                // One unit is one sample, so the count of samples sent serves as the time.
                c->time_base = AVRational{1, spec.soundRate};
            },
            error);
        if (audio < 0) {
            return false;
        }
    }
    // The AVI stores its frames the way a DIB does: bottom row first, with a positive height.
    if (!muxer.Begin(error, spec.avi)) {
        return false;
    }
    if (soundOnly) {
        // The smallest piece, 1000 / 120, is still 8 samples, so the loop always moves on. At
        // 22050 Hz and 15 frames a second a piece has 1470 samples.
        for (int64_t done = 0; done < static_cast<int64_t>(spec.sound.size());) {
            const int count = static_cast<int>(
                std::min<int64_t>(spec.soundRate / spec.framesPerSecond, int64_t(spec.sound.size()) - done));
            FramePtr piece = AllocFrame(AV_SAMPLE_FMT_S16, 0, 0, count, &mono, spec.soundRate);
            if (!piece) {
                SetError(error, "out of memory");
                return false;
            }
            // Two bytes for each mono sample.
            std::memcpy(piece->data[0], spec.sound.data() + done, static_cast<size_t>(count) * 2);
            piece->pts = done;
            done += count;
            if (!muxer.Encode(audio, piece.get(), error)) {
                return false;
            }
        }
        return muxer.Finish(path, error);
    }
    std::vector<uint32_t> argb(static_cast<size_t>(spec.width) * spec.height);
    FramePtr picture = AllocFrame(pixels, spec.width, spec.height, 0, nullptr, 0);
    if (!picture) {
        SetError(error, "out of memory");
        return false;
    }
    // Sound goes in pieces of one frame's length, each right after its frame, so the file interleaves.
    const int64_t soundTotal = static_cast<int64_t>(spec.sound.size());
    int64_t soundDone = 0;
    for (int index = 0; index < spec.frameCount; ++index) {
        // Every frame starts as opaque black, so drawFrame need not cover the whole picture and
        // sees nothing of the frame before.
        std::fill(argb.begin(), argb.end(), 0xFF000000u);
        drawFrame(index, argb.data());
        // Stamped after the drawing, so that the drawing cannot cover it.
        StampInto(argb.data(), spec.width, spec.height, index);
        // The encoder may still refer to the buffer of the last frame; in that case the picture
        // gets one of its own before it is painted over.
        if (av_frame_make_writable(picture.get()) < 0) {
            SetError(error, "out of memory");
            return false;
        }
        for (int y = 0; y < spec.height; ++y) {
            // In an AVI 480 high, source row 0 goes to row 479. The row address uses linesize, as
            // padding may follow the pixels.
            const int line = spec.avi ? spec.height - 1 - y : y;
            uint8_t* row = picture->data[0] + static_cast<ptrdiff_t>(line) * picture->linesize[0];
            const uint32_t* source = argb.data() + static_cast<size_t>(y) * spec.width;
            for (int x = 0; x < spec.width; ++x) {
                const uint32_t p = source[x];
                const uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                row[3 * x + 0] = spec.avi ? b : r;
                row[3 * x + 1] = g;
                row[3 * x + 2] = spec.avi ? r : b;
            }
        }
        picture->pts = index;
        if (!muxer.Encode(video, picture.get(), error)) {
            return false;
        }
        if (audio >= 0) {
            // The end is worked out from the start of the movie each time, so rounding does not
            // add up. At 22050 Hz and 12 frames a second, 1837.5 samples a frame, it is 1837 after
            // the first frame and 3675 after the second: pieces of 1837 and 1838.
            const int64_t until =
                std::min(soundTotal, static_cast<int64_t>(index + 1) * spec.soundRate / spec.framesPerSecond);
            // The last frame takes all the sound that is left, so sound longer than the pictures
            // is not cut.
            const int64_t last = index + 1 == spec.frameCount ? soundTotal : until;
            // Once a shorter sound has run out there is nothing to send, and the pictures go on
            // alone.
            if (last > soundDone) {
                const int count = static_cast<int>(last - soundDone);
                FramePtr piece = AllocFrame(AV_SAMPLE_FMT_S16, 0, 0, count, &mono, spec.soundRate);
                if (!piece) {
                    SetError(error, "out of memory");
                    return false;
                }
                std::memcpy(piece->data[0], spec.sound.data() + soundDone, static_cast<size_t>(count) * 2);
                piece->pts = soundDone;
                soundDone = last;
                if (!muxer.Encode(audio, piece.get(), error)) {
                    return false;
                }
            }
        }
    }
    return muxer.Finish(path, error);
}

// The same stamp for pictures made elsewhere, with the same limits: too small a picture stays
// unchanged, and the number wraps at 4096.
void StampFrameNumber(uint32_t* argb, int width, int height, int number) {
    StampInto(argb, width, height, number);
}

// Undoes StampInto: averages each cell to a bit, then checks the marker and the inverse row.
// Answers -1 for no picture, one too small or one without a valid stamp, so 0 is a real frame
// number.
int ReadFrameNumber(const uint32_t* argb, int width, int height) {
    if (!argb || width < kStampWidth || height < kStampHeight) {
        return -1;
    }
    const int x0 = width - kStampWidth, y0 = height - kStampHeight;
    unsigned rows[2] = {0, 0};
    for (int row = 0; row < 2; ++row) {
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            int sum = 0;
            for (int y = 0; y < kCell; ++y) {
                for (int x = 0; x < kCell; ++x) {
                    const uint32_t p =
                        argb[static_cast<size_t>(y0 + row * kCell + y) * width + x0 + cell * kCell + x];
                    // Brightness by weights that add up to 1000, so white gives 255 and black 0.
                    sum += (299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000;
                }
            }
            // The mean over the cell's four pixels tolerates small colour changes. Two white and
            // two black pixels give 127, which is rejected below.
            const int level = sum / (kCell * kCell);
            if (level > 96 && level < 160) {
                return -1; // neither black nor white: no stamp here
            }
            // The first cell ends up as the top bit, as StampInto drew it.
            rows[row] = (rows[row] << 1) | (level >= 160 ? 1u : 0u);
        }
    }
    // For frame 5 the rows read 0xB005 and 0x4FFA; together they give 0xFFFF. One wrong cell in
    // either row breaks this.
    if ((rows[0] >> 12) != kMarker || (rows[0] ^ rows[1]) != 0xFFFFu) {
        return -1;
    }
    return static_cast<int>(rows[0] & 0xFFF);
}

bool WriteFlac(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels,
               std::string* error) {
    // Samples are interleaved, so a stereo sound needs an even number of them; an odd one would
    // end in half a frame.
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000 ||
        samples.size() % static_cast<size_t>(channels) != 0) {
        SetError(error, "bad sound description");
        return false;
    }
    Muxer muxer;
    if (!muxer.Open("flac", error)) {
        return false;
    }
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    const int stream = muxer.AddStream(
        AV_CODEC_ID_FLAC,
        [&](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = rate;
            av_channel_layout_copy(&c->ch_layout, &layout);
            c->time_base = AVRational{1, rate};
        },
        error);
    if (stream < 0 || !muxer.Begin(error)) {
        return false;
    }
    // A frame here is one sample for each channel: 88200 stereo samples are 44100 frames.
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    // Known only once the encoder is open. It wants pieces of exactly this size, and only the last
    // may be shorter; 4096 serves where it names none.
    const int piece = muxer.Encoder(stream)->frame_size > 0 ? muxer.Encoder(stream)->frame_size : 4096;
    for (int64_t done = 0; done < frames;) {
        const int count = static_cast<int>(std::min<int64_t>(piece, frames - done));
        FramePtr frame = AllocFrame(AV_SAMPLE_FMT_S16, 0, 0, count, &layout, rate);
        if (!frame) {
            SetError(error, "out of memory");
            return false;
        }
        // done counts frames and the vector holds samples, hence the factor: in stereo, frame 4096
        // starts at sample 8192.
        std::memcpy(frame->data[0], samples.data() + done * channels,
                    static_cast<size_t>(count) * channels * sizeof(int16_t));
        // The time base is one over the rate, so the frames sent so far are the time of this
        // piece.
        frame->pts = done;
        done += count;
        if (!muxer.Encode(stream, frame.get(), error)) {
            return false;
        }
    }
    return muxer.Finish(path, error);
}

} // namespace samplemedia

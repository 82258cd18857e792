/*
 * Reads AVI files without FFmpeg's demuxer and turns their video samples into Windows-style packed
 * bitmaps. Opening a file walks its chunks once, checks the headers against the caller's limits
 * and builds a table of sample offsets per stream; later calls work from that table and go back to
 * the Source only for sample bytes. Sound and raw data are copied out as stored. Video goes
 * through one decoder per stream, created at its first frame, which must be fed from a key frame
 * onwards in order, so the file object remembers the last frame decoded for each stream.
 */
#include "host/av/av_io.h"
#include "host/fourcc.h"
#include "host/movie.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace host {
namespace {

constexpr uint32_t kRiff = FourCC("RIFF"), kList = FourCC("LIST"), kAvi = FourCC("AVI "),
                   kHdrl = FourCC("hdrl"), kAvih = FourCC("avih"), kStrl = FourCC("strl"),
                   kStrh = FourCC("strh"), kStrf = FourCC("strf"), kMovi = FourCC("movi"),
                   kIdx1 = FourCC("idx1"), kRec = FourCC("rec ");
constexpr uint32_t kKeyFrame = 0x10;         // AVIIF_KEYFRAME
constexpr int64_t kMaxHeaderBytes = 1 << 20; // the header list is small; anything larger is damage
constexpr uint32_t kMaxStreams = 16;

// Four-character codes as they lie in the file: first character first.
uint32_t Tag(const uint8_t* p) {
    // The first character ends up in the top byte, so RIFF gives 0x52494646, the form in which the
    // constants above are compared.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t LE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The stream a chunk id ("00dc", "01wb") belongs to, or -1.
int StreamOfChunk(uint32_t id) {
    // The first two characters are decimal digits: 01wb gives 0 and 1, so stream 1. Any other
    // character in those places gives -1, and the caller then leaves the chunk out.
    const int a = int(id >> 24) - '0', b = int((id >> 16) & 0xFF) - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9) {
        return -1;
    }
    const uint32_t kind = id & 0xFFFF;
    if (kind == (uint32_t('p') << 8 | 'c')) {
        return -1; // palette changes are not samples
    }
    return a * 10 + b;
}

// Reads the chunks of [begin, end) of source: id, size and the data's offset.
struct Chunk {
    uint32_t id = 0, size = 0;
    int64_t data = 0;
};
// Moves at to the next chunk only on success; on failure at is unchanged, though out may be partly
// filled. A chunk at 12 with 5 bytes has its data at 20 and moves at to 26, counting the pad byte.
bool NextChunk(av::Source& source, int64_t& at, int64_t end, Chunk& out) {
    uint8_t head[8];
    if (at + 8 > end || source.ReadAt(at, head, 8) != 8) {
        return false;
    }
    out.id = Tag(head);
    out.size = LE32(head + 4);
    out.data = at + 8;
    // Compared in 64 bits against the room that is left, so a size near 4 GB cannot wrap round and
    // pass.
    if (int64_t(out.size) > end - out.data) {
        return false;
    }
    // If the last odd chunk lacks its pad byte, at ends one past end, and the next call stops at
    // its first test.
    at = out.data + out.size + (out.size & 1);
    return true;
}

// Takes the list's contents after its strl tag and walks them with every size checked against what
// remains. Unknown chunks are stepped over, and a repeated header or format replaces the earlier
// one. An empty string means success, while the two flags tell the caller which parts were found.
std::string ParseStreamList(const uint8_t* p, int64_t size, AviStreamInfo& info, bool& haveHeader,
                            bool& haveFormat) {
    int64_t at = 0;
    while (at + 8 <= size) {
        const uint32_t id = Tag(p + at), n = LE32(p + at + 4);
        const uint8_t* data = p + at + 8;
        if (int64_t(n) > size - at - 8) {
            return "a stream header runs past its list";
        }
        if (id == kStrh) {
            // 48 bytes reach to the end of the sample size at offset 44, the last field read here.
            if (n < 48) {
                return "a stream header is too short";
            }
            info.fccType = Tag(data);
            info.fccHandler = Tag(data + 4);
            info.flags = LE32(data + 8);
            info.initialFrames = LE32(data + 16);
            info.scale = LE32(data + 20);
            info.rate = LE32(data + 24);
            info.start = LE32(data + 28);
            info.length = LE32(data + 32);
            info.suggestedBufferSize = LE32(data + 36);
            info.quality = LE32(data + 40);
            info.sampleSize = LE32(data + 44);
            haveHeader = true;
        } else if (id == kStrf) {
            info.format.assign(data, data + n);
            haveFormat = true;
        }
        at += 8 + int64_t(n) + (n & 1);
    }
    return "";
}

// Works in three passes: the top-level chunks are located, the sample tables are filled from the
// index or the movie list, and then each stream is checked against the limits. Returns an empty
// string on success and a message otherwise; out may be partly filled after a failure.
std::string ReadHeaderFrom(av::Source& source, AviHeader* out, const MovieLimits& limits) {
    *out = AviHeader{};
    uint8_t riff[12];
    if (source.ReadAt(0, riff, 12) != 12 || Tag(riff) != kRiff || Tag(riff + 8) != kAvi) {
        return "not an AVI file";
    }
    // The RIFF size does not count its own 8-byte header. The smaller of the declared and the real
    // end is used, so neither a cut file nor data appended after the RIFF chunk leads the walk
    // astray.
    const int64_t end = std::min<int64_t>(source.Size(), 8 + int64_t(LE32(riff + 4)));
    int64_t at = 12, moviData = -1, moviEnd = -1;
    bool haveMain = false;
    std::vector<uint8_t> index;
    Chunk c;
    // Only positions and the raw index are collected here, because whether the parts are present
    // is judged after the loop. Chunks may therefore come in any order. A chunk that overruns the
    // end stops the walk.
    while (NextChunk(source, at, end, c)) {
        if (c.id == kList && c.size >= 4) {
            uint8_t kind[4];
            if (source.ReadAt(c.data, kind, 4) != 4) {
                break;
            }
            if (Tag(kind) == kHdrl) {
                // Tested before the vector below is sized from a number in the file.
                if (c.size > kMaxHeaderBytes) {
                    return "the header list is too large";
                }
                std::vector<uint8_t> list(c.size);
                if (source.ReadAt(c.data, list.data(), c.size) != int64_t(c.size)) {
                    return "the header list is cut short";
                }
                // Skips the hdrl tag, which is part of the list's data.
                int64_t p = 4;
                while (p + 8 <= int64_t(list.size())) {
                    const uint32_t id = Tag(&list[size_t(p)]), n = LE32(&list[size_t(p + 4)]);
                    const int64_t data = p + 8;
                    if (int64_t(n) > int64_t(list.size()) - data) {
                        return "a header chunk runs past its list";
                    }
                    // 40 bytes are enough for the height at offset 36, the last field used.
                    if (id == kAvih && n >= 40) {
                        out->microSecPerFrame = LE32(&list[size_t(data)]);
                        out->streams = LE32(&list[size_t(data + 24)]);
                        out->width = LE32(&list[size_t(data + 32)]);
                        out->height = LE32(&list[size_t(data + 36)]);
                        haveMain = true;
                    } else if (id == kList && n >= 4 && Tag(&list[size_t(data)]) == kStrl) {
                        if (out->info.size() >= kMaxStreams) {
                            return "too many streams";
                        }
                        AviStreamInfo info;
                        bool haveHeader = false, haveFormat = false;
                        // Both the pointer and the size step past the 4-byte strl tag.
                        std::string e = ParseStreamList(&list[size_t(data + 4)], int64_t(n) - 4, info,
                                                        haveHeader, haveFormat);
                        if (!e.empty()) {
                            return e;
                        }
                        if (!haveHeader || !haveFormat) {
                            return "a stream lacks its header or format";
                        }
                        out->info.push_back(std::move(info));
                    }
                    p = data + int64_t(n) + (n & 1);
                }
            } else if (Tag(kind) == kMovi) {
                // Points at the movi tag, not at the first chunk, since that is where index
                // offsets usually count from.
                moviData = c.data;
                moviEnd = c.data + c.size;
            }
        } else if (c.id == kIdx1) {
            // An entry is 16 bytes. The bound allows the frame limit for each of 16 streams and is
            // tested before memory is taken for the index.
            if (int64_t(c.size) / 16 > limits.maxFrames * int64_t(kMaxStreams)) {
                return "the index is too large";
            }
            // Drops an incomplete last entry: 40 bytes become 32, or two entries. The loop below
            // can then read 16 bytes at each step.
            index.resize(c.size - c.size % 16);
            if (source.ReadAt(c.data, index.data(), int64_t(index.size())) != int64_t(index.size())) {
                return "the index is cut short";
            }
        }
    }
    if (!haveMain) {
        return "the main header is missing";
    }
    if (out->info.empty()) {
        return "the file has no streams";
    }
    if (moviData < 0) {
        return "the file has no movie data";
    }
    out->samples.assign(out->info.size(), {});
    const size_t streams = out->info.size();
    // Files one sample under its stream. Ids without a usable stream number, palette changes among
    // them, are passed over quietly, while a sample outside the file or beyond the frame limit
    // fails the whole file.
    auto add = [&](uint32_t id, uint32_t flags, int64_t data, uint32_t size) -> std::string {
        const int s = StreamOfChunk(id);
        if (s < 0 || size_t(s) >= streams) {
            return "";
        }
        // Bounds the sample by the real file size, so an offset kept in the table can be used
        // later without another check.
        if (data < moviData || int64_t(size) > source.Size() - data || data > source.Size()) {
            return "an index entry points outside the file";
        }
        if (int64_t(out->samples[size_t(s)].size()) >= limits.maxFrames) {
            return "a stream has too many samples";
        }
        out->samples[size_t(s)].push_back(AviIndexEntry{uint64_t(data), size, (flags & kKeyFrame) != 0});
        return "";
    };
    if (!index.empty()) {
        // Offsets count from the "movi" tag, or, in some writers' files, from the file's start.
        const int64_t first = int64_t(LE32(&index[8]));
        // With movi at 2000, a first offset of 4 is below it and so relative: 2000 + 4 + 8 puts
        // the data at 2012. A first offset of 2004 counts from the file's start and gives 2012 as
        // well. The first entry decides for the whole index.
        const int64_t base = first < moviData ? moviData : 0;
        for (size_t i = 0; i < index.size(); i += 16) {
            // An entry holds the id, the flags, the offset and the size, four bytes each. The
            // added 8 steps over the chunk's own header to its data.
            std::string e = add(Tag(&index[i]), LE32(&index[i + 4]), base + int64_t(LE32(&index[i + 8])) + 8,
                                LE32(&index[i + 12]));
            if (!e.empty()) {
                return e;
            }
        }
    } else {
        // No index: the chunks of the movie list, records included, in order; every frame is a key.
        int64_t p = moviData + 4;
        int64_t recordEnd = -1;
        while (NextChunk(source, p, recordEnd > 0 ? recordEnd : moviEnd, c) || recordEnd > 0) {
            if (recordEnd > 0 && p >= recordEnd) {
                p = recordEnd;
                recordEnd = -1;
                continue;
            }
            if (c.id == kList) {
                uint8_t kind[4];
                if (c.size >= 4 && source.ReadAt(c.data, kind, 4) == 4 && Tag(kind) == kRec) {
                    recordEnd = c.data + c.size;
                    p = c.data + 4;
                }
                continue;
            }
            std::string e = add(c.id, kKeyFrame, c.data, c.size);
            if (!e.empty()) {
                return e;
            }
        }
    }
    out->chunkStarts.assign(streams, {});
    for (size_t s = 0; s < streams; ++s) {
        const AviStreamInfo& info = out->info[s];
        if (info.fccType == FourCC("vids")) {
            // StreamDecoder::Init reads fields of the 40-byte bitmap header without a length check
            // of its own, so this one has to come first.
            if (info.format.size() < 40) {
                return "the video format is too short";
            }
            // Width and height are signed in the file, a negative height meaning top row first.
            // Held in 64 bits, even the lowest 32-bit value can be negated.
            const int64_t w = int32_t(LE32(&info.format[4])), h = int32_t(LE32(&info.format[8]));
            const int64_t ah = h < 0 ? -h : h;
            if (w <= 0 || ah == 0 || w > limits.maxWidth || ah > limits.maxHeight) {
                return "the frame size is out of range";
            }
            if (AviPaletteBytes(info.format) < 0) {
                return "the colour table does not fit the video format";
            }
            // Also keeps the division below from dividing by zero.
            if (info.rate == 0 || info.scale == 0) {
                return "the video stream has no frame rate";
            }
            // The product of two 32-bit file values and 1000 can exceed 64 bits. 30 samples at
            // rate 10 and scale 1 give 3000 ms.
            const __int128 ms = __int128(info.length) * 1000 * info.scale / info.rate;
            if (int64_t(info.length) > limits.maxFrames || ms > limits.maxDurationMs) {
                return "the movie is too long";
            }
        }
        // Records the number of the first sample in each sound chunk, with the total as one extra
        // entry at the end. Two chunks of 400 bytes at 2 bytes a sample give 0, 200, 400. Bytes
        // that do not fill a sample are not counted. Read searches this table.
        if (info.sampleSize > 0 && info.fccType == FourCC("auds")) {
            uint64_t at = 0;
            for (const AviIndexEntry& e : out->samples[s]) {
                out->chunkStarts[s].push_back(at);
                at += e.size / info.sampleSize;
            }
            out->chunkStarts[s].push_back(at);
        }
    }
    return "";
}

// Frames of one video stream decoded into packed bitmaps.
class StreamDecoder {
public:
    ~StreamDecoder() { sws_freeContext(sws_); }

    // Relies on the checks in ReadHeaderFrom for the length of the format and the fit of its
    // colour table. Lays out dib_ as one block of header, colour table and bits, so that a caller
    // gets a complete bitmap from a single pointer, and then opens a decoder if the stream is
    // compressed.
    bool Init(const AviStreamInfo& info, std::string* error) {
        format_ = info.format;
        width_ = int32_t(LE32(&format_[4]));
        const int32_t h = int32_t(LE32(&format_[8]));
        height_ = h < 0 ? -h : h;
        topDown_ = h < 0;
        bitCount_ = LE16(&format_[14]);
        compression_ = LE32(&format_[16]);
        // The header may be longer than 40 bytes; the colour table starts where the header says it
        // ends.
        headerBytes_ = std::min<uint32_t>(LE32(&format_[0]), uint32_t(format_.size()));
        paletteBytes_ = AviPaletteBytes(format_);
        if (bitCount_ != 8 && bitCount_ != 16 && bitCount_ != 24 && bitCount_ != 32) {
            *error = "unsupported bit depth";
            return false;
        }
        // Bitmap rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits,
        // which round up to 128, or 16 bytes.
        rowBytes_ = ((int64_t(width_) * bitCount_ + 31) / 32) * 4;
        bitsBytes_ = rowBytes_ * height_;
        // Zero-filled, so the padding at the end of each row stays 0 and an empty first sample
        // shows a blank picture.
        dib_.assign(size_t(headerBytes_ + paletteBytes_ + bitsBytes_), 0);
        std::memcpy(dib_.data(), format_.data(), size_t(headerBytes_ + paletteBytes_));
        // Offset 16 is the compression field and offset 20 the image size; both are changed to
        // describe what dib_ holds rather than what the file holds.
        std::memset(&dib_[16], 0, 4); // the bits are decompressed
        const uint32_t image = uint32_t(bitsBytes_);
        std::memcpy(&dib_[20], &image, 4);
        if (compression_ == 0) {
            return true; // uncompressed: the chunks are the bits
        }
        // The function takes a list of tag tables ended by a null pointer. The temporary array
        // lives until the end of the statement, which is long enough.
        const AVCodecID id = av_codec_get_id(
            std::array<const AVCodecTag*, 2>{avformat_get_riff_video_tags(), nullptr}.data(), compression_);
        AVCodecParameters* p = avcodec_parameters_alloc();
        if (!p) {
            *error = "out of memory";
            return false;
        }
        p->codec_type = AVMEDIA_TYPE_VIDEO;
        // 1 and 2 are the bitmap codes for RLE8 and RLE4, plain numbers instead of four letters,
        // so their decoder is named outright.
        p->codec_id = compression_ == 1 || compression_ == 2 ? AV_CODEC_ID_MSRLE : id;
        p->codec_tag = compression_;
        p->width = width_;
        p->height = height_;
        p->bits_per_coded_sample = bitCount_;
        if (paletteBytes_ > 0) {
            // The colour table is handed over as extradata, with the zeroed padding FFmpeg
            // requires behind it. It is freed together with the parameters.
            p->extradata =
                static_cast<uint8_t*>(av_mallocz(size_t(paletteBytes_) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (p->extradata) {
                std::memcpy(p->extradata, &format_[headerBytes_], size_t(paletteBytes_));
                p->extradata_size = int(paletteBytes_);
            }
        }
        // The decoder takes its own copy of the parameters, so they are released at once whether
        // or not it opened. OpenDecoder has set the error text on failure.
        decoder_ = av::OpenDecoder(p, error);
        avcodec_parameters_free(&p);
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        return decoder_ && frame_ && packet_;
    }

    // Decodes chunk bytes of sample n (after those of the samples before it since the key frame).
    bool Decode(const uint8_t* data, size_t size, bool restart, std::string* error) {
        if (compression_ == 0) {
            // A longer chunk is accepted and its tail ignored; a shorter one would make the copy
            // below read past its end.
            if (int64_t(size) < bitsBytes_) {
                *error = "a frame is cut short";
                return false;
            }
            std::memcpy(&dib_[size_t(headerBytes_ + paletteBytes_)], data, size_t(bitsBytes_));
            return true;
        }
        if (restart) {
            // Forgets the picture from the earlier position, so that decoding can begin afresh at
            // a key frame.
            avcodec_flush_buffers(decoder_.get());
        }
        if (size == 0) {
            return true; // a drop frame: the picture stays as it was (an empty packet would end the stream)
        }
        if (av_new_packet(packet_.get(), int(size)) < 0) {
            *error = "out of memory";
            return false;
        }
        std::memcpy(packet_->data, data, size);
        if (restart && paletteBytes_ > 0) {
            // The packet that starts a run also carries the colours as a 256-entry table. Entries
            // the file does not give stay 0, and those it gives are made opaque with 0xFF on top.
            // AviPaletteBytes allows at most 1024 bytes, so the table cannot be overrun.
            uint8_t* pal = av_packet_new_side_data(packet_.get(), AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
            if (pal) {
                std::memset(pal, 0, AVPALETTE_SIZE);
                for (int64_t i = 0; i < paletteBytes_ / 4; ++i) {
                    const uint32_t c = LE32(&format_[size_t(headerBytes_ + 4 * i)]) | 0xFF000000u;
                    std::memcpy(pal + 4 * i, &c, 4);
                }
            }
        }
        int result = avcodec_send_packet(decoder_.get(), packet_.get());
        // The decoder keeps its own reference to what it needs, so the packet is emptied on
        // success and failure alike and can be used for the next frame.
        av_packet_unref(packet_.get());
        if (result < 0) {
            *error = "cannot decode a frame: " + av::AvErrorText(result);
            return false;
        }
        // One packet must give one picture at once. An answer asking for more input therefore
        // counts as a failure too.
        result = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (result < 0) {
            *error = "a frame gave no picture";
            return false;
        }
        return Store(error);
    }

    const uint8_t* Dib() const { return dib_.data(); }

private:
    bool Store(std::string* error) {
        // dib_ was sized from the stream's format, so a picture of another size must not reach the
        // copying below.
        if (frame_->width != width_ || frame_->height != height_) {
            *error = "a frame has the wrong size";
            return false;
        }
        uint8_t* bits = &dib_[size_t(headerBytes_ + paletteBytes_)];
        // Bottom row first unless the format says top-down.
        uint8_t* first = topDown_ ? bits : bits + rowBytes_ * (height_ - 1);
        // A bottom-up picture is written from its last row with a negative step. With 3 rows of 36
        // bytes, the top row goes to offset 72, the next to 36 and the bottom one to 0.
        const int stride = int(topDown_ ? rowBytes_ : -rowBytes_);
        if (bitCount_ == 8) {
            // The pixels are copied as palette indices, and their colours are those of the table
            // already in dib_.
            if (frame_->format != AV_PIX_FMT_PAL8 && frame_->format != AV_PIX_FMT_GRAY8) {
                *error = "an 8-bit stream decoded to colours";
                return false;
            }
            for (int y = 0; y < height_; ++y) {
                std::memcpy(first + ptrdiff_t(y) * stride,
                            frame_->data[0] + ptrdiff_t(y) * frame_->linesize[0], size_t(width_));
            }
            return true;
        }
        // These are the layouts an uncompressed bitmap has at each depth: 5 bits a channel at 16,
        // and blue, green, red at 24 and 32, the last with an unused byte.
        const AVPixelFormat out = bitCount_ == 16   ? AV_PIX_FMT_RGB555LE
                                  : bitCount_ == 24 ? AV_PIX_FMT_BGR24
                                                    : AV_PIX_FMT_BGR0;
        // Gives back the same context while sizes and formats stay as they were, and replaces it
        // when the decoder's pixel format changes. The size does not change, so the simplest
        // filter is enough.
        sws_ = sws_getCachedContext(sws_, width_, height_, AVPixelFormat(frame_->format), width_, height_,
                                    out, SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws_) {
            *error = "cannot convert a frame";
            return false;
        }
        uint8_t* planes[4] = {first, nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, planes, strides);
        return true;
    }

    std::vector<uint8_t> format_, dib_;
    int32_t width_ = 0, height_ = 0;
    bool topDown_ = false;
    uint16_t bitCount_ = 0;
    uint32_t compression_ = 0;
    int64_t headerBytes_ = 40, paletteBytes_ = 0, rowBytes_ = 0, bitsBytes_ = 0;
    av::CodecPtr decoder_;
    av::FramePtr frame_;
    av::PacketPtr packet_;
    SwsContext* sws_ = nullptr;
};

class AviFileImpl final : public AviFile {
public:
    // Must succeed before any other method is used. error may not be null here; Open and OpenBytes
    // see to that. Every stream starts without a decoder and with -1, meaning no frame decoded
    // yet.
    bool Init(std::shared_ptr<av::Source> source, const MovieLimits& limits, std::string* error) {
        source_ = std::move(source);
        limits_ = limits;
        *error = ReadHeaderFrom(*source_, &header_, limits);
        decoders_.resize(header_.info.size());
        decoded_.assign(header_.info.size(), -1);
        return error->empty();
    }

    const AviHeader& Header() const override { return header_; }

    int FindStream(uint32_t fccType) const override {
        for (size_t i = 0; i < header_.info.size(); ++i) {
            if (header_.info[i].fccType == fccType) {
                return int(i);
            }
        }
        return -1;
    }

    bool Read(int stream, int64_t first, int64_t count, void* out, size_t capacity, size_t* bytes,
              int64_t* samples) override {
        *bytes = 0;
        *samples = 0;
        // Both results are already 0 here, so a refused call leaves nothing stale in them.
        if (stream < 0 || size_t(stream) >= header_.info.size() || first < 0 || count <= 0) {
            return false;
        }
        const auto& chunks = header_.samples[size_t(stream)];
        const uint32_t unit = header_.info[size_t(stream)].sampleSize;
        auto* dst = static_cast<uint8_t*>(out);
        // Samples of varying size, or streams for which no table of starts was built, are read as
        // whole chunks, with sample numbers equal to chunk numbers.
        if (unit == 0 || header_.chunkStarts[size_t(stream)].empty()) {
            // One chunk a sample.
            for (int64_t n = first; n < first + count && n < int64_t(chunks.size()); ++n) {
                const AviIndexEntry& e = chunks[size_t(n)];
                // Stops before the first chunk that does not fit whole, and the ones already
                // copied still count. The total never exceeds the capacity, so the subtraction
                // cannot wrap.
                if (e.size > capacity - *bytes) {
                    break;
                }
                if (source_->ReadAt(int64_t(e.offset), dst + *bytes, e.size) != int64_t(e.size)) {
                    return false;
                }
                *bytes += e.size;
                ++*samples;
            }
            // False also when nothing was delivered, be it for want of room or because first lies
            // past the end.
            return *samples > 0;
        }
        const auto& starts = header_.chunkStarts[size_t(stream)];
        // Finds the first chunk that starts after the wanted sample and steps back one. With
        // starts 0, 200, 400, sample 250 leads to chunk 1, 50 samples in. A sample at or past the
        // total lands on the extra last entry, whose index equals the number of chunks, so the
        // loop does not run.
        auto it = std::upper_bound(starts.begin(), starts.end(), uint64_t(first));
        size_t c = size_t(std::max<ptrdiff_t>(0, (it - starts.begin()) - 1));
        int64_t at = first;
        while (at < first + count && c < chunks.size()) {
            const uint64_t inChunk = uint64_t(at) - starts[c];
            const uint64_t have = chunks[c].size / unit;
            // The chunk is used up or holds no whole sample, so the same position is tried in the
            // next one.
            if (inChunk >= have) {
                ++c;
                continue;
            }
            const uint64_t want = std::min<uint64_t>(have - inChunk, uint64_t(first + count - at));
            // Rounded down to whole samples, so a buffer of 5 bytes takes two 2-byte samples and
            // leaves the last byte alone.
            const uint64_t fits = std::min<uint64_t>(want, (capacity - *bytes) / unit);
            if (fits == 0) {
                break;
            }
            const int64_t n = int64_t(fits * unit);
            if (source_->ReadAt(int64_t(chunks[c].offset + inChunk * unit), dst + *bytes, n) != n) {
                return false;
            }
            *bytes += size_t(n);
            *samples += int64_t(fits);
            at += int64_t(fits);
        }
        return *samples > 0;
    }

    const uint8_t* GetFrame(int stream, int64_t n, std::string* error) override {
        // The result points into the stream's decoder and is overwritten by the next frame decoded
        // from that stream, so a caller that needs it longer has to copy it. Asking for the same
        // frame again returns it without decoding.
        if (stream < 0 || size_t(stream) >= header_.info.size() ||
            header_.info[size_t(stream)].fccType != FourCC("vids")) {
            *error = "not a video stream";
            return nullptr;
        }
        const auto& chunks = header_.samples[size_t(stream)];
        if (n < 0 || n >= int64_t(chunks.size())) {
            *error = "no such frame";
            return nullptr;
        }
        auto& decoder = decoders_[size_t(stream)];
        if (!decoder) {
            decoder = std::make_unique<StreamDecoder>();
            if (!decoder->Init(header_.info[size_t(stream)], error)) {
                // Removes the half-prepared decoder, so a later call tries Init again instead of
                // decoding with it.
                decoder.reset();
                return nullptr;
            }
        }
        int64_t& last = decoded_[size_t(stream)];
        if (n == last) {
            return decoder->Dib();
        }
        const int64_t key = FindKeyBefore(stream, n);
        // Goes on from the last frame when that lies between the key and n, and otherwise starts
        // at the key. With keys at 0 and 10: after frame 12, frame 14 decodes 13 and 14; after
        // frame 14, frame 5 decodes 0 to 5; after frame 3, frame 12 decodes 10 to 12.
        int64_t from = (last >= key && last < n) ? last + 1 : key;
        for (int64_t f = from; f <= n; ++f) {
            const AviIndexEntry& e = chunks[size_t(f)];
            // Tested before the buffer is sized from a number in the file.
            if (int64_t(e.size) > limits_.maxPacketBytes) {
                *error = "a frame is too large";
                last = -1;
                return nullptr;
            }
            scratch_.resize(e.size);
            if (source_->ReadAt(int64_t(e.offset), scratch_.data(), e.size) != int64_t(e.size) ||
                !decoder->Decode(scratch_.data(), e.size, f == key && from == key, error)) {
                // Decode describes its own failures but ReadAt gives no text, so a message is
                // supplied for a short read.
                if (error->empty()) {
                    *error = "cannot read a frame";
                }
                // The decoder may have stopped part of the way, so its picture is no base for a
                // later frame; -1 makes the next call begin at a key.
                last = -1;
                return nullptr;
            }
            last = f;
        }
        return decoder->Dib();
    }

    // Rounds down to the sample showing at that time: 1550 ms at rate 10 and scale 1 is sample 15,
    // plus the stream's start. Times below zero count as zero. The answer is not limited to the
    // stream's length, so it may lie past the last sample.
    int64_t TimeToSample(int stream, int64_t ms) const override {
        if (stream < 0 || size_t(stream) >= header_.info.size()) {
            return -1;
        }
        const AviStreamInfo& info = header_.info[size_t(stream)];
        if (info.scale == 0 || info.rate == 0) {
            return -1;
        }
        if (ms < 0) {
            ms = 0;
        }
        // samples = ms * rate / (scale * 1000), in wide arithmetic so no file value overflows it
        const __int128 s = __int128(ms) * info.rate / (__int128(info.scale) * 1000) + info.start;
        return s > INT64_MAX ? INT64_MAX : int64_t(s);
    }

    // Numbers outside the stream are moved to its first or last sample. The search stops at sample
    // 0 even when that is not marked as a key, so GetFrame has a place to start from in any stream
    // with samples.
    int64_t FindKeyBefore(int stream, int64_t n) const override {
        if (stream < 0 || size_t(stream) >= header_.info.size()) {
            return -1;
        }
        const auto& chunks = header_.samples[size_t(stream)];
        if (chunks.empty()) {
            return -1;
        }
        n = std::clamp<int64_t>(n, 0, int64_t(chunks.size()) - 1);
        while (n > 0 && !chunks[size_t(n)].key) {
            --n;
        }
        return n;
    }

private:
    std::shared_ptr<av::Source> source_;
    MovieLimits limits_;
    AviHeader header_;
    std::vector<std::unique_ptr<StreamDecoder>> decoders_;
    // Per stream, the number of the frame now in its decoder's bitmap, or -1 when there is none to
    // build on.
    std::vector<int64_t> decoded_;
    // Holds the bytes of one sample while it is decoded; shared by all streams and kept to save an
    // allocation per frame.
    std::vector<uint8_t> scratch_;
};

} // namespace

// Answers the size of the colour table behind the bitmap header, or -1 when header and table do
// not fit in the format. Callers can then copy that many bytes without another check.
int64_t AviPaletteBytes(std::span<const uint8_t> format) {
    if (format.size() < 40) {
        return -1;
    }
    const uint32_t headerBytes = LE32(&format[0]);
    const uint16_t bits = LE16(&format[14]);
    const uint32_t used = LE32(&format[32]);
    int64_t bytes = 0;
    if (used != 0) {
        // A stated count is capped at 256 entries of 4 bytes. When the count is 0, the depth
        // decides: 1 bit means 8 bytes, 4 bits 64 and 8 bits 1024, while deeper formats have no
        // table.
        bytes = int64_t(std::min<uint32_t>(used, 256)) * 4;
    } else if (bits == 1 || bits == 4 || bits == 8) {
        bytes = int64_t(4) << bits;
    }
    if (headerBytes < 40 || int64_t(headerBytes) + bytes > int64_t(format.size())) {
        return -1;
    }
    return bytes;
}

// Only parses, so unlike the open functions it does not call StartMovies. The bytes are copied
// into a Source of their own, and out does not refer to them afterwards.
std::string ReadAviHeader(std::span<const uint8_t> bytes, AviHeader* out, const MovieLimits& limits) {
    auto source = av::Source::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return ReadHeaderFrom(*source, out, limits);
}

std::unique_ptr<AviFile> AviFile::Open(const char* path, std::string* error, const MovieLimits& limits) {
    std::string scratch;
    // The caller may pass no error string. The functions below write through the pointer
    // unchecked, so a local one takes its place.
    error = error ? error : &scratch;
    if (!StartMovies()) {
        *error = "movies are not available";
        return nullptr;
    }
    auto source = av::Source::OpenFile(path, limits.maxFileBytes, error);
    if (!source) {
        return nullptr;
    }
    auto file = std::make_unique<AviFileImpl>();
    if (!file->Init(std::move(source), limits, error)) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<AviFile> AviFile::OpenBytes(std::vector<uint8_t> bytes, std::string* error,
                                            const MovieLimits& limits) {
    std::string scratch;
    error = error ? error : &scratch;
    if (!StartMovies()) {
        *error = "movies are not available";
        return nullptr;
    }
    auto file = std::make_unique<AviFileImpl>();
    // The block is moved into the Source, which the file object then keeps for its whole life, so
    // frames can be read long after this call.
    if (!file->Init(av::Source::FromBytes(std::move(bytes)), limits, error)) {
        return nullptr;
    }
    return file;
}

} // namespace host

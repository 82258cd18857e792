/*
 * Feeds FFmpeg from a Source, which is either an open file or a block of memory, and hands out
 * demuxers and decoders limited to fixed lists. OpenDemuxer wraps a shared Source in a Reader with
 * its own position, and FFmpeg pulls bytes through the ReadPacket and Seek callbacks, which end in
 * Source::ReadAt. The Reader and the I/O context belong to the demuxer and are released by
 * FormatDeleter. Decoders are opened separately from a stream's parameters. Functions with an
 * error argument write through it unchecked, so it must not be null.
 */
#include "host/av/av_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace host::av {

Source::~Source() {
    if (file_ != kNoFile) {
        CloseFile(file_);
    }
}

std::shared_ptr<Source> Source::OpenFile(const char* path, int64_t maxBytes, std::string* error) {
    FileError fileError;
    FileHandle file = path ? OpenForReading(path, &fileError) : kNoFile;
    if (file == kNoFile) {
        *error = std::string("cannot open ") + (path ? path : "(no name)");
        return nullptr;
    }
    auto source = std::make_shared<Source>();
    // The handle is given to the source before its size is checked, so the early return below
    // closes it through the destructor.
    source->file_ = file;
    source->size_ = SeekFile(file, 0, SeekFrom::End);
    if (source->size_ < 0 || source->size_ > maxBytes) {
        *error = source->size_ < 0 ? "cannot read the file's size" : "the file is too large";
        return nullptr;
    }
    return source;
}

std::shared_ptr<Source> Source::FromBytes(std::vector<uint8_t> bytes) {
    auto source = std::make_shared<Source>();
    // Taken before the move, which leaves the argument without its bytes.
    source->size_ = int64_t(bytes.size());
    source->bytes_ = std::move(bytes);
    return source;
}

// Requests are trimmed to the end: with 100 bytes, asking for 20 at offset 90 copies 10. Starting
// at or past the end gives 0, and a negative offset or count gives -1.
int64_t Source::ReadAt(int64_t offset, void* out, int64_t count) {
    if (offset < 0 || count < 0) {
        return -1;
    }
    if (offset >= size_ || count == 0) {
        return 0;
    }
    count = std::min(count, size_ - offset);
    if (file_ == kNoFile) {
        std::memcpy(out, bytes_.data() + offset, size_t(count));
        return count;
    }
    int64_t done = 0;
    while (done < count) {
        // pread takes the offset with the call and leaves the handle's own position alone, so
        // several readers can share one handle. It may deliver less than asked, hence the loop.
        const ssize_t n =
            ::pread(file_, static_cast<char*>(out) + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Bytes already copied are reported in preference to the failure; a caller that needs
            // the full count must compare it, as LoadAll does.
            return done > 0 ? done : (n == 0 ? 0 : -1);
        }
        done += n;
    }
    return done;
}

// Does nothing when the bytes are already in memory. Otherwise the file is read into a local block
// first, because ReadAt chooses between file and memory by file_; the members change only after
// every byte has arrived, so a failure leaves the source reading from its file.
bool Source::LoadAll(int64_t maxBytes, std::string* error) {
    if (file_ == kNoFile) {
        return true;
    }
    if (size_ > maxBytes) {
        *error = "the movie is too large to load into memory";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size_));
    if (ReadAt(0, bytes.data(), size_) != size_) {
        *error = "cannot read the movie";
        return false;
    }
    bytes_ = std::move(bytes);
    CloseFile(file_);
    file_ = kNoFile;
    return true;
}

namespace {

// One reader's position over the shared bytes.
struct Reader {
    // Shared ownership keeps the bytes alive for as long as the demuxer that reads them.
    std::shared_ptr<Source> source;
    int64_t position = 0;
};

// FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0, so the two are translated
// here. The position moves only by what was really read.
int ReadPacket(void* opaque, uint8_t* out, int size) {
    auto* reader = static_cast<Reader*>(opaque);
    const int64_t n = reader->source->ReadAt(reader->position, out, size);
    if (n < 0) {
        return AVERROR(EIO);
    }
    if (n == 0) {
        return AVERROR_EOF;
    }
    reader->position += n;
    return int(n);
}

// A size query is answered without moving. The force flag is masked off first, since it may be
// combined with any of the other values. An offset of -10 from the end of 100 bytes gives 90; a
// target past the end is accepted, and the next read then reports the end.
int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* reader = static_cast<Reader*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        return reader->source->Size();
    }
    int64_t target = offset;
    if (whence == SEEK_CUR) {
        target += reader->position;
    } else if (whence == SEEK_END) {
        target += reader->source->Size();
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    reader->position = target;
    return target;
}

// FFmpeg may try to open other files (a QuickTime movie's data references, playlists): refused.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

const char* DemuxerName(Container c) {
    switch (c) {
    case Container::kQuickTime:
        return "mov";
    case Container::kAVI:
        return "avi";
    case Container::kWave:
        return "wav";
    case Container::kFlac:
        return "flac";
    case Container::kOgg:
        return "ogg";
    case Container::kMP3:
        return "mp3";
    }
    return "";
}

} // namespace

// The I/O context and its Reader are picked up first, because closing the input frees the context
// that points to them. With custom I/O FFmpeg leaves both to us. The buffer is freed through
// io->buffer, since FFmpeg may have replaced the one first allocated.
void FormatDeleter::operator()(AVFormatContext* c) const {
    if (!c) {
        return;
    }
    AVIOContext* io = c->pb;
    Reader* reader = io ? static_cast<Reader*>(io->opaque) : nullptr;
    avformat_close_input(&c);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    delete reader;
}

FormatPtr OpenDemuxer(const std::shared_ptr<Source>& source, Container container, std::string* error) {
    const AVInputFormat* format = av_find_input_format(DemuxerName(container));
    if (!format) {
        *error = "no demuxer for this kind of file";
        return nullptr;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        *error = "out of memory";
        return nullptr;
    }
    constexpr int kBufferSize = 1 << 15;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    auto* reader = new Reader{source, 0};
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kBufferSize, 0, reader, &ReadPacket, nullptr, &Seek) : nullptr;
    // Reached when either the buffer or the I/O context could not be allocated; av_free accepts
    // the null buffer of the first case.
    if (!io) {
        av_free(buffer);
        delete reader;
        avformat_free_context(context);
        *error = "out of memory";
        return nullptr;
    }
    // Must be set before opening: there is no file name below, so this is the only place the
    // demuxer can read from.
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->io_open = &RefuseOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", DemuxerName(container), 0);
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    av_dict_set(&options, "probesize", "1048576", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    av_dict_set(&options, "use_absolute_path", "0", 0);
    const int opened = avformat_open_input(&context, nullptr, format, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context on failure, not our I/O context.
        av_freep(&io->buffer);
        avio_context_free(&io);
        delete reader;
        *error = "not a file of this kind: " + AvErrorText(opened);
        return nullptr;
    }
    // From here the deleter owns the context, the I/O context and the Reader, so the return below
    // needs no cleanup of its own.
    FormatPtr demuxer(context);
    // Counted in microseconds, so this is five seconds of stream; probesize above bounds the bytes
    // in the same way, at 1 MiB.
    context->max_analyze_duration = 5 * AV_TIME_BASE;
    const int found = avformat_find_stream_info(context, nullptr);
    if (found < 0) {
        *error = "cannot read the streams: " + AvErrorText(found);
        return nullptr;
    }
    return demuxer;
}

bool VideoCodecAllowed(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_QTRLE:
    case AV_CODEC_ID_CINEPAK:
    case AV_CODEC_ID_RPZA: // Apple Video
    case AV_CODEC_ID_SVQ1:
    case AV_CODEC_ID_SVQ3:
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_RAWVIDEO:
    case AV_CODEC_ID_MSVIDEO1:
    case AV_CODEC_ID_MSRLE:
        return true;
    default:
        return false;
    }
}

// The PCM and ADPCM families are matched by the prefix of FFmpeg's codec name, such as pcm_s16le
// or adpcm_ima_wav. The three compressed formats pass only for a CD track.
bool SoundCodecAllowed(AVCodecID id, bool cdTrack) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    if (!d || d->type != AVMEDIA_TYPE_AUDIO) {
        return false;
    }
    if (std::strncmp(d->name, "pcm_", 4) == 0 || std::strncmp(d->name, "adpcm_", 6) == 0) {
        return true;
    }
    return cdTrack && (id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_MP3);
}

CodecPtr OpenDecoder(const AVCodecParameters* parameters, std::string* error) {
    // Sound is checked with cdTrack true, so FLAC, Vorbis and MP3 open here whatever the stream
    // came from. A caller that wants the narrower list has to ask SoundCodecAllowed itself.
    const bool allowed = parameters->codec_type == AVMEDIA_TYPE_VIDEO
                             ? VideoCodecAllowed(parameters->codec_id)
                             : SoundCodecAllowed(parameters->codec_id, true);
    const AVCodec* codec = allowed ? avcodec_find_decoder(parameters->codec_id) : nullptr;
    if (!codec) {
        *error = std::string("unsupported codec ") + avcodec_get_name(parameters->codec_id);
        return nullptr;
    }
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) {
        *error = "out of memory";
        return nullptr;
    }
    // One thread rules out frame threading, which holds pictures back for some packets;
    // StreamDecoder in avi_file.cpp expects a picture right after each packet.
    decoder->thread_count = 1;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "codec_whitelist", codec->name, 0);
    const int opened = avcodec_open2(decoder.get(), codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
        *error = "cannot open the decoder: " + AvErrorText(opened);
        return nullptr;
    }
    return decoder;
}

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace host::av

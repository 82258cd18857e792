// What the movie and audio readers share: the bytes of one file (on disk or in memory) read
// through our own I/O context, the demuxer named explicitly, FFmpeg allowed to open nothing, and
// the whitelists of demuxers and decoders.
#pragma once

#include "host/files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace host::av {

// The bytes of one file: an open handle (every reader seeks on its own) or a block in memory.
class Source {
public:
    ~Source();
    static std::shared_ptr<Source> OpenFile(const char* path, int64_t maxBytes, std::string* error);
    static std::shared_ptr<Source> FromBytes(std::vector<uint8_t> bytes);
    int64_t Size() const { return size_; }
    // Copies up to count bytes at offset; answers the bytes copied (0 at the end, -1 on a failure).
    int64_t ReadAt(int64_t offset, void* out, int64_t count);
    // Reads the whole file into memory; false when it is larger than maxBytes or cannot be read.
    bool LoadAll(int64_t maxBytes, std::string* error);
    bool InMemory() const { return file_ == kNoFile; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    FileHandle file_ = kNoFile;
    std::vector<uint8_t> bytes_;
    int64_t size_ = 0;
};

struct FormatDeleter {
    void operator()(AVFormatContext* c) const;
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// The demuxers we accept and the names they go by in FFmpeg.
enum class Container { kQuickTime, kAVI, kWave, kFlac, kOgg, kMP3 };

// Opens a demuxer of the given container over its own I/O context on source (so each reader keeps
// its own position); stream information is read, with probing bounded. Null with *error on failure.
FormatPtr OpenDemuxer(const std::shared_ptr<Source>& source, Container container, std::string* error);

// Whether a decoder is on the whitelist (video for movies, sound for movies and the CD tracks).
bool VideoCodecAllowed(AVCodecID id);
bool SoundCodecAllowed(AVCodecID id, bool cdTrack);

// An opened decoder for a stream whose codec is on the whitelist; null with *error otherwise.
CodecPtr OpenDecoder(const AVCodecParameters* parameters, std::string* error);

std::string AvErrorText(int code);

} // namespace host::av

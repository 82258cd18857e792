// One sound stream of a file read in order: demuxed through its own I/O context, decoded by a
// whitelisted decoder and resampled to 16-bit interleaved samples at the rate and channel count
// asked for. Movies and the CD stand-in's tracks share it.
#pragma once

#include "host/av/av_io.h"

#include <cstddef>
#include <cstdint>

struct SwrContext;

namespace host::av {

class SoundReader {
public:
    SoundReader() = default;
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    // Opens the first sound stream (or the given one) of the container. cdTrack widens the codecs to
    // FLAC, Vorbis and MP3. rate and channels 0 keep the stream's own (at most two channels).
    bool Open(const std::shared_ptr<Source>& source, Container container, int stream, bool cdTrack,
              int32_t rate, int32_t channels, int64_t maxPacketBytes, std::string* error);
    bool SetOutput(int32_t rate, int32_t channels);
    int32_t Rate() const { return outRate_; }
    int32_t Channels() const { return outChannels_; }
    int32_t StreamRate() const;
    // The stream's length in milliseconds, 0 when the file does not say.
    int64_t DurationMs() const;
    size_t Read(int16_t* out, size_t frames);
    // Back to ms from the start (0 for the start).
    bool Seek(int64_t ms);

private:
    bool ResetResampler();
    bool Decode();
    bool Resample(uint8_t** data, int samples);

    FormatPtr demuxer_;
    CodecPtr decoder_;
    FramePtr frame_;
    PacketPtr packet_;
    SwrContext* swr_ = nullptr;
    int stream_ = -1;
    int64_t start_ = 0, maxPacketBytes_ = 0;
    int32_t outRate_ = 0, outChannels_ = 0;
    std::vector<int16_t> pending_;
    size_t pendingAt_ = 0;
    bool ended_ = false, flushed_ = false;
};

} // namespace host::av

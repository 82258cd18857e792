// The track files of the virtual audio disc ("trackNN.wav", ".flac", ".ogg", ".mp3") decoded to
// 16-bit interleaved PCM at a rate and channel count the caller picks, piece by piece. The file is
// read only through our own I/O context, the demuxer is named by the extension (ignoring case),
// and only PCM, ADPCM, FLAC, Vorbis and MP3 sound is decoded.
//
// One decoder is used by one thread at a time (a CD thread may own one); separate decoders are
// independent of one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    // path: an engine path (resolved through host/files). rate 8000..192000, channels 1 or 2. Null
    // with *error set when the file is missing, of another kind, damaged or not sound we decode.
    static std::unique_ptr<AudioDecoder> Open(const char* path, int32_t rate, int32_t channels,
                                              std::string* error);
    // The same over bytes in memory; extension (".wav", "flac", ...) names the demuxer.
    static std::unique_ptr<AudioDecoder> OpenBytes(std::vector<uint8_t> bytes, const char* extension,
                                                   int32_t rate, int32_t channels, std::string* error);
    // Whether a name ends in one of the extensions decoded here.
    static bool IsTrackName(const char* name);

    virtual int32_t Rate() const = 0;
    virtual int32_t Channels() const = 0;
    // The track's length in milliseconds as the file states it (0 when it does not).
    virtual int64_t DurationMs() const = 0;
    // Decodes up to frames sample frames (frames * Channels() values) into out; answers the frames
    // written, 0 at the end of the track or after a failure.
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // Goes to ms from the start of the track; false when the file cannot seek there.
    virtual bool Seek(int64_t ms) = 0;
};

} // namespace host

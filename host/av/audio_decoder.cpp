/*
 * Opens a sound track, from a file or from bytes in memory, as a decoder giving 16-bit samples at
 * the rate and channel count asked for. The container is chosen by the name's extension alone, not
 * by the content. Open and OpenBytes both end in Make, which returns a decoder only after its Init
 * has opened the reader; otherwise they return null and leave a text in error.
 */
#include "host/audio_decoder.h"

#include "host/av/av_io.h"
#include "host/av/sound_reader.h"

#include <cstring>
#include <mutex>
#include <strings.h>

extern "C" {
#include <libavutil/log.h>
}

namespace host {
namespace {

// The cast comes before the shift because 2 << 30 does not fit a 32-bit int. This limit applies to
// files only, not to OpenBytes.
constexpr int64_t kMaxTrackBytes = int64_t(2) << 30;
constexpr int64_t kMaxPacketBytes = int64_t(16) << 20;

// Takes what follows the last dot, or the whole name when there is none, so "a.b.OGG", ".ogg" and
// "ogg" all match, in any case. On false, out is left untouched.
bool ContainerFor(const char* name, av::Container* out) {
    if (!name) {
        return false;
    }
    const char* dot = std::strrchr(name, '.');
    const char* ext = dot ? dot + 1 : name;
    struct Entry {
        const char* ext;
        av::Container container;
    };
    static const Entry kTable[] = {{"wav", av::Container::kWave},
                                   {"flac", av::Container::kFlac},
                                   {"ogg", av::Container::kOgg},
                                   {"mp3", av::Container::kMP3}};
    for (const Entry& e : kTable) {
        if (strcasecmp(ext, e.ext) == 0) {
            *out = e.container;
            return true;
        }
    }
    return false;
}

class FfAudioDecoder final : public AudioDecoder {
public:
    // Must succeed before any other method is used. error must not be null here; Open and
    // OpenBytes see to that.
    bool Init(const std::shared_ptr<av::Source>& source, av::Container container, int32_t rate,
              int32_t channels, std::string* error) {
        if (rate < 8000 || rate > 192000 || channels < 1 || channels > 2) {
            *error = "unsupported output format";
            return false;
        }
        return reader_.Open(source, container, -1, true, rate, channels, kMaxPacketBytes, error);
    }
    int32_t Rate() const override { return reader_.Rate(); }
    int32_t Channels() const override { return reader_.Channels(); }
    int64_t DurationMs() const override { return reader_.DurationMs(); }
    size_t Read(int16_t* out, size_t frames) override { return reader_.Read(out, frames); }
    bool Seek(int64_t ms) override { return reader_.Seek(ms); }

private:
    av::SoundReader reader_;
};

// The log level belongs to the whole process, so this silences libav for its other users too;
// call_once lets threads open decoders at once.
void Quiet() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::unique_ptr<AudioDecoder> Make(const std::shared_ptr<av::Source>& source, av::Container container,
                                   int32_t rate, int32_t channels, std::string* error) {
    auto decoder = std::make_unique<FfAudioDecoder>();
    if (!decoder->Init(source, container, rate, channels, error)) {
        return nullptr;
    }
    return decoder;
}

} // namespace

// Demands a dot, which ContainerFor does not: a file called just "mp3" is no track.
bool AudioDecoder::IsTrackName(const char* name) {
    av::Container c;
    return name && std::strrchr(name, '.') && ContainerFor(name, &c);
}

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const char* path, int32_t rate, int32_t channels,
                                                 std::string* error) {
    std::string scratch;
    // Stands in for a null error, so the code below can write to it unconditionally.
    error = error ? error : &scratch;
    Quiet();
    av::Container container;
    if (!IsTrackName(path) || !ContainerFor(path, &container)) {
        *error = "not a track file";
        return nullptr;
    }
    auto source = av::Source::OpenFile(path, kMaxTrackBytes, error);
    return source ? Make(source, container, rate, channels, error) : nullptr;
}

// Takes over the bytes; extension may come with or without its dot.
std::unique_ptr<AudioDecoder> AudioDecoder::OpenBytes(std::vector<uint8_t> bytes, const char* extension,
                                                      int32_t rate, int32_t channels, std::string* error) {
    std::string scratch;
    error = error ? error : &scratch;
    Quiet();
    av::Container container;
    if (!ContainerFor(extension, &container)) {
        *error = "not a track file";
        return nullptr;
    }
    return Make(av::Source::FromBytes(std::move(bytes)), container, rate, channels, error);
}

} // namespace host

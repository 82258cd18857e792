// Movies: QuickTime and AVI files decoded through FFmpeg, and the AVI file reader that stands in
// for the system's AVIFile layer. FFmpeg opens nothing itself: it reads only through our own I/O
// context over the one file (no protocols, no external references), the demuxer is named by the
// file's extension, and only the period formats and codecs of those containers are accepted.
// Sizes, frame counts and durations are checked against caps before anything is allocated. A frame
// is decoded only when asked for, then converted into the caller's pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host {

// Readies the decoders once (and silences FFmpeg's own log); false when they cannot be used, after
// which every open fails. They are the process's QuickTime component (host/process.h), so a test
// makes the start fail with SetComponentFailure.
bool StartMovies();
void StopMovies();
bool MoviesStarted();

struct MovieLimits {
    int32_t maxWidth = 4096;
    int32_t maxHeight = 4096;
    int64_t maxFrames = int64_t(1) << 20;
    int64_t maxDurationMs = int64_t(4) * 3600 * 1000;
    int64_t maxFileBytes = int64_t(2) << 30;
    int64_t maxLoadAllBytes = int64_t(256) << 20; // LoadAll reads the file into memory up to this
    int64_t maxPacketBytes = int64_t(64) << 20;
};

// The pixel layouts a movie frame is converted into. kIndex8 maps every pixel to the nearest entry
// of the given palette.
enum class MoviePixels { kIndex8, kRGB565, kRGB555, kBGR24, kBGRX32 };

struct MovieTarget {
    MoviePixels format = MoviePixels::kRGB565;
    void* bits = nullptr; // top row first
    int32_t rowBytes = 0;
    int32_t width = 0, height = 0;     // the frame is drawn at 0, 0 and cut to this size
    const uint32_t* palette = nullptr; // kIndex8: 256 entries 0x00RRGGBB
};

// The QuickTime demuxer for ".mov" and ".qt" (ignoring case), the AVI one for everything else.
bool IsQuickTimeName(const char* name);

// One open movie: a video stream (frames by number) and an optional sound stream read in order.
class MovieFile {
public:
    virtual ~MovieFile() = default;
    // path is an engine path (resolved through host/files). Null with *error set on failure.
    static std::unique_ptr<MovieFile> Open(const char* path, std::string* error,
                                           const MovieLimits& limits = {});
    // The same over bytes in memory; quickTime names the demuxer.
    static std::unique_ptr<MovieFile> OpenBytes(std::vector<uint8_t> bytes, bool quickTime,
                                                std::string* error, const MovieLimits& limits = {});

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Frames of the video stream (0 when the movie has no video samples).
    virtual int64_t FrameCount() const = 0;
    virtual int64_t DurationMs() const = 0;
    // The start of frame n in milliseconds from the movie's start, and the frame shown at ms
    // (clamped to the frames there are; 0 without frames).
    virtual int64_t FrameTimeMs(int64_t frame) const = 0;
    virtual int64_t FrameAtMs(int64_t ms) const = 0;
    // The key frame at or before n.
    virtual int64_t KeyFrameBefore(int64_t frame) const = 0;

    // Reads the whole file into memory when it is within the cap; false (and nothing changes)
    // otherwise.
    virtual bool LoadAll(std::string* error) = 0;

    // Decodes frame n (decoding forward from the nearest key frame when it does not follow the last
    // one decoded). false with *error when it cannot be decoded.
    virtual bool DecodeFrame(int64_t frame, std::string* error) = 0;
    virtual int64_t DecodedFrame() const = 0; // -1 before the first
    // Converts the last decoded frame into the target; false when there is none.
    virtual bool ConvertFrame(const MovieTarget& target) = 0;

    // The sound stream, resampled to 16-bit interleaved samples at the rate and channel count set
    // with SetSoundOutput (by default the stream's own rate, and mono or stereo as it is).
    virtual bool HasSound() const = 0;
    virtual int32_t SoundRate() const = 0;
    virtual int32_t SoundChannels() const = 0;
    virtual bool SetSoundOutput(int32_t rate, int32_t channels) = 0;
    // Reads up to frames sample frames from the current sound position; answers the frames read
    // (0 at the end).
    virtual size_t ReadSound(int16_t* out, size_t frames) = 0;
    virtual void RewindSound() = 0;
};

// The AVI file reader behind the engine's AVI player: the header fields the player reads, samples
// by number from the index, and frames decoded into packed bitmaps.
struct AviStreamInfo {
    uint32_t fccType = 0, fccHandler = 0;
    uint32_t flags = 0;
    uint32_t initialFrames = 0;
    uint32_t scale = 0, rate = 0;
    uint32_t start = 0, length = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t quality = 0;
    uint32_t sampleSize = 0;
    std::vector<uint8_t> format; // the stream's "strf" bytes, exactly as stored
};

struct AviIndexEntry {
    uint64_t offset = 0; // of the chunk's data in the file
    uint32_t size = 0;
    bool key = false;
};

// What our header reader finds in an AVI file's bytes: the main header's stream count and every
// stream with its samples. Everything is checked against the bytes there are.
struct AviHeader {
    uint32_t microSecPerFrame = 0;
    uint32_t streams = 0;
    uint32_t width = 0, height = 0;
    std::vector<AviStreamInfo> info;
    std::vector<std::vector<AviIndexEntry>> samples; // per stream: chunks in order
    // For audio streams with a sample size, the sample at which each chunk begins.
    std::vector<std::vector<uint64_t>> chunkStarts;
};
// The colour table's bytes after a bitmap format's header: biClrUsed entries (at most 256), or
// the full table of a 1-, 4- or 8-bit format; -1 when it does not lie inside the format's bytes.
int64_t AviPaletteBytes(std::span<const uint8_t> format);

// "" on success, else why the bytes are not an AVI file we can play.
std::string ReadAviHeader(std::span<const uint8_t> bytes, AviHeader* out, const MovieLimits& limits = {});

class AviFile {
public:
    virtual ~AviFile() = default;
    // Reads the file's header and index (the whole file stays on disk; samples are read on demand).
    static std::unique_ptr<AviFile> Open(const char* path, std::string* error,
                                         const MovieLimits& limits = {});
    static std::unique_ptr<AviFile> OpenBytes(std::vector<uint8_t> bytes, std::string* error,
                                              const MovieLimits& limits = {});
    virtual const AviHeader& Header() const = 0;
    // The first stream of the type ("vids", "auds"), or -1.
    virtual int FindStream(uint32_t fccType) const = 0;
    // Reads samples [first, first + count) of a stream into out (which holds capacity bytes): one
    // chunk for a video stream, sample-size units for audio. Answers false when the bytes are
    // missing; *bytes and *samples get what was read (samples that do not fit are left).
    virtual bool Read(int stream, int64_t first, int64_t count, void* out, size_t capacity, size_t* bytes,
                      int64_t* samples) = 0;
    // Decodes video sample n (from the key frame before it as needed) into a packed bitmap: the
    // 40-byte header, the colour table of the stream's format, then the bits at the stream's bit
    // depth, bottom row first. Null when it cannot be decoded.
    virtual const uint8_t* GetFrame(int stream, int64_t n, std::string* error) = 0;
    // The sample of a stream shown at ms, and the key frame at or before n.
    virtual int64_t TimeToSample(int stream, int64_t ms) const = 0;
    virtual int64_t FindKeyBefore(int stream, int64_t n) const = 0;
};

} // namespace host

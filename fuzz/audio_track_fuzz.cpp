// The CD stand-in's track decoder on arbitrary bytes: the first byte names the file kind (wav,
// flac, ogg, mp3), the rest is the file. It opens or fails with a message, delivers no more frames
// than asked, at the rate and channels asked, and seeks back to the start.
#include <cstdint>
#include <vector>

#include "host/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 18))
        return 0;
    static const char* const kKinds[] = {"wav", "flac", "ogg", "mp3"};
    const char* kind = kKinds[data[0] % 4];
    std::string error;
    auto decoder =
        host::AudioDecoder::OpenBytes(std::vector<uint8_t>(data + 1, data + size), kind, 44100, 2, &error);
    if (!decoder) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (decoder->Rate() != 44100 || decoder->Channels() != 2 || decoder->DurationMs() < 0)
        __builtin_trap();
    // A few seconds are enough to reach every part of a small file; a stated length is not trusted.
    std::vector<int16_t> piece(1000 * 2);
    size_t total = 0;
    while (total < 44100 * 10) {
        size_t n = decoder->Read(piece.data(), 1000);
        if (n > 1000)
            __builtin_trap();
        if (n == 0)
            break;
        total += n;
    }
    if (decoder->Seek(0) && decoder->Read(piece.data(), 1000) > 1000)
        __builtin_trap();
    return 0;
}

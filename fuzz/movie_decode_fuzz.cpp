// Opening and decoding a movie on arbitrary bytes: the first byte names the demuxer (odd:
// QuickTime, even: AVI); a bounded number of frames is decoded and converted into a 16-bit and an
// 8-bit target, and some sound is read.
#include "host/movie.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    host::MovieLimits limits;
    limits.maxWidth = 320;
    limits.maxHeight = 240;
    limits.maxFrames = 512;
    limits.maxPacketBytes = 1 << 18;
    limits.maxLoadAllBytes = 1 << 20;
    std::string error;
    auto movie = host::MovieFile::OpenBytes(std::vector<uint8_t>(data + 1, data + size), (data[0] & 1) != 0,
                                            &error, limits);
    if (!movie)
        return 0;
    std::vector<uint16_t> pixels(320 * 240);
    std::vector<uint8_t> indices(320 * 240);
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = uint32_t(i) * 0x010203u;
    host::MovieTarget wide{host::MoviePixels::kRGB565, pixels.data(), 640, 320, 240, nullptr};
    host::MovieTarget narrow{host::MoviePixels::kIndex8, indices.data(), 320, 320, 240, palette};
    const int64_t frames = movie->FrameCount();
    for (int64_t f : {int64_t(0), int64_t(1), frames - 1, int64_t(2)}) {
        if (f < 0 || f >= frames || !movie->DecodeFrame(f, &error))
            continue;
        movie->ConvertFrame(wide);
        movie->ConvertFrame(narrow);
    }
    movie->FrameAtMs(1000);
    std::vector<int16_t> sound(4096);
    movie->ReadSound(sound.data(), 1024);
    movie->SetSoundOutput(22050, 2);
    movie->ReadSound(sound.data(), 1024);
    return 0;
}

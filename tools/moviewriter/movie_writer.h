// Writes the movie and audio fixtures of the sample media and the tests through FFmpeg, bit-exact:
// the same input always gives the same bytes (no clock, version or machine data in the files).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace samplemedia {

struct MovieSpec {
    int width = 0, height = 0, framesPerSecond = 15, frameCount = 0;
    bool avi = false;
    std::vector<int16_t> sound;
    int soundRate = 22050;
};

// Writes a QuickTime (.mov, QuickTime Animation codec, lossless) or AVI (uncompressed 24-bit bottom-up DIB
// rows, lossless) movie; frames are drawn as 0xAARRGGBB by drawFrame (width * height pixels, top row first);
// mono 16-bit PCM sound when given. Each frame's number is stamped small in the bottom-right corner (a 32 x 4
// pixel black and white code, for movies at least that big), after drawFrame has drawn. Answers false with a
// message in *error (when given) on bad specs or write failures.
bool WriteMovie(const std::string& path, const MovieSpec& spec,
                const std::function<void(int index, uint32_t* argb)>& drawFrame, std::string* error);

// Stamps a frame's number into 0xAARRGGBB pixels as WriteMovie does (nothing on frames under 32 x 4).
void StampFrameNumber(uint32_t* argb, int width, int height, int number);

// Reads the stamp back from a decoded frame (0xAARRGGBB, width * height); -1 if there is none.
int ReadFrameNumber(const uint32_t* argb, int width, int height);

// Writes interleaved 16-bit samples as a FLAC file (lossless, bit-exact).
bool WriteFlac(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels,
               std::string* error);

// The largest frame number the stamp holds.
inline constexpr int kMaxStampedFrame = 4095;

} // namespace samplemedia

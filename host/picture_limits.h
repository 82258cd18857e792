// The largest picture anything of ours reads, makes or hands to a library: sides up to what a
// 16-bit signed coordinate holds, and a pixel count a photograph of a user is unlikely to pass.
#pragma once

#include <cstdint>

namespace host {

inline constexpr int32_t kMaxPictureSide = 32767;
inline constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;

// True when width and height are both at least 1 and within the limits above.
inline bool PictureSizeWithin(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

} // namespace host

#include "engine/display/dib_rle8.h"

#include <algorithm>
#include <cstring>

namespace {

// The part of [x, x + count) that lies inside a row of width pixels.
int32_t ClippedCount(int32_t x, int32_t count, int32_t width) {
    return x >= width ? 0 : std::min(count, width - x);
}

} // namespace

int32_t DecodeRLE8(const void* source, int32_t sourceSize, void* pixels, int32_t rowBytes, int32_t width,
                   int32_t height, RLE8Rows rows) {
    if (!source || !pixels || sourceSize < 0 || width < 0 || height < 0 || rowBytes < width) {
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* const end = in + sourceSize;
    uint8_t* const base = static_cast<uint8_t*>(pixels);
    // line counts encoded lines from the first; x never runs past width, so it cannot overflow.
    int64_t line = 0;
    int32_t x = 0;
    while (line < height) {
        if (in == end) {
            return 1;
        }
        if (end - in < 2) {
            return 0;
        }
        const int64_t row = rows == RLE8Rows::kFirstLineLast ? height - 1 - line : line;
        uint8_t* const out = base + row * rowBytes;
        const int32_t count = in[0];
        const int32_t value = in[1];
        in += 2;
        if (count > 0) {
            std::memset(out + x, value, size_t(ClippedCount(x, count, width)));
            x = std::min(x + count, width);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++line;
            break;
        case 1: // end of picture
            return 1;
        case 2: // move right and up
            if (end - in < 2) {
                return 0;
            }
            x = std::min(x + in[0], width);
            line += in[1];
            in += 2;
            break;
        default: // value bytes as they are, padded to an even count
            if (end - in < value) {
                return 0;
            }
            std::memcpy(out + x, in, size_t(ClippedCount(x, value, width)));
            x = std::min(x + value, width);
            in += value;
            if ((value & 1) && in < end) {
                ++in;
            }
            break;
        }
    }
    return 1;
}

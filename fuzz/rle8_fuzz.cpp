// The RLE8 decoder on outside bytes. The first four bytes choose the picture (width, height, row
// padding, row order); the rest is run-length data. The picture is exactly rowBytes x height bytes,
// so a write past it trips the sanitizer, and the row padding must stay as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/display/dib_rle8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const int32_t width = data[0] % 80;
    const int32_t height = data[1] % 80;
    const int32_t rowBytes = width + data[2] % 4;
    const RLE8Rows rows = (data[3] & 1) ? RLE8Rows::kFirstLineFirst : RLE8Rows::kFirstLineLast;
    constexpr uint8_t kSentinel = 0xA7;
    std::vector<uint8_t> pixels(size_t(rowBytes) * height, kSentinel);
    uint8_t spare = 0;
    const int32_t answer = DecodeRLE8(data + 4, int32_t(size - 4), pixels.empty() ? &spare : pixels.data(),
                                      rowBytes, width, height, rows);
    if (answer != 0 && answer != 1) {
        std::abort();
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = width; x < rowBytes; ++x) {
            if (pixels[size_t(y) * rowBytes + x] != kSentinel) {
                std::abort();
            }
        }
    }
    return 0;
}

// JPEG import of a 640 x 480 photograph-like picture, beside TurboJPEG called directly into a
// buffer of the same pixel words.
#include "host/image_codecs.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <turbojpeg.h>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Smooth shading with edges and a little grain, compressed the way a camera would (4:2:0, quality 85).
const std::vector<uint8_t>& Photo() {
    static const std::vector<uint8_t> jpeg = [] {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int grain = int(seed >> 28) - 8;
                double face =
                    std::exp(-((x - 320.0) * (x - 320.0) / 18000.0 + (y - 220.0) * (y - 220.0) / 26000.0));
                int r = int(60 + 170 * face + 20 * std::sin(x / 23.0)) + grain;
                int g = int(50 + 120 * face + 15 * std::cos(y / 17.0)) + grain;
                int b = int(70 + 90 * face + ((x / 40 + y / 40) % 2) * 12) + grain;
                auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
                pixels[size_t(y) * kWidth + size_t(x)] =
                    0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
            }
        }
        tjhandle handle = tjInitCompress();
        unsigned char* data = nullptr;
        unsigned long size = 0;
        if (tjCompress2(handle, reinterpret_cast<const unsigned char*>(pixels.data()), kWidth, kWidth * 4,
                        kHeight, TJPF_BGRA, &data, &size, TJSAMP_420, 85, 0) != 0) {
            throw std::runtime_error("JPEG encoding failed");
        }
        std::vector<uint8_t> out(data, data + size);
        tjFree(data);
        tjDestroy(handle);
        return out;
    }();
    return jpeg;
}

void BM_ImportPicture(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Photo();
    for (auto _ : state) {
        host::DecodedPicture picture;
        host::ImportResult result = host::ImportPicture(jpeg, "photo.jpg", picture);
        if (!result) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ImportPicture);

// What a caller of TurboJPEG would write: one handle, header, then decode into a new buffer.
void BM_TurboJpegDirect(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Photo();
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), reinterpret_cast<unsigned char*>(pixels.data()),
                          width, width * 4, height, TJPF_BGRA, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TurboJpegDirect);

} // namespace

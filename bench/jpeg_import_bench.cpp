// JPEG import of photograph-like pictures (640 x 480 and 12 megapixels, made here, as the sample
// media hold no photograph), beside TurboJPEG called directly into a buffer of the same pixel words
// that is not zeroed first. Both outputs are compared before anything is timed.
#include "host/image_codecs.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <turbojpeg.h>
#include <vector>

namespace {

constexpr int kSizes[2][2] = {{640, 480}, {4000, 3000}};

// Smooth shading with edges and a little grain, compressed the way a camera would (4:2:0, quality 85).
std::vector<uint8_t> MakePhoto(int kWidth, int kHeight) {
    {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int grain = int(seed >> 28) - 8;
                // The same scene at every size: coordinates in 640 x 480 units.
                double u = x * 640.0 / kWidth, v = y * 480.0 / kHeight;
                double face =
                    std::exp(-((u - 320.0) * (u - 320.0) / 18000.0 + (v - 220.0) * (v - 220.0) / 26000.0));
                int r = int(60 + 170 * face + 20 * std::sin(u / 23.0)) + grain;
                int g = int(50 + 120 * face + 15 * std::cos(v / 17.0)) + grain;
                int b = int(70 + 90 * face + ((int(u) / 40 + int(v) / 40) % 2) * 12) + grain;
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
    }
}

// The picture of a size index, made once.
const std::vector<uint8_t>& Photo(int64_t size) {
    static std::map<int64_t, std::vector<uint8_t>> photos;
    auto it = photos.find(size);
    if (it == photos.end())
        it = photos.emplace(size, MakePhoto(kSizes[size][0], kSizes[size][1])).first;
    return it->second;
}

// What a caller of TurboJPEG would write: header, then decode into a new buffer left unset.
std::unique_ptr<uint32_t[]> DecodeDirect(tjhandle handle, const std::vector<uint8_t>& jpeg, int& width,
                                         int& height) {
    int subsampling = 0, colorspace = 0;
    tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace);
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(width) * size_t(height)]);
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), reinterpret_cast<unsigned char*>(pixels.get()), width,
                      width * 4, height, TJPF_BGRA, 0) != 0)
        return nullptr;
    return pixels;
}

// Both sides decode the picture once and must agree word for word.
bool SameOutput(benchmark::State& state, const std::vector<uint8_t>& jpeg) {
    host::DecodedPicture picture;
    if (!host::ImportPicture(jpeg, "photo.jpg", picture)) {
        state.SkipWithError("the import failed");
        return false;
    }
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0;
    std::unique_ptr<uint32_t[]> direct = DecodeDirect(handle, jpeg, width, height);
    tjDestroy(handle);
    if (!direct || width != picture.width || height != picture.height ||
        std::memcmp(direct.get(), picture.pixels.data(), picture.pixels.size() * 4) != 0) {
        state.SkipWithError("the import differs from TurboJPEG's own output");
        return false;
    }
    return true;
}

void BM_ImportPicture(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Photo(state.range(0));
    if (!SameOutput(state, jpeg))
        return;
    for (auto _ : state) {
        host::DecodedPicture picture;
        host::ImportResult result = host::ImportPicture(jpeg, "photo.jpg", picture);
        if (!result) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSizes[state.range(0)][0] * kSizes[state.range(0)][1]);
}
BENCHMARK(BM_ImportPicture)->ArgName("size")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TurboJpegDirect(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Photo(state.range(0));
    if (!SameOutput(state, jpeg))
        return;
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        int width = 0, height = 0;
        std::unique_ptr<uint32_t[]> pixels = DecodeDirect(handle, jpeg, width, height);
        if (!pixels) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
    tjDestroy(handle);
    state.SetItemsProcessed(state.iterations() * kSizes[state.range(0)][0] * kSizes[state.range(0)][1]);
}
BENCHMARK(BM_TurboJpegDirect)->ArgName("size")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

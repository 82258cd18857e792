// Planar run-length decode and encode of 640 x 480 32-bit pictures, beside memcpy of the same
// bytes. Pictures: a face-like picture (flat background, shaded face, features, textured hair), and
// the extremes: all literal (no two neighbours equal), all repeat (one colour), and alternating runs
// of two (the most codes per byte).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "picturekit/planar_codec.h"

namespace {

// Times packing and unpacking of four generated pictures, chosen by the benchmark argument.
// PictureOf hands out the picture, the packed form is made before the loop, and the output buffers
// are allocated there too, so the loops hold little but the codec call. Report then turns the
// packed size and the iteration count into throughput, ratio and label. BM_PlanarDecode and
// BM_PlanarDecodePlain also compare their last output with the source, and a difference turns the
// run into an error.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kRowBytes = kWidth * 4;

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // Caps a channel at 255, so that a large sum cannot carry into the channel above it.
    auto c = [](uint32_t v) { return v > 255 ? 255u : v; };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// The tests run from the innermost feature outwards: eyes and lips count only inside the face
// ellipse, hair only outside it, and what is left is transparent background.
std::vector<uint32_t> FacePicture() {
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    // A fixed seed gives the same hair, and so the same packed size, on every run.
    std::mt19937 rng(5);
    const double cx = kWidth / 2.0, cy = kHeight / 2.0 + 20;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t& p = px[size_t(y) * kWidth + x];
            const double fx = (x - cx) / 150.0, fy = (y - cy) / 200.0;
            const double face = fx * fx + fy * fy;
            // The hair ellipse is centred 70 rows above the face, at y = 190, and the test y < cy
            // + 40 further down cuts it off at row 300.
            const double hx = (x - cx) / 190.0, hy = (y - cy + 70) / 210.0;
            const bool eye = (std::pow((x - cx + 60) / 22.0, 2) + std::pow((y - cy + 40) / 10.0, 2) < 1) ||
                             (std::pow((x - cx - 60) / 22.0, 2) + std::pow((y - cy + 40) / 10.0, 2) < 1);
            const bool lips = std::pow((x - cx) / 45.0, 2) + std::pow((y - cy - 100) / 14.0, 2) < 1;
            if (face < 1 && eye) {
                p = Argb(255, 40, 30, 25);
            } else if (face < 1 && lips) {
                // Red steps through 170 to 176 and differs from pixel to pixel, while green and
                // blue stay constant: one plane of literals beside two of runs.
                p = Argb(255, 170 + uint32_t(x % 7), 60, 70);
            } else if (face < 1) {
                // Skin shaded from the middle outwards: long gradients, few equal neighbours.
                const uint32_t shade = uint32_t(60 * face);
                // face is below 1 here, so shade is at most 59 and the smallest result is 160 - 59
                // = 101; the unsigned subtraction cannot wrap.
                p = Argb(255, 235 - shade, 190 - shade, 160 - shade);
            } else if (hx * hx + hy * hy < 1 && y < cy + 40) {
                const uint32_t grain = rng() % 24;
                p = Argb(255, 90 + grain, 60 + grain, 30 + grain / 2);
            } else {
                p = Argb(0, 0, 0, 0);
            }
        }
    }
    return px;
}

std::vector<uint32_t> LiteralPicture() {
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // v grows by one per pixel and wraps from 255 to 0, and an XOR with a constant keeps
            // different values different, so no plane has two equal neighbours. The step to the
            // next row goes from y + 639 to y + 1, a change of 638, which is no multiple of 256
            // either.
            const uint32_t v = uint32_t(x + y) & 0xFF;
            px[size_t(y) * kWidth + x] = v << 24 | (v ^ 0x55) << 16 | (v ^ 0xAA) << 8 | (v ^ 0xFF);
        }
    }
    return px;
}

std::vector<uint32_t> RepeatPicture() {
    return std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF8040C0u);
}

std::vector<uint32_t> AlternatingPicture() {
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < px.size(); ++i) {
        // Pixels 0 and 1 get the second colour, 2 and 3 the first, and so on. The colours differ
        // in all four bytes, so each plane has runs of exactly two. 640 is a multiple of four, so
        // runs do not join across rows.
        px[i] = ((i / 2) & 1) ? 0xFF102030u : 0x80F0E0D0u;
    }
    return px;
}

// The values index the arrays in PictureOf and NameOf, so a new kind needs an entry at the same
// place in both, and one in Kinds.
enum Kind { kFace, kLiteral, kRepeat, kAlternating };

const std::vector<uint32_t>& PictureOf(int64_t kind) {
    // The first call builds all four pictures, and they then live to the end of the process, so
    // the references stay valid. The index is not checked: kind must be 0 to 3.
    static const std::vector<uint32_t> pictures[] = {FacePicture(), LiteralPicture(), RepeatPicture(),
                                                     AlternatingPicture()};
    return pictures[kind];
}

const char* NameOf(int64_t kind) {
    static const char* names[] = {"face", "all_literal", "all_repeat", "alternating"};
    return names[kind];
}

// Works in two passes: the first only measures, the second writes into a buffer of exactly that
// size, so both must arrive at the same length.
std::vector<uint8_t> Packed(const std::vector<uint32_t>& px) {
    int32_t size = 0;
    PlanarPackedSizePixels32(px.data(), kRowBytes, kWidth, kHeight, &size);
    std::vector<uint8_t> out(static_cast<size_t>(size));
    PlanarPackPixels32(px.data(), kRowBytes, kWidth, kHeight, out.data(), &size);
    return out;
}

void Report(benchmark::State& state, int64_t kind, size_t packedSize) {
    // Throughput counts unpacked bytes, 640 * 480 * 4 = 1228800 a pass, for encoding and decoding
    // alike, which makes it comparable with BM_Memcpy. 307200 packed bytes would show as 25
    // percent.
    const int64_t bytes = int64_t(kRowBytes) * kHeight;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["packed_pct"] = 100.0 * double(packedSize) / double(bytes);
    state.SetLabel(NameOf(kind));
}

void BM_PlanarDecode(benchmark::State& state) {
    const std::vector<uint32_t>& px = PictureOf(state.range(0));
    const std::vector<uint8_t> packed = Packed(px);
    std::vector<uint32_t> out(px.size());
    for (auto _ : state) {
        int32_t r = PlanarUnpackPixels32(packed.data(), int32_t(packed.size()), out.data(), kRowBytes, kWidth,
                                         kHeight);
        benchmark::DoNotOptimize(r);
        // Makes the compiler treat the pixels in out as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    if (out != px) {
        state.SkipWithError("decode differs");
    }
    Report(state, state.range(0), packed.size());
}

// The plane-by-plane form the fast decoder is tested against, on the same data.
void BM_PlanarDecodePlain(benchmark::State& state) {
    const std::vector<uint32_t>& px = PictureOf(state.range(0));
    const std::vector<uint8_t> packed = Packed(px);
    const PlanarLayout layout = PlanarPictureLayout(kRowBytes, kWidth, kHeight);
    std::vector<uint32_t> out(px.size());
    for (auto _ : state) {
        int32_t r = PlanarUnpackPlain(packed.data(), int32_t(packed.size()), &layout, true, out.data());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    if (out != px) {
        state.SkipWithError("decode differs");
    }
    Report(state, state.range(0), packed.size());
}

// The general layout form over the same bytes (planes in memory order), as sprite frames use it.
void BM_PlanarDecodeLayout(benchmark::State& state) {
    const std::vector<uint32_t>& px = PictureOf(state.range(0));
    const PlanarLayout layout = PlanarPictureLayout(kRowBytes, kWidth, kHeight);
    int32_t size = 0;
    // Packs through the same layout that PlanarUnpack gets below, instead of taking the bytes from
    // Packed.
    PlanarPackedSize(px.data(), &layout, &size);
    std::vector<uint8_t> packed(static_cast<size_t>(size));
    PlanarPack(px.data(), &layout, packed.data(), &size);
    std::vector<uint32_t> out(px.size());
    for (auto _ : state) {
        int32_t r = PlanarUnpack(packed.data(), size, &layout, out.data());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    Report(state, state.range(0), packed.size());
}

void BM_PlanarEncode(benchmark::State& state) {
    const std::vector<uint32_t>& px = PictureOf(state.range(0));
    // One packing beforehand finds the output size, so the loop itself allocates no buffer.
    std::vector<uint8_t> out(Packed(px).size());
    for (auto _ : state) {
        int32_t size = 0;
        PlanarPackPixels32(px.data(), kRowBytes, kWidth, kHeight, out.data(), &size);
        benchmark::DoNotOptimize(size);
        benchmark::ClobberMemory();
    }
    Report(state, state.range(0), out.size());
}

void BM_PlanarPackedSize(benchmark::State& state) {
    const std::vector<uint32_t>& px = PictureOf(state.range(0));
    int32_t size = 0;
    for (auto _ : state) {
        PlanarPackedSizePixels32(px.data(), kRowBytes, kWidth, kHeight, &size);
        benchmark::DoNotOptimize(size);
    }
    // size still holds the result of the last pass and serves as the packed size.
    Report(state, state.range(0), size_t(size));
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint32_t>& px = PictureOf(kFace);
    std::vector<uint32_t> out(px.size());
    for (auto _ : state) {
        std::memcpy(out.data(), px.data(), px.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(px.size()) * 4);
}

// Runs at registration and adds one run per kind; the value comes back as state.range(0).
void Kinds(benchmark::internal::Benchmark* b) {
    for (int k : {kFace, kLiteral, kRepeat, kAlternating}) {
        b->Arg(k);
    }
}

BENCHMARK(BM_PlanarDecode)->Apply(Kinds);
BENCHMARK(BM_PlanarDecodePlain)->Apply(Kinds);
BENCHMARK(BM_PlanarDecodeLayout)->Apply(Kinds);
BENCHMARK(BM_PlanarEncode)->Apply(Kinds);
BENCHMARK(BM_PlanarPackedSize)->Apply(Kinds);
BENCHMARK(BM_Memcpy);

} // namespace

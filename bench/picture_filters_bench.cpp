// The kit's filters, StretchCopy and JPEG compression on a 640 x 480 picture, beside memcpy and
// TurboJPEG called directly.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

#include "engine/core/memory.h"
#include "picturekit/filters.h"

namespace {

// Builds one synthetic photograph and times each filter, copy and compression call on full frames
// of it. Photo makes the shared source on first use, and the benchmarks write into buffers of
// their own, so no run changes another's input. MenuChange supplies one set of slider values to
// both HLS benchmarks, and BM_HLS compares the filter's output with PlainHLS before it starts
// timing. The memcpy and direct TurboJPEG runs process the same number of pixels, which gives the
// other times a yardstick.
constexpr int kW = 640, kH = 480;

// The static is set once by the lambda and the buffer is kept for the whole process. Callers share
// it, so they must only read from it.
GBuffer* Photo() {
    static GBuffer* b = [] {
        auto* p = new GBuffer(TRect(0, 0, kW, kH), 32);
        p->BeginDraw();
        uint32_t seed = 1;
        for (int y = 0; y < kH; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p->GetBits()) + y * p->GetRowBytes());
            for (int x = 0; x < kW; ++x) {
                // The start value is fixed and unsigned overflow wraps, so every run gets the same
                // noise.
                seed = seed * 1664525u + 1013904223u;
                // No channel can spill into the next: red ends at 639 / 3 = 213, green at 479 / 2
                // = 239, and the top four bits of seed give a blue of 0 to 15.
                row[x] = 0xFF000000u | uint32_t(x / 3) << 16 | uint32_t(y / 2) << 8 | (seed >> 28);
            }
        }
        p->EndDraw();
        return p;
    }();
    return b;
}

const TRect kAll(0, 0, kW, kH);

void BM_Fill(benchmark::State& state) {
    GBuffer dest(kAll, 32);
    for (auto _ : state) {
        GFillFilter f;
        f.SetColor(0x00FFFFFF);
        f.Apply(&dest, kAll);
    }
}

// A saturation and a lightness change, as the fashion menu's sliders make; the goal is a quarter
// of a 60 Hz frame (4.17 ms) for the whole picture.
GHLSFilter MenuChange(GBuffer* source) {
    GHLSFilter f;
    f.fSource = source;
    f.fSourceRect = kAll;
    f.fSaturation = -50;
    f.fSaturationInPercent = true;
    f.fLightness = 30;
    f.fLightnessInPercent = true;
    return f;
}

// The plain form over the same picture: RGBToHLS, the change and HLSToRGB for every pixel.
void PlainHLS(GBuffer* source, GBuffer& dest, const GHLSFilter& f) {
    // Carries over the settings of f itself, so the two forms are compared on one and the same
    // change.
    picturekit::HLSChange c;
    c.saturation = f.fSaturation;
    c.lightness = f.fLightness;
    c.saturationInPercent = f.fSaturationInPercent;
    c.lightnessInPercent = f.fLightnessInPercent;
    source->Lock();
    dest.BeginDraw();
    // Rows are found through each buffer's own GetRowBytes, since the two strides need not be
    // equal or be kW * 4.
    for (int y = 0; y < kH; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(source->GetBits()) +
                                                          y * source->GetRowBytes());
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dest.GetBits()) + y * dest.GetRowBytes());
        // A pixel with zero alpha is skipped and leaves dest as it was. In the photograph alpha is
        // 255 throughout, so all pixels are converted.
        for (int x = 0; x < kW; ++x)
            if (s[x] >> 24)
                d[x] = picturekit::HLSPixelPlain(s[x], c);
    }
    dest.EndDraw();
    source->Unlock();
}

// Compares the 2560 pixel bytes of each row and leaves out any padding behind them. It stops at
// the first row that differs, and still unlocks both buffers.
bool SamePixels(GBuffer& a, GBuffer& b) {
    a.Lock();
    b.Lock();
    bool same = true;
    for (int y = 0; y < kH && same; ++y)
        same = std::memcmp(static_cast<uint8_t*>(a.GetBits()) + y * a.GetRowBytes(),
                           static_cast<uint8_t*>(b.GetBits()) + y * b.GetRowBytes(), size_t(kW) * 4) == 0;
    a.Unlock();
    b.Unlock();
    return same;
}

void BM_HLS(benchmark::State& state) {
    GBuffer dest(kAll, 32), plain(kAll, 32);
    GHLSFilter f = MenuChange(Photo());
    f.Apply(&dest, kAll);
    PlainHLS(Photo(), plain, f);
    if (!SamePixels(dest, plain))
        return state.SkipWithError("the filter differs from the plain form");
    for (auto _ : state)
        f.Apply(&dest, kAll);
    // Rate and invert together give seconds * 60 / iterations, the share of a 60 Hz frame one pass
    // takes: 240 passes in one second give 240 / 60 = 4, inverted 0.25, which is just the goal.
    state.counters["of_60Hz_frame"] = benchmark::Counter(
        double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HLSPlain(benchmark::State& state) {
    GBuffer dest(kAll, 32);
    GHLSFilter f = MenuChange(Photo());
    for (auto _ : state)
        PlainHLS(Photo(), dest, f);
    state.counters["of_60Hz_frame"] = benchmark::Counter(
        double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ColorMask(benchmark::State& state) {
    GBuffer dest(kAll, 32);
    for (auto _ : state) {
        // The filter works on dest in place, so each pass first restores the photograph. The time
        // thus includes the copy that BM_StretchCopyEqual measures alone.
        Photo()->CopyTo(dest, kAll, kAll, 0);
        GColorMaskFilter f;
        f.fColor = 0xC04060;
        f.Apply(&dest, kAll);
    }
}

void BM_Shrink(benchmark::State& state) {
    // A quarter of the size each way: 16 source pixels stand behind each one written.
    GBuffer dest(TRect(0, 0, 160, 120), 32);
    for (auto _ : state) {
        GShrinkFilter f;
        f.fSource = Photo();
        f.fSourceRect = kAll;
        f.Apply(&dest, TRect(0, 0, 160, 120));
    }
}

void BM_StretchCopyHalf(benchmark::State& state) {
    GBuffer dest(TRect(0, 0, 320, 240), 32);
    for (auto _ : state)
        Photo()->CopyTo(dest, kAll, TRect(0, 0, 320, 240), 0);
}

void BM_StretchCopyEqual(benchmark::State& state) {
    GBuffer dest(kAll, 32);
    for (auto _ : state)
        Photo()->CopyTo(dest, kAll, kAll, 0);
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}

void BM_Memcpy(benchmark::State& state) {
    // Both vectors are filled here, so their pages are already touched when timing starts.
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memcpy(b.data(), a.data(), a.size()));
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}

void BM_CompressJPEG(benchmark::State& state) {
    for (auto _ : state) {
        void* data = nullptr;
        long size = 0;
        if (Photo()->CompressJPEG(&data, &size) != 0)
            return state.SkipWithError("compression failed");
        // The compressed block is released on each pass, so its allocation and release are part of
        // the measured time.
        FreeMemory(data);
    }
}

void BM_TurboJPEGDirect(benchmark::State& state) {
    tjhandle tj = tjInitCompress();
    GBuffer* p = Photo();
    p->Lock();
    for (auto _ : state) {
        // A null pointer makes TurboJPEG allocate the output itself, hence the tjFree in each
        // pass. The handle and the lock are taken once, outside the timing.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // TJPF_BGRX matches a 0xAARRGGBB word as it lies in little-endian memory, with the alpha
        // byte ignored.
        tjCompress2(tj, static_cast<unsigned char*>(p->GetBits()), kW, int(p->GetRowBytes()), kH, TJPF_BGRX,
                    &out, &size, TJSAMP_420, 75, 0);
        tjFree(out);
    }
    p->Unlock();
    tjDestroy(tj);
}

BENCHMARK(BM_Fill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HLS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HLSPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shrink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchCopyHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchCopyEqual)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressJPEG)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurboJPEGDirect)->Unit(benchmark::kMicrosecond);

} // namespace

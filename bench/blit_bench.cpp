// The blit kernels against SDL's blitter and memcpy on the same RGB565 pixels: opaque, keyed
// (0, 50, 90, 100 % key pixels) and mirrored copies at 640x480, 100x40 and 16x16 over the four
// destination alignments, fills, and the row converters.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/display/blit.h"
#include "engine/display/pixel.h"

namespace {

constexpr uint16_t kKey = 0x07E0; // the stage's pure green
// The first benchmark argument is an index into this table.
constexpr int kSizes[3][2] = {{640, 480}, {100, 40}, {16, 16}};

// Source pixels in runs of 1 to 16, each run key with the given chance, as sprite edges are.
std::vector<uint16_t> MakeSource(int w, int h, int keyPercent) {
    std::vector<uint16_t> px(size_t(w) * h);
    // The seed is fixed, so each contender gets the same pixels for the same size and key share.
    // The low bits of such a generator repeat quickly, which is why the result drops eight of
    // them.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    size_t i = 0;
    while (i < px.size()) {
        size_t run = 1 + next() % 16;
        // The chance applies to a run, not a pixel, so the share of key pixels is only near the
        // given percent, except that 0 gives none and 100 nothing else. Other pixels lie between
        // 0x1000 and 0x17FF and so never equal the key 0x07E0 by accident.
        bool key = int(next() % 100) < keyPercent;
        for (size_t j = 0; j < run && i < px.size(); ++j, ++i)
            px[i] = key ? kKey : uint16_t(0x1000 + (next() & 0x7FF));
    }
    return px;
}

// A source and a destination laid out exactly as an SDL pair, so both sides move the same bytes.
struct Pair {
    int w, h, dx;
    SDL_Surface* src;
    SDL_Surface* dst;
    Pair(int width, int height, int keyPercent, int align) : w(width), h(height), dx(align) {
        src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
        // Four spare columns make room for a destination x of 0 to 3: at 16 x 16 the surface is 20
        // wide, and a copy at x = 3 ends at column 18.
        dst = SDL_CreateRGBSurfaceWithFormat(0, w + 4, h, 16, SDL_PIXELFORMAT_RGB565);
        std::vector<uint16_t> px = MakeSource(w, h, keyPercent);
        // Row by row, since the pitch SDL chooses may be larger than the width in bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, &px[size_t(y) * w],
                        size_t(w) * 2);
        // Writes the whole destination once, so its memory is in use before the clock starts.
        std::memset(dst->pixels, 0x42, size_t(dst->pitch) * h);
    }
    ~Pair() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    // Copying is ruled out because two copies would free the same surfaces.
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;
};

// The kernels depend on these globals, so each benchmark of the program's own code calls this
// before it makes a TPixel or copies. The SDL ones do without, as a surface carries its own
// format.
void SetFormat() {
    SetScreenDepth(2);
    gScreen565 = true;
}

// Args: size index, destination x (0-3), key percent, mirror (0 none, 1 left-right, 2 both).
void BM_Kernel(benchmark::State& state, bool keyed) {
    SetFormat();
    const int* size = kSizes[state.range(0)];
    Pair p(size[0], size[1], int(state.range(2)), int(state.range(1)));
    // Mirror 1 sets only flipH; mirror 2 sets both.
    bool flipH = state.range(3) >= 1, flipV = state.range(3) == 2;
    TRect sr(0, 0, p.w, p.h), dr(p.dx, 0, p.w, p.h);
    TPixel key = TPixel::From16(kKey);
    for (auto _ : state) {
        CopyRectFor(keyed, flipH, flipV, p.dst->pixels, p.dst->pitch, &dr, p.src->pixels, p.src->pitch, &sr,
                    &key);
        // Makes the compiler assume the pixels are read, so it can't drop or merge the copies.
        benchmark::ClobberMemory();
    }
    // Counts the full rectangle even when key pixels are skipped, so rates at different key shares
    // compare the same area. The 64-bit factor comes first to keep the product from overflowing.
    state.SetBytesProcessed(int64_t(state.iterations()) * p.w * p.h * 2);
}

void BM_CopyRect(benchmark::State& state) {
    BM_Kernel(state, false);
}
void BM_CopyRectKeyed(benchmark::State& state) {
    BM_Kernel(state, true);
}

// mode: 0 opaque, 1 colour key, 2 colour key with RLE.
void BM_SDL(benchmark::State& state, int mode) {
    const int* size = kSizes[state.range(0)];
    Pair p(size[0], size[1], int(state.range(2)), int(state.range(1)));
    if (mode >= 1)
        SDL_SetColorKey(p.src, SDL_TRUE, kKey);
    // SDL encodes the surface at the first blit, not here, so that cost falls into the first timed
    // round.
    if (mode == 2)
        SDL_SetSurfaceRLE(p.src, 1);
    SDL_Rect dr{p.dx, 0, p.w, p.h};
    for (auto _ : state) {
        // SDL_BlitSurface writes the clipped rectangle back, so each round starts from a fresh
        // copy.
        SDL_Rect r = dr;
        SDL_BlitSurface(p.src, nullptr, p.dst, &r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.w * p.h * 2);
}

void BM_SDLBlit(benchmark::State& state) {
    BM_SDL(state, 0);
}
void BM_SDLBlitKeyed(benchmark::State& state) {
    BM_SDL(state, 1);
}
void BM_SDLBlitKeyedRLE(benchmark::State& state) {
    BM_SDL(state, 2);
}

void BM_Memcpy(benchmark::State& state) {
    const int* size = kSizes[state.range(0)];
    // The key share is 0 because memcpy takes the same time whatever the pixels hold.
    Pair p(size[0], size[1], 0, int(state.range(1)));
    for (auto _ : state) {
        for (int y = 0; y < p.h; ++y)
            std::memcpy(static_cast<uint8_t*>(p.dst->pixels) + y * p.dst->pitch + p.dx * 2,
                        static_cast<uint8_t*>(p.src->pixels) + y * p.src->pitch, size_t(p.w) * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.w * p.h * 2);
}

void BM_FillPixelRect(benchmark::State& state) {
    SetFormat();
    const int* size = kSizes[state.range(0)];
    // Only the destination is used; Pair serves here for its size and alignment.
    Pair p(size[0], size[1], 0, int(state.range(1)));
    TRect r(p.dx, 0, p.w, p.h);
    TPixel green = TPixel::From16(kKey);
    for (auto _ : state) {
        FillPixelRect(p.dst->pixels, p.dst->pitch, &r, &green);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.w * p.h * 2);
}

void BM_SDLFillRect(benchmark::State& state) {
    const int* size = kSizes[state.range(0)];
    Pair p(size[0], size[1], 0, int(state.range(1)));
    // SDL_FillRect doesn't change its rectangle, so one serves all rounds, unlike in the blit.
    SDL_Rect r{p.dx, 0, p.w, p.h};
    for (auto _ : state) {
        SDL_FillRect(p.dst, &r, kKey);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.w * p.h * 2);
}

// 48 unmirrored shapes plus 24 mirrored ones.
void AllShapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "x", "key%", "mirror"});
    for (int size = 0; size < 3; ++size)
        for (int x = 0; x < 4; ++x)
            for (int key : {0, 50, 90, 100})
                b->Args({size, x, key, 0});
    // Mirrors at the aligned position.
    for (int size = 0; size < 3; ++size)
        for (int key : {0, 50, 90, 100})
            for (int mirror : {1, 2})
                b->Args({size, 0, key, mirror});
}

// The key share stays 0, since an opaque copy doesn't look for the key; that leaves 12 plain and 6
// mirrored shapes.
void OpaqueShapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "x", "key%", "mirror"});
    for (int size = 0; size < 3; ++size)
        for (int x = 0; x < 4; ++x)
            b->Args({size, x, 0, 0});
    for (int size = 0; size < 3; ++size)
        for (int mirror : {1, 2})
            b->Args({size, 0, 0, mirror});
}

// No mirrored shapes, as SDL_BlitSurface can't mirror. The mirror argument stays at 0, so the
// names line up with those of AllShapes.
void KeyShapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "x", "key%", "mirror"});
    for (int size = 0; size < 3; ++size)
        for (int x = 0; x < 4; ++x)
            for (int key : {0, 50, 90, 100})
                b->Args({size, x, key, 0});
}

void PlainShapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "x"});
    for (int size = 0; size < 3; ++size)
        for (int x = 0; x < 4; ++x)
            b->Args({size, x});
}

BENCHMARK(BM_CopyRect)->Apply(OpaqueShapes);
BENCHMARK(BM_SDLBlit)->Apply(PlainShapes);
BENCHMARK(BM_Memcpy)->Apply(PlainShapes);
BENCHMARK(BM_CopyRectKeyed)->Apply(AllShapes);
BENCHMARK(BM_SDLBlitKeyed)->Apply(KeyShapes);
BENCHMARK(BM_SDLBlitKeyedRLE)->Apply(KeyShapes);
BENCHMARK(BM_FillPixelRect)->Apply(PlainShapes);
BENCHMARK(BM_SDLFillRect)->Apply(PlainShapes);

// Row converters on one 640-pixel row, in place where they widen.
template <void (*Convert)(const void*, void*, int32_t), int SrcBytes, int DstBytes>
void BM_Row(benchmark::State& state) {
    SetFormat();
    // The byte counts size the buffers, so they must match the converter: ConvertRow16To24 with 2
    // and 3 gets 1280 bytes to read and 1920 to write, and a smaller count would let it run past
    // the end.
    std::vector<uint8_t> src(640 * SrcBytes), dst(640 * DstBytes);
    // 37 is odd, so any 256 bytes in a row hold each value once.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 37);
    for (auto _ : state) {
        Convert(src.data(), dst.data(), 640);
        benchmark::ClobberMemory();
    }
    // Counts pixels instead of bytes, so converters of different widths can be compared.
    state.SetItemsProcessed(int64_t(state.iterations()) * 640);
}

BENCHMARK(BM_Row<ConvertRow8To16, 1, 2>)->Name("ConvertRow8To16");
BENCHMARK(BM_Row<ConvertRow8To32, 1, 4>)->Name("ConvertRow8To32");
BENCHMARK(BM_Row<ConvertRow16To24, 2, 3>)->Name("ConvertRow16To24");
BENCHMARK(BM_Row<ConvertRow16To32, 2, 4>)->Name("ConvertRow16To32");
BENCHMARK(BM_Row<ConvertRow24To16, 3, 2>)->Name("ConvertRow24To16");
BENCHMARK(BM_Row<ConvertRow32To16, 4, 2>)->Name("ConvertRow32To16");
BENCHMARK(BM_Row<ConvertRow32To24, 4, 3>)->Name("ConvertRow32To24");
BENCHMARK(BM_Row<ConvertRow24To32, 3, 4>)->Name("ConvertRow24To32");

} // namespace

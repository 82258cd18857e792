/*
 * Copies blocks of pixels and tests two keyed images for a shared opaque position. Both copy
 * functions drop empty walks, then send a copy with neither key nor mirror to whole-row memory
 * moves. What remains goes, on x86-64 at depths 1, 2 and 4, through a function table filled once
 * for the processor at hand; depth 3 and other platforms take the pixel loop. The overlap test has
 * only a pixel loop.
 */
#include "host/pixel_rows.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define PIXEL_ROWS_X86 1
#endif

// 32-byte vectors pass only between functions built for AVX2, which all of them here are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace host {

namespace {

// Loads and stores of one pixel per depth; memory may sit at any alignment.
template <int D> struct Px;
template <typename W> struct PxWord {
    using T = W;
    static T Load(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void Store(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }
};
template <> struct Px<1> : PxWord<uint8_t> {};
template <> struct Px<2> : PxWord<uint16_t> {};
template <> struct Px<3> {
    using T = uint32_t;
    // Three single-byte reads keep the last pixel of a buffer from touching a fourth byte; Store
    // likewise leaves the next pixel's first byte alone.
    static T Load(const uint8_t* p) { return T(p[0]) | (T(p[1]) << 8) | (T(p[2]) << 16); }
    static void Store(uint8_t* p, T v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
};
template <> struct Px<4> : PxWord<uint32_t> {};

// Drops key bits above the pixel, which no loaded pixel could match: at depth 2, 0x107E0 becomes
// 0x07E0. Depth 4 is split off because shifting a 32-bit value by 32 is undefined.
template <int D> typename Px<D>::T KeyOf(uint32_t key) {
    return typename Px<D>::T(D == 4 ? key : key & ((1u << (D * 8)) - 1));
}

// Whether the memory spans of the two sides of a walk meet.
bool SpansMeet(const PixelWalk& w) {
    // Gives a half-open byte range. With a negative step the start is the highest row: start 1000,
    // step -24 and 3 rows of 12 bytes give 952 to 1012. Padding between rows counts, so
    // interleaved blocks also meet and take the memmove path.
    auto span = [&](uintptr_t start, ptrdiff_t step) {
        uintptr_t last = start + uintptr_t(step * (w.height - 1));
        uintptr_t lo = step < 0 ? last : start, hi = (step < 0 ? start : last) + uintptr_t(w.width * w.depth);
        return std::pair<uintptr_t, uintptr_t>(lo, hi);
    };
    auto a = span(reinterpret_cast<uintptr_t>(w.first), w.firstStep);
    auto b = span(reinterpret_cast<uintptr_t>(w.second), w.secondStep);
    return a.first < b.second && b.first < a.second;
}

void OpaqueRows(const PixelWalk& w) {
    uint8_t* d = w.first;
    const uint8_t* s = w.second;
    size_t rowBytes = size_t(w.width) * size_t(w.depth);
    if (!SpansMeet(w)) {
        for (int32_t y = 0; y < w.height; ++y, d += w.firstStep, s += w.secondStep)
            std::memcpy(d, s, rowBytes);
        return;
    }
    // A destination further down runs from the bottom row up, so no source row is overwritten
    // before it is read.
    if (d > s && w.firstStep > 0) {
        d += w.firstStep * (w.height - 1);
        s += w.secondStep * (w.height - 1);
        for (int32_t y = 0; y < w.height; ++y, d -= w.firstStep, s -= w.secondStep)
            std::memmove(d, s, rowBytes);
        return;
    }
    for (int32_t y = 0; y < w.height; ++y, d += w.firstStep, s += w.secondStep)
        std::memmove(d, s, rowBytes);
}

// ---- The plain forms: one pixel at a time.

template <int D, bool Keyed> void PlainRows(const PixelWalk& w, uint32_t key, bool mirror) {
    using P = Px<D>;
    const typename P::T k = KeyOf<D>(key);
    uint8_t* d = w.first;
    const uint8_t* s = w.second;
    for (int32_t y = 0; y < w.height; ++y, d += w.firstStep, s += w.secondStep)
        for (int32_t i = 0; i < w.width; ++i) {
            typename P::T v = P::Load(s + ptrdiff_t(i) * D);
            if (Keyed && v == k)
                continue;
            // Mirroring changes only the target column: in a row 4 wide, source pixel 1 lands on
            // column 2.
            P::Store(d + ptrdiff_t(mirror ? w.width - 1 - i : i) * D, v);
        }
}

// Makes the key test a compile-time choice, so the unkeyed loop has no comparison; the 0 passed
// there is never compared.
template <int D> void PlainCopy(const PixelWalk& w, const uint32_t* key, bool mirror) {
    if (key)
        PlainRows<D, true>(w, *key, mirror);
    else
        PlainRows<D, false>(w, 0, mirror);
}

// ---- The vector forms, 16 bytes (SSE2, every x86-64) or 32 bytes (AVX2, chosen at run time).
// One body, built once per instruction set.

#if PIXEL_ROWS_X86

// Vectors of VB bytes; spelled out per size, as a dependent vector size is not kept in a template.
template <typename T, int VB> struct VecOf;
template <typename T> struct VecOf<T, 16> { typedef T V __attribute__((vector_size(16))); };
template <typename T> struct VecOf<T, 32> { typedef T V __attribute__((vector_size(32))); };

// These macros fit the shared body to one instruction set and are undefined after it so the next
// set can define its own. The mask holds one bit per byte, not per pixel: a matching 4-byte pixel
// shows as four set bits.
#define PIXEL_ROWS_NS sse2
#define PIXEL_ROWS_ATTR
#define PIXEL_ROWS_VB 16
#define PIXEL_ROWS_MASK(v) unsigned(_mm_movemask_epi8((__m128i)(v)))
#define PIXEL_ROWS_ALL 0xFFFFu
#include "host/pixel_rows_vector.inc"
#undef PIXEL_ROWS_NS
#undef PIXEL_ROWS_ATTR
#undef PIXEL_ROWS_VB
#undef PIXEL_ROWS_MASK
#undef PIXEL_ROWS_ALL

#define PIXEL_ROWS_NS avx2
// Lets these functions use AVX2 whatever the rest of the file is built for, so they may run only
// after the processor check in Kernels.
#define PIXEL_ROWS_ATTR __attribute__((target("avx2")))
#define PIXEL_ROWS_VB 32
#define PIXEL_ROWS_MASK(v) unsigned(_mm256_movemask_epi8((__m256i)(v)))
#define PIXEL_ROWS_ALL 0xFFFFFFFFu
#include "host/pixel_rows_vector.inc"
#undef PIXEL_ROWS_NS
#undef PIXEL_ROWS_ATTR
#undef PIXEL_ROWS_VB
#undef PIXEL_ROWS_MASK
#undef PIXEL_ROWS_ALL

using RowKernel = void (*)(const PixelWalk&, uint32_t);

// Kernels by [depth 1, 2, 4][keyed][mirrored], for one instruction set.
struct KernelTable {
    // Slot [0][0] of each depth stays null: an opaque unmirrored copy has gone to OpaqueRows
    // before the table is read.
    RowKernel k[3][2][2];
};

// Must agree with the slot worked out in CopyPixelRows. Depth 3 would fall into slot 2 with depth
// 4, so it must not get this far.
template <int D> constexpr int DepthSlot() {
    return D == 1 ? 0 : D == 2 ? 1 : 2;
}

KernelTable MakeTable(bool avx2) {
    KernelTable t{};
#define PIXEL_ROWS_SET(D, K, M) t.k[DepthSlot<D>()][K][M] = avx2 ? avx2::Rows<D, K, M> : sse2::Rows<D, K, M>
    PIXEL_ROWS_SET(1, false, true);
    PIXEL_ROWS_SET(1, true, false);
    PIXEL_ROWS_SET(1, true, true);
    PIXEL_ROWS_SET(2, false, true);
    PIXEL_ROWS_SET(2, true, false);
    PIXEL_ROWS_SET(2, true, true);
    PIXEL_ROWS_SET(4, false, true);
    PIXEL_ROWS_SET(4, true, false);
    PIXEL_ROWS_SET(4, true, true);
#undef PIXEL_ROWS_SET
    return t;
}

// The processor is asked once, on the first call; initialisation of a local static is thread-safe.
const KernelTable& Kernels() {
    static const KernelTable table = MakeTable(__builtin_cpu_supports("avx2"));
    return table;
}

#endif // PIXEL_ROWS_X86

template <int D, bool Mirror> int OverlapRows(const PixelWalk& w, uint32_t key) {
    using P = Px<D>;
    const typename P::T k = KeyOf<D>(key);
    const uint8_t* a = w.first;
    const uint8_t* b = w.second;
    for (int32_t y = 0; y < w.height; ++y, a += w.firstStep, b += w.secondStep)
        for (int32_t i = 0; i < w.width; ++i) {
            // Here i counts along the second image; with a mirror and width 4, position 0 is
            // tested against own pixel 3.
            const uint8_t* own = Mirror ? a + ptrdiff_t(w.width - 1 - i) * D : a + ptrdiff_t(i) * D;
            if (P::Load(own) != k && P::Load(b + ptrdiff_t(i) * D) != k)
                return 1;
        }
    return 0;
}

// Past this check the depth is 1 to 4, which is why the switches below can take default as 4.
bool Empty(const PixelWalk& w) {
    return !w.first || !w.second || w.width <= 0 || w.height <= 0 || w.depth < 1 || w.depth > 4;
}

} // namespace

void CopyPixelRowsPlain(const PixelWalk& w, const uint32_t* key, bool mirrorRows) {
    if (Empty(w))
        return;
    if (!key && !mirrorRows) {
        OpaqueRows(w);
        return;
    }
    switch (w.depth) {
    case 1:
        return PlainCopy<1>(w, key, mirrorRows);
    case 2:
        return PlainCopy<2>(w, key, mirrorRows);
    case 3:
        return PlainCopy<3>(w, key, mirrorRows);
    default:
        return PlainCopy<4>(w, key, mirrorRows);
    }
}

void CopyPixelRows(const PixelWalk& w, const uint32_t* key, bool mirrorRows) {
    if (Empty(w))
        return;
    if (!key && !mirrorRows) {
        OpaqueRows(w);
        return;
    }
#if PIXEL_ROWS_X86
    if (w.depth != 3) {
        int slot = w.depth == 1 ? 0 : w.depth == 2 ? 1 : 2;
        // A null key selects the unkeyed kernel, so the 0 is a filler there and not a key of value
        // 0.
        Kernels().k[slot][key ? 1 : 0][mirrorRows ? 1 : 0](w, key ? *key : 0);
        return;
    }
#endif
    CopyPixelRowsPlain(w, key, mirrorRows);
}

int PixelRowsOverlap(const PixelWalk& w, uint32_t key, bool mirrorRows) {
    if (Empty(w))
        return 0;
    switch (w.depth) {
    case 1:
        return mirrorRows ? OverlapRows<1, true>(w, key) : OverlapRows<1, false>(w, key);
    case 2:
        return mirrorRows ? OverlapRows<2, true>(w, key) : OverlapRows<2, false>(w, key);
    case 3:
        return mirrorRows ? OverlapRows<3, true>(w, key) : OverlapRows<3, false>(w, key);
    default:
        return mirrorRows ? OverlapRows<4, true>(w, key) : OverlapRows<4, false>(w, key);
    }
}

} // namespace host

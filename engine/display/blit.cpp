#include "engine/display/blit.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Loads and stores of one pixel per depth; memory may sit at any alignment.
template <int D> struct Px;
// Pixels held as one whole word.
template <typename W> struct PxWord {
    using T = W;
    static T Load(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void Store(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }
    static T Key(const TPixel* k) { return Load(k->bytes); }
};
template <> struct Px<1> : PxWord<uint8_t> {};
template <> struct Px<2> : PxWord<uint16_t> {};
template <> struct Px<3> {
    using T = uint32_t;
    static T Load(const uint8_t* p) { return T(p[0]) | (T(p[1]) << 8) | (T(p[2]) << 16); }
    static void Store(uint8_t* p, T v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    static T Key(const TPixel* k) { return Load(k->bytes); }
};
template <> struct Px<4> : PxWord<uint32_t> {};

// Where the walk of two same-sized rectangles starts and how it steps. The mirrored side
// (the destination, or the own image of an overlap test) starts at its bottom row for a
// vertical mirror; the other side always runs top to bottom.
struct Walk {
    uint8_t* first;
    ptrdiff_t firstStep;
    const uint8_t* second;
    ptrdiff_t secondStep;
    int32_t width;
    int32_t height;
};

bool StartWalk(const void* first, int32_t firstRowBytes, const TRect* firstRect, const void* second,
               int32_t secondRowBytes, const TRect* secondRect, bool flipV, Walk& walk) {
    if (!first || !second || !firstRect || !secondRect)
        return false;
    if (firstRect->width != secondRect->width || firstRect->height != secondRect->height)
        return false;
    if (firstRect->width <= 0 || firstRect->height <= 0)
        return false;
    const ptrdiff_t depth = gScreenDepth;
    int32_t firstRow = flipV ? firstRect->y + firstRect->height - 1 : firstRect->y;
    walk.first = const_cast<uint8_t*>(static_cast<const uint8_t*>(first)) +
                 ptrdiff_t(firstRow) * firstRowBytes + ptrdiff_t(firstRect->x) * depth;
    walk.firstStep = flipV ? -ptrdiff_t(firstRowBytes) : ptrdiff_t(firstRowBytes);
    walk.second = static_cast<const uint8_t*>(second) + ptrdiff_t(secondRect->y) * secondRowBytes +
                  ptrdiff_t(secondRect->x) * depth;
    walk.secondStep = secondRowBytes;
    walk.width = firstRect->width;
    walk.height = firstRect->height;
    return true;
}

// Whether the memory spans of the two rectangles of a walk meet.
bool SpansMeet(const Walk& w, ptrdiff_t depth) {
    auto span = [&](uintptr_t start, ptrdiff_t step) {
        uintptr_t last = start + uintptr_t(step * (w.height - 1));
        uintptr_t lo = step < 0 ? last : start, hi = (step < 0 ? start : last) + uintptr_t(w.width * depth);
        return std::pair<uintptr_t, uintptr_t>(lo, hi);
    };
    auto a = span(reinterpret_cast<uintptr_t>(w.first), w.firstStep);
    auto b = span(reinterpret_cast<uintptr_t>(w.second), w.secondStep);
    return a.first < b.second && b.first < a.second;
}

// 16 bytes of pixels at a time for the unmirrored keyed copy: the destination keeps its pixel
// wherever the source holds the key.
template <typename T> struct Vec {
    typedef T V __attribute__((vector_size(16)));
    static constexpr int kCount = 16 / sizeof(T);
};

template <int D> void KeyedRow(uint8_t* d, const uint8_t* s, int32_t width, typename Px<D>::T key) {
    using P = Px<D>;
    int32_t i = 0;
    if constexpr (D != 3) {
        using V = typename Vec<typename P::T>::V;
        constexpr int n = Vec<typename P::T>::kCount;
        V kv = V{} + key;
        for (; i + n <= width; i += n) {
            V sv, dv;
            std::memcpy(&sv, s + i * D, 16);
            std::memcpy(&dv, d + i * D, 16);
            V same = (V)(sv == kv);
            dv = (dv & same) | (sv & ~same);
            std::memcpy(d + i * D, &dv, 16);
        }
    }
    for (; i < width; ++i) {
        typename P::T v = P::Load(s + i * D);
        if (v != key)
            P::Store(d + i * D, v);
    }
}

template <int D, bool Keyed>
void MirroredRow(uint8_t* d, const uint8_t* s, int32_t width, typename Px<D>::T key) {
    using P = Px<D>;
    uint8_t* out = d + ptrdiff_t(width - 1) * D;
    for (int32_t i = 0; i < width; ++i, out -= D) {
        typename P::T v = P::Load(s + i * D);
        // Keyed: the destination pixel is written back where the source holds the key, which
        // keeps the loop free of branches the key pattern would make unpredictable.
        if constexpr (Keyed && D != 3)
            v = v == key ? P::Load(out) : v;
        else if (Keyed && v == key)
            continue;
        P::Store(out, v);
    }
}

template <int D, bool Keyed, bool FlipH> void CopyRows(const Walk& w, const TPixel* key) {
    typename Px<D>::T k = Keyed ? Px<D>::Key(key) : 0;
    uint8_t* d = w.first;
    const uint8_t* s = w.second;
    if constexpr (!FlipH && !Keyed) {
        // Within one buffer the rows may overlap and need memmove; apart, memcpy is cheaper.
        size_t rowBytes = size_t(w.width) * D;
        if (SpansMeet(w, D)) {
            // A destination further down runs from the bottom row up, so no source row is
            // overwritten before it is read.
            if (d > s && w.firstStep > 0) {
                d += w.firstStep * (w.height - 1);
                s += w.secondStep * (w.height - 1);
                for (int32_t y = 0; y < w.height; ++y, d -= w.firstStep, s -= w.secondStep)
                    std::memmove(d, s, rowBytes);
                return;
            }
            for (int32_t y = 0; y < w.height; ++y, d += w.firstStep, s += w.secondStep)
                std::memmove(d, s, rowBytes);
        } else {
            for (int32_t y = 0; y < w.height; ++y, d += w.firstStep, s += w.secondStep)
                std::memcpy(d, s, rowBytes);
        }
        return;
    }
    for (int32_t y = 0; y < w.height; ++y, d += w.firstStep, s += w.secondStep) {
        if constexpr (FlipH)
            MirroredRow<D, Keyed>(d, s, w.width, k);
        else
            KeyedRow<D>(d, s, w.width, k);
    }
}

template <bool Keyed, bool FlipH, bool FlipV>
void Copy(void* dst, int32_t dstRowBytes, const TRect* dstRect, const void* src, int32_t srcRowBytes,
          const TRect* srcRect, const TPixel* key) {
    if (Keyed && !key)
        return;
    Walk w;
    if (!StartWalk(dst, dstRowBytes, dstRect, src, srcRowBytes, srcRect, FlipV, w))
        return;
    switch (gScreenDepth) {
    case 1:
        CopyRows<1, Keyed, FlipH>(w, key);
        break;
    case 2:
        CopyRows<2, Keyed, FlipH>(w, key);
        break;
    case 3:
        CopyRows<3, Keyed, FlipH>(w, key);
        break;
    case 4:
        CopyRows<4, Keyed, FlipH>(w, key);
        break;
    default:
        break;
    }
}

template <int D, bool FlipH> int OverlapRows(const Walk& w, const TPixel* key) {
    using P = Px<D>;
    typename P::T k = P::Key(key);
    const uint8_t* a = w.first;
    const uint8_t* b = w.second;
    for (int32_t y = 0; y < w.height; ++y, a += w.firstStep, b += w.secondStep) {
        for (int32_t i = 0; i < w.width; ++i) {
            const uint8_t* own = FlipH ? a + ptrdiff_t(w.width - 1 - i) * D : a + ptrdiff_t(i) * D;
            if (P::Load(own) != k && P::Load(b + ptrdiff_t(i) * D) != k)
                return 1;
        }
    }
    return 0;
}

template <bool FlipH, bool FlipV>
int Overlap(const void* own, int32_t ownRowBytes, const TRect* ownRect, const void* other,
            int32_t otherRowBytes, const TRect* otherRect, const TPixel* key) {
    Walk w;
    if (!key || !StartWalk(own, ownRowBytes, ownRect, other, otherRowBytes, otherRect, FlipV, w))
        return 0;
    switch (gScreenDepth) {
    case 1:
        return OverlapRows<1, FlipH>(w, key);
    case 2:
        return OverlapRows<2, FlipH>(w, key);
    case 3:
        return OverlapRows<3, FlipH>(w, key);
    case 4:
        return OverlapRows<4, FlipH>(w, key);
    default:
        return 0;
    }
}

} // namespace

void CopyRect(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, false, false>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectFlipH(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, true, false>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectFlipV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, false, true>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectFlipHV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr) {
    Copy<false, true, true>(dst, drb, dr, src, srb, sr, nullptr);
}
void CopyRectKeyed(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb, const TRect* sr,
                   const TPixel* key) {
    Copy<true, false, false>(dst, drb, dr, src, srb, sr, key);
}
void CopyRectKeyedFlipH(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb,
                        const TRect* sr, const TPixel* key) {
    Copy<true, true, false>(dst, drb, dr, src, srb, sr, key);
}
void CopyRectKeyedFlipV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb,
                        const TRect* sr, const TPixel* key) {
    Copy<true, false, true>(dst, drb, dr, src, srb, sr, key);
}
void CopyRectKeyedFlipHV(void* dst, int32_t drb, const TRect* dr, const void* src, int32_t srb,
                         const TRect* sr, const TPixel* key) {
    Copy<true, true, true>(dst, drb, dr, src, srb, sr, key);
}

void CopyRectFor(bool keyed, bool flipH, bool flipV, void* dst, int32_t drb, const TRect* dr, const void* src,
                 int32_t srb, const TRect* sr, const TPixel* key) {
    using Kernel = void (*)(void*, int32_t, const TRect*, const void*, int32_t, const TRect*, const TPixel*);
    static const Kernel kKernels[8] = {
        Copy<false, false, false>, Copy<false, false, true>, Copy<false, true, false>,
        Copy<false, true, true>,   Copy<true, false, false>, Copy<true, false, true>,
        Copy<true, true, false>,   Copy<true, true, true>,
    };
    kKernels[(keyed ? 4 : 0) | (flipH ? 2 : 0) | (flipV ? 1 : 0)](dst, drb, dr, src, srb, sr, key);
}

int PixelRectsOverlap(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                      const TRect* br, const TPixel* key) {
    return Overlap<false, false>(a, arb, ar, b, brb, br, key);
}
int PixelRectsOverlapFlipH(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                           const TRect* br, const TPixel* key) {
    return Overlap<true, false>(a, arb, ar, b, brb, br, key);
}
int PixelRectsOverlapFlipV(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                           const TRect* br, const TPixel* key) {
    return Overlap<false, true>(a, arb, ar, b, brb, br, key);
}
int PixelRectsOverlapFlipHV(const void* a, int32_t arb, const TRect* ar, const void* b, int32_t brb,
                            const TRect* br, const TPixel* key) {
    return Overlap<true, true>(a, arb, ar, b, brb, br, key);
}

int PixelRectsOverlapFor(bool flipH, bool flipV, const void* a, int32_t arb, const TRect* ar, const void* b,
                         int32_t brb, const TRect* br, const TPixel* key) {
    if (flipH)
        return flipV ? Overlap<true, true>(a, arb, ar, b, brb, br, key)
                     : Overlap<true, false>(a, arb, ar, b, brb, br, key);
    return flipV ? Overlap<false, true>(a, arb, ar, b, brb, br, key)
                 : Overlap<false, false>(a, arb, ar, b, brb, br, key);
}

namespace {

bool FillIsEmpty(const void* bits, const TRect* rect, const TPixel* pixel) {
    // Fills narrower than 4 pixels write nothing, as they always have.
    return !bits || !rect || !pixel || rect->width < 4 || rect->height <= 0;
}

} // namespace

void FillPixelRect(void* bits, int32_t rowBytes, const TRect* rect, const TPixel* pixel) {
    if (gScreenDepth == 3) {
        FillPixelRect24(bits, rowBytes, rect, pixel);
        return;
    }
    if (FillIsEmpty(bits, rect, pixel))
        return;
    uint32_t word;
    switch (gScreenDepth) {
    case 1:
        word = pixel->bytes[0] * 0x01010101u;
        break;
    case 2:
        word = uint32_t(pixel->Value16()) * 0x00010001u;
        break;
    case 4:
        word = pixel->Value32();
        break;
    default:
        return;
    }
    int32_t left = rect->x * gScreenDepth;
    int32_t byteWidth = rect->width * gScreenDepth;
    int32_t raised = (byteWidth + 3) & ~3;
    if (raised != byteWidth && left + raised <= rowBytes)
        byteWidth = raised;
    int32_t words = byteWidth / 4;
    auto* row = static_cast<uint8_t*>(bits) + ptrdiff_t(rect->y) * rowBytes + left;
    for (int32_t y = 0; y < rect->height; ++y, row += rowBytes)
        for (int32_t i = 0; i < words; ++i)
            std::memcpy(row + i * 4, &word, 4);
}

void FillPixelRect24(void* bits, int32_t rowBytes, const TRect* rect, const TPixel* pixel) {
    if (FillIsEmpty(bits, rect, pixel))
        return;
    auto* row = static_cast<uint8_t*>(bits) + ptrdiff_t(rect->y) * rowBytes + ptrdiff_t(rect->x) * 3;
    for (int32_t y = 0; y < rect->height; ++y, row += rowBytes)
        for (int32_t i = 0; i < rect->width; ++i)
            std::memcpy(row + i * 3, pixel->bytes, 3);
}

// The straight-alpha "over" behind layer compositing, in a reference form and a fast form that
// stays bit-exact with it.
#include <array>
#include <cstring>

#include "picturekit/filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace picturekit {

namespace {

struct Div255 {
    std::array<uint8_t, 65536> q;
    Div255() {
        for (uint32_t u = 0; u < 65536; ++u)
            q[u] = uint8_t(u / 255);
    }
};

// ceil(2^40 / n) for n up to 65025: a product with it and a shift by 40 divides every value
// below 2^24 by n exactly (the rounding error stays below 1 / n).
struct Reciprocals {
    std::array<uint64_t, 65026> m;
    Reciprocals() {
        m[0] = 0;
        for (uint64_t n = 1; n < m.size(); ++n)
            m[n] = ((uint64_t(1) << 40) + n - 1) / n;
    }
};

const Reciprocals& Recip() {
    static const Reciprocals r;
    return r;
}

// The general case of one pixel: 0 < As < 255.
inline uint32_t BlendPartial(uint32_t d, uint32_t s, uint32_t as, const uint64_t* recip, const uint8_t* div) {
    const uint32_t ad = d >> 24;
    const uint32_t wd = (255 - as) * ad, ws = as * 255;
    const uint32_t n = wd + ws;
    const uint64_t m = recip[n];
    auto ch = [&](int shift) {
        uint64_t v = uint64_t(((d >> shift) & 0xFF) * wd + ((s >> shift) & 0xFF) * ws);
        return uint32_t((v * m) >> 40) << shift;
    };
    return (uint32_t(div[n]) << 24) | ch(16) | ch(8) | ch(0);
}

// Over an opaque destination the weights share the factor 255: each channel is
// (d * (255 - As) + s * As) / 255 and alpha stays 255. Two channels at a time in 16-bit lanes.
inline uint32_t BlendOverOpaque(uint32_t d, uint32_t s, uint32_t as) {
    const uint32_t ia = 255 - as;
    uint32_t rb = (d & 0x00FF00FF) * ia + (s & 0x00FF00FF) * as;
    uint32_t g = ((d >> 8) & 0xFF) * ia + ((s >> 8) & 0xFF) * as;
    rb = ((rb + 0x00010001 + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    g = ((g + 1 + (g >> 8)) >> 8) & 0xFF;
    return 0xFF000000 | rb | (g << 8);
}

} // namespace

const uint8_t* Div255Table() {
    static const Div255 t;
    return t.q.data();
}

uint32_t OverPixel(uint32_t d, uint32_t s) {
    const uint32_t as = s >> 24;
    if (as == 255)
        return s;
    if (as == 0)
        return d;
    const uint32_t ad = d >> 24;
    const uint32_t n = (255 - as) * ad + 255 * as;
    auto ch = [&](int shift) {
        uint32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        return ((dc * (255 - as) * ad + sc * as * 255) / n) << shift;
    };
    return (uint32_t(Div255Table()[n]) << 24) | ch(16) | ch(8) | ch(0);
}

void OverRowReference(uint32_t* dest, const uint32_t* src, long count) {
    for (long i = 0; i < count; ++i)
        dest[i] = OverPixel(dest[i], src[i]);
}

void OverRow(uint32_t* dest, const uint32_t* src, long count) {
    const uint64_t* recip = Recip().m.data();
    const uint8_t* div = Div255Table();
    long i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: clear runs are skipped, opaque runs copied, and runs over an opaque
    // destination blended in 16-bit lanes; anything else goes pixel by pixel.
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000));
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i ff = _mm_set1_epi16(255);
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i sa = _mm_and_si128(s, alphaMask);
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero));
        if (clear == 0xFFFF)
            continue;
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), s);
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        int destOpaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), alphaMask));
        if (destOpaque != 0xFFFF) {
            for (long k = i; k < i + 4; ++k) {
                uint32_t as = src[k] >> 24;
                if (as == 255)
                    dest[k] = src[k];
                else if (as != 0)
                    dest[k] = (dest[k] >> 24) == 255 ? BlendOverOpaque(dest[k], src[k], as)
                                                     : BlendPartial(dest[k], src[k], as, recip, div);
            }
            continue;
        }
        // Every destination pixel is opaque: c = (d * (255 - a) + s * a) / 255 per channel,
        // alpha 255; source alphas of 0 and 255 fall out of the same formula exactly.
        auto blend2 = [&](__m128i s16, __m128i d16) {
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            __m128i ia = _mm_sub_epi16(ff, a);
            __m128i x = _mm_add_epi16(_mm_mullo_epi16(d16, ia), _mm_mullo_epi16(s16, a));
            x = _mm_add_epi16(x, _mm_add_epi16(one, _mm_srli_epi16(x, 8)));
            return _mm_srli_epi16(x, 8);
        };
        __m128i lo = blend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = blend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i r = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), r);
    }
#endif
    for (; i < count; ++i) {
        const uint32_t s = src[i], as = s >> 24;
        if (as == 255)
            dest[i] = s;
        else if (as != 0)
            dest[i] = (dest[i] >> 24) == 255 ? BlendOverOpaque(dest[i], s, as)
                                             : BlendPartial(dest[i], s, as, recip, div);
    }
}

} // namespace picturekit

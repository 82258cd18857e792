// The straight-alpha "over" behind layer compositing, in a reference form and a fast form that
// stays bit-exact with it.
#include <array>
#include <cstring>

#include "picturekit/filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// 32-byte vectors pass only between functions built for AVX2.
#pragma GCC diagnostic ignored "-Wpsabi"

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

namespace {

// One pixel of the fast forms, for the groups their wide paths leave.
inline void OverOne(uint32_t* dest, uint32_t s, const uint64_t* recip, const uint8_t* div) {
    const uint32_t as = s >> 24;
    if (as == 255)
        *dest = s;
    else if (as != 0)
        *dest = (*dest >> 24) == 255 ? BlendOverOpaque(*dest, s, as) : BlendPartial(*dest, s, as, recip, div);
}

#if defined(__x86_64__)
// Over opaque pixels, four channels of two pixels in 16-bit lanes (alphas: the shuffle that
// spreads each pixel's alpha over its lanes). d * 255 + (s - d) * a is d * (255 - a) + s * a with
// one multiply; it lies in 0..65025, so lanes that wrap in between still end exact.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendOpaque16(__m256i s16, __m256i d16,
                                                                            __m256i alphas) {
    const __m256i a = _mm256_shuffle_epi8(s16, alphas);
    __m256i x = _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(d16, 8), d16),
                                 _mm256_mullo_epi16(_mm256_sub_epi16(s16, d16), a));
    // x / 255 as (x * 0x8081) >> 23, exact for every 16-bit x.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// Eight pixels at a time: the four-pixel form's paths on 32-byte vectors.
__attribute__((target("avx2"))) void OverRowAvx2(uint32_t* dest, const uint32_t* src, long count) {
    const uint64_t* recip = Recip().m.data();
    const uint8_t* div = Div255Table();
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000));
    const __m256i zero = _mm256_setzero_si256();
    // The alpha of each pixel into the four 16-bit lanes of its channels.
    const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6,
                                            7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    long i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i sa = _mm256_and_si256(s, alphaMask);
        if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero))) == 0xFFFFFFFFu)
            continue;
        if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphaMask))) == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        const __m256i da = _mm256_and_si256(d, alphaMask);
        if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(da, alphaMask))) != 0xFFFFFFFFu) {
            for (long k = i; k < i + 8; ++k)
                OverOne(dest + k, src[k], recip, div);
            continue;
        }
        const __m256i lo =
            BlendOpaque16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), alphas);
        const __m256i hi =
            BlendOpaque16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), alphas);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), alphaMask));
    }
    OverRow4(dest + i, src + i, count - i);
}
#endif

} // namespace

void OverRow(uint32_t* dest, const uint32_t* src, long count) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        OverRowAvx2(dest, src, count);
        return;
    }
#endif
    OverRow4(dest, src, count);
}

void OverRow4(uint32_t* dest, const uint32_t* src, long count) {
    const uint64_t* recip = Recip().m.data();
    const uint8_t* div = Div255Table();
    long i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: clear runs are skipped, opaque runs copied, and runs over an opaque
    // destination blended in 16-bit lanes; anything else goes pixel by pixel.
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000));
    const __m128i zero = _mm_setzero_si128();
    const __m128i divide = _mm_set1_epi16(int16_t(0x8081));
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
            for (long k = i; k < i + 4; ++k)
                OverOne(dest + k, src[k], recip, div);
            continue;
        }
        // Every destination pixel is opaque: c = (d * (255 - a) + s * a) / 255 per channel,
        // alpha 255; source alphas of 0 and 255 fall out of the same formula exactly.
        auto blend2 = [&](__m128i s16, __m128i d16) {
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            // d * 255 + (s - d) * a is d * (255 - a) + s * a with one multiply; it lies in
            // 0..65025, so 16-bit lanes that wrap in between still end exact.
            __m128i x = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(d16, 8), d16),
                                      _mm_mullo_epi16(_mm_sub_epi16(s16, d16), a));
            // x / 255 as (x * 0x8081) >> 23, exact for every 16-bit x.
            return _mm_srli_epi16(_mm_mulhi_epu16(x, divide), 7);
        };
        __m128i lo = blend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = blend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i r = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), r);
    }
#endif
    for (; i < count; ++i)
        OverOne(dest + i, src[i], recip, div);
}

} // namespace picturekit

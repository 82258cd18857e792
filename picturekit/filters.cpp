/*
 * Filters that rewrite a rectangle of a 32-bit picture, some of them from a source picture. Most
 * Apply methods hand a row function to ForSourceRows or ForRows, which check the rectangles, open
 * the buffers and call it row by row; shrinking and boundary filling run their own loops. The
 * change of lightness and saturation exists twice, as integer code for one pixel and as vector
 * code for rows, and both must be changed together. A rejected rectangle or buffer leaves dest as
 * it was, and Apply returns nothing that tells the caller.
 */
#include "picturekit/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "picturekit/rect_utils.h"

using picturekit::RectInside;

namespace {

// The pixel rectangle a filter may address: the whole picture, from (0, 0), for 32-bit buffers
// with pixels; empty otherwise.
TRect PixelBounds(const GBuffer* b) {
    // Rows are addressed as uint32_t, so any other depth gets the empty rectangle, which the
    // callers' checks then turn away.
    if (!b || b->GetImp() == nullptr || b->GetDepth() != 32)
        return TRect();
    return TRect(0, 0, int32_t(b->GetWidth()), int32_t(b->GetHeight()));
}

// Valid only while the buffer's bits are available, so callers open a draw or lock scope first.
// The offset is computed in 64 bits because y times the row bytes can pass the range of int32_t.
uint32_t* Row(GBuffer* b, int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b->GetBits()) + int64_t(y) * b->GetRowBytes());
}

// The frame of the filters with a source: area inside dest, a source rectangle of area's size
// inside the source, dest drawing and the source locked; then fn(destRow, srcRow, width) per row.
template <class F> void ForSourceRows(GBuffer* dest, const TRect& area, GBuffer* src, const TRect& s, F fn) {
    if (!dest || !src || area.width <= 0 || area.height <= 0)
        return;
    // Nothing is clipped or scaled here: one column outside either picture, or a source of another
    // size, and no row is processed. The row functions can therefore index up to width without
    // checks of their own.
    if (!RectInside(area, PixelBounds(dest)) || s.width != area.width || s.height != area.height ||
        !RectInside(s, PixelBounds(src)))
        return;
    // Both scopes last until the function returns, so the bits stay usable through all the rows.
    GBufferDrawScope draw(dest);
    GBufferLockScope lock(src);
    if (!draw.ok() || !lock.ok() || !dest->GetBits() || !src->GetBits())
        return;
    for (int32_t j = 0; j < area.height; ++j)
        fn(Row(dest, area.y + j) + area.x, Row(src, s.y + j) + s.x, area.width);
}

// The frame of the in-place filters: area inside dest and dest drawing; fn(row, width) per row.
template <class F> void ForRows(GBuffer* dest, const TRect& area, F fn) {
    if (!dest || area.width <= 0 || area.height <= 0 || !RectInside(area, PixelBounds(dest)))
        return;
    GBufferDrawScope draw(dest);
    if (!draw.ok() || !dest->GetBits())
        return;
    for (int32_t j = 0; j < area.height; ++j)
        fn(Row(dest, area.y + j) + area.x, area.width);
}

inline uint32_t Alpha(uint32_t p) {
    return p >> 24;
}
inline uint32_t Red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t p) {
    return (p >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t p) {
    return p & 0xFF;
}
// Does not mask its arguments: a channel above 255 would spill into the next one, so callers must
// limit them first.
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

// ---- GAlphaOverlayFilter ----

void GAlphaOverlayFilter::Apply(GBuffer* dest, const TRect& area) {
    ForSourceRows(dest, area, fSource, fSourceRect,
                  [](uint32_t* d, const uint32_t* s, int32_t w) { picturekit::OverRow(d, s, w); });
}

// ---- GAlphaMaskFilter ----

void GAlphaMaskFilter::Apply(GBuffer* dest, const TRect& area) {
    const bool invert = fInvert;
    ForSourceRows(dest, area, fMask, fMaskRect, [invert](uint32_t* d, const uint32_t* m, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            uint32_t am = Alpha(m[i]), a = Alpha(d[i]);
            // Only the mask's alpha counts, not its colours. The plain form joins the two
            // opacities, the inverted one cuts the mask out: with both alphas 128, plain gives 255
            // - 127 * 127 / 255 = 192 and inverted gives 128 * 127 / 255 = 63.
            uint32_t na = invert ? a * (255 - am) / 255 : 255 - (255 - a) * (255 - am) / 255;
            d[i] = (d[i] & 0x00FFFFFF) | (na << 24);
        }
    });
}

// ---- GBrushAlphaOverlayFilter ----

namespace {
// Mean of the old channel dc and the brush channel bc, weighted by their alphas and rounded to
// nearest. as + ad must not be 0.
uint32_t BrushChannel(uint32_t dc, uint32_t bc, uint32_t ad, uint32_t as) {
    uint32_t c = uint32_t(std::trunc(double(dc * ad + bc * as) / double(as + ad) + 0.5));
    // A faint brush would round back to the old value and repeated strokes would never get
    // anywhere, so the channel moves at least one step. With dc 100, bc 200, ad 255 and as 1 the
    // mean is 100.39, which rounds to 100 and becomes 101.
    if (c == dc && bc != dc)
        c = bc > dc ? dc + 1 : dc - 1;
    return c;
}
} // namespace

void GBrushAlphaOverlayFilter::Apply(GBuffer* dest, const TRect& area) {
    ForSourceRows(dest, area, fBrush, fBrushRect, [](uint32_t* d, const uint32_t* s, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            uint32_t as = Alpha(s[i]), ad = Alpha(d[i]);
            // Without any alpha the weighted mean would divide by zero; the brush's colour is
            // taken over and the pixel stays clear.
            if (as + ad == 0) {
                d[i] = s[i] & 0x00FFFFFF;
                continue;
            }
            uint32_t p = d[i];
            // Alphas add up and stop at 255, so 200 and 100 give 255. The colour channels need no
            // limit, being means of two bytes.
            d[i] =
                Pack(std::min<uint32_t>(as + ad, 255), BrushChannel(Red(p), Red(s[i]), ad, as),
                     BrushChannel(Green(p), Green(s[i]), ad, as), BrushChannel(Blue(p), Blue(s[i]), ad, as));
        }
    });
}

// ---- GCopyFilter ----

void GCopyFilter::Apply(GBuffer* dest, const TRect& area) {
    const uint32_t mask = fMask;
    ForSourceRows(dest, area, fSource, fSourceRect, [mask](uint32_t* d, const uint32_t* s, int32_t w) {
        // A full mask needs no blending of bits. memmove, unlike memcpy, allows the two rows to
        // overlap, as they can when source and dest are one buffer.
        if (mask == 0xFFFFFFFF) {
            std::memmove(d, s, size_t(w) * 4);
            return;
        }
        for (int32_t i = 0; i < w; ++i)
            d[i] = (d[i] & ~mask) | (s[i] & mask);
    });
}

// ---- GNormalizeFilter ----

void GNormalizeFilter::Apply(GBuffer* dest, const TRect& area) {
    if (!fSource)
        return;
    // The range is taken over the whole source rectangle before any pixel changes.
    int32_t lo = 256, hi = -1;
    {
        GBufferLockScope lock(fSource);
        if (!lock.ok() || !fSource->GetBits() || !RectInside(fSourceRect, PixelBounds(fSource)))
            return;
        for (int32_t j = 0; j < fSourceRect.height; ++j) {
            const uint32_t* s = Row(fSource, fSourceRect.y + j) + fSourceRect.x;
            for (int32_t i = 0; i < fSourceRect.width; ++i) {
                uint32_t a = Alpha(s[i]);
                // The range also takes in partly clear pixels above half opacity, their red scaled
                // by alpha, though only fully opaque ones are rewritten below.
                if (a > 128) {
                    int32_t v = int32_t(Red(s[i]) * a / 255);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        }
    }
    // Covers both a source with no counted pixel and one of a single value, where hi - lo would be
    // a zero divisor.
    if (hi <= lo)
        return;
    ForSourceRows(dest, area, fSource, fSourceRect, [lo, hi](uint32_t* d, const uint32_t* s, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            if (Alpha(s[i]) != 255)
                continue;
            // Each opaque pixel was part of the range with its exact red, so t stays within 0 to
            // 255. With lo 50 and hi 150, red 100 gives 127.5 and is stored as 127.
            double t = double(int32_t(Red(s[i])) - lo) / double(hi - lo) * 255.0;
            uint32_t g = uint32_t(int64_t(std::trunc(t))) & 0xFF;
            d[i] = Pack(255, g, g, g);
        }
    });
}

// ---- GColorMaskFilter ----

void GColorMaskFilter::Apply(GBuffer* dest, const TRect& area) {
    // clamp lets a NaN through, and converting that to an integer below would be undefined, so NaN
    // counts as 0.
    const double strength = std::clamp(std::isnan(fStrength) ? 0.0 : fStrength, 0.0, 1.0);
    const uint32_t color = fColor;
    ForRows(dest, area, [strength, color](uint32_t* d, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            uint32_t a = Alpha(d[i]);
            if (a == 0)
                continue;
            // k is the share of fColor out of 255, so a more opaque pixel takes more of it: alpha
            // 200 at strength 0.5 gives k 100 and leaves 155 to the old colour. Pixels that are
            // not clear come out fully opaque.
            uint32_t k = uint32_t(std::trunc(a * strength));
            uint32_t p = d[i];
            d[i] = Pack(255, (Red(p) * (255 - k) + Red(color) * k) >> 8,
                        (Green(p) * (255 - k) + Green(color) * k) >> 8,
                        (Blue(p) * (255 - k) + Blue(color) * k) >> 8);
        }
    });
}

// ---- GAlphaScaleFilter ----

void GAlphaScaleFilter::Apply(GBuffer* dest, const TRect& area) {
    // The limit to 1 means alpha can only fall: alpha 200 with factor 0.25 becomes 50, and colours
    // are kept.
    const double factor = std::clamp(std::isnan(fFactor) ? 0.0 : fFactor, 0.0, 1.0);
    ForRows(dest, area, [factor](uint32_t* d, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            uint32_t a = Alpha(d[i]);
            if (a == 0)
                continue;
            uint32_t na = uint32_t(std::trunc(a * factor)) & 0xFF;
            d[i] = (d[i] & 0x00FFFFFF) | (na << 24);
        }
    });
}

// ---- GFillFilter ----

void GFillFilter::Apply(GBuffer* dest, const TRect& area) {
    const uint32_t color = fColor;
    if (fAllChannels) {
        ForRows(dest, area, [color](uint32_t* d, int32_t w) { std::fill(d, d + w, color); });
        return;
    }
    // keep marks the bits that survive: the colour with fAlphaOnly, otherwise the alpha.
    // fAllChannels has already taken precedence over both.
    const uint32_t keep = fAlphaOnly ? 0x00FFFFFF : 0xFF000000;
    ForRows(dest, area, [color, keep](uint32_t* d, int32_t w) {
        for (int32_t i = 0; i < w; ++i)
            d[i] = (d[i] & keep) | (color & ~keep);
    });
}

// ---- HLS ----

void RGBToHLS(const long rgb[3], long hls[3]) {
    const long r = rgb[0], g = rgb[1], b = rgb[2];
    const long mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const long l = ((mx + mn) * 255 + 255) / 510;
    long h, s;
    // Grey has no hue, so a fixed one is stored, and the divisions by mx - mn are avoided.
    if (mx == mn) {
        s = 0;
        h = 170;
    } else {
        // Neither divisor can be 0 here: mx above mn keeps their sum between 1 and 509. Half the
        // divisor is added to round to nearest.
        if (l <= 127)
            s = ((mx - mn) * 255 + (mx + mn) / 2) / (mx + mn);
        else
            s = ((mx - mn) * 255 + (510 - mx - mn) / 2) / (510 - mx - mn);
        const long d = mx - mn;
        const long rd = ((mx - r) * 42 + d / 2) / d;
        const long gd = ((mx - g) * 42 + d / 2) / d;
        const long bd = ((mx - b) * 42 + d / 2) / d;
        if (r == mx)
            h = bd - gd;
        else if (g == mx)
            h = 85 + rd - bd;
        else
            h = 170 + gd - rd;
        // Reds leaning to blue come out negative: (255, 0, 128) gives 21 - 42 = -21, which wraps
        // to 234.
        if (h < 0)
            h += 255;
        if (h > 255)
            h -= 255;
    }
    hls[0] = h;
    hls[1] = l;
    hls[2] = s;
}

// Reads one channel off a curve round the hue circle: up from m1 to m2, level at m2, down again,
// then level at m1. It wraps once only, so hue must lie within a turn of the range; HLSToRGB's
// offsets of 85 keep to that.
long HueToRGB(long m1, long m2, long hue) {
    if (hue < 0)
        hue += 255;
    if (hue > 255)
        hue -= 255;
    if (hue < 42)
        return m1 + ((m2 - m1) * hue + 21) / 42;
    if (hue <= 127)
        return m2;
    if (hue < 170)
        return m1 + ((m2 - m1) * (170 - hue) + 21) / 42;
    return m1;
}

void HLSToRGB(const long hls[3], long rgb[3]) {
    const long h = hls[0], l = hls[1], s = hls[2];
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = (l * 255) / 255;
        return;
    }
    // m2 is the largest channel and m1 the smallest, placed so that they average to the lightness.
    // Red, green and blue read the same curve a third of a turn apart.
    const long m2 = l <= 127 ? (l * (255 + s) + 127) / 255 : l + s - (l * s + 127) / 255;
    const long m1 = 2 * l - m2;
    rgb[0] = (HueToRGB(m1, m2, h + 85) * 255 + 127) / 255;
    rgb[1] = (HueToRGB(m1, m2, h) * 255 + 127) / 255;
    rgb[2] = (HueToRGB(m1, m2, h - 85) * 255 + 127) / 255;
}

// ---- GHLSFilter ----

namespace {

// The change of lightness and saturation between the two conversions, shared by both forms.
void ChangeHLS(int64_t a, const picturekit::HLSChange& c, int64_t& light, int64_t& sat) {
    // The percent forms take p and q as hundredths, the others as 256ths. With p 50, alpha 255 and
    // saturation 100, percent by alpha adds (1275000 >> 8) / 100 = 49; the plain percent form
    // ignores alpha and adds 50. saturationInPercent wins if both flags are set.
    const int64_t p = c.saturation, q = c.lightness;
    if (c.saturationInPercent)
        sat += (p * sat) / 100;
    else if (c.saturationInPercentByAlpha)
        sat += ((p * a * sat) >> 8) / 100;
    else
        sat += (p * a * sat) >> 16;
    if (c.lightnessInPercent)
        light += ((q * a * light) >> 8) / 100;
    else
        light += (q * a * light) >> 16;
    // The results must be bytes again: ChangeTables stores them as uint8_t, and the float
    // divisions of the fast form rely on the range.
    light = std::clamp<int64_t>(light, 0, 255);
    sat = std::clamp<int64_t>(sat, 0, 255);
}

// ---- The fast form: eight pixels at a time in vectors, every branch a selection and every
// division a float division (exact: each numerator is below 2^17, far inside a float's 24 bits,
// so the correctly rounded quotient truncates to the integer one). The change between the two
// conversions goes through tables of its results by alpha, made as alphas turn up.

// Vectors of 32 bytes pass only between functions inlined into one another.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef int32_t Lanes __attribute__((vector_size(32)));
typedef float FloatLanes __attribute__((vector_size(32)));

#define HLS_INLINE inline __attribute__((always_inline))

// mask must hold all ones or all zeros in each lane, which is what a vector comparison yields.
HLS_INLINE Lanes Select(Lanes mask, Lanes a, Lanes b) {
    return (mask & a) | (~mask & b);
}
HLS_INLINE Lanes Max(Lanes a, Lanes b) {
    return Select(a > b, a, b);
}
HLS_INLINE Lanes Min(Lanes a, Lanes b) {
    return Select(a < b, a, b);
}
// n / d truncated toward zero, as C's integer division, for |n| below 2^17 and d not 0.
HLS_INLINE Lanes Quotient(Lanes n, Lanes d) {
    return __builtin_convertvector(
        __builtin_convertvector(n, FloatLanes) / __builtin_convertvector(d, FloatLanes), Lanes);
}
HLS_INLINE Lanes Quotient(Lanes n, float d) {
    return __builtin_convertvector(__builtin_convertvector(n, FloatLanes) / d, Lanes);
}
HLS_INLINE Lanes WrapHue(Lanes h) {
    h = Select(h < 0, h + 255, h);
    return Select(h > 255, h - 255, h);
}

// The same arithmetic as RGBToHLS, with each branch computed in every lane and the right one
// selected. The largest numerator is 510 * 255 + 255 = 130305, just below the 131072 that Quotient
// allows, so a larger scale would break exactness.
HLS_INLINE void ToHLS(Lanes px, Lanes& h, Lanes& l, Lanes& s) {
    const Lanes r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    const Lanes mx = Max(r, Max(g, b)), mn = Min(r, Min(g, b));
    const Lanes sum = mx + mn;
    l = Quotient(sum * 255 + 255, 510.0f);
    const Lanes grey = mx == mn;
    // Grey lanes divide by 1 and are replaced at the end.
    const Lanes d = Select(grey, Lanes{} + 1, mx - mn);
    // Black and white would otherwise both give 0 here.
    const Lanes rest = Select(grey, Lanes{} + 1, Select(l <= 127, sum, 510 - sum));
    const Lanes sat = Quotient(d * 255 + (rest >> 1), rest);
    const Lanes half = d >> 1;
    const Lanes rd = Quotient((mx - r) * 42 + half, d);
    const Lanes gd = Quotient((mx - g) * 42 + half, d);
    const Lanes bd = Quotient((mx - b) * 42 + half, d);
    const Lanes hue = WrapHue(Select(r == mx, bd - gd, Select(g == mx, 85 + rd - bd, 170 + gd - rd)));
    h = Select(grey, Lanes{} + 170, hue);
    s = Select(grey, Lanes{}, sat);
}

// Both slopes are computed in all lanes, even where unused. After the wrap the numerators stay
// within Quotient's range: 255 * 255 + 21 = 65046 at most.
HLS_INLINE Lanes HueToRGBLanes(Lanes m1, Lanes m2, Lanes hue) {
    hue = WrapHue(hue);
    const Lanes t = m2 - m1;
    const Lanes rising = m1 + Quotient(t * hue + 21, 42.0f);
    const Lanes falling = m1 + Quotient(t * (170 - hue) + 21, 42.0f);
    return Select(hue < 42, rising, Select(hue <= 127, m2, Select(hue < 170, falling, m1)));
}

// Channels packed as 0x00RRGGBB. (v * 255 + 127) / 255 is v for every v from 0 to 255, which is
// all HueToRGB gives here.
HLS_INLINE Lanes ToRGB(Lanes h, Lanes l, Lanes s) {
    // Computed for light lanes too, where it can reach 255 * 510 + 127 = 130177, still within
    // Quotient's range.
    const Lanes low = Quotient(l * (255 + s) + 127, 255.0f);
    const Lanes high = l + s - Quotient(l * s + 127, 255.0f);
    const Lanes m2 = Select(l <= 127, low, high);
    const Lanes m1 = 2 * l - m2;
    const Lanes grey = s == 0;
    const Lanes r = Select(grey, l, HueToRGBLanes(m1, m2, h + 85));
    const Lanes g = Select(grey, l, HueToRGBLanes(m1, m2, h));
    const Lanes b = Select(grey, l, HueToRGBLanes(m1, m2, h - 85));
    return (r << 16) | (g << 8) | b;
}

// The changed lightness and saturation by alpha and old value.
struct ChangeTables {
    // Good for one HLSChange only. The tables themselves start out unset, so Build must run for an
    // alpha before its entries are read. At 128 KB for the two, the object is kept on the heap by
    // its users.
    explicit ChangeTables(const picturekit::HLSChange& c) : change(c) {}
    void Build(uint32_t alpha) {
        if (!built[alpha]) {
            for (int32_t v = 0; v < 256; ++v) {
                int64_t light = v, sat = v;
                // One call can fill both tables because each result depends on its own old value
                // and alpha, not on the other.
                ChangeHLS(alpha, change, light, sat);
                lightness[alpha][v] = uint8_t(light);
                saturation[alpha][v] = uint8_t(sat);
            }
            built[alpha] = true;
        }
    }
    picturekit::HLSChange change;
    bool built[256] = {};
    uint8_t lightness[256][256];
    uint8_t saturation[256][256];
};

// Eight pixels; lanes of alpha 0 keep what dest held.
HLS_INLINE void HLSBlock(uint32_t* dest, const uint32_t* src, ChangeTables& tables) {
    Lanes px, old;
    // memcpy because pixel rows need not be aligned to 32 bytes.
    std::memcpy(&px, src, 32);
    const Lanes alpha = (px >> 24) & 0xFF;
    const Lanes clear = alpha == 0;
    // A true lane is -1, so the combined value is nonzero only when all eight pixels are clear;
    // dest is then left untouched.
    if ((clear[0] & clear[1] & clear[2] & clear[3] & clear[4] & clear[5] & clear[6] & clear[7]) != 0)
        return;
    Lanes h, l, s;
    ToHLS(px, h, l, s);
    // The lookups go lane by lane. l and s come from ToHLS as 0 to 255, so they are valid indexes.
    for (int i = 0; i < 8; ++i) {
        const uint32_t a = uint32_t(alpha[i]);
        tables.Build(a);
        l[i] = tables.lightness[a][l[i]];
        s[i] = tables.saturation[a][s[i]];
    }
    // Alpha comes from the source, not from dest.
    const Lanes out = ToRGB(h, l, s) | (alpha << 24);
    std::memcpy(&old, dest, 32);
    const Lanes result = Select(clear, old, out);
    std::memcpy(dest, &result, 32);
}

HLS_INLINE void HLSRowBody(uint32_t* dest, const uint32_t* src, int32_t count, ChangeTables& tables) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        HLSBlock(dest + i, src + i, tables);
    if (i < count) {
        // The tail goes through the same block, padded with clear pixels.
        uint32_t in[8] = {}, out[8] = {};
        // With count 11, one block covers eight pixels and three go through the copies, so nothing
        // past the row's end is read or written. dest is copied in as well because clear source
        // pixels hand its old values back.
        const size_t n = size_t(count - i);
        std::memcpy(in, src + i, n * 4);
        std::memcpy(out, dest + i, n * 4);
        HLSBlock(out, in, tables);
        std::memcpy(dest + i, out, n * 4);
    }
}

void HLSRowBase(uint32_t* dest, const uint32_t* src, int32_t count, ChangeTables& tables) {
    HLSRowBody(dest, src, count, tables);
}
#if defined(__x86_64__)
// The body is forced inline so that it is compiled here with AVX2 instructions. Calling this on a
// processor without them would fault, hence the test in ChooseHLSRow.
__attribute__((target("avx2"))) void HLSRowAvx2(uint32_t* dest, const uint32_t* src, int32_t count,
                                                ChangeTables& tables) {
    HLSRowBody(dest, src, count, tables);
}
#endif

using HLSRowFunction = void (*)(uint32_t*, const uint32_t*, int32_t, ChangeTables&);

HLSRowFunction ChooseHLSRow() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return HLSRowAvx2;
#endif
    return HLSRowBase;
}

} // namespace

namespace picturekit {

// Converts a clear pixel like any other, whereas the row form leaves dest alone there; the two
// agree wherever alpha is not 0.
uint32_t HLSPixelPlain(uint32_t px, const HLSChange& change) {
    const int64_t a = Alpha(px);
    long rgb[3] = {long(Red(px)), long(Green(px)), long(Blue(px))}, hls[3];
    RGBToHLS(rgb, hls);
    int64_t sat = hls[2], light = hls[1];
    ChangeHLS(a, change, light, sat);
    hls[1] = long(light);
    hls[2] = long(sat);
    HLSToRGB(hls, rgb);
    return Pack(uint32_t(a), uint32_t(rgb[0]), uint32_t(rgb[1]), uint32_t(rgb[2]));
}

// Starts with empty tables on each call, so many short rows rebuild the same entries;
// GHLSFilter::Apply shares one set across its rows instead.
void HLSRow(uint32_t* dest, const uint32_t* src, int32_t count, const HLSChange& change) {
    std::unique_ptr<ChangeTables> tables(new ChangeTables(change));
    static const HLSRowFunction row = ChooseHLSRow();
    row(dest, src, count, *tables);
}

// Opens the vector conversion to callers with plain arrays. The alpha bytes of px are ignored.
void RGBToHLSBlock(const uint32_t px[8], int32_t h[8], int32_t l[8], int32_t s[8]) {
    Lanes in, vh, vl, vs;
    std::memcpy(&in, px, 32);
    ToHLS(in, vh, vl, vs);
    std::memcpy(h, &vh, 32);
    std::memcpy(l, &vl, 32);
    std::memcpy(s, &vs, 32);
}

// Lightness and saturation must be 0 to 255. The top byte of each result is 0, so callers add
// alpha themselves.
void HLSToRGBBlock(const int32_t h[8], const int32_t l[8], const int32_t s[8], uint32_t rgb[8]) {
    Lanes vh, vl, vs;
    std::memcpy(&vh, h, 32);
    std::memcpy(&vl, l, 32);
    std::memcpy(&vs, s, 32);
    const Lanes out = ToRGB(vh, vl, vs);
    std::memcpy(rgb, &out, 32);
}

} // namespace picturekit

void GHLSFilter::Apply(GBuffer* dest, const TRect& area) {
    // The source rectangle's own size is not consulted: area's size is read from its origin.
    const TRect s(fSourceRect.x, fSourceRect.y, area.width, area.height);
    picturekit::HLSChange change;
    change.saturation = fSaturation;
    change.lightness = fLightness;
    change.saturationInPercent = fSaturationInPercent;
    change.saturationInPercentByAlpha = fSaturationInPercentByAlpha;
    change.lightnessInPercent = fLightnessInPercent;
    // Made at the first row, so a rejected area allocates nothing, and then used for the rest of
    // the rows.
    std::unique_ptr<ChangeTables> tables;
    static const HLSRowFunction row = ChooseHLSRow();
    ForSourceRows(dest, area, fSource, s, [&](uint32_t* d, const uint32_t* src, int32_t w) {
        if (!tables)
            tables.reset(new ChangeTables(change));
        row(d, src, w, *tables);
    });
}

// ---- GShrinkFilter ----

namespace {

// Channel averages of the block of cols x rows pixels at (x, y), cut at the source's pixels;
// an empty block gives its first pixel.
bool BoxAverage(GBuffer* src, int32_t x, int32_t y, int32_t cols, int32_t rows, uint32_t& out) {
    const TRect bounds = PixelBounds(src);
    // Reached when the shrink's block size, cut to an integer, is 0, for instance a width of 0.5
    // when the picture gets wider.
    if (cols <= 0 || rows <= 0) {
        if (x < 0 || y < 0 || x >= bounds.width || y >= bounds.height)
            return false;
        out = Row(src, y)[x];
        return true;
    }
    TRect block(x, y, cols, rows), cut;
    bounds.Intersection(cut, block);
    if (cut.width <= 0 || cut.height <= 0)
        return false;
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int32_t j = 0; j < cut.height; ++j) {
        const uint32_t* r = Row(src, cut.y + j) + cut.x;
        for (int32_t i = 0; i < cut.width; ++i) {
            sa += Alpha(r[i]);
            sr += Red(r[i]);
            sg += Green(r[i]);
            sb += Blue(r[i]);
        }
    }
    // Divides by the pixels really read, so a block hanging over the edge does not darken: 3 x 3
    // with one column inside is divided by 3. Averages are truncated.
    const uint64_t n = uint64_t(cut.width) * uint64_t(cut.height);
    out = Pack(uint32_t(sa / n), uint32_t(sr / n), uint32_t(sg / n), uint32_t(sb / n));
    return true;
}

} // namespace

void GShrinkFilter::Apply(GBuffer* dest, const TRect& area) {
    const TRect& D = area;
    const TRect& S = fSourceRect;
    if (!dest || !fSource || D.width <= 0 || D.height <= 0)
        return;
    if (!RectInside(D, PixelBounds(dest)) || !RectInside(S, PixelBounds(fSource)))
        return;
    GBufferDrawScope draw(dest);
    GBufferLockScope lock(fSource);
    if (!draw.ok() || !lock.ok() || !dest->GetBits() || !fSource->GetBits())
        return;
    // Same place and same size, so there is nothing to average.
    if (S == D) {
        fSource->CopyTo(*dest, S, D, 0);
        return;
    }
    const float hs = float(S.width) / float(D.width);
    const float vs = float(S.height) / float(D.height);
    // Goes on only if the height shrinks; otherwise dest keeps its pixels. The width may still
    // grow.
    if (vs <= 1.0f)
        return;
    float fy = float(S.y);
    const float lastRow = float(S.y + S.height - 1);
    const float lastCol = float(S.x + S.width - 1);
    for (int32_t dy = D.y; dy < D.y + D.height; ++dy) {
        float fx = float(S.x);
        int32_t i = 0;
        float w = hs, h = vs;
        uint32_t* drow = Row(dest, dy);
        // The position is kept as a float and cut to an integer for each block. From 10 columns to
        // 4, hs is 2.5 and the blocks start at columns 0, 2, 5 and 7; the first three are 2 wide,
        // the last is cut to 1 by the edge test.
        while (w != 0.0f && i < D.width) {
            w = hs;
            h = vs;
            if (fy > 0 && fy + vs > lastRow)
                h = lastRow - fy;
            if (fx > 0 && fx + hs > lastCol)
                w = lastCol - fx;
            uint32_t px;
            if (w != 0.0f && h != 0.0f &&
                BoxAverage(fSource, int32_t(fx), int32_t(fy), int32_t(w), int32_t(h), px))
                drow[D.x + i] = px;
            fx += w;
            ++i;
            if (int32_t(fx) >= S.x + S.width)
                break;
        }
        fy += h;
    }
}

// ---- GBoundaryFillFilter ----

void GBoundaryFillFilter::Apply(GBuffer* dest, const TRect& area) {
    // IsBoundary and SetPixel read the area and the buffer from these members, so they must be set
    // before Fill.
    fClip = area;
    fBuffer = dest;
    GBufferDrawScope draw(dest);
    if (!draw.ok() || !dest->GetBits())
        return;
    Fill(fSeedX, fSeedY);
}

bool GBoundaryFillFilter::IsBoundary(int32_t x, int32_t y) {
    const TRect b = PixelBounds(fBuffer);
    // Must come before the pixel is read, as the clip may reach outside the picture. For a buffer
    // that is not 32-bit the bounds are empty, so every point is a boundary.
    if (x < b.x || x >= b.x + b.width || y < b.y || y >= b.y + b.height)
        return true;
    if (x < fClip.x || int64_t(x) >= int64_t(fClip.x) + fClip.width || y < fClip.y ||
        int64_t(y) >= int64_t(fClip.y) + fClip.height)
        return true;
    // Filled pixels match the colour too and so become boundaries, which is how the fill knows
    // where it has been and why it ends. With fMask 0 everything matches and nothing is filled.
    return (Row(fBuffer, y)[x] & fMask) == (fColor & fMask);
}

void GBoundaryFillFilter::SetPixel(int32_t x, int32_t y) {
    uint32_t& p = Row(fBuffer, y)[x];
    p = (p & ~fMask) | (fColor & fMask);
}

void GBoundaryFillFilter::Fill(int32_t x, int32_t y) {
    if (!fBuffer || !fBuffer->GetBits())
        return;
    // A queue instead of recursion keeps the call depth constant however large the region is.
    std::deque<Point>& queue = fQueue;
    queue.clear();
    queue.push_back({x, y});
    while (!queue.empty()) {
        Point pt = queue.front();
        queue.pop_front();
        // Checked again on leaving the queue: a pixel can be queued by several neighbours before
        // it is filled. This also stops a seed that is outside or already matches.
        if (IsBoundary(pt.x, pt.y))
            continue;
        SetPixel(pt.x, pt.y);
        // Four neighbours only, so the fill does not slip diagonally through a thin line.
        const Point next[4] = {{pt.x, pt.y - 1}, {pt.x, pt.y + 1}, {pt.x - 1, pt.y}, {pt.x + 1, pt.y}};
        for (const Point& n : next)
            if (!IsBoundary(n.x, n.y))
                queue.push_back(n);
    }
    queue.clear();
}

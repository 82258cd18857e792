#include "picturekit/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "picturekit/rect_utils.h"

using picturekit::RectInside;

namespace {

// The pixel rectangle a filter may address: the whole picture, from (0, 0), for 32-bit buffers
// with pixels; empty otherwise.
TRect PixelBounds(const GBuffer* b) {
    if (!b || b->GetImp() == nullptr || b->GetDepth() != 32)
        return TRect();
    return TRect(0, 0, int32_t(b->GetWidth()), int32_t(b->GetHeight()));
}

uint32_t* Row(GBuffer* b, int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b->GetBits()) + int64_t(y) * b->GetRowBytes());
}

// The frame of the filters with a source: area inside dest, a source rectangle of area's size
// inside the source, dest drawing and the source locked; then fn(destRow, srcRow, width) per row.
template <class F> void ForSourceRows(GBuffer* dest, const TRect& area, GBuffer* src, const TRect& s, F fn) {
    if (!dest || !src || area.width <= 0 || area.height <= 0)
        return;
    if (!RectInside(area, PixelBounds(dest)) || s.width != area.width || s.height != area.height ||
        !RectInside(s, PixelBounds(src)))
        return;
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
            uint32_t na = invert ? a * (255 - am) / 255 : 255 - (255 - a) * (255 - am) / 255;
            d[i] = (d[i] & 0x00FFFFFF) | (na << 24);
        }
    });
}

// ---- GBrushAlphaOverlayFilter ----

namespace {
uint32_t BrushChannel(uint32_t dc, uint32_t bc, uint32_t ad, uint32_t as) {
    uint32_t c = uint32_t(std::trunc(double(dc * ad + bc * as) / double(as + ad) + 0.5));
    if (c == dc && bc != dc)
        c = bc > dc ? dc + 1 : dc - 1;
    return c;
}
} // namespace

void GBrushAlphaOverlayFilter::Apply(GBuffer* dest, const TRect& area) {
    ForSourceRows(dest, area, fBrush, fBrushRect, [](uint32_t* d, const uint32_t* s, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            uint32_t as = Alpha(s[i]), ad = Alpha(d[i]);
            if (as + ad == 0) {
                d[i] = s[i] & 0x00FFFFFF;
                continue;
            }
            uint32_t p = d[i];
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
                if (a > 128) {
                    int32_t v = int32_t(Red(s[i]) * a / 255);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        }
    }
    if (hi <= lo)
        return;
    ForSourceRows(dest, area, fSource, fSourceRect, [lo, hi](uint32_t* d, const uint32_t* s, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            if (Alpha(s[i]) != 255)
                continue;
            double t = double(int32_t(Red(s[i])) - lo) / double(hi - lo) * 255.0;
            uint32_t g = uint32_t(int64_t(std::trunc(t))) & 0xFF;
            d[i] = Pack(255, g, g, g);
        }
    });
}

// ---- GColorMaskFilter ----

void GColorMaskFilter::Apply(GBuffer* dest, const TRect& area) {
    const double strength = std::clamp(std::isnan(fStrength) ? 0.0 : fStrength, 0.0, 1.0);
    const uint32_t color = fColor;
    ForRows(dest, area, [strength, color](uint32_t* d, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            uint32_t a = Alpha(d[i]);
            if (a == 0)
                continue;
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
    if (mx == mn) {
        s = 0;
        h = 170;
    } else {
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
        if (h < 0)
            h += 255;
        if (h > 255)
            h -= 255;
    }
    hls[0] = h;
    hls[1] = l;
    hls[2] = s;
}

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
    const long m2 = l <= 127 ? (l * (255 + s) + 127) / 255 : l + s - (l * s + 127) / 255;
    const long m1 = 2 * l - m2;
    rgb[0] = (HueToRGB(m1, m2, h + 85) * 255 + 127) / 255;
    rgb[1] = (HueToRGB(m1, m2, h) * 255 + 127) / 255;
    rgb[2] = (HueToRGB(m1, m2, h - 85) * 255 + 127) / 255;
}

// ---- GHLSFilter ----

void GHLSFilter::Apply(GBuffer* dest, const TRect& area) {
    // The source rectangle's own size is not consulted: area's size is read from its origin.
    const TRect s(fSourceRect.x, fSourceRect.y, area.width, area.height);
    const int64_t p = fSaturation, q = fLightness;
    const bool satPct = fSaturationInPercent, satPctAlpha = fSaturationInPercentByAlpha,
               lightPct = fLightnessInPercent;
    ForSourceRows(dest, area, fSource, s, [=](uint32_t* d, const uint32_t* src, int32_t w) {
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t px = src[i];
            const int64_t a = Alpha(px);
            if (a == 0)
                continue;
            long rgb[3] = {long(Red(px)), long(Green(px)), long(Blue(px))}, hls[3];
            RGBToHLS(rgb, hls);
            int64_t sat = hls[2], light = hls[1];
            if (satPct)
                sat += (p * sat) / 100;
            else if (satPctAlpha)
                sat += ((p * a * sat) >> 8) / 100;
            else
                sat += (p * a * sat) >> 16;
            if (lightPct)
                light += ((q * a * light) >> 8) / 100;
            else
                light += (q * a * light) >> 16;
            hls[1] = long(std::clamp<int64_t>(light, 0, 255));
            hls[2] = long(std::clamp<int64_t>(sat, 0, 255));
            HLSToRGB(hls, rgb);
            d[i] = Pack(uint32_t(a), uint32_t(rgb[0]), uint32_t(rgb[1]), uint32_t(rgb[2]));
        }
    });
}

// ---- GShrinkFilter ----

namespace {

// Channel averages of the block of cols x rows pixels at (x, y), cut at the source's pixels;
// an empty block gives its first pixel.
bool BoxAverage(GBuffer* src, int32_t x, int32_t y, int32_t cols, int32_t rows, uint32_t& out) {
    const TRect bounds = PixelBounds(src);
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
    if (S == D) {
        fSource->CopyTo(*dest, S, D, 0);
        return;
    }
    const float hs = float(S.width) / float(D.width);
    const float vs = float(S.height) / float(D.height);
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
    fClip = area;
    fBuffer = dest;
    GBufferDrawScope draw(dest);
    if (!draw.ok() || !dest->GetBits())
        return;
    Fill(fSeedX, fSeedY);
}

bool GBoundaryFillFilter::IsBoundary(int32_t x, int32_t y) {
    const TRect b = PixelBounds(fBuffer);
    if (x < b.x || x >= b.x + b.width || y < b.y || y >= b.y + b.height)
        return true;
    if (x < fClip.x || int64_t(x) >= int64_t(fClip.x) + fClip.width || y < fClip.y ||
        int64_t(y) >= int64_t(fClip.y) + fClip.height)
        return true;
    return (Row(fBuffer, y)[x] & fMask) == (fColor & fMask);
}

void GBoundaryFillFilter::SetPixel(int32_t x, int32_t y) {
    uint32_t& p = Row(fBuffer, y)[x];
    p = (p & ~fMask) | (fColor & fMask);
}

void GBoundaryFillFilter::Fill(int32_t x, int32_t y) {
    if (!fBuffer || !fBuffer->GetBits())
        return;
    std::deque<Point>& queue = fQueue;
    queue.clear();
    queue.push_back({x, y});
    while (!queue.empty()) {
        Point pt = queue.front();
        queue.pop_front();
        if (IsBoundary(pt.x, pt.y))
            continue;
        SetPixel(pt.x, pt.y);
        const Point next[4] = {{pt.x, pt.y - 1}, {pt.x, pt.y + 1}, {pt.x - 1, pt.y}, {pt.x + 1, pt.y}};
        for (const Point& n : next)
            if (!IsBoundary(n.x, n.y))
                queue.push_back(n);
    }
    queue.clear();
}

/*
 * Draws shapes and text into 32-bit ARGB pictures held in memory. A shape is a signed distance
 * function, negative inside and positive outside, together with a box that bounds it;
 * FillShapeWith samples it at pixel centres and turns the distance into coverage. Coverage from
 * shapes and text alike ends in Image::Blend, which also does the clipping. KeyOut,
 * DitherForScreen and MakeOpaque are passes over a finished picture, and Random supplies
 * repeatable numbers.
 */
#include "tools/samplemedia/image.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "host/draw/fonts.h"

namespace samplemedia {

namespace {

// Shifts 24, 16, 8 and 0 select alpha, red, green and blue.
uint32_t Channel(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}

int32_t Clamp255(double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : int32_t(v + 0.5);
}

// The length of a vector; std::hypot's care for overflow costs more than all the drawing here.
inline double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Smooth text is drawn from a rendering this many times larger.
constexpr int kTextScale = 4;

// Fonts are kept for the whole run, keyed by face, final pixel height and boldness. A smooth
// 10-pixel style and an unsmoothed 40-pixel one share an entry, since both need a 40-pixel font.
// The map has no lock, so text must be drawn and measured from one thread at a time.
std::shared_ptr<const host::Font> FontFor(const TextStyle& style, bool large) {
    using Key = std::tuple<std::string, int32_t, bool>;
    static std::map<Key, std::shared_ptr<const host::Font>> fonts;
    const int32_t pixels = style.pixels * (large ? kTextScale : 1);
    Key key{style.face, pixels, style.bold};
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    host::FontRequest request;
    request.face = style.face;
    request.height = -pixels;
    request.weight = style.bold ? 700 : 400;
    auto font = host::Font::Create(request);
    // The result is stored even if it is null, so a font that failed is not asked for again.
    fonts[key] = font;
    return font;
}

} // namespace

// Mixes all four channels, alpha included. t is held to 0 to 1, so black and white at 0.5 give 128
// per colour channel and t above 1 gives plain b.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [&](int shift) {
        return uint32_t(Clamp255(Channel(a, shift) * (1 - t) + Channel(b, shift) * t));
    };
    return mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
}

// Positive amounts go towards white, negative ones towards black, and the alpha of c is kept. 0x80
// with amount 0.5 becomes 0xC0.
uint32_t Shade(uint32_t c, double amount) {
    const uint32_t target = amount >= 0 ? 0xFFFFFF : 0x000000;
    return (c & 0xFF000000) | (Mix(c | 0xFF000000, target | 0xFF000000, std::fabs(amount)) & 0xFFFFFF);
}

Distance Circle(double cx, double cy, double r) {
    return {[=](double x, double y) { return Length(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r};
}

Distance Ellipse(double cx, double cy, double rx, double ry) {
    // Scaled distance: exact enough for one-pixel edges on the gentle ellipses drawn here.
    const double m = std::min(rx, ry);
    return {[=](double x, double y) {
                const double nx = (x - cx) / rx, ny = (y - cy) / ry;
                const double k = Length(nx, ny);
                // At the centre the gradient is zero and the division below would be 0 / 0; the
                // nearest edge is the shorter radius away.
                if (k == 0)
                    return -m;
                const double gx = nx / rx, gy = ny / ry; // gradient of the normalised radius
                // (k - 1) divided by the gradient's length, which is Length(gx, gy) / k. For a
                // circle this reduces to the exact distance to the edge.
                return (k - 1) * k / Length(gx, gy);
            },
            cx - rx, cy - ry, cx + rx, cy + ry};
}

Distance RoundRect(double x, double y, double w, double h, double radius) {
    // Holding the radius to half the shorter side keeps hx and hy from going negative; a larger
    // radius simply gives round ends.
    radius = std::min({radius, w / 2, h / 2});
    const double cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return {[=](double px, double py) {
                const double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
                // Beyond a corner of the inner box both parts count, which rounds the corner;
                // beside an edge just one does. Inside the inner box this is 0 and the negative
                // min term on the next line takes over.
                const double outside = Length(std::max(qx, 0.0), std::max(qy, 0.0));
                return outside + std::min(std::max(qx, qy), 0.0) - radius;
            },
            x, y, x + w, y + h};
}

Distance Ring(double cx, double cy, double r, double thickness) {
    // r is the middle of the band: r 9 with thickness 3 covers 7.5 to 10.5.
    const double half = thickness / 2;
    return {[=](double x, double y) { return std::fabs(Length(x - cx, y - cy) - r) - half; }, cx - r - half,
            cy - r - half, cx + r + half, cy + r + half};
}

Distance Capsule(double x0, double y0, double x1, double y1, double halfWidth) {
    return {[=](double px, double py) {
                const double dx = x1 - x0, dy = y1 - y0;
                const double len2 = dx * dx + dy * dy;
                // t is the nearest point along the segment. The clamp to its ends makes round
                // caps, and a segment of zero length becomes a circle.
                double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                return Length(px - (x0 + t * dx), py - (y0 + t * dy)) - halfWidth;
            },
            std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth, std::max(x0, x1) + halfWidth,
            std::max(y0, y1) + halfWidth};
}

Distance Polygon(std::vector<double> pts) {
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    // pts holds x and y in turn; an odd value left at the end is ignored.
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        minX = std::min(minX, pts[i]);
        maxX = std::max(maxX, pts[i]);
        minY = std::min(minY, pts[i + 1]);
        maxY = std::max(maxY, pts[i + 1]);
    }
    return {[pts](double px, double py) {
                const size_t n = pts.size() / 2;
                double best = 1e18;
                bool inside = false;
                // j trails i and starts at the last point, so the closing edge is included without
                // repeating the first point.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
                    const double dx = xj - xi, dy = yj - yi;
                    const double len2 = dx * dx + dy * dy;
                    double t = len2 > 0 ? ((px - xi) * dx + (py - yi) * dy) / len2 : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    best = std::min(best, Length(px - (xi + t * dx), py - (yi + t * dy)));
                    // An edge is counted when it crosses the row of the point, to its right; an
                    // odd count means inside. Comparing with > on both ends counts a shared corner
                    // once and skips level edges, so yj - yi is never 0 in the division.
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                        inside = !inside;
                }
                return inside ? -best : best;
            },
            minX, minY, maxX, maxY};
}

Distance Union(Distance a, Distance b) {
    Distance u{[a, b](double x, double y) { return std::min(a(x, y), b(x, y)); }, std::min(a.x0, b.x0),
               std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    return u;
}

Distance Subtract(Distance a, Distance b) {
    // The result never reaches beyond a, so a's box is enough.
    return {[a, b](double x, double y) { return std::max(a(x, y), -b(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}

Distance Intersect(Distance a, Distance b) {
    return {[a, b](double x, double y) { return std::max(a(x, y), b(x, y)); }, std::max(a.x0, b.x0),
            std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Negative sizes become 0. fPixels is sized from fWidth and fHeight, so these must be declared
// before it in the class.
Image::Image(int32_t width, int32_t height, uint32_t fill)
    : fWidth(std::max(width, 0)), fHeight(std::max(height, 0)),
      fPixels(size_t(fWidth) * size_t(fHeight), fill) {}

// Replaces the pixel, alpha included, where Blend would mix. Points outside the picture are
// ignored.
void Image::Set(int32_t x, int32_t y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < fWidth && y < fHeight)
        fPixels[size_t(y) * size_t(fWidth) + size_t(x)] = c;
}

void Image::Blend(int32_t x, int32_t y, uint32_t c, double coverage) {
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight || coverage <= 0)
        return;
    uint32_t& d = fPixels[size_t(y) * size_t(fWidth) + size_t(x)];
    // A fully covered, opaque colour needs no mixing; this is the common case inside shapes.
    if (coverage >= 1.0 && AlphaOf(c) == 255) {
        d = c;
        return;
    }
    // Source over destination with colours not premultiplied, hence the division by ao below. Half
    // coverage of an opaque colour gives the average over an opaque pixel; over a fully clear one
    // it gives the colour unchanged with alpha 128.
    const double as = AlphaOf(c) / 255.0 * std::min(coverage, 1.0);
    if (as <= 0)
        return;
    const double ad = AlphaOf(d) / 255.0;
    const double ao = as + ad * (1 - as);
    if (ao <= 0)
        return;
    auto ch = [&](int shift) {
        return uint32_t(Clamp255((Channel(c, shift) * as + Channel(d, shift) * ad * (1 - as)) / ao));
    };
    d = uint32_t(Clamp255(ao * 255)) << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

void Image::Fill(uint32_t c) {
    std::fill(fPixels.begin(), fPixels.end(), c);
}

void Image::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    for (int32_t yy = std::max(y, 0); yy < std::min(y + h, fHeight); ++yy)
        for (int32_t xx = std::max(x, 0); xx < std::min(x + w, fWidth); ++xx)
            Blend(xx, yy, c);
}

void Image::VerticalGradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
    for (int32_t yy = std::max(y, 0); yy < std::min(y + h, fHeight); ++yy) {
        // Dividing by h - 1 lets the last row reach the bottom colour exactly. The position counts
        // from y even when the top is clipped, and a height of 1 takes the top colour.
        const uint32_t c = Mix(top, bottom, h > 1 ? double(yy - y) / (h - 1) : 0);
        for (int32_t xx = std::max(x, 0); xx < std::min(x + w, fWidth); ++xx)
            Blend(xx, yy, c);
    }
}

void Image::FillShape(const Distance& shape, uint32_t c, bool smooth) {
    FillShapeWith(
        shape, [c](double, double) { return c; }, smooth);
}

void Image::FillShapeWith(const Distance& shape, const std::function<uint32_t(double x, double y)>& colour,
                          bool smooth) {
    // The margins around the box make room for the soft edge, which reaches half a pixel beyond
    // the shape. x1 and y1 are exclusive.
    const int32_t x0 = std::max(0, int32_t(std::floor(shape.x0)) - 1);
    const int32_t y0 = std::max(0, int32_t(std::floor(shape.y0)) - 1);
    const int32_t x1 = std::min(fWidth, int32_t(std::ceil(shape.x1)) + 2);
    const int32_t y1 = std::min(fHeight, int32_t(std::ceil(shape.y1)) + 2);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d = shape(px, py);
            // The edge is one pixel wide: a centre 0.5 inside is fully covered, one on the edge
            // half, one 0.25 outside a quarter. Without smoothing a centre on the edge counts as
            // inside.
            const double coverage = smooth ? std::clamp(0.5 - d, 0.0, 1.0) : (d <= 0 ? 1.0 : 0.0);
            if (coverage > 0)
                Blend(x, y, colour(px, py), coverage);
        }
    }
}

void Image::Draw(const Image& other, int32_t x, int32_t y, double opacity) {
    for (int32_t yy = 0; yy < other.fHeight; ++yy)
        for (int32_t xx = 0; xx < other.fWidth; ++xx)
            Blend(x + xx, y + yy, other.At(xx, yy), opacity);
}

// Copies pixels as they are, without blending. Parts that lie outside this picture keep the new
// image's initial fill.
Image Image::Crop(int32_t x, int32_t y, int32_t w, int32_t h) const {
    Image out(w, h);
    for (int32_t yy = 0; yy < h; ++yy)
        for (int32_t xx = 0; xx < w; ++xx)
            if (x + xx >= 0 && y + yy >= 0 && x + xx < fWidth && y + yy < fHeight)
                out.Set(xx, yy, At(x + xx, y + yy));
    return out;
}

Image Image::Scaled(int32_t w, int32_t h) const {
    Image out(w, h);
    if (fWidth == 0 || fHeight == 0)
        return out;
    for (int32_t y = 0; y < h; ++y) {
        // Each output pixel averages a span of source rows and columns: 10 rows scaled to 4 give
        // the spans 0-2, 2-5, 5-7 and 7-10, with the end excluded. When enlarging, the max on the
        // next line keeps the span at one row, so pixels are repeated.
        const int32_t sy0 = int32_t(int64_t(y) * fHeight / h);
        const int32_t sy1 = std::max(sy0 + 1, int32_t(int64_t(y + 1) * fHeight / h));
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx0 = int32_t(int64_t(x) * fWidth / w);
            const int32_t sx1 = std::max(sx0 + 1, int32_t(int64_t(x + 1) * fWidth / w));
            double a = 0, r = 0, g = 0, b = 0;
            int n = 0;
            for (int32_t sy = sy0; sy < sy1; ++sy)
                for (int32_t sx = sx0; sx < sx1; ++sx, ++n) {
                    const uint32_t c = At(sx, sy);
                    const double ca = AlphaOf(c);
                    a += ca;
                    // Weighting by alpha keeps the hidden colour of clear pixels out of the
                    // average. Alpha itself is averaged over all n pixels.
                    r += Channel(c, 16) * ca;
                    g += Channel(c, 8) * ca;
                    b += Channel(c, 0) * ca;
                }
            if (a > 0)
                out.Set(x, y, Argb(Clamp255(a / n), Clamp255(r / a), Clamp255(g / a), Clamp255(b / a)));
        }
    }
    return out;
}

void MeasureText(const std::string& text, const TextStyle& style, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    // With no font both sizes stay 0, which callers have to expect.
    auto font = FontFor(style, style.smooth);
    if (!font)
        return;
    const host::RasterTextExtent e = font->Measure(text);
    // Smooth text is measured on the large font and rounded up: 41 large pixels count as 11.
    const int32_t scale = style.smooth ? kTextScale : 1;
    *width = (e.width + scale - 1) / scale;
    *height = (e.height + scale - 1) / scale;
}

std::vector<std::string> WrapText(const std::string& text, const TextStyle& style, int32_t width) {
    std::vector<std::string> lines;
    std::string line, word;
    auto fits = [&](const std::string& s) {
        int32_t w = 0, h = 0;
        MeasureText(s, style, &w, &h);
        return w <= width;
    };
    size_t i = 0;
    // i moves past the blank after each word, so it ends at size + 1. Reaching size itself means
    // the text was empty or ended in a blank, and the word is then empty.
    while (i <= text.size()) {
        const size_t space = std::min(text.find(' ', i), text.size());
        word = text.substr(i, space - i);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // A word wider than the limit is not split: it gets a line of its own and overhangs.
        if (!line.empty() && !fits(candidate)) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        i = space + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

int32_t Image::DrawText(int32_t x, int32_t y, const std::string& text, const TextStyle& style, uint32_t c) {
    auto font = FontFor(style, style.smooth);
    if (!font || text.empty())
        return 0;
    const host::TextMask mask = font->Render(text);
    const host::RasterTextExtent e = font->Measure(text);
    if (!style.smooth) {
        for (int32_t my = 0; my < mask.height; ++my)
            for (int32_t mx = 0; mx < mask.width; ++mx)
                if (mask.bits[size_t(my) * size_t(mask.width) + size_t(mx)])
                    Blend(x + mask.left + mx, y + mask.top + my, c);
        return e.width;
    }
    // Box-average the large rendering: each output pixel covers kTextScale squared mask pixels.
    const int32_t s = kTextScale;
    // mask.left and mask.top can be negative, and plain division would round them towards zero and
    // cut off part of the glyph; floor does not.
    const int32_t ox0 = int32_t(std::floor(double(mask.left) / s));
    const int32_t oy0 = int32_t(std::floor(double(mask.top) / s));
    const int32_t ox1 = (mask.left + mask.width + s - 1) / s;
    const int32_t oy1 = (mask.top + mask.height + s - 1) / s;
    for (int32_t oy = oy0; oy < oy1; ++oy) {
        for (int32_t ox = ox0; ox < ox1; ++ox) {
            int n = 0;
            for (int32_t sy = oy * s; sy < oy * s + s; ++sy)
                for (int32_t sx = ox * s; sx < ox * s + s; ++sx) {
                    const int32_t mx = sx - mask.left, my = sy - mask.top;
                    if (mx >= 0 && my >= 0 && mx < mask.width && my < mask.height &&
                        mask.bits[size_t(my) * size_t(mask.width) + size_t(mx)])
                        ++n;
                }
            // n of the 16 large pixels are set, so 4 give a coverage of 0.25.
            if (n)
                Blend(x + ox, y + oy, c, double(n) / (s * s));
        }
    }
    return (e.width + s - 1) / s;
}

void Image::DrawTextCentred(double cx, double cy, const std::string& text, const TextStyle& style,
                            uint32_t c) {
    int32_t w = 0, h = 0;
    MeasureText(text, style, &w, &h);
    // Centres the measured box, not the visible ink, so letters with and without descenders share
    // a baseline.
    DrawText(int32_t(std::lround(cx - w / 2.0)), int32_t(std::lround(cy - h / 2.0)), text, style, c);
}

// True for colours whose upper five bits per channel are those of pure green: 7 shifts down to 0
// and 248 to 31.
bool PacksToKey(uint32_t c) {
    const uint32_t r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
    return r < 8 && b < 8 && g >= 248;
}

void Image::KeyOut() {
    for (uint32_t& p : fPixels) {
        // Alpha becomes all or nothing at 128, since a keyed picture has no partly clear pixels.
        if (AlphaOf(p) < 128) {
            p = kClear;
            continue;
        }
        p |= 0xFF000000;
        if (PacksToKey(p))
            p = (p & 0xFFFF00FF) | 0x0000E800; // a green a little darker than the key
    }
}

void Image::DitherForScreen(int32_t originX, int32_t originY) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x) {
            uint32_t& p = fPixels[size_t(y) * size_t(fWidth) + size_t(x)];
            // The origin shifts the pattern, so a piece drawn for a place on the screen continues
            // the pattern of the picture around it.
            const int t = kBayer[(y + originY) & 3][(x + originX) & 3]; // 0..15: a sixteenth of a step
            // Adds less than one step, so a value moves up by one level at most. With step 8, a
            // value of 100 reaches 104 in the 8 of 16 cells where t is at least 8, which averages
            // out to the level between.
            auto up = [&](int shift, int step) {
                const int v = int((p >> shift) & 0xFF) + t * step / 16;
                return uint32_t(std::min(v, 255)) << shift;
            };
            p = (p & 0xFF000000) | up(16, 8) | up(8, 4) | up(0, 8);
        }
}

void Image::MakeOpaque() {
    // Sets alpha only, so clear pixels show whatever colour they store.
    for (uint32_t& p : fPixels)
        p |= 0xFF000000;
}

uint32_t Random::Next() {
    // xorshift32: the same numbers on every machine.
    fState ^= fState << 13;
    // A state of 0 would stay 0 through all three steps, so the seed must not be 0.
    fState ^= fState >> 17;
    fState ^= fState << 5;
    return fState;
}

int32_t Random::Range(int32_t lo, int32_t hi) {
    // Both ends are included: Range(8, 20) has 13 outcomes. hi must not be below lo.
    return lo + int32_t(Next() % uint32_t(hi - lo + 1));
}

double Random::Unit() {
    // Uses 24 bits and divides by the largest of them, so both 0 and 1 can occur.
    return (Next() & 0xFFFFFF) / double(0xFFFFFF);
}

} // namespace samplemedia

/*
 * Draws lines, figures, text and images straight into the memory of a target image, in one of five
 * pixel formats. A figure is reduced to spans of columns for a row: FillRows asks for the spans of
 * the visible rows, and FillSpan cuts them to the target and the clip region and writes the
 * pixels. StretchBlit does its own clipping and writes directly. Colours are turned into pixel
 * values when a drawing call runs, so palette, pen, brush and background must be set before it.
 * Boxes and spans leave out their right and bottom edges.
 */
#include "host/draw/raster.h"

#include "host/draw/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace host {

int32_t RasterBytesPerPixel(RasterFormat format) {
    switch (format) {
    case RasterFormat::Indexed8:
        return 1;
    case RasterFormat::Rgb565:
    case RasterFormat::Rgb555:
        return 2;
    case RasterFormat::Bgr24:
        return 3;
    case RasterFormat::Bgrx32:
        return 4;
    }
    return 4;
}

namespace {

// Figures farther out than this are cut to it, so that every product below stays in range.
constexpr int64_t kCoordLimit = int64_t(1) << 29;
// With both sides of a box within 2^29 of zero, its width and height stay within 2^30, and the
// product w * w * h * h in EllipseRow within 2^120, which fits a signed 128-bit integer.
int64_t Limit(int64_t v) {
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// The dash of a one-pixel dashed pen: 18 pixels drawn, 6 left.
constexpr uint32_t kDashOn = 18;
constexpr uint32_t kDashPeriod = 24;

// The pattern repeats every 8 pixels and is tied to the target's origin, not to the figure, so
// neighbouring fills line up. Masking with 7 also wraps negative values correctly. The forward
// diagonal passes (0,0) and (1,1), the backward one (7,0) and (6,1).
bool HatchBit(RasterHatch hatch, int64_t x, int64_t y) {
    const int64_t cx = x & 7, cy = y & 7;
    const bool horizontal = cy == 0, vertical = cx == 0;
    const bool forward = ((x - y) & 7) == 0, backward = ((x + y) & 7) == 7;
    switch (hatch) {
    case RasterHatch::Horizontal:
        return horizontal;
    case RasterHatch::Vertical:
        return vertical;
    case RasterHatch::ForwardDiagonal:
        return forward;
    case RasterHatch::BackwardDiagonal:
        return backward;
    case RasterHatch::Cross:
        return horizontal || vertical;
    case RasterHatch::DiagonalCross:
        return forward || backward;
    }
    return false;
}

uint32_t ReadPixel(const uint8_t* p, int32_t bytes) {
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return uint32_t(p[0] | p[1] << 8);
    case 3:
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
    default:
        // The fourth byte is made unsigned before the shift, because shifting a value of 128 or
        // more by 24 would reach the sign bit of an int.
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
    }
}

void WritePixel(uint8_t* p, int32_t bytes, uint32_t v) {
    p[0] = uint8_t(v);
    if (bytes > 1) {
        p[1] = uint8_t(v >> 8);
    }
    if (bytes > 2) {
        p[2] = uint8_t(v >> 16);
    }
    if (bytes > 3) {
        p[3] = uint8_t(v >> 24);
    }
}

// Widens a channel to 8 bits by repeating its high bits below, so that full intensity stays full:
// with 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. The mask lets callers pass a
// shifted pixel with other channels still above. It needs 4 to 8 bits, or a shift count turns
// negative.
uint8_t Expand(uint32_t v, int bits) {
    v &= (1u << bits) - 1;
    return uint8_t(v << (8 - bits) | v >> (2 * bits - 8));
}

// The colour of a pixel value of any format; an indexed format looks in palette (black without).
RasterColor ColorOfFormat(uint32_t p, RasterFormat format, const PaletteEntry* palette) {
    switch (format) {
    case RasterFormat::Indexed8: {
        if (!palette) {
            return 0;
        }
        const PaletteEntry& e = palette[p & 0xFF];
        return RasterRgb(e.red, e.green, e.blue);
    }
    case RasterFormat::Rgb565:
        return RasterRgb(Expand(p >> 11, 5), Expand(p >> 5, 6), Expand(p, 5));
    case RasterFormat::Rgb555:
        return RasterRgb(Expand(p >> 10, 5), Expand(p >> 5, 5), Expand(p, 5));
    // These pixels hold red in bits 16 to 23 while a RasterColor holds it in the low byte, so the
    // channels are swapped here; 0xFF8000 gives red 255, green 128, blue 0. The fourth byte is
    // ignored.
    case RasterFormat::Bgr24:
    case RasterFormat::Bgrx32:
        return RasterRgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
    }
    return 0;
}

// The pitch may be negative, for rows stored upwards, so its magnitude is compared with the row's
// length. Both are computed in 64 bits, where neither a large width nor the smallest pitch
// overflows.
bool UsableImage(const RasterImage& image) {
    if (!image.bits || image.width < 1 || image.height < 1) {
        return false;
    }
    const int64_t row = int64_t(image.width) * RasterBytesPerPixel(image.format);
    return std::abs(int64_t(image.pitch)) >= row;
}

// The bits pointer marks row 0 whichever sign the pitch has. The row is not checked here; callers
// bring it into range first.
uint8_t* RowOf(const RasterImage& image, int64_t y) {
    return static_cast<uint8_t*>(image.bits) + y * image.pitch;
}

// The largest m with m * m <= q.
uint64_t SquareRoot(unsigned __int128 q) {
    // A double holds 53 bits, so for larger q the estimate can be off by a little either way. The
    // two loops step it down and then up to the exact root.
    uint64_t m = uint64_t(std::sqrt(double(q)));
    while (m > 0 && (unsigned __int128)m * m > q) {
        --m;
    }
    while ((unsigned __int128)(m + 1) * (m + 1) <= q) {
        ++m;
    }
    return m;
}

// A half-open rectangle: right and bottom are the first column and row outside. Inset may turn a
// small box inside out, which Empty reports, so callers test it before using the result.
struct Box {
    int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    Box Inset(int64_t d) const { return {left + d, top + d, right - d, bottom - d}; }
};

// Accepts corners in either order and cuts them to the coordinate limit.
Box Normalized(int64_t l, int64_t t, int64_t r, int64_t b) {
    return {Limit(std::min(l, r)), Limit(std::min(t, b)), Limit(std::max(l, r)), Limit(std::max(t, b))};
}

struct RasterSpan64 {
    int64_t left = 0;
    int64_t right = 0;
    bool Empty() const { return left >= right; }
};

// Columns of row y inside the ellipse inscribed in the box, found exactly: with the pixel centres
// on whole numbers, doubled coordinates keep the centre whole and the shape symmetric.
RasterSpan64 EllipseRow(const Box& box, int64_t y) {
    if (box.Empty() || y < box.top || y >= box.bottom) {
        return {};
    }
    // For a box from 0 to 4 both ways, row 0 has y2 = -3 and q = 16 * (16 - 9) / 16 = 7, so m = 2.
    // Multiplying before the division keeps q exact.
    const __int128 w = box.right - box.left, h = box.bottom - box.top;
    const __int128 y2 = 2 * y - (box.top + box.bottom - 1);
    const unsigned __int128 q = (unsigned __int128)(w * w * (h * h - y2 * y2) / (h * h));
    int64_t m = int64_t(SquareRoot(q));
    // m must have the parity of w - 1, which is also that of twiceCentre, so that the halves below
    // come out whole. In the 4 by 4 box m drops from 2 to 1, and row 0 becomes (3 - 1) / 2 = 1 up
    // to (3 + 1) / 2 + 1 = 3, that is columns 1 and 2.
    if (((m ^ int64_t(w - 1)) & 1) != 0) {
        --m;
    }
    // With an even width, a root of 0 has just dropped to -1: the row misses both middle columns.
    if (m < 0) {
        return {};
    }
    const int64_t twiceCentre = box.left + box.right - 1;
    return {(twiceCentre - m) / 2, (twiceCentre + m) / 2 + 1};
}

// Spans that do not meet give left >= right, which Empty reports.
RasterSpan64 Intersect(RasterSpan64 a, RasterSpan64 b) {
    return {std::max(a.left, b.left), std::min(a.right, b.right)};
}
} // namespace

// What FillSpan writes, with both colours already converted to the target's pixel format. The back
// value counts just for a hatch with an opaque background; otherwise the gaps of a hatch keep what
// was there.
struct RasterContext::Paint {
    uint32_t fore = 0;
    bool hatched = false;
    RasterHatch hatch = RasterHatch::Horizontal;
    bool opaqueBack = false;
    uint32_t back = 0;
};

// An unusable image is not stored, which leaves the target at its default; the writing and reading
// methods ask HasPixels before they touch memory.
RasterContext::RasterContext(const RasterImage& target) {
    if (UsableImage(target)) {
        fTarget = target;
    }
}

void RasterContext::SetPalette(std::span<const PaletteEntry> entries) {
    // Clearing first turns the entries beyond a short palette black; surplus entries are dropped.
    fPalette = {};
    std::copy_n(entries.begin(), std::min<size_t>(entries.size(), fPalette.size()), fPalette.begin());
}

uint32_t RasterContext::PixelFor(RasterColor color) const {
    // An index colour goes unchanged to an indexed target, even where two entries share a colour.
    // For other targets it is looked up in the palette first.
    if (fTarget.format == RasterFormat::Indexed8 && IsRasterPaletteIndex(color)) {
        return color & 0xFF;
    }
    if (IsRasterPaletteIndex(color)) {
        const PaletteEntry& e = fPalette[color & 0xFF];
        color = RasterRgb(e.red, e.green, e.blue);
    }
    const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    switch (fTarget.format) {
    case RasterFormat::Indexed8: {
        // Searches for the entry with the smallest squared distance. The strict comparison lets
        // the lowest index win a tie.
        uint32_t best = 0, bestDistance = UINT32_MAX;
        for (uint32_t i = 0; i < fPalette.size(); ++i) {
            const int dr = int(fPalette[i].red) - int(r), dg = int(fPalette[i].green) - int(g),
                      db = int(fPalette[i].blue) - int(b);
            const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    }
    case RasterFormat::Rgb565:
        // The low bits of the channels are cut off, not rounded: red 255, green 128, blue 0 gives
        // 31 << 11 | 32 << 5 = 0xFC00.
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case RasterFormat::Rgb555:
        return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case RasterFormat::Bgr24:
    case RasterFormat::Bgrx32:
        return r << 16 | g << 8 | b;
    }
    return 0;
}

RasterColor RasterContext::ColorOf(uint32_t pixel) const {
    return ColorOfFormat(pixel, fTarget.format, fPalette.data());
}

void RasterContext::SetFont(std::shared_ptr<const Font> font) {
    fFont = std::move(font);
}

// Null removes the clip, so that drawing is bounded by the target alone.
void RasterContext::SetClipRegion(const RasterRegion* region) {
    if (region) {
        fClip = *region;
    } else {
        fClip.reset();
    }
}

SurfaceRect RasterContext::ClipBounds() const {
    // This is just the box around the visible area, used to shorten loops; a clip with gaps is
    // still applied span by span in FillSpan and StretchBlit. If region and target do not meet,
    // the result is inside out and the loops over it do not run.
    SurfaceRect r = Bounds();
    if (fClip) {
        const SurfaceRect c = fClip->Bounds();
        r = {std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
             std::min(r.bottom, c.bottom)};
    }
    return r;
}

RasterContext::Paint RasterContext::SolidPaint(RasterColor color) const {
    Paint p;
    p.fore = PixelFor(color);
    return p;
}

// No value means that there is nothing to paint, and callers then skip the fill. The background
// mode and colour matter for a hatched brush alone and are taken at this moment.
std::optional<RasterContext::Paint> RasterContext::BrushPaint(const RasterBrush& brush) const {
    if (brush.style == RasterBrushStyle::Hollow) {
        return std::nullopt;
    }
    Paint p = SolidPaint(brush.color);
    if (brush.style == RasterBrushStyle::Hatched) {
        p.hatched = true;
        p.hatch = brush.hatch;
        p.opaqueBack = fBackgroundMode == RasterBackgroundMode::Opaque;
        p.back = PixelFor(fBackgroundColor);
    }
    return p;
}

// Spans may reach far outside the target: the row is tested first and the columns are cut inside
// run, before an address is formed from them.
void RasterContext::FillSpan(int32_t y, int64_t left, int64_t right, const Paint& paint) {
    if (!HasPixels() || y < 0 || y >= fTarget.height) {
        return;
    }
    const int32_t bytes = RasterBytesPerPixel(fTarget.format);
    uint8_t* row = RowOf(fTarget, y);
    auto run = [&](int64_t a, int64_t b) {
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, fTarget.width);
        for (int64_t x = a; x < b; ++x) {
            uint32_t v = paint.fore;
            if (paint.hatched && !HatchBit(paint.hatch, x, y)) {
                if (!paint.opaqueBack) {
                    continue;
                }
                v = paint.back;
            }
            WritePixel(row + x * bytes, bytes, v);
        }
    };
    if (!fClip) {
        run(left, right);
        return;
    }
    // The span is drawn once for each piece of the clip in this row, cut to that piece. Hatches
    // stay aligned because x is the target's column, not an offset in the piece.
    for (const RasterSpan& s : fClip->RowSpans(y)) {
        run(std::max<int64_t>(left, s.left), std::min<int64_t>(right, s.right));
    }
}

void RasterContext::PutPixel(int64_t x, int64_t y, const Paint& paint) {
    // The row is tested in 64 bits before the cast, which could otherwise wrap a distant row onto
    // a visible one.
    if (y >= 0 && y < fTarget.height) {
        FillSpan(int32_t(y), x, x + 1, paint);
    }
}

// Calls spanOfRow for the rows that lie in both the range and the clip's bounds, so a huge figure
// costs no more than its visible rows. The callback returns a container of spans, and empty ones
// in it are allowed.
void RasterContext::FillRows(int64_t top, int64_t bottom, const auto& spanOfRow, const Paint& paint) {
    const SurfaceRect clip = ClipBounds();
    for (int64_t y = std::max<int64_t>(top, clip.top); y < std::min<int64_t>(bottom, clip.bottom); ++y) {
        for (RasterSpan64 s : spanOfRow(y)) {
            if (!s.Empty()) {
                FillSpan(int32_t(y), s.left, s.right, paint);
            }
        }
    }
}

// Tells whether this step of a line is painted and sets the paint for it. Of 24 steps, 0 to 17
// take the pen's colour; 18 to 23 are left alone, or painted in the background colour when the
// background is opaque. Pens wider than one pixel are drawn solid whatever their style.
bool RasterContext::DashOn(uint32_t step, Paint& paint) const {
    paint = SolidPaint(fPen.color);
    if (fPen.style != RasterPenStyle::Dash || PenWidth() > 1 || step % kDashPeriod < kDashOn) {
        return true;
    }
    if (fBackgroundMode != RasterBackgroundMode::Opaque) {
        return false;
    }
    paint = SolidPaint(fBackgroundColor);
    return true;
}

// One-pixel line without its end point. Each pixel's place is computed on its own (the minor
// coordinate rounded from the exact slope), so the loop runs over the visible columns only.
void RasterContext::ThinLine(RasterPoint from, RasterPoint to, uint32_t& dashStep) {
    const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t steps = std::abs(major);
    if (steps == 0) {
        return;
    }
    // From here a is the coordinate that moves by one at each step and b the one that follows the
    // slope; they are swapped back when the pixel is put.
    const int64_t a0 = xMajor ? from.x : from.y, b0 = xMajor ? from.y : from.x;
    const int64_t sa = major > 0 ? 1 : -1, sb = minor >= 0 ? 1 : -1;
    const SurfaceRect clip = ClipBounds();
    const int64_t lo = xMajor ? clip.left : clip.top, hi = xMajor ? clip.right : clip.bottom;
    // Steps i with a0 + i * sa inside [lo, hi).
    int64_t first = 0, last = steps;
    if (sa > 0) {
        first = std::max<int64_t>(first, lo - a0);
        last = std::min<int64_t>(last, hi - a0);
    } else {
        // Going down, a0 - i must be at most hi - 1 and at least lo. From a0 = 10 with columns 0
        // to 7 visible, the first step is 3, which is column 7.
        first = std::max<int64_t>(first, a0 - (hi - 1));
        last = std::min<int64_t>(last, a0 - lo + 1);
    }
    Paint paint;
    for (int64_t i = first; i < last; ++i) {
        // Halves round toward the start, as the system's lines step.
        const __int128 num = (__int128)2 * i * std::abs(minor) + steps - 1;
        // For a line from (0,0) to (4,2), steps 1, 2 and 3 give 7 / 8 = 0, 11 / 8 = 1 and 15 / 8 =
        // 1: the exact half at step 1 stays on the start's side. The product can pass 64 bits for
        // distant points, hence the wide type.
        const int64_t b = b0 + sb * int64_t(num / (2 * steps));
        const int64_t a = a0 + sa * i;
        // The step is counted from the line's true start, so clipping does not shift the dashes.
        if (DashOn(uint32_t(dashStep + i), paint)) {
            PutPixel(xMajor ? a : b, xMajor ? b : a, paint);
        }
    }
    // Advances by the whole length, hidden steps included, so the next segment of the outline
    // continues the pattern.
    dashStep += uint32_t(steps);
}

// A wide pen's stroke: the band of the pen's width along the segment, with round ends.
void RasterContext::WideSegment(RasterPoint from, RasterPoint to, const Paint& paint) {
    const int64_t w = PenWidth(), half = w / 2;
    auto disc = [&](RasterPoint c) {
        // The box is exactly w pixels wide: a width of 3 covers c - 1 to c + 1, and a width of 4
        // covers c - 2 to c + 1.
        const Box box = Normalized(c.x - half, c.y - half, c.x - half + w, c.y - half + w);
        FillRows(
            box.top, box.bottom, [&](int64_t y) { return std::array{EllipseRow(box, y)}; }, paint);
    };
    disc(from);
    // A segment without length is a single dot, and it has no direction for the band below.
    if (from == to) {
        return;
    }
    disc(to);
    const double x0 = double(Limit(from.x)), y0 = double(Limit(from.y));
    const double x1 = double(Limit(to.x)), y1 = double(Limit(to.y));
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Far ends cut to the same point leave no direction: a degenerate segment draws no band.
    if (!(length > 0)) {
        return;
    }
    // The segment's normal, scaled to half the pen's width. For a horizontal segment and a width
    // of 4 it is (0, 2), so the band fills rows y - 2 to y + 1, the same rows as the discs at its
    // ends.
    const double nx = -(y1 - y0) / length * double(w) / 2, ny = (x1 - x0) / length * double(w) / 2;
    const std::array<std::array<double, 2>, 4> quad{
        {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}};
    const uint32_t count = 4;
    FillPolygonRows(quad, std::span(&count, 1), RasterFillRule::Winding, paint);
}

void RasterContext::Outline(std::span<const RasterPoint> points, bool closed) {
    if (fPen.style == RasterPenStyle::None || points.empty()) {
        return;
    }
    // The subtraction relies on the test for no points above. A closed figure has one more
    // segment, back to the first point by way of the modulo.
    const size_t segments = closed ? points.size() : points.size() - 1;
    uint32_t dashStep = 0;
    const Paint pen = SolidPaint(fPen.color);
    for (size_t i = 0; i < segments; ++i) {
        const RasterPoint a = points[i], b = points[(i + 1) % points.size()];
        if (PenWidth() > 1) {
            WideSegment(a, b, pen);
        } else {
            // ThinLine leaves out its end point, which the next segment paints as its start, so
            // joints are painted once. An open line therefore ends one pixel short of its last
            // point.
            ThinLine(a, b, dashStep);
        }
    }
}

void RasterContext::LineTo(int32_t x, int32_t y) {
    const std::array<RasterPoint, 2> line{fPosition, RasterPoint{x, y}};
    Outline(line, false);
    // The position moves even when the pen draws nothing. A following LineTo starts on the pixel
    // left out here, with its dashes counted from zero again.
    fPosition = {x, y};
}

void RasterContext::Polyline(std::span<const RasterPoint> points) {
    Outline(points, false);
}

// Fills the pixels whose centres lie inside the polygons, left and top edges in, right and bottom
// edges out, so that figures sharing an edge never both paint it.
void RasterContext::FillPolygonRows(std::span<const std::array<double, 2>> points,
                                    std::span<const uint32_t> counts, RasterFillRule rule,
                                    const Paint& paint) {
    // Edges are stored with y0 < y1, and direction remembers which way the polygon ran, which the
    // winding rule needs.
    struct Edge {
        double x0, y0, x1, y1;
        int direction;
    };
    std::vector<Edge> edges;
    double top = INFINITY, bottom = -INFINITY;
    size_t start = 0;
    for (uint32_t count : counts) {
        // A count larger than the points left ends the list; polygons before it are still filled.
        // Since start stays within the points, the subtraction cannot wrap.
        if (count > points.size() - start) {
            break;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const auto& a = points[start + i];
            const auto& b = points[start + (i + 1) % count];
            // A point that is not a number of pixels (an infinity, NaN) makes no edge.
            if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) ||
                !std::isfinite(b[1])) {
                continue;
            }
            top = std::min(top, a[1]);
            bottom = std::max(bottom, a[1]);
            // A horizontal edge crosses no row, and its zero height would be a divisor below.
            if (a[1] != b[1]) {
                edges.push_back(a[1] < b[1] ? Edge{a[0], a[1], b[0], b[1], 1}
                                            : Edge{b[0], b[1], a[0], a[1], -1});
            }
        }
        start += count;
    }
    if (edges.empty()) {
        return;
    }
    std::vector<std::pair<double, int>> crossings;
    auto spansOfRow = [&](int64_t y) {
        const double yc = double(y);
        crossings.clear();
        for (const Edge& e : edges) {
            // The lower end belongs to the edge and the upper one does not, so a corner where one
            // edge hands over to the next counts as one crossing instead of two.
            if (e.y0 <= yc && yc < e.y1) {
                crossings.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.direction});
            }
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<RasterSpan64> spans;
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // The winding rule adds up directions, the other rule just counts crossings and looks
            // at the parity. A square inside another drawn the same way reaches 2: filled by
            // winding, a hole by parity.
            winding += rule == RasterFillRule::Winding ? crossings[i].second : 1;
            const bool inside = rule == RasterFillRule::Winding ? winding != 0 : (winding & 1) != 0;
            if (inside) {
                // Rounding both ends up takes the columns from the left crossing up to but not
                // including the right one: 1.5 to 4.0 gives columns 2 and 3, and a neighbour
                // starting at 4.0 begins with column 4.
                spans.push_back(
                    {int64_t(std::ceil(crossings[i].first)), int64_t(std::ceil(crossings[i + 1].first))});
            }
        }
        return spans;
    };
    FillRows(int64_t(std::ceil(top)), int64_t(std::ceil(bottom)), spansOfRow, paint);
}

void RasterContext::PolyPolygon(std::span<const RasterPoint> points, std::span<const uint32_t> counts) {
    std::vector<std::array<double, 2>> corners;
    corners.reserve(points.size());
    for (RasterPoint p : points) {
        corners.push_back({double(Limit(p.x)), double(Limit(p.y))});
    }
    // The polygons are filled together, so the fill rule sees where they overlap, and before the
    // outlines, which must end up on top.
    if (std::optional<Paint> brush = BrushPaint(fBrush)) {
        FillPolygonRows(corners, counts, fFillRule, *brush);
    }
    size_t start = 0;
    for (uint32_t count : counts) {
        // Stops at the same count as the fill does, so both treat a short point list alike.
        if (count > points.size() - start) {
            break;
        }
        Outline(points.subspan(start, count), true);
        start += count;
    }
}

void RasterContext::Polygon(std::span<const RasterPoint> points) {
    const uint32_t count = uint32_t(std::min<size_t>(points.size(), UINT32_MAX));
    PolyPolygon(points, std::span(&count, 1));
}

// The box of a closed figure's outline: a wide pen is centred on the figure's edge unless it is
// an inside-frame pen, which keeps within the box.
static Box OutlineBox(const Box& box, int64_t width, bool insideFrame) {
    if (insideFrame || width <= 1) {
        return box;
    }
    const int64_t half = width / 2;
    // Centres the pen on the first and last pixel of the box. For columns 10 to 19 and a width of
    // 3 the result runs from 9 to 20: the left band is 9 to 11, around 10, and the right band 18
    // to 20, around 19.
    return {box.left - half, box.top - half, box.right - half + width - 1, box.bottom - half + width - 1};
}

void RasterContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Box box = Normalized(left, top, right, bottom);
    const std::optional<Paint> brush = BrushPaint(fBrush);
    auto fill = [&](const Box& b, const Paint& paint) {
        FillRows(
            b.top, b.bottom,
            [&](int64_t) {
                return std::array{RasterSpan64{b.left, b.right}};
            },
            paint);
    };
    if (fPen.style == RasterPenStyle::None) {
        // Without a pen the filled area is one pixel smaller on the right and at the bottom.
        if (brush) {
            fill({box.left, box.top, box.right - 1, box.bottom - 1}, *brush);
        }
        return;
    }
    const Box outer = OutlineBox(box, PenWidth(), fPen.insideFrame);
    // The brush fills just what the pen's band leaves, so the two do not overlap. A pen as thick
    // as the figure leaves nothing, and the band covers the whole box.
    const Box inner = outer.Inset(PenWidth());
    if (brush && !inner.Empty()) {
        fill(inner, *brush);
    }
    // Dashes must run on around the corners, so this case goes through Outline. The corners are
    // the last pixels inside the box, hence the - 1. A box too thin to have an inside falls
    // through and is drawn solid.
    if (fPen.style == RasterPenStyle::Dash && PenWidth() == 1 && !inner.Empty()) {
        const std::array<RasterPoint, 4> corners{{{int32_t(outer.left), int32_t(outer.top)},
                                                  {int32_t(outer.right - 1), int32_t(outer.top)},
                                                  {int32_t(outer.right - 1), int32_t(outer.bottom - 1)},
                                                  {int32_t(outer.left), int32_t(outer.bottom - 1)}}};
        Outline(corners, true);
        return;
    }
    const Paint pen = SolidPaint(fPen.color);
    FillRows(
        outer.top, outer.bottom,
        [&](int64_t y) {
            // Rows above and below the inside belong wholly to the pen, the others at their two
            // ends. Both returns hold two spans because a lambda must have one return type.
            if (inner.Empty() || y < inner.top || y >= inner.bottom) {
                return std::array{RasterSpan64{outer.left, outer.right}, RasterSpan64{}};
            }
            return std::array{RasterSpan64{outer.left, inner.left}, RasterSpan64{inner.right, outer.right}};
        },
        pen);
}

void RasterContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Box box = Normalized(left, top, right, bottom);
    const std::optional<Paint> brush = BrushPaint(fBrush);
    if (fPen.style == RasterPenStyle::None) {
        if (brush) {
            const Box smaller{box.left, box.top, box.right - 1, box.bottom - 1};
            FillRows(
                smaller.top, smaller.bottom, [&](int64_t y) { return std::array{EllipseRow(smaller, y)}; },
                *brush);
        }
        return;
    }
    const int64_t width = PenWidth();
    const Box outer = OutlineBox(box, width, fPen.insideFrame);
    // A one-pixel outline is the ring of pixels with a neighbour outside; a wide one is the outer
    // ellipse less the ellipse of the box moved in by the pen's width.
    auto interior = [&](int64_t y) {
        if (width > 1) {
            return EllipseRow(outer.Inset(width), y);
        }
        // A pixel is inside if its neighbours left, right, above and below are in the ellipse. In
        // the 4 by 4 case row 1 spans columns 0 to 3 and row 0 columns 1 to 2, so columns 1 and 2
        // are inside and 0 and 3 form the ring. In the top and bottom rows a missing neighbour row
        // empties the result.
        const RasterSpan64 s = EllipseRow(outer, y);
        return Intersect(Intersect({s.left + 1, s.right - 1}, EllipseRow(outer, y - 1)),
                         EllipseRow(outer, y + 1));
    };
    if (brush) {
        FillRows(
            outer.top, outer.bottom, [&](int64_t y) { return std::array{interior(y)}; }, *brush);
    }
    auto ring = [&](int64_t y) {
        const RasterSpan64 s = EllipseRow(outer, y), in = interior(y);
        // An empty interior has no meaningful ends, so the whole row goes to the pen and its left
        // and right are not used.
        if (in.Empty()) {
            return std::array{s, RasterSpan64{}};
        }
        return std::array{RasterSpan64{s.left, in.left}, RasterSpan64{in.right, s.right}};
    };
    if (fPen.style != RasterPenStyle::Dash || width > 1) {
        FillRows(outer.top, outer.bottom, ring, SolidPaint(fPen.color));
        return;
    }
    // Dashes by the angle around the centre, spread over the ellipse's approximate perimeter.
    const double cx = double(outer.left + outer.right - 1) / 2, cy = double(outer.top + outer.bottom - 1) / 2;
    // A radius of at least 1 keeps the divisions below defined for very flat ellipses.
    const double rx = std::max(1.0, double(outer.right - outer.left) / 2);
    const double ry = std::max(1.0, double(outer.bottom - outer.top) / 2);
    // For a circle of radius 10 this gives pi * (60 - 40), about 62.8 steps, as a circle should.
    const double perimeter = M_PI * (3 * (rx + ry) - std::sqrt((3 * rx + ry) * (rx + 3 * ry)));
    const SurfaceRect clip = ClipBounds();
    Paint paint;
    for (int64_t y = std::max<int64_t>(outer.top, clip.top); y < std::min<int64_t>(outer.bottom, clip.bottom);
         ++y) {
        for (RasterSpan64 s : ring(y)) {
            for (int64_t x = std::max<int64_t>(s.left, clip.left); x < std::min<int64_t>(s.right, clip.right);
                 ++x) {
                // Dividing by the radii turns the ellipse into a circle, so the angle runs evenly
                // around a flat one too. It starts at the right end and grows toward larger y;
                // negative results are moved up into 0 to 2 pi, so that the step is not negative.
                double angle = std::atan2((double(y) - cy) / ry, (double(x) - cx) / rx);
                if (angle < 0) {
                    angle += 2 * M_PI;
                }
                if (DashOn(uint32_t(angle / (2 * M_PI) * perimeter), paint)) {
                    PutPixel(x, y, paint);
                }
            }
        }
    }
}

// Uses the brush it is given, not the current one, and draws no outline, so the rectangle is
// filled up to its edges.
void RasterContext::FillRect(const SurfaceRect& rect, const RasterBrush& brush) {
    if (std::optional<Paint> paint = BrushPaint(brush)) {
        const Box b = Normalized(rect.left, rect.top, rect.right, rect.bottom);
        FillRows(
            b.top, b.bottom,
            [&](int64_t) {
                return std::array{RasterSpan64{b.left, b.right}};
            },
            *paint);
    }
}

void RasterContext::FillRegion(const RasterRegion& region, const RasterBrush& brush) {
    if (std::optional<Paint> paint = BrushPaint(brush)) {
        // The region's rows serve as the shape; the context's own clip is still applied on top in
        // FillSpan.
        const SurfaceRect b = region.Bounds();
        FillRows(
            b.top, b.bottom,
            [&](int64_t y) {
                std::vector<RasterSpan64> spans;
                for (const RasterSpan& s : region.RowSpans(int32_t(y))) {
                    spans.push_back({s.left, s.right});
                }
                return spans;
            },
            *paint);
    }
}

void RasterContext::SetPixel(int32_t x, int32_t y, RasterColor color) {
    PutPixel(x, y, SolidPaint(color));
}

std::optional<uint32_t> RasterContext::GetPixel(int32_t x, int32_t y) const {
    // Reading ignores the clip. The result is the raw pixel value in the target's format, which
    // ColorOf can turn into a colour.
    if (!HasPixels() || x < 0 || y < 0 || x >= fTarget.width || y >= fTarget.height) {
        return std::nullopt;
    }
    const int32_t bytes = RasterBytesPerPixel(fTarget.format);
    return ReadPixel(RowOf(fTarget, y) + int64_t(x) * bytes, bytes);
}

RasterTextExtent RasterContext::MeasureText(std::string_view text) const {
    return fFont ? fFont->Measure(text) : RasterTextExtent{};
}

bool RasterContext::TextOut(int32_t x, int32_t y, std::string_view text) {
    if (!fFont) {
        return false;
    }
    const RasterTextExtent extent = fFont->Measure(text);
    // The background box comes from the measured extent, not from the mask, and is painted first
    // so that the ink lies over it.
    if (fBackgroundMode == RasterBackgroundMode::Opaque) {
        const Paint back = SolidPaint(fBackgroundColor);
        FillRows(
            y, int64_t(y) + extent.height,
            [&](int64_t) {
                return std::array{RasterSpan64{x, int64_t(x) + extent.width}};
            },
            back);
    }
    const TextMask mask = fFont->Render(text);
    const Paint ink = SolidPaint(fTextColor);
    const SurfaceRect clip = ClipBounds();
    for (int32_t row = 0; row < mask.height; ++row) {
        // The mask has its own offset from the text's position, so letters may reach outside the
        // background box.
        const int64_t py = int64_t(y) + mask.top + row;
        if (py < clip.top || py >= clip.bottom) {
            continue;
        }
        const uint8_t* bits = mask.bits.data() + size_t(row) * size_t(mask.width);
        for (int32_t col = 0; col < mask.width;) {
            if (!bits[col]) {
                ++col;
                continue;
            }
            // Gathers neighbouring ink pixels into one span, so that the clip is looked up once
            // for the run instead of once for every pixel.
            const int32_t runStart = col;
            while (col < mask.width && bits[col]) {
                ++col;
            }
            const int64_t px = int64_t(x) + mask.left;
            FillSpan(int32_t(py), px + runStart, px + col, ink);
        }
    }
    return true;
}

void RasterContext::StretchBlit(const SurfaceRect& dest, const RasterImage& source, const SurfaceRect& from,
                                bool mirrorX, bool mirrorY) {
    // Sizes that are zero or negative draw nothing; mirroring is asked for with the flags, not by
    // swapping edges.
    const int64_t dw = int64_t(dest.right) - dest.left, dh = int64_t(dest.bottom) - dest.top;
    const int64_t sw = int64_t(from.right) - from.left, sh = int64_t(from.bottom) - from.top;
    if (!HasPixels() || !UsableImage(source) || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
        return;
    }
    const int32_t srcBytes = RasterBytesPerPixel(source.format),
                  dstBytes = RasterBytesPerPixel(fTarget.format);
    // Pixel values can be copied unchanged if the formats match and, for indexed images, the
    // palettes are equal or the source has none. The comparison reads as many entries as fPalette
    // holds, so a source palette must be that long.
    const bool raw = source.format == fTarget.format &&
                     (source.format != RasterFormat::Indexed8 || !source.palette ||
                      std::memcmp(source.palette, fPalette.data(), sizeof(fPalette)) == 0);
    const SurfaceRect clip = ClipBounds();
    // Remembers the last conversion, since a search through the palette for each pixel would be
    // slow and neighbours often share a colour. The pair starts out matching: colour 0 with its
    // own pixel value.
    RasterColor lastColour = 0;
    uint32_t lastPixel = PixelFor(0);
    for (int64_t y = std::max<int64_t>(dest.top, clip.top); y < std::min<int64_t>(dest.bottom, clip.bottom);
         ++y) {
        // Samples at the centre of the target pixel: 4 rows shrunk to 2 take rows 1 and 3, and 2
        // rows stretched to 4 take 0, 0, 1, 1.
        int64_t sy = ((y - dest.top) * 2 + 1) * sh / (2 * dh);
        sy = from.top + (mirrorY ? sh - 1 - sy : sy);
        // Parts of the source rectangle outside the image leave the target as it was.
        if (sy < 0 || sy >= source.height) {
            continue;
        }
        const uint8_t* srcRow = RowOf(source, sy);
        uint8_t* dstRow = RowOf(fTarget, y);
        const std::span<const RasterSpan> spans =
            fClip ? fClip->RowSpans(int32_t(y)) : std::span<const RasterSpan>();
        // Without a clip region one span over the whole width stands in, so both cases share the
        // loop.
        const RasterSpan whole{clip.left, clip.right};
        for (const RasterSpan& s : fClip ? spans : std::span<const RasterSpan>(&whole, 1)) {
            // These pixels do not pass through FillSpan, so the columns are cut here to the
            // destination, the clip and the target.
            const int64_t x0 = std::max<int64_t>({dest.left, s.left, 0});
            const int64_t x1 = std::min<int64_t>({dest.right, s.right, fTarget.width});
            for (int64_t x = x0; x < x1; ++x) {
                int64_t sx = ((x - dest.left) * 2 + 1) * sw / (2 * dw);
                sx = from.left + (mirrorX ? sw - 1 - sx : sx);
                if (sx < 0 || sx >= source.width) {
                    continue;
                }
                uint32_t v = ReadPixel(srcRow + sx * srcBytes, srcBytes);
                if (!raw) {
                    const RasterColor c = ColorOfFormat(v, source.format, source.palette);
                    if (c != lastColour) {
                        lastColour = c;
                        lastPixel = PixelFor(c);
                    }
                    v = lastPixel;
                }
                WritePixel(dstRow + x * dstBytes, dstBytes, v);
            }
        }
    }
}

void RasterContext::Blit(int32_t dx, int32_t dy, const RasterImage& source, int32_t sx, int32_t sy, int32_t w,
                         int32_t h) {
    // The far edge is computed in 64 bits and cut to the range of int32_t, where a plain sum could
    // overflow.
    auto end = [](int32_t at, int32_t size) {
        return int32_t(std::clamp<int64_t>(int64_t(at) + size, INT32_MIN, INT32_MAX));
    };
    // With equal sizes the sampling gives (2 * d + 1) / 2 = d, so pixels are copied one to one.
    StretchBlit({dx, dy, end(dx, w), end(dy, h)}, source, {sx, sy, end(sx, w), end(sy, h)});
}

} // namespace host

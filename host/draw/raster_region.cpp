/*
 * Holds a pixel set as bands of rows that share one sorted list of column spans, and does set
 * arithmetic on it. Combine cuts both operands at each band edge, so neither changes within a
 * slice, and CombineRow does the same cutting along x. Slices and spans that touch and match are
 * joined again, so equal pixel sets get equal bands and the defaulted operator== can compare them.
 * Row queries look the band up by binary search, which needs the bands sorted and apart.
 */
#include "host/draw/raster_region.h"

#include <algorithm>

namespace host {
namespace {

bool Keep(bool inA, bool inB, RasterRegion::Op op) {
    switch (op) {
    case RasterRegion::Op::And:
        return inA && inB;
    case RasterRegion::Op::Or:
        return inA || inB;
    case RasterRegion::Op::Xor:
        return inA != inB;
    case RasterRegion::Op::Diff:
        return inA && !inB;
    case RasterRegion::Op::Copy:
        return inA;
    }
    return false;
}

// Needs spans sorted left to right: one that starts beyond x ends the search. With 0-2 and 4-6, x
// = 2 is past the first and before the second, so it is outside.
bool Inside(std::span<const RasterSpan> spans, int32_t x) {
    for (const RasterSpan& s : spans) {
        if (x < s.left) {
            return false;
        }
        if (x < s.right) {
            return true;
        }
    }
    return false;
}

// Combines two rows of sorted, apart spans by walking their edges once.
std::vector<RasterSpan> CombineRow(std::span<const RasterSpan> a, std::span<const RasterSpan> b,
                                   RasterRegion::Op op) {
    std::vector<int32_t> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (const RasterSpan& s : a) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    for (const RasterSpan& s : b) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<RasterSpan> out;
    // Neither row changes between two neighbouring edges, so the left edge decides the whole
    // piece. For 0-4 and 2-6 the pieces are 0-2, 2-4 and 4-6: Xor keeps the outer two, Or keeps
    // all three and joins them to 0-6.
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        if (!Keep(Inside(a, edges[i]), Inside(b, edges[i]), op)) {
            continue;
        }
        if (!out.empty() && out.back().right == edges[i]) {
            out.back().right = edges[i + 1];
        } else {
            out.push_back({edges[i], edges[i + 1]});
        }
    }
    return out;
}

} // namespace

RasterRegion::RasterRegion(const SurfaceRect& r) {
    if (r.left < r.right && r.top < r.bottom) {
        fBands.push_back({r.top, r.bottom, {{r.left, r.right}}});
    }
}

const RasterRegion::Band* RasterRegion::FindBand(int32_t y) const {
    // The first band ending below y is the only candidate; the test of its top rejects a y in a
    // gap or above the region.
    auto it = std::upper_bound(fBands.begin(), fBands.end(), y,
                               [](int32_t v, const Band& b) { return v < b.bottom; });
    return it != fBands.end() && it->top <= y ? &*it : nullptr;
}

RasterRegion RasterRegion::Combine(const RasterRegion& a, const RasterRegion& b, Op op) {
    if (op == Op::Copy) {
        return a;
    }
    std::vector<int32_t> ys;
    for (const RasterRegion* r : {&a, &b}) {
        for (const Band& band : r->fBands) {
            ys.push_back(band.top);
            ys.push_back(band.bottom);
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    RasterRegion out;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        std::vector<RasterSpan> spans = CombineRow(a.RowSpans(ys[i]), b.RowSpans(ys[i]), op);
        if (spans.empty()) {
            continue;
        }
        // The bottom must meet this slice as well, or equal bands would be joined across an empty
        // slice.
        if (!out.fBands.empty() && out.fBands.back().bottom == ys[i] && out.fBands.back().spans == spans) {
            out.fBands.back().bottom = ys[i + 1];
        } else {
            out.fBands.push_back({ys[i], ys[i + 1], std::move(spans)});
        }
    }
    return out;
}

SurfaceRect RasterRegion::Bounds() const {
    if (fBands.empty()) {
        return {};
    }
    // The constructor and Combine store no band without spans, so front() and back() are valid
    // here.
    SurfaceRect r{fBands.front().spans.front().left, fBands.front().top, fBands.front().spans.back().right,
                  fBands.back().bottom};
    for (const Band& b : fBands) {
        r.left = std::min(r.left, b.spans.front().left);
        r.right = std::max(r.right, b.spans.back().right);
    }
    return r;
}

bool RasterRegion::Contains(int32_t x, int32_t y) const {
    return Inside(RowSpans(y), x);
}

// The result points into the band's own storage, so it must not outlive the region or a change to
// it.
std::span<const RasterSpan> RasterRegion::RowSpans(int32_t y) const {
    const Band* b = FindBand(y);
    return b ? std::span<const RasterSpan>(b->spans) : std::span<const RasterSpan>();
}

std::vector<SurfaceRect> RasterRegion::Rects() const {
    std::vector<SurfaceRect> out;
    for (const Band& b : fBands) {
        for (const RasterSpan& s : b.spans) {
            out.push_back({s.left, b.top, s.right, b.bottom});
        }
    }
    return out;
}

} // namespace host

// Regions of the raster context: sets of pixels kept as horizontal bands of disjoint spans, made
// from rectangles and combined as GDI regions are (and, or, xor, difference). They clip drawing
// and are painted with a brush.
#pragma once

#include "host/surface.h"

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// Columns left to right - 1 of one row.
struct RasterSpan {
    int32_t left = 0;
    int32_t right = 0;
    bool operator==(const RasterSpan&) const = default;
};

class RasterRegion {
public:
    enum class Op { And, Or, Xor, Diff, Copy };

    RasterRegion() = default; // empty
    // The pixels of the rectangle (right and bottom exclusive); an inverted one is empty.
    explicit RasterRegion(const SurfaceRect& rect);
    RasterRegion(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : RasterRegion(SurfaceRect{left, top, right, bottom}) {}

    // a op b; Copy answers a.
    static RasterRegion Combine(const RasterRegion& a, const RasterRegion& b, Op op);

    bool IsEmpty() const { return fBands.empty(); }
    // The smallest rectangle holding every pixel; all zero when empty.
    SurfaceRect Bounds() const;
    bool Contains(int32_t x, int32_t y) const;
    // The spans of row y, left to right; empty when no pixel of the row belongs.
    std::span<const RasterSpan> RowSpans(int32_t y) const;
    // The region as rectangles, top to bottom and left to right within a band.
    std::vector<SurfaceRect> Rects() const;

    bool operator==(const RasterRegion&) const = default;

private:
    struct Band {
        int32_t top = 0;
        int32_t bottom = 0;
        std::vector<RasterSpan> spans;
        bool operator==(const Band&) const = default;
    };
    const Band* FindBand(int32_t y) const;
    std::vector<Band> fBands; // top to bottom, apart, no two touching with equal spans
};

} // namespace host

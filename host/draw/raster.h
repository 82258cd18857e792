// The raster context: what the graphics device interface did for a memory device context, drawn
// by our own code on a caller's pixels. Drawing is aliased and exact (no smoothing: a canvas
// cleared to the key colour must keep hard edges), with GDI's conventions: a line leaves out its
// end point, rectangles and ellipses cover their box less the right column and bottom row, hatch
// patterns are 8 by 8 and aligned to the target's origin, and the background mode decides
// whether dash gaps, hatch gaps and text cells are painted in the background colour.
#pragma once

#include "host/draw/raster_region.h"
#include "host/screen_palette.h"
#include "host/surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace host {

class Font;

enum class RasterFormat { Indexed8, Rgb565, Rgb555, Bgr24, Bgrx32 };
int32_t RasterBytesPerPixel(RasterFormat format);

// A colour as GDI carried it: 0x00BBGGRR, or 0x01000000 plus an index into the palette.
using RasterColor = uint32_t;
constexpr RasterColor RasterRgb(uint8_t r, uint8_t g, uint8_t b) {
    return RasterColor(r) | RasterColor(g) << 8 | RasterColor(b) << 16;
}
constexpr RasterColor RasterPaletteIndex(uint8_t index) {
    return 0x01000000u | index;
}
constexpr bool IsRasterPaletteIndex(RasterColor c) {
    return (c & 0xFF000000u) == 0x01000000u;
}

struct RasterPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const RasterPoint&) const = default;
};

enum class RasterPenStyle { Solid, Dash, None };
// A pen wider than one pixel is always solid, as the system drew wide dashed pens. An inside-frame
// pen keeps rectangles and ellipses within their box by moving the outline inward.
struct RasterPen {
    RasterPenStyle style = RasterPenStyle::Solid;
    int32_t width = 1; // 0 and below draw as 1
    RasterColor color = RasterRgb(0, 0, 0);
    bool insideFrame = false;
};

// In the system's own order, the order metafiles store.
enum class RasterHatch { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };
enum class RasterBrushStyle { Solid, Hatched, Hollow };
struct RasterBrush {
    RasterBrushStyle style = RasterBrushStyle::Solid;
    RasterColor color = RasterRgb(255, 255, 255);
    RasterHatch hatch = RasterHatch::Horizontal;
};

enum class RasterBackgroundMode { Transparent, Opaque };
enum class RasterFillRule { Alternate, Winding };

// Pixels in memory, not owned: the target of a context or the source of a copy. An indexed
// source names its 256 colours.
struct RasterImage {
    void* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // bytes from one row to the next; negative for bottom-up memory
    RasterFormat format = RasterFormat::Bgrx32;
    const PaletteEntry* palette = nullptr;
};

// A text's cell as the context measures it: width of the advances, font height, ascent, descent.
struct RasterTextExtent {
    int32_t width = 0;
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
};

class RasterContext {
public:
    // No pixels: every drawing does nothing.
    RasterContext() = default;
    // Draws on target; it must stay valid while the context draws. A target that cannot be
    // drawn (null bits, a size below 1, a pitch shorter than a row) leaves the context without pixels.
    explicit RasterContext(const RasterImage& target);

    bool HasPixels() const { return fTarget.bits != nullptr; }
    const RasterImage& Target() const { return fTarget; }
    SurfaceRect Bounds() const { return {0, 0, fTarget.width, fTarget.height}; }

    // The colours behind palette-index colours, and the colours an indexed target can show.
    void SetPalette(std::span<const PaletteEntry> entries);
    // The target's pixel value for a colour; an indexed target takes the nearest palette entry.
    uint32_t PixelFor(RasterColor color) const;
    // The colour a pixel value of the target shows (bits above the format's size are ignored).
    RasterColor ColorOf(uint32_t pixel) const;

    // The drawing state, as a fresh device context has it: black one-pixel solid pen, white solid
    // brush, black text on an opaque white background, alternate fill, no font, no clip.
    void SetPen(const RasterPen& pen) { fPen = pen; }
    const RasterPen& Pen() const { return fPen; }
    void SetBrush(const RasterBrush& brush) { fBrush = brush; }
    const RasterBrush& Brush() const { return fBrush; }
    void SetTextColor(RasterColor c) { fTextColor = c; }
    RasterColor TextColor() const { return fTextColor; }
    void SetBackgroundMode(RasterBackgroundMode m) { fBackgroundMode = m; }
    RasterBackgroundMode BackgroundMode() const { return fBackgroundMode; }
    void SetBackgroundColor(RasterColor c) { fBackgroundColor = c; }
    RasterColor BackgroundColor() const { return fBackgroundColor; }
    void SetFillRule(RasterFillRule r) { fFillRule = r; }
    RasterFillRule FillRule() const { return fFillRule; }
    void SetFont(std::shared_ptr<const Font> font);
    const std::shared_ptr<const Font>& CurrentFont() const { return fFont; }
    // Drawing keeps inside the region (in target pixels); null removes the clip.
    void SetClipRegion(const RasterRegion* region);
    const RasterRegion* ClipRegion() const { return fClip ? &*fClip : nullptr; }

    // Lines with the pen from the current position; each leaves out its end point, which becomes
    // the current position.
    void MoveTo(int32_t x, int32_t y) { fPosition = {x, y}; }
    RasterPoint Position() const { return fPosition; }
    void LineTo(int32_t x, int32_t y);
    void Polyline(std::span<const RasterPoint> points);

    // Closed figures: filled with the brush, outlined with the pen. Boxes are left, top, right,
    // bottom with right and bottom exclusive.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Polygon(std::span<const RasterPoint> points);
    // Several polygons filled as one figure; counts gives each one's number of points.
    void PolyPolygon(std::span<const RasterPoint> points, std::span<const uint32_t> counts);

    // Fills without outline, the whole rectangle or region, with the given brush.
    void FillRect(const SurfaceRect& rect, const RasterBrush& brush);
    void FillRegion(const RasterRegion& region, const RasterBrush& brush);
    // The region filled with the current brush.
    void PaintRegion(const RasterRegion& region) { FillRegion(region, fBrush); }

    void SetPixel(int32_t x, int32_t y, RasterColor color);
    // The pixel value at (x, y); nullopt outside the target.
    std::optional<uint32_t> GetPixel(int32_t x, int32_t y) const;

    // One line of text (Windows-1252 bytes) in the current font and text colour with the cell's
    // top-left at (x, y); an opaque background fills the cell first. False without a font.
    bool TextOut(int32_t x, int32_t y, std::string_view text);
    // The cell of the text in the current font; all zero without a font.
    RasterTextExtent MeasureText(std::string_view text) const;

    // Copies the source's rectangle `from` onto `dest`, stretched with the nearest pixel and
    // mirrored as asked; source pixels are converted to the target's format. Parts of `from`
    // outside the source are left out.
    void StretchBlit(const SurfaceRect& dest, const RasterImage& source, const SurfaceRect& from,
                     bool mirrorX = false, bool mirrorY = false);
    // An unstretched copy of w by h pixels from (sx, sy) to (dx, dy).
    void Blit(int32_t dx, int32_t dy, const RasterImage& source, int32_t sx, int32_t sy, int32_t w,
              int32_t h);

private:
    struct Paint;
    Paint SolidPaint(RasterColor color) const;
    std::optional<Paint> BrushPaint(const RasterBrush& brush) const;
    void FillSpan(int32_t y, int64_t left, int64_t right, const Paint& paint);
    void PutPixel(int64_t x, int64_t y, const Paint& paint);
    void FillRows(int64_t top, int64_t bottom, const auto& spanOfRow, const Paint& paint);
    void FillPolygonRows(std::span<const std::array<double, 2>> points, std::span<const uint32_t> counts,
                         RasterFillRule rule, const Paint& paint);
    void ThinLine(RasterPoint from, RasterPoint to, uint32_t& dashStep);
    void WideSegment(RasterPoint from, RasterPoint to, const Paint& paint);
    void Outline(std::span<const RasterPoint> points, bool closed);
    bool DashOn(uint32_t step, Paint& paint) const;
    int32_t PenWidth() const { return fPen.width > 1 ? fPen.width : 1; }
    SurfaceRect ClipBounds() const;

    RasterImage fTarget;
    std::array<PaletteEntry, 256> fPalette{};
    RasterPen fPen;
    RasterBrush fBrush;
    RasterColor fTextColor = RasterRgb(0, 0, 0);
    RasterBackgroundMode fBackgroundMode = RasterBackgroundMode::Opaque;
    RasterColor fBackgroundColor = RasterRgb(255, 255, 255);
    RasterFillRule fFillRule = RasterFillRule::Alternate;
    std::shared_ptr<const Font> fFont;
    std::optional<RasterRegion> fClip;
    RasterPoint fPosition;
};

} // namespace host

// Inside the metafile player: what the two kinds of metafile (metafile_wmf.cpp, metafile_emf.cpp)
// share: little-endian reads, the playing state, the object table and the drawing operations.
#pragma once

#include "host/byte_source.h"
#include "host/draw/fonts.h"
#include "host/draw/metafile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace host::metafile {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr uint32_t kEnhancedSignature = 0x464D4520; // " EMF"
inline constexpr uint32_t kSourceCopy = 0x00CC0020;
inline constexpr uint32_t kPatternCopy = 0x00F00021;
inline constexpr uint32_t kBlackness = 0x00000042;
inline constexpr uint32_t kWhiteness = 0x00FF0062;
// Bitmaps and saved states beyond these are refused rather than allowed to take the memory.
inline constexpr int64_t kMaxBitmapPixels = int64_t(1) << 24;
inline constexpr size_t kMaxSavedStates = 1024;
inline constexpr int32_t kMaxPenWidth = 4096;

enum MapMode { kMapText = 1, kMapIsotropic = 7, kMapAnisotropic = 8 };

// Logical coordinates to the reference device: the window and viewport of the playing state.
struct Mapping {
    int32_t mode = kMapText;
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    double ScaleX() const { return mode >= kMapIsotropic && wex != 0 ? vex / wex : 1; }
    double ScaleY() const { return mode >= kMapIsotropic && wey != 0 ? vey / wey : 1; }
};

struct Object {
    enum Kind { Pen, Brush, Font, Other } kind = Other;
    RasterPen pen;
    RasterBrush brush;
    FontRequest font;
};

struct State {
    RasterPen pen;
    RasterBrush brush;
    RasterColor textColor = 0;
    RasterBackgroundMode backgroundMode = RasterBackgroundMode::Opaque;
    RasterColor backgroundColor = 0;
    RasterFillRule fillRule = RasterFillRule::Alternate;
    std::shared_ptr<const Font> font;
    std::optional<RasterRegion> clip;
    RasterPoint position;
    Mapping mapping;
    uint32_t textAlign = 0;
};

inline RasterColor ColorRef(uint32_t v) {
    return IsRasterPaletteIndex(v) ? v : v & 0xFFFFFF;
}

inline RasterPen PenFrom(uint32_t style, int64_t width, uint32_t color) {
    RasterPen pen;
    pen.color = ColorRef(color);
    pen.width = int32_t(std::clamp<int64_t>(width, 1, kMaxPenWidth));
    switch (style & 0xF) {
    case 0:
        pen.style = RasterPenStyle::Solid;
        break;
    case 5:
        pen.style = RasterPenStyle::None;
        break;
    case 6:
        pen.insideFrame = true;
        break;
    default: // dashes, dots and their mixtures all draw dashed
        pen.style = RasterPenStyle::Dash;
        break;
    }
    return pen;
}

inline RasterBrush BrushFrom(uint32_t style, uint32_t color, uint32_t hatch) {
    RasterBrush brush;
    brush.color = ColorRef(color);
    brush.style = style == 1   ? RasterBrushStyle::Hollow
                  : style == 2 ? RasterBrushStyle::Hatched
                               : RasterBrushStyle::Solid;
    brush.hatch = hatch <= 5 ? RasterHatch(hatch) : RasterHatch::Horizontal;
    return brush;
}

// A device-independent bitmap turned into top-down 32-bit pixels.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = true;
    std::vector<uint32_t> pixels;
};

enum class DibResult { Ok, Unsupported, Damaged };

// info holds the header and colour table (and, packed, the bits after them when bits is empty).
DibResult DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits, bool packed, Bitmap& out);

// What both kinds of metafile share: the playing state, the object table and the operations the
// records ask for, in logical coordinates.
class Player {
public:
    Player(RasterContext& context, double scaleX, double offsetX, double scaleY, double offsetY)
        : fContext(context), fScaleX(scaleX), fOffsetX(offsetX), fScaleY(scaleY), fOffsetY(offsetY),
          fEntry(Capture()) {
        // The current position starts at the logical origin.
        const RasterPoint origin = Point(0, 0);
        fContext.MoveTo(origin.x, origin.y);
    }
    ~Player() { Apply(fEntry); }

    Mapping& Map() { return fState.mapping; }
    bool framed = false; // a frame fixes the viewport; the file's viewport records are passed over

    RasterPoint Point(double lx, double ly) const {
        const Mapping& m = fState.mapping;
        const double rx = (lx - m.wox) * m.ScaleX() + m.vox, ry = (ly - m.woy) * m.ScaleY() + m.voy;
        return {Coord(rx * fScaleX + fOffsetX), Coord(ry * fScaleY + fOffsetY)};
    }
    int32_t LengthX(double l) const { return Coord(std::abs(l * fState.mapping.ScaleX() * fScaleX)); }
    int32_t LengthY(double l) const { return Coord(l * std::abs(fState.mapping.ScaleY() * fScaleY)); }

    void SetTextAlign(uint32_t a) { fState.textAlign = a; }
    RasterContext& Context() { return fContext; }

    // Object table. Windows metafiles take the lowest free slot; enhanced ones name theirs.
    bool Create(Object object, size_t limit) {
        for (size_t i = 0; i < limit; ++i) {
            if (i == fObjects.size()) {
                fObjects.emplace_back();
            }
            if (!fObjects[i]) {
                fObjects[i] = std::move(object);
                return true;
            }
        }
        return false;
    }
    bool Put(size_t index, Object object, size_t limit) {
        if (index == 0 || index >= limit) {
            return false;
        }
        if (index >= fObjects.size()) {
            fObjects.resize(index + 1);
        }
        fObjects[index] = std::move(object);
        return true;
    }
    bool Delete(size_t index) {
        if (index >= fObjects.size() || !fObjects[index]) {
            return false;
        }
        fObjects[index].reset();
        return true;
    }
    bool Select(size_t index) {
        if (index >= fObjects.size() || !fObjects[index]) {
            return false;
        }
        Use(*fObjects[index]);
        return true;
    }
    void Use(const Object& o) {
        switch (o.kind) {
        case Object::Pen:
            fContext.SetPen(o.pen);
            break;
        case Object::Brush:
            fContext.SetBrush(o.brush);
            break;
        case Object::Font:
            if (auto font = Font::Create(o.font)) {
                fContext.SetFont(font);
            }
            break;
        case Object::Other:
            break;
        }
    }
    // The stock objects of enhanced metafiles (0x80000000 plus their number).
    void SelectStock(uint32_t n) {
        Object o;
        if (n <= 5) {
            static constexpr uint8_t kGrey[] = {255, 192, 128, 64, 0, 0};
            o.kind = Object::Brush;
            o.brush = BrushFrom(n == 5 ? 1 : 0, RasterRgb(kGrey[n], kGrey[n], kGrey[n]), 0);
        } else if (n <= 8) {
            o.kind = Object::Pen;
            o.pen = PenFrom(n == 8 ? 5 : 0, 1, n == 6 ? RasterRgb(255, 255, 255) : 0);
        } else if (n >= 10 && n <= 17 && n != 15) {
            o.kind = Object::Font;
            o.font = {n == 11 || n == 10 ? "Courier New" : "Arial", FontHeightForPoints(n == 13 ? 10 : 8),
                      400, false};
        }
        Use(o);
    }

    bool Save() {
        if (fSaved.size() >= kMaxSavedStates) {
            return false;
        }
        fSaved.push_back(Capture());
        return true;
    }
    // A negative level goes back that many saves, a positive one to that save counted from the first.
    void Restore(int64_t level) {
        const int64_t count = int64_t(fSaved.size());
        const int64_t target = level < 0 ? count + level : level - 1;
        if (level == 0 || target < 0 || target >= count) {
            return;
        }
        Apply(fSaved[size_t(target)]);
        fSaved.resize(size_t(target));
    }

    void ClipRect(double l, double t, double r, double b, bool exclude) {
        const RasterPoint a = Point(l, t), c = Point(r, b);
        const RasterRegion rect(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                                std::max(a.y, c.y));
        const RasterRegion current =
            fContext.ClipRegion() ? *fContext.ClipRegion() : RasterRegion(fContext.Bounds());
        const RasterRegion next =
            RasterRegion::Combine(current, rect, exclude ? RasterRegion::Op::Diff : RasterRegion::Op::And);
        fContext.SetClipRegion(&next);
    }
    enum class BoxUse { Rectangle, Ellipse, IntersectClip, ExcludeClip };
    // A figure or clip of a logical box, as both kinds of record give it.
    void Box(BoxUse use, double l, double t, double r, double b) {
        if (use == BoxUse::IntersectClip || use == BoxUse::ExcludeClip) {
            ClipRect(l, t, r, b, use == BoxUse::ExcludeClip);
            return;
        }
        const RasterPoint a = Point(l, t), z = Point(r, b);
        use == BoxUse::Rectangle ? fContext.Rectangle(a.x, a.y, z.x, z.y)
                                 : fContext.Ellipse(a.x, a.y, z.x, z.y);
    }
    // A line to, or a move to, a logical point.
    void Step(bool line, double x, double y) {
        const RasterPoint q = Point(x, y);
        line ? fContext.LineTo(q.x, q.y) : fContext.MoveTo(q.x, q.y);
    }
    void ClearClip() { fContext.SetClipRegion(fEntry.clip ? &*fEntry.clip : nullptr); }

    // Text of Windows-1252 bytes at a logical point, placed by the text alignment.
    void Text(double lx, double ly, std::string_view text) {
        const uint32_t align = fState.textAlign;
        RasterPoint p = (align & 1) ? fContext.Position() : Point(lx, ly);
        const RasterTextExtent e = fContext.MeasureText(text);
        int64_t x = p.x, y = p.y;
        if ((align & 6) == 6) {
            x -= e.width / 2;
        } else if (align & 2) {
            x -= e.width;
        }
        if ((align & 24) == 24) {
            y -= e.ascent;
        } else if (align & 8) {
            y -= e.height;
        }
        fContext.TextOut(Coord(double(x)), Coord(double(y)), text);
        if (align & 1) {
            fContext.MoveTo(Coord(double(p.x) + e.width), p.y);
        }
    }

    // Copies a bitmap's source rectangle onto a logical destination; only a plain source copy plays.
    void DrawBitmap(const Bitmap& bitmap, double dx, double dy, double dw, double dh, int64_t sx, int64_t sy,
                    int64_t sw, int64_t sh) {
        const RasterPoint a = Point(dx, dy), b = Point(dx + dw, dy + dh);
        bool mirrorX = b.x < a.x, mirrorY = b.y < a.y;
        if (sw < 0) {
            mirrorX = !mirrorX;
            sx += sw;
            sw = -sw;
        }
        if (sh < 0) {
            mirrorY = !mirrorY;
            sy += sh;
            sh = -sh;
        }
        // A bottom-up bitmap counts its source rows from the bottom.
        const int64_t top = bitmap.bottomUp ? int64_t(bitmap.height) - sy - sh : sy;
        auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
        const RasterImage image{const_cast<uint32_t*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                                bitmap.width * 4, RasterFormat::Bgrx32};
        fContext.StretchBlit({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                             image, {clamp(sx), clamp(top), clamp(sx + sw), clamp(top + sh)}, mirrorX,
                             mirrorY);
    }

private:
    static int32_t Coord(double v) {
        if (!std::isfinite(v)) {
            return 0;
        }
        return int32_t(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
    }
    State Capture() const {
        State s;
        s.pen = fContext.Pen();
        s.brush = fContext.Brush();
        s.textColor = fContext.TextColor();
        s.backgroundMode = fContext.BackgroundMode();
        s.backgroundColor = fContext.BackgroundColor();
        s.fillRule = fContext.FillRule();
        s.font = fContext.CurrentFont();
        if (fContext.ClipRegion()) {
            s.clip = *fContext.ClipRegion();
        }
        s.position = fContext.Position();
        s.mapping = fState.mapping;
        s.textAlign = fState.textAlign;
        return s;
    }
    void Apply(const State& s) {
        fContext.SetPen(s.pen);
        fContext.SetBrush(s.brush);
        fContext.SetTextColor(s.textColor);
        fContext.SetBackgroundMode(s.backgroundMode);
        fContext.SetBackgroundColor(s.backgroundColor);
        fContext.SetFillRule(s.fillRule);
        fContext.SetFont(s.font);
        fContext.SetClipRegion(s.clip ? &*s.clip : nullptr);
        fContext.MoveTo(s.position.x, s.position.y);
        fState.mapping = s.mapping;
        fState.textAlign = s.textAlign;
    }

    RasterContext& fContext;
    double fScaleX, fOffsetX, fScaleY, fOffsetY; // reference device to target pixels
    State fState;
    State fEntry; // the context as it was before playing, put back at the end
    std::vector<State> fSaved;
    std::vector<std::optional<Object>> fObjects;
};

MetafileResult Fail(MetafileStatus status, std::string message);
std::string Record(const char* what, size_t at);
std::vector<RasterPoint> Points(Player& p, MemoryBytes& r, uint64_t count, bool wide);
FontRequest FontFrom(Player& p, int64_t height, int64_t weight, bool italic, std::string face);
std::string FaceName(std::span<const uint8_t> bytes, bool wide);

} // namespace host::metafile

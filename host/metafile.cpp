/*
 * Plays Windows and enhanced metafiles onto a RasterContext. A play function checks the header,
 * works out how the picture maps onto the target, builds a Player and walks the records, giving
 * each a reader confined to its own bytes. The record functions decode parameters and call the
 * Player, which turns logical coordinates into target pixels. Pen, brush, colours, clip and
 * position live in the context, mapping and text alignment in the Player. The Player must exist
 * before the first drawing call, because its snapshot of the context is what its destructor puts
 * back, however playing ends.
 */
#include "host/metafile.h"

#include "host/codecs/importers.h"
#include "host/fonts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace host {
namespace {

using codecs::ByteReader;

// Little-endian, put together byte by byte so that neither alignment nor the host's byte order
// matters. A short read gives 0 instead of stopping, so callers read a batch of values and then
// ask the reader's Failed() before acting on them.
uint32_t U32(ByteReader& r) {
    std::span<const uint8_t> b = r.Take(4);
    return b.empty() ? 0 : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
int32_t S32(ByteReader& r) {
    return int32_t(U32(r));
}
uint16_t U16(ByteReader& r) {
    std::span<const uint8_t> b = r.Take(2);
    return b.empty() ? 0 : uint16_t(b[0] | b[1] << 8);
}
int16_t S16(ByteReader& r) {
    return int16_t(U16(r));
}

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEnhancedSignature = 0x464D4520; // " EMF"
constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr uint32_t kPatternCopy = 0x00F00021;
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;
// Bitmaps and saved states beyond these are refused rather than allowed to take the memory.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 24;
constexpr size_t kMaxSavedStates = 1024;
// PenFrom clamps to this, so a huge width in a record, or a small one magnified by the mapping,
// still gives a bounded pen.
constexpr int32_t kMaxPenWidth = 4096;

enum MapMode { kMapText = 1, kMapIsotropic = 7, kMapAnisotropic = 8 };

// Logical coordinates to the reference device: the window and viewport of the playing state.
struct Mapping {
    int32_t mode = kMapText;
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    double ScaleX() const { return mode >= kMapIsotropic && wex != 0 ? vex / wex : 1; }
    double ScaleY() const { return mode >= kMapIsotropic && wey != 0 ? vey / wey : 1; }
};

// One slot's content in the object table. kind says which of the three descriptions counts; Other
// marks an object that occupies a slot but changes nothing when selected.
struct Object {
    enum Kind { Pen, Brush, Font, Other } kind = Other;
    RasterPen pen;
    RasterBrush brush;
    FontRequest font;
};

// A snapshot of what a save record must bring back. Capture fills it from the context and Apply
// writes it back, so a setting added here has to be added to both.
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

// A palette index keeps its marker bits, since they are what tells it from a colour. Anything else
// loses its top byte, leaving the three colour bytes.
RasterColor ColorRef(uint32_t v) {
    return IsRasterPaletteIndex(v) ? v : v & 0xFFFFFF;
}

// Only the low four bits of the style choose the pattern, so flags higher up, such as the
// geometric bit of an extended pen, do not disturb the switch. A width of 0 or less becomes 1.
RasterPen PenFrom(uint32_t style, int64_t width, uint32_t color) {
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
        // The line pattern stays at the RasterPen default; this style just adds the flag.
        pen.insideFrame = true;
        break;
    default: // dashes, dots and their mixtures all draw dashed
        pen.style = RasterPenStyle::Dash;
        break;
    }
    return pen;
}

// Style 1 is hollow and 2 hatched; any other style, pattern brushes included, falls back to solid
// in the given colour. The hatch number is range-checked before the cast, so an unknown one
// becomes Horizontal instead of a value outside the enumeration.
RasterBrush BrushFrom(uint32_t style, uint32_t color, uint32_t hatch) {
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

// Unsupported lets the record be passed over while playing goes on; Damaged makes the record fail
// and ends playing.
enum class DibResult { Ok, Unsupported, Damaged };

// info holds the header and colour table (and, packed, the bits after them when bits is empty).
DibResult DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits, bool packed, Bitmap& out) {
    ByteReader r(info);
    const uint32_t headerSize = U32(r);
    const int32_t width = S32(r), height = S32(r);
    const uint16_t planes = U16(r), bitCount = U16(r);
    const uint32_t compression = U32(r);
    r.Skip(12);
    const uint32_t colorsUsed = U32(r);
    if (r.Failed() || headerSize < 40 || headerSize > info.size() || planes != 1) {
        return DibResult::Damaged;
    }
    // The product is taken in 64 bits, so large dimensions cannot wrap round below the limit.
    // INT32_MIN is refused because its magnitude does not fit the 32-bit height stored below. A
    // negative height is valid and means top-down rows.
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        int64_t(width) * std::abs(int64_t(height)) > kMaxBitmapPixels) {
        return DibResult::Damaged;
    }
    // Compression 3 means that three colour masks say where red, green and blue sit in a pixel. It
    // is accepted for 16 and 32 bits; other compressed forms are reported as Unsupported.
    const bool fields = compression == 3 && (bitCount == 16 || bitCount == 32);
    if ((compression != 0 && !fields) || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 &&
                                          bitCount != 24 && bitCount != 32)) {
        return DibResult::Unsupported;
    }
    // Headers may be longer than the 40 bytes read above, so the position is set from the stated
    // size before going on to what follows the header.
    r.Seek(headerSize);
    // Without masks in the file, 16-bit pixels are taken as five bits per colour, red highest, and
    // deeper ones as eight bits per colour.
    uint32_t masks[3] = {bitCount == 16 ? 0x7C00u : 0xFF0000u, bitCount == 16 ? 0x03E0u : 0x00FF00u,
                         bitCount == 16 ? 0x001Fu : 0x0000FFu};
    if (fields) {
        for (uint32_t& m : masks) {
            m = U32(r);
        }
    }
    // A count of 0 means a full table at the palette depths: 16 entries at 4 bits, for example. At
    // greater depths a table is optional and not needed for decoding, but it must still be stepped
    // over, because packed bits begin after it.
    const uint32_t entries = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : colorsUsed;
    if (entries > 256 && bitCount <= 8) {
        return DibResult::Damaged;
    }
    // The table has 256 zeroed entries whatever the file supplies. An 8-bit pixel can name any of
    // them, so an index beyond the supplied colours reads black and stays within the vector.
    std::vector<uint32_t> table(256, 0);
    if (bitCount <= 8) {
        for (uint32_t i = 0; i < entries; ++i) {
            table[i] = U32(r) & 0xFFFFFF;
        }
    } else if (!r.Skip(uint64_t(entries) * 4)) {
        return DibResult::Damaged;
    }
    if (r.Failed()) {
        return DibResult::Damaged;
    }
    // This depends on the reader having just passed the masks and table: its position is where the
    // pixel rows of a packed bitmap start.
    if (packed) {
        bits = info.subspan(r.Position());
    }
    // Rows are padded to whole 32-bit units. Five pixels of 24 bits take 120 bits, and (120 + 31)
    // / 32 * 4 gives 16 bytes, not 15.
    const int64_t stride = (int64_t(width) * bitCount + 31) / 32 * 4;
    out.width = width;
    out.height = int32_t(std::abs(int64_t(height)));
    out.bottomUp = height > 0;
    // This one check covers the row accesses in the loop below, which do no checking of their own.
    if (stride * out.height > int64_t(bits.size())) {
        return DibResult::Damaged;
    }
    // Each mask's lowest bit and width, to bring a field to eight bits.
    auto field = [](uint32_t v, uint32_t mask) -> uint32_t {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        int size = 0;
        while (mask & (1u << size) && size < 32) {
            ++size;
        }
        const uint32_t value = (v >> shift) & ((size >= 32) ? 0xFFFFFFFFu : ((1u << size) - 1));
        return size >= 8 ? value >> (size - 8) : size > 0 ? value * 255 / ((1u << size) - 1) : 0;
    };
    out.pixels.assign(size_t(width) * size_t(out.height), 0);
    for (int32_t y = 0; y < out.height; ++y) {
        // A bottom-up file stores its last picture row first, so output row 0 comes from stored
        // row height - 1.
        const uint8_t* row = bits.data() + (out.bottomUp ? out.height - 1 - y : y) * stride;
        uint32_t* dst = out.pixels.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int64_t bit = int64_t(x) * bitCount;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8 and takes byte 1 shifted by 4, its high half; x = 3 starts at bit 12
                // and takes the same byte shifted by 0.
                const uint32_t index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                const uint32_t q = table[index];
                dst[x] = q;
                break;
            }
            case 16: {
                const uint32_t v = uint32_t(row[x * 2] | row[x * 2 + 1] << 8);
                dst[x] = field(v, masks[0]) << 16 | field(v, masks[1]) << 8 | field(v, masks[2]);
                break;
            }
            case 24:
                dst[x] = uint32_t(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
                break;
            default: {
                const uint32_t v = uint32_t(row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16) |
                                   uint32_t(row[x * 4 + 3]) << 24;
                dst[x] = fields ? field(v, masks[0]) << 16 | field(v, masks[1]) << 8 | field(v, masks[2])
                                : v & 0xFFFFFF;
                break;
            }
            }
        }
    }
    return DibResult::Ok;
}

// What both kinds of metafile share: the playing state, the object table and the operations the
// records ask for, in logical coordinates.
class Player {
public:
    // The scale and offset here form a second step after the logical mapping, from the reference
    // device to target pixels. Enhanced playing fits the picture with them; Windows playing passes
    // 1 and 0 and does its fitting in the mapping.
    Player(RasterContext& context, double scaleX, double offsetX, double scaleY, double offsetY)
        : fContext(context), fScaleX(scaleX), fOffsetX(offsetX), fScaleY(scaleY), fOffsetY(offsetY),
          fEntry(Capture()) {
        // The current position starts at the logical origin.
        const RasterPoint origin = Point(0, 0);
        fContext.MoveTo(origin.x, origin.y);
    }
    // Runs on success and on every failure return after construction, so a picture that breaks off
    // halfway still leaves the caller's pen, brush, font, colours, clip and position as they were.
    ~Player() { Apply(fEntry); }

    Mapping& Map() { return fState.mapping; }
    bool framed = false; // a frame fixes the viewport; the file's viewport records are passed over

    // Uses the mapping in force now, so a point must be converted when its record is played, not
    // kept in logical form across a mapping change. For example, with wox 100, a scale of 2, vox
    // 10 and a target step of 1 and 0, a logical x of 150 gives 50 * 2 + 10 = 110.
    RasterPoint Point(double lx, double ly) const {
        const Mapping& m = fState.mapping;
        const double rx = (lx - m.wox) * m.ScaleX() + m.vox, ry = (ly - m.woy) * m.ScaleY() + m.voy;
        return {Coord(rx * fScaleX + fOffsetX), Coord(ry * fScaleY + fOffsetY)};
    }
    // Lengths take the scales but no origins or offsets. The result is never negative here, even
    // if the axis is mirrored, which suits pen widths.
    int32_t LengthX(double l) const { return Coord(std::abs(l * fState.mapping.ScaleX() * fScaleX)); }
    // Unlike LengthX this keeps the sign of l and drops only that of the scale, so a flipped y
    // axis does not reverse a height.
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
    // Slot 0 is refused, as enhanced metafiles reserve that handle for the metafile itself. An
    // occupied slot is overwritten. The limit from the header also bounds how far the table can
    // grow.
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
    // Clears the slot without moving the others, so the numbers of the remaining objects still
    // hold. Deleting an empty or unknown slot counts as damage for the callers.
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
            // If no font can be made for the request, the one already in the context stays and
            // playing continues.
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

    // At the limit this returns false, which the record functions pass on as a damaged record, so
    // a file of endless saves stops.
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
        // With three saves, level -1 gives index 2, the latest, and level 1 gives index 0, the
        // first. Level 0 and levels outside the stack are ignored, not treated as damage.
        const int64_t target = level < 0 ? count + level : level - 1;
        if (level == 0 || target < 0 || target >= count) {
            return;
        }
        Apply(fSaved[size_t(target)]);
        // Drops the restored state together with those saved after it, so the same save cannot be
        // restored twice. It comes after Apply, which still needs the entry.
        fSaved.resize(size_t(target));
    }

    // The corners are sorted first, since a mirrored mapping can swap them. Where the context has
    // no clip region its whole bounds stand in for one, so excluding a rectangle has something to
    // be cut from.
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
    // Goes back to the clip the caller had set, not to none at all, so a picture cannot lift a
    // restriction imposed from outside.
    void ClearClip() { fContext.SetClipRegion(fEntry.clip ? &*fEntry.clip : nullptr); }

    // Text of Windows-1252 bytes at a logical point, placed by the text alignment.
    void Text(double lx, double ly, std::string_view text) {
        const uint32_t align = fState.textAlign;
        // Bit 1 means that text starts at the current position and moves it on; the point in the
        // record is then ignored.
        RasterPoint p = (align & 1) ? fContext.Position() : Point(lx, ly);
        const RasterTextExtent e = fContext.MeasureText(text);
        int64_t x = p.x, y = p.y;
        // Centring is the value 6, which contains the right-alignment bit 2, so it has to be
        // tested first. The same holds below for baseline, 24, and bottom, 8.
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
            // The advance is counted from the starting point p, not from x, which the alignment
            // may have shifted.
            fContext.MoveTo(Coord(double(p.x) + e.width), p.y);
        }
    }

    // Copies a bitmap's source rectangle onto a logical destination; only a plain source copy plays.
    void DrawBitmap(const Bitmap& bitmap, double dx, double dy, double dw, double dh, int64_t sx, int64_t sy,
                    int64_t sw, int64_t sh) {
        const RasterPoint a = Point(dx, dy), b = Point(dx + dw, dy + dh);
        // A target corner that falls on the far side means a mirrored picture. StretchBlit gets a
        // sorted rectangle, so the direction would be lost without these flags.
        bool mirrorX = b.x < a.x, mirrorY = b.y < a.y;
        // A negative source size runs backwards from its start: sx 10 with sw -4 becomes sx 6 with
        // sw 4, and the mirror flag flips. If the destination was mirrored too, the two cancel
        // out.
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
        // The image refers to the bitmap's own pixels, so the bitmap must outlive the blit. The
        // row length is in bytes, four to a pixel.
        const RasterImage image{const_cast<uint32_t*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                                bitmap.width * 4, RasterFormat::Bgrx32};
        fContext.StretchBlit({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                             image, {clamp(sx), clamp(top), clamp(sx + sw), clamp(top + sh)}, mirrorX,
                             mirrorY);
    }

private:
    // Rounds to the nearest pixel with halves going up, so 2.5 gives 3 and -2.5 gives -2, and
    // neighbouring shapes meet evenly across zero. The result is held to about half the 32-bit
    // range: the difference between any two coordinates is then at most 2147483647 and still fits.
    // Infinities and NaN become 0, because converting them to an integer is undefined.
    static int32_t Coord(double v) {
        if (!std::isfinite(v)) {
            return 0;
        }
        return int32_t(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
    }
    // Most values are read from the context, which holds the current ones; mapping and alignment
    // come from fState.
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
    // Only mapping and textAlign are kept current here; the other members are filled in snapshots
    // alone. It must stay declared before fEntry, since members are initialised in declaration
    // order and the constructor's Capture() reads it.
    State fState;
    State fEntry; // the context as it was before playing, put back at the end
    std::vector<State> fSaved;
    // An empty slot is free. The index is the object's number in the file.
    std::vector<std::optional<Object>> fObjects;
};

MetafileResult Fail(MetafileStatus status, std::string message) {
    return {status, std::move(message)};
}

std::string Record(const char* what, size_t at) {
    return std::string(what) + " at byte " + std::to_string(at);
}

// Reads count points of 16-bit (or 32-bit) coordinates.
std::vector<RasterPoint> Points(Player& p, ByteReader& r, uint64_t count, bool wide) {
    std::vector<RasterPoint> points;
    // Compares the count with the bytes present before reserving anything, so a count from the
    // file cannot ask for more points than the record holds. Skipping one byte too far puts the
    // reader in its failed state, which lets callers tell this empty result from a true count of
    // zero.
    if (count * (wide ? 8 : 4) > r.Remaining()) {
        r.Skip(r.Remaining() + 1);
        return points;
    }
    points.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const double x = wide ? S32(r) : S16(r);
        const double y = wide ? S32(r) : S16(r);
        points.push_back(p.Point(x, y));
    }
    return points;
}

// The sign of the height chooses how the font is measured, so just the magnitude is scaled and the
// sign is put back: -12 at a scale of 2 gives -24. A weight of 0 stands for no preference and
// becomes 400, the normal weight.
FontRequest FontFrom(Player& p, int64_t height, int64_t weight, bool italic, std::string face) {
    FontRequest f;
    f.face = std::move(face);
    const int32_t device = p.LengthY(double(std::abs(height)));
    f.height = height < 0 ? -device : device;
    f.weight = int32_t(std::clamp<int64_t>(weight ? weight : 400, 1, 1000));
    f.italic = italic;
    return f;
}

// Stops at the first zero or at the end of the bytes, as a name that fills its field need not have
// a terminator. In the wide form a trailing odd byte is left out.
std::string FaceName(std::span<const uint8_t> bytes, bool wide) {
    std::string face;
    for (size_t i = 0; i + (wide ? 1 : 0) < bytes.size(); i += wide ? 2 : 1) {
        const char32_t c = wide ? char32_t(bytes[i] | bytes[i + 1] << 8) : bytes[i];
        if (c == 0) {
            break;
        }
        face += char(wide ? Windows1252FromChar(c) : uint8_t(c));
    }
    return face;
}

// One record of a Windows metafile. False when the record is damaged.
bool PlayWindowsRecord(Player& p, uint16_t function, ByteReader& r, size_t objectLimit) {
    RasterContext& c = p.Context();
    Mapping& m = p.Map();
    switch (function) {
    case 0x0201:
        c.SetBackgroundColor(ColorRef(U32(r)));
        break;
    case 0x0102:
        c.SetBackgroundMode(U16(r) == 1 ? RasterBackgroundMode::Transparent : RasterBackgroundMode::Opaque);
        break;
    case 0x0103:
        if (!p.framed) {
            m.mode = S16(r);
        }
        break;
    case 0x0106:
        c.SetFillRule(U16(r) == 2 ? RasterFillRule::Winding : RasterFillRule::Alternate);
        break;
    case 0x012E:
        p.SetTextAlign(U16(r));
        break;
    case 0x0209:
        c.SetTextColor(ColorRef(U32(r)));
        break;
    // Window records are followed even with a frame: the file still chooses its own logical area,
    // and the frame fixes where that area lands.
    case 0x020B:
        m.woy = S16(r);
        m.wox = S16(r);
        break;
    case 0x020C:
        m.wey = S16(r);
        m.wex = S16(r);
        break;
    case 0x020D:
    case 0x020E: {
        const double y = S16(r), x = S16(r);
        if (!p.framed) {
            (function == 0x020D ? m.voy : m.vey) = y;
            (function == 0x020D ? m.vox : m.vex) = x;
        }
        break;
    }
    case 0x0213:
    case 0x0214: {
        const double y = S16(r), x = S16(r);
        if (!r.Failed()) {
            p.Step(function == 0x0213, x, y);
        }
        break;
    }
    case 0x041B:
    case 0x0418:
    case 0x0416:
    case 0x0415: {
        using Use = Player::BoxUse;
        // The reads go bottom, right, top, left, while Box takes left, top, right, bottom.
        const double b = S16(r), rt = S16(r), t = S16(r), l = S16(r);
        if (!r.Failed()) {
            p.Box(function == 0x041B   ? Use::Rectangle
                  : function == 0x0418 ? Use::Ellipse
                  : function == 0x0416 ? Use::IntersectClip
                                       : Use::ExcludeClip,
                  l, t, rt, b);
        }
        break;
    }
    case 0x0324:
    case 0x0325: {
        const std::vector<RasterPoint> points = Points(p, r, uint16_t(S16(r)), false);
        if (!r.Failed()) {
            function == 0x0324 ? c.Polygon(points) : c.Polyline(points);
        }
        break;
    }
    case 0x0538: {
        const uint16_t polygons = U16(r);
        std::vector<uint32_t> counts;
        uint64_t total = 0;
        // The point counts come first, then the points of all polygons in one run. The loop stops
        // at the first short read, so a large polygon count in a small record does not pile up
        // zeros.
        for (uint16_t i = 0; i < polygons && !r.Failed(); ++i) {
            counts.push_back(U16(r));
            total += counts.back();
        }
        const std::vector<RasterPoint> points = Points(p, r, total, false);
        if (!r.Failed()) {
            c.PolyPolygon(points, counts);
        }
        break;
    }
    case 0x041F: {
        const uint32_t color = U32(r);
        const double y = S16(r), x = S16(r);
        const RasterPoint q = p.Point(x, y);
        if (!r.Failed()) {
            c.SetPixel(q.x, q.y, ColorRef(color));
        }
        break;
    }
    // A failed save ends playing, since later restore records would otherwise go back to the wrong
    // state.
    case 0x001E:
        return p.Save();
    case 0x0127:
        p.Restore(S16(r));
        break;
    case 0x012D:
        return p.Select(U16(r)) && !r.Failed();
    case 0x01F0:
        return p.Delete(U16(r)) && !r.Failed();
    case 0x02FA: {
        Object o;
        o.kind = Object::Pen;
        const uint16_t style = U16(r);
        const int16_t width = S16(r);
        // The width is stored as a point; its y half has no meaning but must be read to reach the
        // colour.
        S16(r);
        o.pen = PenFrom(style, p.LengthX(width), U32(r));
        return !r.Failed() && p.Create(o, objectLimit);
    }
    case 0x02FC: {
        Object o;
        o.kind = Object::Brush;
        const uint16_t style = U16(r);
        const uint32_t color = U32(r);
        o.brush = BrushFrom(style, color, U16(r));
        return !r.Failed() && p.Create(o, objectLimit);
    }
    case 0x02FB: {
        Object o;
        o.kind = Object::Font;
        const int16_t height = S16(r);
        // Passes over the character width and the two angles, three 16-bit values; the skip
        // further down passes over the remaining single-byte fields before the face name.
        r.Skip(6);
        const int16_t weight = S16(r);
        const bool italic = r.U8() != 0;
        r.Skip(7);
        if (r.Failed()) {
            return false;
        }
        o.font =
            FontFrom(p, height, weight, italic, FaceName(r.Take(std::min<size_t>(r.Remaining(), 32)), false));
        return p.Create(o, objectLimit);
    }
    case 0x00F7:
    case 0x01F9:
    case 0x0142:
    case 0x06FF:
        // Palettes, pattern brushes and regions are not drawn here but take their slot.
        return p.Create(Object{}, objectLimit);
    case 0x0521: {
        const uint16_t count = U16(r);
        std::span<const uint8_t> text = r.Take(count);
        // Text is padded to an even length, so five characters are followed by one filler byte
        // before the position.
        r.Skip(count & 1);
        const double y = S16(r), x = S16(r);
        if (!r.Failed()) {
            p.Text(x, y, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        }
        break;
    }
    case 0x0A32: {
        const double y = S16(r), x = S16(r);
        const uint16_t count = U16(r), options = U16(r);
        // The rectangle is present just when one of these option bits, opaque or clipped, is set.
        // It is not used in drawing, but without the skip its eight bytes would be taken as text.
        if (options & 0x6) {
            r.Skip(8);
        }
        std::span<const uint8_t> text = r.Take(count);
        if (!r.Failed()) {
            p.Text(x, y, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        }
        break;
    }
    case 0x061D: {
        const uint32_t rop = U32(r);
        const double h = S16(r), w = S16(r), y = S16(r), x = S16(r);
        if (r.Failed()) {
            break;
        }
        // Width and height may be negative, so both corners are mapped and then sorted. Raster
        // operations other than the three tested below draw nothing, and the record still counts
        // as played.
        const RasterPoint a = p.Point(x, y), z = p.Point(x + w, y + h);
        const SurfaceRect box{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
        if (rop == kPatternCopy) {
            c.FillRect(box, c.Brush());
        } else if (rop == kBlackness || rop == kWhiteness) {
            const uint8_t v = rop == kBlackness ? 0 : 255;
            c.FillRect(box, BrushFrom(0, RasterRgb(v, v, v), 0));
        }
        break;
    }
    case 0x0F43:
    case 0x0B41:
    case 0x0940: {
        const uint32_t rop = U32(r);
        if (function == 0x0F43) {
            U16(r); // colour use: only colours in the table are kept
        }
        int16_t sh = 0, sw = 0;
        if (function != 0x0940) {
            sh = S16(r);
            sw = S16(r);
        }
        const int16_t sy = S16(r), sx = S16(r);
        int16_t dh = S16(r), dw = S16(r);
        // This record has no source size of its own: it copies without stretching, so the
        // destination size, read by now, serves for both.
        if (function == 0x0940) {
            sh = dh;
            sw = dw;
        }
        const int16_t dy = S16(r), dx = S16(r);
        // A record with another raster operation, or with no bitmap after its parameters, is left
        // undrawn. A short read also leaves here and is reported by the final return.
        if (r.Failed() || rop != kSourceCopy || r.Remaining() == 0) {
            break;
        }
        Bitmap bitmap;
        const DibResult result = DecodeDib(r.Take(r.Remaining()), {}, true, bitmap);
        if (result == DibResult::Damaged) {
            return false;
        }
        if (result == DibResult::Ok) {
            p.DrawBitmap(bitmap, dx, dy, dw, dh, sx, sy, sw, sh);
        }
        break;
    }
    default:
        break;
    }
    return !r.Failed();
}

// One record of an enhanced metafile. False when the record is damaged.
bool PlayEnhancedRecord(Player& p, uint32_t type, ByteReader& r, std::span<const uint8_t> record,
                        size_t objectLimit) {
    RasterContext& c = p.Context();
    Mapping& m = p.Map();
    switch (type) {
    // Viewport records take effect here without regard to framed: the picture is fitted by the
    // Player's scale and offset, which come after this mapping, so the file may move its viewport
    // freely.
    case 9:
    case 10:
    case 11:
    case 12: {
        const double x = S32(r), y = S32(r);
        (type == 9 ? m.wex : type == 10 ? m.wox : type == 11 ? m.vex : m.vox) = x;
        (type == 9 ? m.wey : type == 10 ? m.woy : type == 11 ? m.vey : m.voy) = y;
        break;
    }
    case 15: {
        const double x = S32(r), y = S32(r);
        const uint32_t color = U32(r);
        const RasterPoint q = p.Point(x, y);
        if (!r.Failed()) {
            c.SetPixel(q.x, q.y, ColorRef(color));
        }
        break;
    }
    case 17:
        m.mode = S32(r);
        break;
    case 18:
        c.SetBackgroundMode(U32(r) == 1 ? RasterBackgroundMode::Transparent : RasterBackgroundMode::Opaque);
        break;
    case 19:
        c.SetFillRule(U32(r) == 2 ? RasterFillRule::Winding : RasterFillRule::Alternate);
        break;
    case 22:
        p.SetTextAlign(U32(r));
        break;
    case 24:
        c.SetTextColor(ColorRef(U32(r)));
        break;
    case 25:
        c.SetBackgroundColor(ColorRef(U32(r)));
        break;
    case 27:
    case 54: {
        const double x = S32(r), y = S32(r);
        if (!r.Failed()) {
            p.Step(type == 54, x, y);
        }
        break;
    }
    case 29:
    case 30:
    case 42:
    case 43: {
        using Use = Player::BoxUse;
        const double l = S32(r), t = S32(r), rt = S32(r), b = S32(r);
        if (!r.Failed()) {
            p.Box(type == 43   ? Use::Rectangle
                  : type == 42 ? Use::Ellipse
                  : type == 30 ? Use::IntersectClip
                               : Use::ExcludeClip,
                  l, t, rt, b);
        }
        break;
    }
    case 3:
    case 4:
    case 86:
    case 87: {
        // Passes over the record's bounding rectangle, which drawing does not need. Types below 86
        // hold 32-bit points, the others 16-bit ones.
        r.Skip(16);
        const std::vector<RasterPoint> points = Points(p, r, U32(r), type < 86);
        if (!r.Failed()) {
            type == 3 || type == 86 ? c.Polygon(points) : c.Polyline(points);
        }
        break;
    }
    case 8:
    case 91: {
        r.Skip(16);
        const uint32_t polygons = U32(r);
        const uint32_t total = U32(r);
        // Checked before the loop so that the list of counts cannot outgrow the record. The
        // multiplication is in 64 bits, where it cannot wrap.
        if (uint64_t(polygons) * 4 > r.Remaining()) {
            return false;
        }
        std::vector<uint32_t> counts;
        uint64_t sum = 0;
        for (uint32_t i = 0; i < polygons; ++i) {
            counts.push_back(U32(r));
            sum += counts.back();
        }
        // PolyPolygon splits the points by the counts, so a stated total that differs from their
        // sum would leave the two lists in disagreement.
        if (sum != total) {
            return false;
        }
        const std::vector<RasterPoint> points = Points(p, r, total, type == 8);
        if (!r.Failed()) {
            c.PolyPolygon(points, counts);
        }
        break;
    }
    case 33:
        return p.Save();
    case 34:
        p.Restore(S32(r));
        break;
    case 37: {
        const uint32_t index = U32(r);
        if (r.Failed()) {
            return false;
        }
        // The high bit marks a stock object, which has no slot in the table. Testing it first
        // keeps such a number from being looked up as an ordinary index and failing.
        if (index & 0x80000000u) {
            p.SelectStock(index & 0x7FFFFFFF);
            return true;
        }
        return p.Select(index);
    }
    case 40:
        return p.Delete(U32(r)) && !r.Failed();
    case 38:
    case 95: {
        const uint32_t index = U32(r);
        Object o;
        o.kind = Object::Pen;
        if (type == 38) {
            const uint32_t style = U32(r);
            const int32_t width = S32(r);
            S32(r);
            o.pen = PenFrom(style, p.LengthX(width), U32(r));
        } else {
            // Passes over the offsets and sizes of an optional pattern bitmap. A pen whose brush
            // style is 1, hollow, draws nothing, so it is turned into style 5, the empty pen.
            r.Skip(16);
            const uint32_t style = U32(r);
            const uint32_t width = U32(r);
            const uint32_t brushStyle = U32(r);
            const uint32_t color = U32(r);
            // A geometric pen's width is logical; a cosmetic one's is one pixel.
            const bool geometric = (style & 0x00010000u) != 0;
            o.pen = PenFrom(brushStyle == 1 ? 5 : style, geometric ? p.LengthX(width) : 1, color);
        }
        return !r.Failed() && p.Put(index, o, objectLimit);
    }
    case 39: {
        const uint32_t index = U32(r);
        Object o;
        o.kind = Object::Brush;
        const uint32_t style = U32(r), color = U32(r);
        o.brush = BrushFrom(style, color, U32(r));
        return !r.Failed() && p.Put(index, o, objectLimit);
    }
    case 82: {
        const uint32_t index = U32(r);
        const int32_t height = S32(r);
        // The same fields as in the Windows font record, but 32 bits wide, so three of them take
        // 12 bytes. The name below is up to 32 characters of two bytes each.
        r.Skip(12);
        const int32_t weight = S32(r);
        const bool italic = r.U8() != 0;
        r.Skip(7);
        if (r.Failed()) {
            return false;
        }
        Object o;
        o.kind = Object::Font;
        o.font =
            FontFrom(p, height, weight, italic, FaceName(r.Take(std::min<size_t>(r.Remaining(), 64)), true));
        return p.Put(index, o, objectLimit);
    }
    case 83:
    case 84: {
        // Passes over the bounds, the graphics mode and two scale factors.
        r.Skip(16 + 4 + 8);
        const double x = S32(r), y = S32(r);
        const uint32_t count = U32(r), offset = U32(r);
        if (r.Failed()) {
            return false;
        }
        const uint64_t bytes = uint64_t(count) * (type == 84 ? 2 : 1);
        // Testing the offset first means that the subtraction cannot go below zero. With a
        // 100-byte record and offset 90, at most 10 bytes of text pass, which is 5 wide
        // characters.
        if (offset > record.size() || bytes > record.size() - offset) {
            return false;
        }
        std::string text;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* at = record.data() + offset + i * (type == 84 ? 2 : 1);
            // Each wide character becomes one Windows-1252 byte, the form Player::Text expects.
            // Reading single bytes also allows an odd offset.
            text += char(type == 84 ? Windows1252FromChar(char32_t(at[0] | at[1] << 8)) : at[0]);
        }
        p.Text(x, y, text);
        break;
    }
    case 81: {
        r.Skip(16);
        const double dx = S32(r), dy = S32(r);
        const int32_t sx = S32(r), sy = S32(r), sw = S32(r), sh = S32(r);
        const uint32_t offInfo = U32(r), sizeInfo = U32(r), offBits = U32(r), sizeBits = U32(r);
        const uint32_t usage = U32(r), rop = U32(r);
        const double dw = S32(r), dh = S32(r);
        if (r.Failed()) {
            return false;
        }
        // Both ranges are tested before the subspan calls below, which have undefined behaviour if
        // they reach past the end.
        if (offInfo > record.size() || sizeInfo > record.size() - offInfo || offBits > record.size() ||
            sizeBits > record.size() - offBits) {
            return false;
        }
        // A usage other than 0 means that the table does not hold plain colours, so the bitmap
        // cannot be decoded here; the record is passed over.
        if (rop != kSourceCopy || usage != 0 || sizeInfo == 0) {
            break;
        }
        Bitmap bitmap;
        const DibResult result =
            DecodeDib(record.subspan(offInfo, sizeInfo), record.subspan(offBits, sizeBits), false, bitmap);
        if (result == DibResult::Damaged) {
            return false;
        }
        if (result == DibResult::Ok) {
            p.DrawBitmap(bitmap, dx, dy, dw, dh, sx, sy, sw, sh);
        }
        break;
    }
    case 67: // a clip region: only going back to no clip is played
        p.ClearClip();
        break;
    default:
        break;
    }
    return !r.Failed();
}

} // namespace

// Looks at just the leading bytes, so a positive answer does not promise that the records will
// play. Fewer than four bytes give None.
MetafileKind SniffMetafile(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    const uint32_t first = U32(r);
    if (r.Failed()) {
        return MetafileKind::None;
    }
    if (first == kPlaceableKey) {
        return MetafileKind::Windows;
    }
    // The leading 1 alone is too weak a sign, so the signature at byte 40 must agree. A plain
    // Windows header of type 1 cannot be mistaken for this: its next word is 9, which makes the
    // first four bytes 0x00090001.
    if (first == 1 && r.Seek(40) && U32(r) == kEnhancedSignature) {
        return MetafileKind::Enhanced;
    }
    // A fresh reader is needed, since the test above may have moved or failed the first one.
    ByteReader h(bytes);
    const uint16_t type = U16(h), headerWords = U16(h), version = U16(h);
    if (!h.Failed() && (type == 1 || type == 2) && headerWords == 9 &&
        (version == 0x0100 || version == 0x0300)) {
        return MetafileKind::Windows;
    }
    return MetafileKind::None;
}

// Without a frame the file's own mapping leads straight to target pixels. With one, the viewport
// is fixed to the frame, and the placeable box, if there is one, supplies the first window.
MetafileResult PlayWindowsMetafile(RasterContext& context, std::span<const uint8_t> bytes,
                                   const SurfaceRect* frame) {
    ByteReader r(bytes);
    bool placeable = false;
    int16_t box[4] = {0, 0, 0, 0};
    if (bytes.size() >= 4 && U32(r) == kPlaceableKey) {
        placeable = true;
        U16(r);
        for (int16_t& v : box) {
            v = S16(r);
        }
        // The placeable header is 22 bytes long, and the ordinary header follows it. Without the
        // key the reader starts afresh, because the four bytes tested belong to the ordinary
        // header.
        r.Seek(22);
    } else {
        r = ByteReader(bytes);
    }
    const size_t start = r.Position();
    const uint16_t type = U16(r), headerWords = U16(r), version = U16(r);
    const uint32_t sizeWords = U32(r);
    const uint16_t objects = U16(r);
    r.Skip(6);
    if (r.Failed() || (type != 1 && type != 2) || headerWords != 9 ||
        (version != 0x0100 && version != 0x0300)) {
        return Fail(MetafileStatus::NotMetafile, "not a Windows metafile");
    }
    // The size in the header bounds the records; a file cut shorter than it is damaged.
    if (uint64_t(sizeWords) * 2 > bytes.size() - start) {
        return Fail(MetafileStatus::Damaged, "the metafile is shorter than its header says");
    }
    const size_t end = start + size_t(sizeWords) * 2;

    // Built after the header checks, so a rejected file never touches the context.
    Player player(context, 1, 0, 1, 0);
    if (frame) {
        Mapping& m = player.Map();
        m.mode = kMapAnisotropic;
        m.vox = frame->left;
        m.voy = frame->top;
        m.vex = double(frame->right) - frame->left;
        m.vey = double(frame->bottom) - frame->top;
        m.wox = placeable ? box[0] : 0;
        m.woy = placeable ? box[1] : 0;
        // A box from 0 to 1000 in a frame from 100 to 300 puts a logical 500 at 500 * 200 / 1000 +
        // 100 = 200. With no box, or one without width, the window takes the frame's own size, a
        // scale of 1 until the file sets its window.
        m.wex = placeable && box[2] != box[0] ? double(box[2]) - box[0] : m.vex;
        m.wey = placeable && box[3] != box[1] ? double(box[3]) - box[1] : m.vey;
        player.framed = true;
    }
    while (r.Position() < end) {
        const size_t at = r.Position();
        const uint32_t words = U32(r);
        const uint16_t function = U16(r);
        // Three words is the smallest record: two for the size and one for the function. Refusing
        // less also ensures that the loop moves forward.
        if (r.Failed() || words < 3 || uint64_t(words) * 2 > end - at) {
            return Fail(MetafileStatus::Damaged, Record("a record runs past the metafile", at));
        }
        if (function == 0) {
            return {};
        }
        ByteReader params(bytes.subspan(at + 6, size_t(words) * 2 - 6));
        if (!PlayWindowsRecord(player, function, params, objects)) {
            return Fail(MetafileStatus::Damaged, Record("a record could not be played", at));
        }
        // Moves on by the stated size, however much of the record was read, so unknown records and
        // unread parameters do no harm to what follows.
        r.Seek(at + size_t(words) * 2);
    }
    return Fail(MetafileStatus::Damaged, "the metafile ends without its end record");
}

// The scale is worked out once from the header, so that the picture's frame fills dest, and given
// to the Player; the file's own window and viewport records then act within it.
MetafileResult PlayEnhancedMetafile(RasterContext& context, std::span<const uint8_t> bytes,
                                    const SurfaceRect& dest) {
    ByteReader r(bytes);
    const uint32_t type = U32(r), headerSize = U32(r);
    int32_t bounds[4], frame[4];
    for (int32_t& v : bounds) {
        v = S32(r);
    }
    for (int32_t& v : frame) {
        v = S32(r);
    }
    const uint32_t signature = U32(r);
    U32(r);
    const uint32_t totalBytes = U32(r);
    U32(r);
    const uint16_t handles = U16(r);
    r.Skip(14);
    const int32_t deviceX = S32(r), deviceY = S32(r), millimetresX = S32(r), millimetresY = S32(r);
    // The fields read so far take 88 bytes, hence the smallest header size. Longer headers are
    // accepted, as the records start at headerSize.
    if (r.Failed() || type != 1 || signature != kEnhancedSignature || headerSize < 88 ||
        headerSize % 4 != 0) {
        return Fail(MetafileStatus::NotMetafile, "not an enhanced metafile");
    }
    if (totalBytes > bytes.size() || headerSize > totalBytes) {
        return Fail(MetafileStatus::Damaged, "the metafile is shorter than its header says");
    }
    // The picture frame, in hundredths of a millimetre, in the reference device's pixels; without
    // a usable one, the bounds in device pixels.
    double fx0, fy0, fx1, fy1;
    if (millimetresX > 0 && millimetresY > 0 && deviceX > 0 && deviceY > 0 && frame[2] > frame[0] &&
        frame[3] > frame[1]) {
        // A device 1000 pixels and 250 millimetres wide has 1000 / 25000 = 0.04 pixels to a
        // hundredth of a millimetre, so a frame from 0 to 5000 is 200 pixels wide.
        const double px = double(deviceX) / (millimetresX * 100.0),
                     py = double(deviceY) / (millimetresY * 100.0);
        fx0 = frame[0] * px;
        fy0 = frame[1] * py;
        fx1 = frame[2] * px;
        fy1 = frame[3] * py;
    } else if (bounds[2] >= bounds[0] && bounds[3] >= bounds[1]) {
        fx0 = bounds[0];
        fy0 = bounds[1];
        // The bounds include their last pixel, so 0 to 99 is 100 pixels. The added 1 also keeps
        // the divisions below from meeting a zero width or height.
        fx1 = double(bounds[2]) + 1;
        fy1 = double(bounds[3]) + 1;
    } else {
        return Fail(MetafileStatus::Damaged, "the metafile has no picture frame");
    }
    const double sx = (double(dest.right) - dest.left) / (fx1 - fx0),
                 sy = (double(dest.bottom) - dest.top) / (fy1 - fy0);
    // The offset makes the frame's corner land on that of dest: with fx0 50, sx 2 and dest.left 10
    // it is 10 - 100 = -90, and 50 * 2 - 90 = 10.
    Player player(context, sx, dest.left - fx0 * sx, sy, dest.top - fy0 * sy);

    // The header is itself the first record, so playing starts just after it.
    size_t at = headerSize;
    while (at < totalBytes) {
        ByteReader head(bytes.subspan(at, totalBytes - at));
        const uint32_t recordType = U32(head), size = U32(head);
        // Eight bytes hold the type and size. The minimum keeps the loop advancing and makes the
        // subspan(8) below valid.
        if (head.Failed() || size < 8 || size % 4 != 0 || size > totalBytes - at) {
            return Fail(MetafileStatus::Damaged, Record("a record runs past the metafile", at));
        }
        if (recordType == 14) {
            return {};
        }
        const std::span<const uint8_t> record = bytes.subspan(at, size);
        ByteReader params(record.subspan(8));
        if (!PlayEnhancedRecord(player, recordType, params, record, handles)) {
            return Fail(MetafileStatus::Damaged, Record("a record could not be played", at));
        }
        at += size;
    }
    return Fail(MetafileStatus::Damaged, "the metafile ends without its end record");
}

} // namespace host

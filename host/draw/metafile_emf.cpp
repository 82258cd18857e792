// Enhanced metafiles (".emf"): their records played through the shared player, stretched so
// that the picture frame fills the destination.
#include "host/draw/metafile_player.h"

namespace host {
namespace {

using namespace metafile;

// One record of an enhanced metafile. False when the record is damaged.
bool PlayEnhancedRecord(Player& p, uint32_t type, MemoryBytes& r, std::span<const uint8_t> record,
                        size_t objectLimit) {
    // The reader r starts after the eight bytes of type and size, while record spans the whole
    // record, because offsets stored in text and bitmap records count from the record's first
    // byte. objectLimit is the handle count of the file header and is passed on whenever a record
    // creates an object.
    RasterContext& c = p.Context();
    Mapping& m = p.Map();
    switch (type) {
    case 9:
    case 10:
    case 11:
    case 12: {
        // Types 9 and 10 carry the window's extent and origin, 11 and 12 the viewport's, all as
        // two 32-bit numbers. A record too short for them is refused by the check after the
        // switch.
        const double x = r.LES32(), y = r.LES32();
        (type == 9 ? m.wex : type == 10 ? m.wox : type == 11 ? m.vex : m.vox) = x;
        (type == 9 ? m.wey : type == 10 ? m.woy : type == 11 ? m.vey : m.voy) = y;
        break;
    }
    case 15: {
        const double x = r.LES32(), y = r.LES32();
        const uint32_t color = r.LE32();
        const RasterPoint q = p.Point(x, y);
        // Testing before drawing keeps a truncated record from leaving a pixel at a made-up place.
        if (!r.Failed()) {
            c.SetPixel(q.x, q.y, ColorRef(color));
        }
        break;
    }
    case 17:
        m.mode = r.LES32();
        break;
    case 18:
        c.SetBackgroundMode(r.LE32() == 1 ? RasterBackgroundMode::Transparent : RasterBackgroundMode::Opaque);
        break;
    case 19:
        c.SetFillRule(r.LE32() == 2 ? RasterFillRule::Winding : RasterFillRule::Alternate);
        break;
    case 22:
        p.SetTextAlign(r.LE32());
        break;
    case 24:
        c.SetTextColor(ColorRef(r.LE32()));
        break;
    case 25:
        c.SetBackgroundColor(ColorRef(r.LE32()));
        break;
    case 27:
    case 54: {
        const double x = r.LES32(), y = r.LES32();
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
        const double l = r.LES32(), t = r.LES32(), rt = r.LES32(), b = r.LES32();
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
        // The first 16 bytes are the record's bounding box, which playing doesn't need.
        r.Skip(16);
        // Types 3 and 4 store 32-bit coordinates, 86 and 87 16-bit ones. If the count exceeds the
        // bytes left, Points makes the reader fail, so nothing is drawn and the record ends as
        // damaged.
        const std::vector<RasterPoint> points = Points(p, r, r.LE32(), type < 86);
        if (!r.Failed()) {
            type == 3 || type == 86 ? c.Polygon(points) : c.Polyline(points);
        }
        break;
    }
    case 8:
    case 91: {
        r.Skip(16);
        const uint32_t polygons = r.LE32();
        const uint32_t total = r.LE32();
        // Each polygon needs a four-byte count, so this bounds the loop and the vector by the
        // record's real size. The product is taken in 64 bits because a large 32-bit count would
        // wrap.
        if (uint64_t(polygons) * 4 > r.Remaining()) {
            return false;
        }
        std::vector<uint32_t> counts;
        uint64_t sum = 0;
        for (uint32_t i = 0; i < polygons; ++i) {
            counts.push_back(r.LE32());
            sum += counts.back();
        }
        // The counts divide up the one list of points that follows, so they must add up to its
        // length: counts 3 and 4 need a total of 7. Otherwise PolyPolygon would get counts that
        // don't match its points.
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
        p.Restore(r.LES32());
        break;
    case 37: {
        const uint32_t index = r.LE32();
        if (r.Failed()) {
            return false;
        }
        // The high bit marks a stock object, which the file never creates: 0x80000007 selects
        // stock object 7. Other values are indexes of objects put in place by earlier records, and
        // a failed Select makes the record damaged.
        if (index & 0x80000000u) {
            p.SelectStock(index & 0x7FFFFFFF);
            return true;
        }
        return p.Select(index);
    }
    case 40:
        return p.Delete(r.LE32()) && !r.Failed();
    case 38:
    case 95: {
        const uint32_t index = r.LE32();
        Object o;
        o.kind = Object::Pen;
        if (type == 38) {
            const uint32_t style = r.LE32();
            const int32_t width = r.LES32();
            // A pen's width is stored as a point; its second coordinate is read only to reach the
            // colour behind it.
            r.LES32();
            o.pen = PenFrom(style, p.LengthX(width), r.LE32());
        } else {
            // These are the offsets and sizes of an optional pattern bitmap, which is not used.
            r.Skip(16);
            const uint32_t style = r.LE32();
            const uint32_t width = r.LE32();
            const uint32_t brushStyle = r.LE32();
            const uint32_t color = r.LE32();
            // A geometric pen's width is logical; a cosmetic one's is one pixel.
            const bool geometric = (style & 0x00010000u) != 0;
            // Brush style 1 is the null brush, so such a pen becomes style 5, the null pen,
            // whatever line style was stored.
            o.pen = PenFrom(brushStyle == 1 ? 5 : style, geometric ? p.LengthX(width) : 1, color);
        }
        return !r.Failed() && p.Put(index, o, objectLimit);
    }
    case 39: {
        const uint32_t index = r.LE32();
        Object o;
        o.kind = Object::Brush;
        const uint32_t style = r.LE32(), color = r.LE32();
        o.brush = BrushFrom(style, color, r.LE32());
        return !r.Failed() && p.Put(index, o, objectLimit);
    }
    case 82: {
        const uint32_t index = r.LE32();
        const int32_t height = r.LES32();
        // Passes over the average width, escapement and orientation; the skip of 7 below passes
        // from underline to pitch and family, up to the face name.
        r.Skip(12);
        const int32_t weight = r.LES32();
        const bool italic = r.U8() != 0;
        r.Skip(7);
        if (r.Failed()) {
            return false;
        }
        Object o;
        o.kind = Object::Font;
        // The face name field has 32 UTF-16 units, hence 64 bytes; a shorter record gives what it
        // has.
        o.font =
            FontFrom(p, height, weight, italic, FaceName(r.Take(std::min<size_t>(r.Remaining(), 64)), true));
        return p.Put(index, o, objectLimit);
    }
    case 83:
    case 84: {
        // Bounds (16), graphics mode (4) and the two scales (8) come before the reference point.
        r.Skip(16 + 4 + 8);
        const double x = r.LES32(), y = r.LES32();
        const uint32_t count = r.LE32(), offset = r.LE32();
        if (r.Failed()) {
            return false;
        }
        const uint64_t bytes = uint64_t(count) * (type == 84 ? 2 : 1);
        // Comparing with what is left after offset avoids adding two file values. Five wide
        // characters at offset 76 of an 88-byte record need 10 of the 12 bytes left and pass.
        if (offset > record.size() || bytes > record.size() - offset) {
            return false;
        }
        std::string text;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* at = record.data() + offset + i * (type == 84 ? 2 : 1);
            // Wide text is stored low byte first and brought to Windows-1252, the encoding Font
            // measures and renders; characters the code page lacks become '?'.
            text += char(type == 84 ? Windows1252FromChar(char32_t(at[0] | at[1] << 8)) : at[0]);
        }
        p.Text(x, y, text);
        break;
    }
    case 81: {
        r.Skip(16);
        const double dx = r.LES32(), dy = r.LES32();
        const int32_t sx = r.LES32(), sy = r.LES32(), sw = r.LES32(), sh = r.LES32();
        const uint32_t offInfo = r.LE32(), sizeInfo = r.LE32(), offBits = r.LE32(), sizeBits = r.LE32();
        const uint32_t usage = r.LE32(), rop = r.LE32();
        const double dw = r.LES32(), dh = r.LES32();
        if (r.Failed()) {
            return false;
        }
        // Both ranges are checked before the operation is looked at, so a bad offset is damage
        // even in a record that would not be drawn.
        if (offInfo > record.size() || sizeInfo > record.size() - offInfo || offBits > record.size() ||
            sizeBits > record.size() - offBits) {
            return false;
        }
        // Only a plain copy with true colours in the table is drawn; other operations, palette
        // indexes and records without a bitmap are passed over, and playing goes on.
        if (rop != kSourceCopy || usage != 0 || sizeInfo == 0) {
            break;
        }
        Bitmap bitmap;
        const DibResult result =
            DecodeDib(record.subspan(offInfo, sizeInfo), record.subspan(offBits, sizeBits), false, bitmap);
        if (result == DibResult::Damaged) {
            return false;
        }
        // An Unsupported bitmap is left out without ending the picture; only a Damaged one stops
        // it.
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
    // Catches short records in the cases that break without a check of their own. An unknown type
    // reads nothing, so it passes.
    return !r.Failed();
}

} // namespace

// Reads the fixed header, derives the scale from picture frame to dest, then walks the records
// until the end record. Each failure returns at once, leaving earlier drawing in place.
MetafileResult PlayEnhancedMetafile(RasterContext& context, std::span<const uint8_t> bytes,
                                    const SurfaceRect& dest) {
    MemoryBytes r(bytes);
    const uint32_t type = r.LE32(), headerSize = r.LE32();
    int32_t bounds[4], frame[4];
    for (int32_t& v : bounds) {
        v = r.LES32();
    }
    for (int32_t& v : frame) {
        v = r.LES32();
    }
    const uint32_t signature = r.LE32();
    r.LE32();
    const uint32_t totalBytes = r.LE32();
    r.LE32();
    const uint16_t handles = r.LE16();
    // Passes from byte 58 to the reference device's size at byte 72; the fields read next end at
    // byte 88, the least header size accepted.
    r.Skip(14);
    const int32_t deviceX = r.LES32(), deviceY = r.LES32(), millimetresX = r.LES32(),
                  millimetresY = r.LES32();
    if (r.Failed() || type != 1 || signature != kEnhancedSignature || headerSize < 88 ||
        headerSize % 4 != 0) {
        return Fail(MetafileStatus::NotMetafile, "not an enhanced metafile");
    }
    // Bytes after totalBytes are allowed and ignored; from here on totalBytes, not the span's
    // size, is the limit.
    if (totalBytes > bytes.size() || headerSize > totalBytes) {
        return Fail(MetafileStatus::Damaged, "the metafile is shorter than its header says");
    }
    // The picture frame, in hundredths of a millimetre, in the reference device's pixels; without
    // a usable one, the bounds in device pixels.
    double fx0, fy0, fx1, fy1;
    if (millimetresX > 0 && millimetresY > 0 && deviceX > 0 && deviceY > 0 && frame[2] > frame[0] &&
        frame[3] > frame[1]) {
        // Hundredths of a millimetre to device pixels: 1920 pixels over 480 mm give 0.04, so a
        // frame edge at 10000 lies at pixel 400.
        const double px = double(deviceX) / (millimetresX * 100.0),
                     py = double(deviceY) / (millimetresY * 100.0);
        fx0 = frame[0] * px;
        fy0 = frame[1] * py;
        fx1 = frame[2] * px;
        fy1 = frame[3] * py;
    } else if (bounds[2] >= bounds[0] && bounds[3] >= bounds[1]) {
        fx0 = bounds[0];
        fy0 = bounds[1];
        // Bounds include their last pixel: 0 to 99 is 100 pixels wide. The added 1 also keeps a
        // one-pixel picture from giving a zero divisor below.
        fx1 = double(bounds[2]) + 1;
        fy1 = double(bounds[3]) + 1;
    } else {
        return Fail(MetafileStatus::Damaged, "the metafile has no picture frame");
    }
    const double sx = (double(dest.right) - dest.left) / (fx1 - fx0),
                 sy = (double(dest.bottom) - dest.top) / (fy1 - fy0);
    // The offsets put the frame's corner on dest's corner. A frame from 40 to 440 into 10 to 210
    // gives scale 0.5 and offset -10, so 40 lands on 10 and 440 on 210.
    Player player(context, sx, dest.left - fx0 * sx, sy, dest.top - fy0 * sy);

    // The header is itself the first record, so its own size leads to the second, also when it is
    // longer than 88 bytes.
    size_t at = headerSize;
    while (at < totalBytes) {
        MemoryBytes head(bytes.subspan(at, totalBytes - at));
        const uint32_t recordType = head.LE32(), size = head.LE32();
        // A size of at least 8 guarantees that the walk advances and that the record can be split
        // after its type and size; the last test keeps it within the metafile.
        if (head.Failed() || size < 8 || size % 4 != 0 || size > totalBytes - at) {
            return Fail(MetafileStatus::Damaged, Record("a record runs past the metafile", at));
        }
        if (recordType == 14) {
            return {};
        }
        const std::span<const uint8_t> record = bytes.subspan(at, size);
        MemoryBytes params(record.subspan(8));
        if (!PlayEnhancedRecord(player, recordType, params, record, handles)) {
            return Fail(MetafileStatus::Damaged, Record("a record could not be played", at));
        }
        at += size;
    }
    // Reached when the records fill totalBytes exactly but none is of type 14; the picture is
    // reported as damaged although its records were played.
    return Fail(MetafileStatus::Damaged, "the metafile ends without its end record");
}

} // namespace host

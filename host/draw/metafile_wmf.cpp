// Windows metafiles (".wmf", plain or with the 22-byte placeable header): their records played
// through the shared player.
#include "host/draw/metafile_player.h"

namespace host {
namespace {

using namespace metafile;

// One record of a Windows metafile. False when the record is damaged.
bool PlayWindowsRecord(Player& p, uint16_t function, MemoryBytes& r, size_t objectLimit) {
    // The reader holds one record's parameters and nothing past them, so a short record shows up
    // as r.Failed(). The drawing cases test that before they draw, and the last line turns it into
    // false. An unknown function is skipped and counts as played.
    RasterContext& c = p.Context();
    Mapping& m = p.Map();
    switch (function) {
    case 0x0201:
        c.SetBackgroundColor(ColorRef(r.LE32()));
        break;
    case 0x0102:
        c.SetBackgroundMode(r.LE16() == 1 ? RasterBackgroundMode::Transparent : RasterBackgroundMode::Opaque);
        break;
    case 0x0103:
        // With a frame given, the mode and viewport set by PlayWindowsMetafile must stay, so the
        // file's own are ignored; its window origin and extent still apply.
        if (!p.framed) {
            m.mode = r.LES16();
        }
        break;
    case 0x0106:
        c.SetFillRule(r.LE16() == 2 ? RasterFillRule::Winding : RasterFillRule::Alternate);
        break;
    case 0x012E:
        p.SetTextAlign(r.LE16());
        break;
    case 0x0209:
        c.SetTextColor(ColorRef(r.LE32()));
        break;
    case 0x020B:
        m.woy = r.LES16();
        m.wox = r.LES16();
        break;
    case 0x020C:
        m.wey = r.LES16();
        m.wex = r.LES16();
        break;
    case 0x020D:
    case 0x020E: {
        // The record holds y before x. Separate declarators are evaluated left to right; the same
        // two reads as arguments of one call would have no fixed order.
        const double y = r.LES16(), x = r.LES16();
        if (!p.framed) {
            (function == 0x020D ? m.voy : m.vey) = y;
            (function == 0x020D ? m.vox : m.vex) = x;
        }
        break;
    }
    case 0x0213:
    case 0x0214: {
        const double y = r.LES16(), x = r.LES16();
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
        const double b = r.LES16(), rt = r.LES16(), t = r.LES16(), l = r.LES16();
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
        const std::vector<RasterPoint> points = Points(p, r, uint16_t(r.LES16()), false);
        if (!r.Failed()) {
            function == 0x0324 ? c.Polygon(points) : c.Polyline(points);
        }
        break;
    }
    case 0x0538: {
        const uint16_t polygons = r.LE16();
        std::vector<uint32_t> counts;
        uint64_t total = 0;
        // The counts of the polygons come first, then their points in one run. Stopping at a
        // failed read keeps a cut record from filling the list with up to 65535 meaningless
        // counts.
        for (uint16_t i = 0; i < polygons && !r.Failed(); ++i) {
            counts.push_back(r.LE16());
            total += counts.back();
        }
        const std::vector<RasterPoint> points = Points(p, r, total, false);
        if (!r.Failed()) {
            c.PolyPolygon(points, counts);
        }
        break;
    }
    case 0x041F: {
        const uint32_t color = r.LE32();
        const double y = r.LES16(), x = r.LES16();
        const RasterPoint q = p.Point(x, y);
        if (!r.Failed()) {
            c.SetPixel(q.x, q.y, ColorRef(color));
        }
        break;
    }
    case 0x001E:
        return p.Save();
    case 0x0127:
        p.Restore(r.LES16());
        break;
    case 0x012D:
        return p.Select(r.LE16()) && !r.Failed();
    case 0x01F0:
        return p.Delete(r.LE16()) && !r.Failed();
    case 0x02FA: {
        Object o;
        o.kind = Object::Pen;
        const uint16_t style = r.LE16();
        const int16_t width = r.LES16();
        r.LES16();
        o.pen = PenFrom(style, p.LengthX(width), r.LE32());
        // Testing the reader first keeps a short record from taking an object slot.
        return !r.Failed() && p.Create(o, objectLimit);
    }
    case 0x02FC: {
        Object o;
        o.kind = Object::Brush;
        const uint16_t style = r.LE16();
        const uint32_t color = r.LE32();
        o.brush = BrushFrom(style, color, r.LE16());
        return !r.Failed() && p.Create(o, objectLimit);
    }
    case 0x02FB: {
        Object o;
        o.kind = Object::Font;
        const int16_t height = r.LES16();
        // Width, escapement and orientation are skipped, as are the seven flag bytes after italic.
        // The face may be stored shorter than 32 bytes, so whatever remains up to that length is
        // taken.
        r.Skip(6);
        const int16_t weight = r.LES16();
        const bool italic = r.U8() != 0;
        r.Skip(7);
        if (r.Failed()) {
            return false;
        }
        o.font =
            FontFrom(p, height, weight, italic, FaceName(r.Take(std::min<size_t>(r.Remaining(), 32)), false));
        return p.Create(o, objectLimit);
    }
    // Later records name objects by slot number, so passing over one of these would shift the
    // objects created after it.
    case 0x00F7:
    case 0x01F9:
    case 0x0142:
    case 0x06FF:
        // Palettes, pattern brushes and regions are not drawn here but take their slot.
        return p.Create(Object{}, objectLimit);
    case 0x0521: {
        const uint16_t count = r.LE16();
        std::span<const uint8_t> text = r.Take(count);
        // A text of odd length has a padding byte before the coordinates.
        r.Skip(count & 1);
        const double y = r.LES16(), x = r.LES16();
        if (!r.Failed()) {
            p.Text(x, y, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        }
        break;
    }
    case 0x0A32: {
        const double y = r.LES16(), x = r.LES16();
        const uint16_t count = r.LE16(), options = r.LE16();
        // Either of these option bits means that a rectangle of four words stands between the
        // options and the text.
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
        const uint32_t rop = r.LE32();
        const double h = r.LES16(), w = r.LES16(), y = r.LES16(), x = r.LES16();
        if (r.Failed()) {
            break;
        }
        // Both corners are mapped before they are ordered, since the mapping or a negative size
        // can flip the box. An operation other than the three below draws nothing, and the record
        // still succeeds.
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
        const uint32_t rop = r.LE32();
        if (function == 0x0F43) {
            r.LE16(); // colour use: only colours in the table are kept
        }
        // One layout serves three records: 0x0F43 has an extra word ahead of the sizes, and 0x0940
        // carries no source size, so its destination size is used for both.
        int16_t sh = 0, sw = 0;
        if (function != 0x0940) {
            sh = r.LES16();
            sw = r.LES16();
        }
        const int16_t sy = r.LES16(), sx = r.LES16();
        int16_t dh = r.LES16(), dw = r.LES16();
        if (function == 0x0940) {
            sh = dh;
            sw = dw;
        }
        const int16_t dy = r.LES16(), dx = r.LES16();
        // An operation other than a plain copy, or a record without a bitmap, is passed over as
        // played; a failed read also breaks here but ends in false below.
        if (r.Failed() || rop != kSourceCopy || r.Remaining() == 0) {
            break;
        }
        Bitmap bitmap;
        const DibResult result = DecodeDib(r.Take(r.Remaining()), {}, true, bitmap);
        if (result == DibResult::Damaged) {
            return false;
        }
        // A result other than these two draws nothing and lets the playing go on.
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

} // namespace

// Checks the header, sets the mapping and plays records up to the end record, which is the only
// way to succeed. What earlier records drew stays in the context when a later one fails. Without a
// frame, the file's own mapping is used.
MetafileResult PlayWindowsMetafile(RasterContext& context, std::span<const uint8_t> bytes,
                                   const SurfaceRect* frame) {
    MemoryBytes r(bytes);
    bool placeable = false;
    int16_t box[4] = {0, 0, 0, 0};
    if (bytes.size() >= 4 && r.LE32() == kPlaceableKey) {
        placeable = true;
        r.LE16();
        for (int16_t& v : box) {
            v = r.LES16();
        }
        r.Seek(22);
    } else {
        // A plain file starts with its own header, so the bytes read for the key are given back.
        r.Seek(0);
    }
    const size_t start = r.Position();
    const uint16_t type = r.LE16(), headerWords = r.LE16(), version = r.LE16();
    const uint32_t sizeWords = r.LE32();
    const uint16_t objects = r.LE16();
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

    Player player(context, 1, 0, 1, 0);
    if (frame) {
        // Maps the window onto the frame: with a box from 0 to 1440 and a frame 100 pixels wide, x
        // = 720 lands 50 pixels in. Without a box, or with one of no width or height, the window
        // takes the viewport's extent in that direction, one unit to the pixel, which keeps a zero
        // extent out of the scale. That is why vex and vey are set first.
        Mapping& m = player.Map();
        m.mode = kMapAnisotropic;
        m.vox = frame->left;
        m.voy = frame->top;
        m.vex = double(frame->right) - frame->left;
        m.vey = double(frame->bottom) - frame->top;
        m.wox = placeable ? box[0] : 0;
        m.woy = placeable ? box[1] : 0;
        m.wex = placeable && box[2] != box[0] ? double(box[2]) - box[0] : m.vex;
        m.wey = placeable && box[3] != box[1] ? double(box[3]) - box[1] : m.vey;
        player.framed = true;
    }
    while (r.Position() < end) {
        const size_t at = r.Position();
        const uint32_t words = r.LE32();
        const uint16_t function = r.LE16();
        // A record below three words could not hold its own header: a size of zero would keep the
        // loop in place, and the subtraction of 6 below would wrap.
        if (r.Failed() || words < 3 || uint64_t(words) * 2 > end - at) {
            return Fail(MetafileStatus::Damaged, Record("a record runs past the metafile", at));
        }
        if (function == 0) {
            return {};
        }
        MemoryBytes params(bytes.subspan(at + 6, size_t(words) * 2 - 6));
        if (!PlayWindowsRecord(player, function, params, objects)) {
            return Fail(MetafileStatus::Damaged, Record("a record could not be played", at));
        }
        // Moves on by the record's stated size, however much of it was read.
        r.Seek(at + size_t(words) * 2);
    }
    return Fail(MetafileStatus::Damaged, "the metafile ends without its end record");
}

} // namespace host

// The metafile player's shared part: the bitmap decoder, the record helpers and the sniffing.
#include "host/draw/metafile_player.h"

#include "host/codecs/bitmap_info.h"

namespace host {
namespace metafile {

// info holds the header and colour table (and, packed, the bits after them when bits is empty).
DibResult DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits, bool packed, Bitmap& out) {
    // Damaged means the data contradicts itself or is too short, Unsupported a form this decoder
    // doesn't handle; the enhanced player stops at the first and skips the second. out is complete
    // only on Ok.
    MemoryBytes r(info);
    codecs::BitmapInfoHeader h;
    if (codecs::ReadBitmapInfoHeader(r, h) != codecs::BitmapInfoStatus::Ok ||
        h.size < codecs::BitmapInfoHeader::kInfoSize || h.planes != 1) {
        return DibResult::Damaged;
    }
    const int32_t width = h.width, height = h.height;
    const uint16_t bitCount = h.bitCount;
    const uint32_t colorsUsed = h.colorsUsed;
    // INT32_MIN is refused because its magnitude doesn't fit the int32 height stored below. The
    // area is computed in 64 bits so that it can't wrap under the limit.
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        int64_t(width) * std::abs(int64_t(height)) > kMaxBitmapPixels) {
        return DibResult::Damaged;
    }
    const bool fields = h.hasMasks;
    if ((h.compression != codecs::BitmapInfoHeader::kRGB && !fields) ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
         bitCount != 32)) {
        return DibResult::Unsupported;
    }
    // The layouts used when the header brings no masks: five bits per colour at 16 bits, eight per
    // colour above that.
    uint32_t masks[3] = {bitCount == 16 ? 0x7C00u : 0xFF0000u, bitCount == 16 ? 0x03E0u : 0x00FF00u,
                         bitCount == 16 ? 0x001Fu : 0x0000FFu};
    if (fields) {
        std::copy(std::begin(h.masks), std::end(h.masks), masks);
    }
    // For paletted images a zero count means a full table, so 4 bits give 16 entries. Above 8 bits
    // the table is only a hint and is merely skipped.
    const uint32_t entries = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : colorsUsed;
    if (entries > 256 && bitCount <= 8) {
        return DibResult::Damaged;
    }
    // Always 256 entries, so an index beyond a short table reads black instead of running past the
    // end.
    std::vector<uint32_t> table(256, 0);
    if (bitCount <= 8) {
        for (uint32_t i = 0; i < entries; ++i) {
            table[i] = r.LE32() & 0xFFFFFF;
        }
    } else if (!r.Skip(uint64_t(entries) * 4)) {
        return DibResult::Damaged;
    }
    if (r.Failed()) {
        return DibResult::Damaged;
    }
    // Packed data has its pixels directly behind the colour table, where the reader now stands.
    if (packed) {
        bits = info.subspan(r.Position());
    }
    const int64_t stride = codecs::BitmapRowBytes(width, bitCount);
    out.width = width;
    out.height = int32_t(std::abs(int64_t(height)));
    out.bottomUp = height > 0;
    // This one check covers the row reads in the loop below, which have no bounds tests.
    if (stride * out.height > int64_t(bits.size())) {
        return DibResult::Damaged;
    }
    // Each mask's lowest bit and width, to bring a field to eight bits.
    auto field = [](uint32_t v, uint32_t mask) -> uint32_t {
        // An empty mask must leave here, since the search for its lowest set bit would never end.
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
        // Fields of eight or more bits keep their top eight; narrower ones are scaled so that full
        // stays full. Under mask 0x7C00 the value 31 becomes 255 and 16 becomes 131.
        return size >= 8 ? value >> (size - 8) : size > 0 ? value * 255 / ((1u << size) - 1) : 0;
    };
    out.pixels.assign(size_t(width) * size_t(out.height), 0);
    for (int32_t y = 0; y < out.height; ++y) {
        // Output rows run top down whatever the storage order: in a bottom-up image of height 3,
        // row 0 is read from stored row 2.
        const uint8_t* row = bits.data() + (out.bottomUp ? out.height - 1 - y : y) * stride;
        uint32_t* dst = out.pixels.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int64_t bit = int64_t(x) * bitCount;
                // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 0 shifts by 4
                // and x = 1 by 0.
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
                // Stored as blue, green, red, which read low byte first gives 0xRRGGBB, the form
                // the other depths also produce.
                dst[x] = uint32_t(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
                break;
            default: {
                // The fourth byte is widened to unsigned before its shift, as shifting it by 24 as
                // an int could reach the sign bit.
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

MetafileResult Fail(MetafileStatus status, std::string message) {
    return {status, std::move(message)};
}

std::string Record(const char* what, size_t at) {
    return std::string(what) + " at byte " + std::to_string(at);
}

// Reads count points of 16-bit (or 32-bit) coordinates.
std::vector<RasterPoint> Points(Player& p, MemoryBytes& r, uint64_t count, bool wide) {
    std::vector<RasterPoint> points;
    if (count * (wide ? 8 : 4) > r.Remaining()) {
        // Asks for one byte more than is left so that the reader fails; the caller sees the error
        // through r.Failed(), not through the empty list.
        r.Skip(r.Remaining() + 1);
        return points;
    }
    points.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const double x = wide ? r.LES32() : r.LES16();
        const double y = wide ? r.LES32() : r.LES16();
        points.push_back(p.Point(x, y));
    }
    return points;
}

FontRequest FontFrom(Player& p, int64_t height, int64_t weight, bool italic, std::string face) {
    FontRequest f;
    f.face = std::move(face);
    // Only the magnitude is scaled and the sign is put back, because the sign tells an em height
    // (negative) from a cell height (positive).
    const int32_t device = p.LengthY(double(std::abs(height)));
    f.height = height < 0 ? -device : device;
    // Weight 0 means no preference and becomes 400; clamping before the cast keeps a large 64-bit
    // value from being cut to a wrong one.
    f.weight = int32_t(std::clamp<int64_t>(weight ? weight : 400, 1, 1000));
    f.italic = italic;
    return f;
}

std::string FaceName(std::span<const uint8_t> bytes, bool wide) {
    std::string face;
    // Wide names need both bytes of a unit, so an odd last byte is ignored. A name that fills its
    // field without a terminator ends with the bytes.
    for (size_t i = 0; i + (wide ? 1 : 0) < bytes.size(); i += wide ? 2 : 1) {
        const char32_t c = wide ? char32_t(bytes[i] | bytes[i + 1] << 8) : bytes[i];
        if (c == 0) {
            break;
        }
        face += char(wide ? Windows1252FromChar(c) : uint8_t(c));
    }
    return face;
}

} // namespace metafile

using namespace metafile;

MetafileKind SniffMetafile(std::span<const uint8_t> bytes) {
    MemoryBytes r(bytes);
    const uint32_t first = r.LE32();
    if (r.Failed()) {
        return MetafileKind::None;
    }
    if (first == kPlaceableKey) {
        return MetafileKind::Windows;
    }
    // A first value of 1 alone proves little, so the signature at byte 40 must agree.
    if (first == 1 && r.Seek(40) && r.LE32() == kEnhancedSignature) {
        return MetafileKind::Enhanced;
    }
    // Starts again from byte 0, since the first reader has moved on. Without a placeable key a
    // Windows metafile is known by its type, its header length of 9 words and its version.
    MemoryBytes h(bytes);
    const uint16_t type = h.LE16(), headerWords = h.LE16(), version = h.LE16();
    if (!h.Failed() && (type == 1 || type == 2) && headerWords == 9 &&
        (version == 0x0100 || version == 0x0300)) {
        return MetafileKind::Windows;
    }
    return MetafileKind::None;
}

} // namespace host

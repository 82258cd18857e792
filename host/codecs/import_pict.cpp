// PICT import: a reader of the picture's raster opcodes (bit maps, pixel maps, direct bits and
// QuickTime JPEG). Vector drawing is skipped; a picture made only of it is refused.
#include "host/codecs/importers.h"
#include "host/fourcc.h"

#include <algorithm>

namespace host::codecs {
namespace {

struct Rect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int64_t Width() const { return int64_t(right) - left; }
    int64_t Height() const { return int64_t(bottom) - top; }
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

Rect ReadRect(MemoryBytes& r) {
    Rect rect;
    rect.top = r.BES16();
    rect.left = r.BES16();
    rect.bottom = r.BES16();
    rect.right = r.BES16();
    return rect;
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect c{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right)};
    if (c.Empty()) {
        return Rect{};
    }
    return c;
}

// QuickDraw's PackBits, over bytes or (for 16-bit pixels) over words. Runs past the row's end are
// cut; a short segment leaves the rest of the row zero.
void UnpackBits(std::span<const uint8_t> in, std::vector<uint8_t>& row, size_t unit) {
    size_t size = row.size(), o = 0, i = 0;
    while (i < in.size() && o < size) {
        int flag = int8_t(in[i++]);
        if (flag >= 0) {
            size_t count = std::min({size_t(flag + 1) * unit, in.size() - i, size - o});
            std::memcpy(row.data() + o, in.data() + i, count);
            i += size_t(flag + 1) * unit;
            o += count;
        } else if (flag != -128) {
            if (in.size() - i < unit) {
                break;
            }
            for (int n = 0; n < 1 - flag && o + unit <= size; ++n, o += unit) {
                std::memcpy(row.data() + o, in.data() + i, unit);
            }
            i += unit;
        }
    }
    std::fill(row.begin() + ptrdiff_t(std::min(o, size)), row.end(), uint8_t(0));
}

// Maps the destination rectangle back onto the source, nearest pixel, as QuickDraw stretches.
// Source rows arrive in order; each row is drawn into every destination row that takes it.
class Placement {
public:
    // src and bounds are in the source's coordinates, dst and clip in the picture's.
    Placement(const Rect& bounds, const Rect& src, const Rect& dst, const Rect& clip)
        : bounds_(bounds), src_(src), dst_(dst), clip_(Intersect(clip, dst)) {
        if (src.Empty() || dst.Empty() || clip_.Empty()) {
            clip_ = Rect{};
            return;
        }
        columns_.resize(size_t(clip_.Width()));
        for (int64_t dx = clip_.left; dx < clip_.right; ++dx) {
            int64_t sx = src.left + (dx - dst.left) * src.Width() / dst.Width();
            columns_[size_t(dx - clip_.left)] =
                sx >= bounds.left && sx < bounds.right ? int32_t(sx - bounds.left) : -1;
        }
        nextRow_ = clip_.top;
    }

    bool Draws() const { return !clip_.Empty(); }

    // True when source row sy (source coordinates) lands in some destination row.
    bool RowNeeded(int64_t sy) {
        while (nextRow_ < clip_.bottom && SourceRow(nextRow_) < sy) {
            ++nextRow_;
        }
        return nextRow_ < clip_.bottom && SourceRow(nextRow_) == sy;
    }

    // pixelAt(x) gives the colour of column x (from the source bounds' left) of row sy.
    template <class PixelAt>
    void DrawRow(int64_t sy, DecodedPicture& canvas, const Rect& frame, PixelAt pixelAt) {
        for (; nextRow_ < clip_.bottom && SourceRow(nextRow_) == sy; ++nextRow_) {
            uint32_t* dest = canvas.pixels.data() + size_t(nextRow_ - frame.top) * size_t(canvas.width) +
                             size_t(clip_.left - frame.left);
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (columns_[i] >= 0) {
                    dest[i] = pixelAt(columns_[i]) | kOpaqueBlack;
                }
            }
        }
    }

private:
    int64_t SourceRow(int64_t dy) const { return src_.top + (dy - dst_.top) * src_.Height() / dst_.Height(); }

    Rect bounds_, src_, dst_, clip_;
    std::vector<int32_t> columns_;
    int64_t nextRow_ = 0;
};

// One bit map, pixel map or direct pixel map with its colour table and packing.
struct PixelMap {
    bool direct = false;
    bool unpacked = false;  // rows stored as they are
    bool packedRGB = false; // 32-bit rows of 3 bytes a pixel, stored as they are
    bool wordRuns = false;  // 16-bit PackBits
    bool planes = false;    // 32-bit PackBits of one plane per component
    uint32_t rowBytes = 0;
    Rect bounds;
    uint32_t pixelSize = 1;
    uint32_t cmpCount = 1;
    uint32_t colours[256] = {};

    size_t RowLength() const {
        if (planes) {
            return size_t(cmpCount) * size_t(bounds.Width());
        }
        return packedRGB ? size_t(bounds.Width()) * 3 : rowBytes;
    }

    uint32_t Pixel(const std::vector<uint8_t>& row, int32_t x) const {
        const uint8_t* p = row.data();
        size_t ux = size_t(x);
        if (planes) {
            size_t w = size_t(bounds.Width()), base = cmpCount == 4 ? w : 0;
            return ARGB(0, p[base + ux], p[base + w + ux], p[base + 2 * w + ux]);
        }
        if (packedRGB) {
            return ARGB(0, p[3 * ux], p[3 * ux + 1], p[3 * ux + 2]);
        }
        if (pixelSize == 32) {
            return ARGB(0, p[4 * ux + 1], p[4 * ux + 2], p[4 * ux + 3]);
        }
        if (pixelSize == 16) {
            uint32_t v = uint32_t(p[2 * ux] << 8) | p[2 * ux + 1];
            uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            return ARGB(0, (r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
        }
        size_t bit = ux * pixelSize;
        uint32_t index = (p[bit / 8] >> (8 - pixelSize - bit % 8)) & ((1u << pixelSize) - 1);
        return colours[index];
    }
};

class PictReader {
public:
    PictReader(std::span<const uint8_t> data, size_t start, const ImportLimits& limits, DecodedPicture& out)
        : r_(data), start_(start), limits_(limits), out_(out) {}

    // Reads the picture's frame and version, then the opcodes up to the end (or, for a probe, up
    // to the first drawing opcode).
    std::string Run(bool probeOnly);
    const Rect& Frame() const { return frame_; }

private:
    uint16_t NextOpcode();
    std::string Opcode(uint16_t op);
    std::string SkipRegion(Rect* box);
    std::string SkipPixelPattern();
    std::string ReadPixelMap(uint16_t op, PixelMap& map, bool pattern);
    std::string ReadRows(const PixelMap& map, bool packed, Placement* place);
    std::string BitsOpcode(uint16_t op);
    std::string QuickTimeOpcode();
    std::string Canvas();

    MemoryBytes r_;
    size_t start_;
    const ImportLimits& limits_;
    DecodedPicture& out_;
    int version_ = 1;
    Rect frame_;
    bool allocated_ = false;
    bool drew_ = false;
    bool sawVector_ = false;
    bool sawOtherCodec_ = false;
};

const char* const kTruncated = "PICT file is truncated";

uint16_t PictReader::NextOpcode() {
    if (version_ == 1) {
        return r_.U8();
    }
    // Version 2 opcodes and their data start on even offsets from the picture's start.
    if ((r_.Position() - start_) & 1) {
        r_.Skip(1);
    }
    return r_.BE16();
}

std::string PictReader::Canvas() {
    if (allocated_) {
        return {};
    }
    allocated_ = true;
    // Where no pixels are drawn the picture shows its white paper.
    return AllocatePicture(out_, frame_.Width(), frame_.Height(), kOpaqueWhite, limits_, "PICT");
}

std::string PictReader::SkipRegion(Rect* box) {
    uint16_t size = r_.BE16();
    if (size < 10) {
        return r_.Failed() ? kTruncated : "PICT region is damaged";
    }
    Rect bbox = ReadRect(r_);
    if (box != nullptr) {
        *box = bbox;
    }
    r_.Skip(size - 10);
    return r_.Failed() ? kTruncated : "";
}

std::string PictReader::ReadPixelMap(uint16_t op, PixelMap& map, bool pattern) {
    bool direct = op == 0x9A || op == 0x9B;
    if (direct) {
        r_.Skip(4); // base address, unused in a picture
    }
    uint16_t rowBytes = r_.BE16();
    map.direct = direct;
    map.rowBytes = rowBytes & 0x3FFF;
    map.bounds = ReadRect(r_);
    uint32_t packType = 0;
    if ((rowBytes & 0x8000) != 0 || direct) {
        r_.Skip(2); // version
        packType = r_.BE16();
        r_.Skip(4 + 4 + 4 + 2); // pack size, resolutions, pixel type
        map.pixelSize = r_.BE16();
        map.cmpCount = r_.BE16();
        r_.Skip(2 + 4 + 4 + 4); // component size, plane bytes, table, reserved
        if (r_.Failed()) {
            return kTruncated;
        }
        if (direct ? map.pixelSize != 16 && map.pixelSize != 32
                   : map.pixelSize != 1 && map.pixelSize != 2 && map.pixelSize != 4 && map.pixelSize != 8) {
            return "PICT pixel map has an unsupported depth of " + std::to_string(map.pixelSize) + " bits";
        }
        if (!direct || pattern) {
            r_.Skip(4); // seed
            bool device = (r_.BE16() & 0x8000) != 0;
            uint32_t count = uint32_t(r_.BE16()) + 1;
            for (uint32_t i = 0; i < count && !r_.Failed(); ++i) {
                uint32_t value = r_.BE16();
                uint32_t red = r_.BE16() >> 8, green = r_.BE16() >> 8, blue = r_.BE16() >> 8;
                uint32_t index = device ? i : value;
                if (index < 256) {
                    map.colours[index] = ARGB(0, red, green, blue);
                }
            }
        }
    } else {
        // A bit map: set bits are black on white.
        map.colours[0] = 0x00FFFFFF;
        map.colours[1] = 0;
    }
    if (r_.Failed()) {
        return kTruncated;
    }
    if (map.bounds.Width() < 0 || map.bounds.Height() < 0) {
        return "PICT pixel map has negative bounds";
    }
    if (uint64_t(map.bounds.Width()) * map.pixelSize > uint64_t(map.rowBytes) * 8) {
        return "PICT pixel map rows are shorter than its width";
    }
    // Small rows are never packed; version 2 direct pixels name their packing, 0 meaning the
    // default one for their depth.
    map.unpacked = map.rowBytes < 8 || packType == 1;
    if (!map.unpacked && map.pixelSize == 32) {
        if (packType == 2) {
            map.packedRGB = true;
        } else {
            if (map.cmpCount != 3 && map.cmpCount != 4) {
                return "PICT pixel map has " + std::to_string(map.cmpCount) + " components";
            }
            map.planes = true;
        }
    } else if (!map.unpacked && map.pixelSize == 16) {
        map.wordRuns = true;
    }
    return {};
}

std::string PictReader::ReadRows(const PixelMap& map, bool packed, Placement* place) {
    std::vector<uint8_t> row(map.RowLength());
    bool counted = packed && !map.unpacked && !map.packedRGB;
    for (int64_t y = map.bounds.top; y < map.bounds.bottom; ++y) {
        bool needed = place != nullptr && place->RowNeeded(y);
        if (counted) {
            uint32_t count = map.rowBytes > 250 ? r_.BE16() : r_.U8();
            std::span<const uint8_t> segment = r_.Take(count);
            if (r_.Failed()) {
                return kTruncated;
            }
            if (needed) {
                UnpackBits(segment, row, map.wordRuns ? 2 : 1);
            }
        } else {
            std::span<const uint8_t> stored = r_.Take(row.size());
            if (r_.Failed()) {
                return kTruncated;
            }
            if (needed && !row.empty()) {
                std::memcpy(row.data(), stored.data(), row.size());
            }
        }
        if (needed) {
            place->DrawRow(y, out_, frame_, [&](int32_t x) { return map.Pixel(row, x); });
        }
    }
    return {};
}

std::string PictReader::SkipPixelPattern() {
    uint16_t type = r_.BE16();
    r_.Skip(8);
    if (type == 2) {
        r_.Skip(6); // dither colour
    } else if (type == 1) {
        PixelMap map;
        std::string error = ReadPixelMap(0x98, map, true);
        if (error.empty()) {
            error = ReadRows(map, true, nullptr);
        }
        return error;
    }
    return r_.Failed() ? kTruncated : "";
}

std::string PictReader::BitsOpcode(uint16_t op) {
    PixelMap map;
    std::string error = ReadPixelMap(op, map, false);
    if (!error.empty()) {
        return error;
    }
    Rect src = ReadRect(r_), dst = ReadRect(r_);
    r_.Skip(2); // transfer mode: every mode copies
    Rect clip = frame_;
    if (op & 1) {
        // Clipped to the mask region's box; the region's outline itself is not followed.
        Rect box;
        error = SkipRegion(&box);
        if (!error.empty()) {
            return error;
        }
        clip = Intersect(clip, box);
    }
    if (r_.Failed()) {
        return kTruncated;
    }
    error = Canvas();
    if (!error.empty()) {
        return error;
    }
    Placement place(map.bounds, src, dst, clip);
    drew_ = drew_ || place.Draws();
    return ReadRows(map, op != 0x90 && op != 0x91, &place);
}

// A QuickTime compressed picture: the image description is followed by the compressed data;
// only JPEG data is decoded.
std::string PictReader::QuickTimeOpcode() {
    uint32_t length = r_.BE32();
    std::span<const uint8_t> block = r_.Take(length);
    if (r_.Failed()) {
        return kTruncated;
    }
    MemoryBytes q(block);
    q.Skip(2); // version
    int32_t matrix[9];
    for (int32_t& m : matrix) {
        m = q.BES32();
    }
    uint32_t matteSize = q.BE32();
    q.Skip(8 + 2); // matte rectangle, mode
    Rect src = ReadRect(q);
    q.Skip(4); // accuracy
    uint32_t maskSize = q.BE32();
    q.Skip(uint64_t(matteSize) + maskSize);
    size_t description = q.Position();
    uint32_t descriptionSize = q.BE32();
    uint32_t codec = q.BE32();
    q.Seek(description + 44);
    uint32_t dataSize = q.BE32();
    q.Seek(uint64_t(description) + descriptionSize);
    if (q.Failed() || descriptionSize < 86) {
        return "PICT QuickTime picture is damaged";
    }
    if (codec != FourCC("jpeg")) {
        sawOtherCodec_ = true;
        return {};
    }
    std::span<const uint8_t> jpeg = q.Take(std::min<uint64_t>(dataSize, q.Remaining()));
    DecodedPicture image;
    std::string error = DecodeJPEG(jpeg, limits_, image);
    if (!error.empty()) {
        return "PICT holds a JPEG picture that could not be read: " + error;
    }
    error = Canvas();
    if (!error.empty()) {
        return error;
    }
    Rect bounds{0, 0, image.height, image.width};
    if (src.Empty()) {
        src = bounds;
    }
    // The matrix places the picture: its scale and translation are followed, a rotation is not.
    double sx = matrix[0] > 0 ? matrix[0] / 65536.0 : 1.0, sy = matrix[4] > 0 ? matrix[4] / 65536.0 : 1.0;
    double tx = matrix[6] / 65536.0, ty = matrix[7] / 65536.0;
    auto place16 = [](double v) { return int32_t(std::clamp(v, -32768.0, 32767.0)); };
    Rect dst{place16(src.top * sy + ty), place16(src.left * sx + tx), place16(src.bottom * sy + ty),
             place16(src.right * sx + tx)};
    Placement place(bounds, src, dst, frame_);
    drew_ = drew_ || place.Draws();
    for (int32_t y = 0; y < image.height; ++y) {
        if (place.RowNeeded(y)) {
            const uint32_t* row = image.pixels.data() + size_t(y) * size_t(image.width);
            place.DrawRow(y, out_, frame_, [row](int32_t x) { return row[x]; });
        }
    }
    return {};
}

std::string PictReader::Opcode(uint16_t op) {
    auto skipCounted16 = [&] { r_.Skip(r_.BE16()); };
    auto skipText = [&](uint64_t before) {
        r_.Skip(before);
        r_.Skip(r_.U8());
    };
    if (op >= 0x8100) {
        if (op == 0x8200) {
            return QuickTimeOpcode();
        }
        r_.Skip(r_.BE32());
    } else if (op >= 0x8000) {
        // no data
    } else if (op >= 0x0100) {
        if (op == 0x0C00) {
            // Header: an extended version 2 picture gives its frame at its own resolution.
            int16_t headerVersion = r_.BES16();
            r_.Skip(2 + 4 + 4);
            Rect native = ReadRect(r_);
            r_.Skip(4);
            if (headerVersion == -2 && !native.Empty() && !allocated_) {
                frame_ = native;
            }
        } else {
            r_.Skip(uint64_t(op >> 8) * 2);
        }
    } else if (op == 0x01 || (op >= 0x80 && op <= 0x87)) {
        sawVector_ = sawVector_ || op != 0x01;
        return SkipRegion(nullptr);
    } else if (op >= 0x70 && op <= 0x77) {
        sawVector_ = true;
        return SkipRegion(nullptr); // a polygon's size word counts itself, as a region's does
    } else if (op >= 0x12 && op <= 0x14) {
        return SkipPixelPattern();
    } else if (op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99 || op == 0x9A || op == 0x9B) {
        return BitsOpcode(op);
    } else if (op >= 0x30 && op <= 0x6F) {
        sawVector_ = true;
        static constexpr uint8_t kShapeData[8] = {8, 0, 8, 0, 8, 0, 12, 4}; // per group of 8 opcodes
        r_.Skip(kShapeData[(op - 0x30) / 8]);
    } else if (op >= 0x20 && op <= 0x2B) {
        sawVector_ = true;
        switch (op) {
        case 0x20:
            r_.Skip(8);
            break;
        case 0x21:
            r_.Skip(4);
            break;
        case 0x22:
            r_.Skip(6);
            break;
        case 0x23:
            r_.Skip(2);
            break;
        case 0x28:
            skipText(4);
            break;
        case 0x29:
        case 0x2A:
            skipText(1);
            break;
        case 0x2B:
            skipText(2);
            break;
        default:
            skipCounted16();
            break; // 0x24 to 0x27: reserved
        }
    } else if ((op >= 0x2C && op <= 0x2F) || (op >= 0x92 && op <= 0x97) || (op >= 0x9C && op <= 0x9F) ||
               (op >= 0xA2 && op <= 0xAF)) {
        skipCounted16();
    } else if (op == 0xA1) {
        r_.Skip(2);
        skipCounted16();
    } else if (op >= 0xD0 && op <= 0xFE) {
        r_.Skip(r_.BE32());
    } else if (op < 0x20 || op == 0xA0) {
        // Fixed-size state opcodes: pen, text, colours, patterns and the version.
        static constexpr uint8_t kStateData[32] = {0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,
                                                   8, 1, 0, 0, 0, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6};
        r_.Skip(op == 0xA0 ? 2 : kStateData[op]);
    }
    // 0x88 to 0x8F, 0xB0 to 0xCF: no data.
    return r_.Failed() ? kTruncated : "";
}

std::string PictReader::Run(bool probeOnly) {
    r_.Seek(start_ + 2); // the size word, meaningless in pictures over 32 KB
    frame_ = ReadRect(r_);
    if (r_.Failed()) {
        return kTruncated;
    }
    if (r_.BE16() == 0x0011 && r_.BE16() == 0x02FF) {
        version_ = 2;
    } else {
        version_ = 1;
        r_.Seek(start_ + 10);
    }
    for (;;) {
        uint16_t op = NextOpcode();
        if (r_.Failed()) {
            // A picture that lost only its end opcode is still whole.
            return drew_ ? "" : kTruncated;
        }
        if (op == 0x00FF || (probeOnly && op != 0x0C00 && op != 0x0011 && op != 0x0000)) {
            break;
        }
        std::string error = Opcode(op);
        if (!error.empty()) {
            return error;
        }
    }
    if (probeOnly) {
        return CheckPictureSize(frame_.Width(), frame_.Height(), limits_, "PICT");
    }
    if (!drew_) {
        if (sawOtherCodec_) {
            return "PICT picture is compressed with a QuickTime codec other than JPEG";
        }
        if (sawVector_) {
            return "PICT picture holds only vector drawing, which cannot be imported";
        }
        return "PICT picture holds no pixels";
    }
    return {};
}

} // namespace

int FindPICTStart(std::span<const uint8_t> data, bool headerlessVersion1) {
    static constexpr uint8_t kVersion2[6] = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
    for (int start : {512, 0}) {
        size_t at = size_t(start) + 10;
        if (data.size() >= at + 6 && std::memcmp(data.data() + at, kVersion2, 6) == 0) {
            return start;
        }
    }
    if (!headerlessVersion1) {
        return -1;
    }
    for (int start : {512, 0}) {
        size_t at = size_t(start) + 10;
        if (data.size() >= at + 2 && data[at] == 0x11 && data[at + 1] == 0x01) {
            return start;
        }
    }
    return -1;
}

std::string ProbePICT(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                      int32_t& height) {
    int start = FindPICTStart(data, true);
    if (start < 0) {
        return "not a PICT file";
    }
    DecodedPicture unused;
    PictReader reader(data, size_t(start), limits, unused);
    std::string error = reader.Run(true);
    if (error.empty()) {
        width = int32_t(reader.Frame().Width());
        height = int32_t(reader.Frame().Height());
    }
    return error;
}

std::string DecodePICT(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out) {
    int start = FindPICTStart(data, true);
    if (start < 0) {
        return "not a PICT file";
    }
    PictReader reader(data, size_t(start), limits, out);
    return reader.Run(false);
}

} // namespace host::codecs

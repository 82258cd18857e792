#include "picturekit/planar_codec.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kMaxPlanes = 32;
constexpr int32_t kMaxRun = 128;

// A checked layout in 64-bit terms, with the byte offset of each plane inside a pixel.
struct Geometry {
    int32_t planes = 0;
    int64_t elementSize = 0;
    int64_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int64_t stride = 0; // bytes from one element of a plane row to the next
    int64_t planeOffset[kMaxPlanes] = {};

    bool Empty() const { return planes < 1 || width == 0 || height == 0; }
    // The most bytes the packer can emit: a run of one element, code and element, per element.
    int64_t MaxPackedSize() const { return int64_t(planes) * height * width * (1 + elementSize); }
};

int32_t MakeGeometry(const PlanarLayout& l, bool pixels32, Geometry* g) {
    g->planes = l.planes;
    if (l.planes < 1) {
        return kPlanarOk;
    }
    if (l.planes > kMaxPlanes || l.elementSize < 1 || l.width < 0 || l.height < 0 || l.rowBytes < 0) {
        return kPlanarBadLayout;
    }
    g->elementSize = l.elementSize;
    g->rowBytes = l.rowBytes;
    g->width = l.width;
    g->height = l.height;
    g->stride = int64_t(l.planes) * l.elementSize;
    // Rows of elements must not overlap, or unpacking one row would write over the next (and past
    // the block's end on the last row).
    if (l.width > 0 && l.height > 0 && g->stride * l.width > g->rowBytes) {
        return kPlanarBadLayout;
    }
    for (int32_t p = 0; p < l.planes; ++p) {
        // A stored picture's planes are A, R, G, B: the bytes of each pixel word in reverse.
        g->planeOffset[p] = pixels32 ? 3 - p : p * g->elementSize;
    }
    return kPlanarOk;
}

// Emits the runs of one plane row in the encoder's order of decisions: a repeat run wherever two
// neighbours are equal (up to 128), a literal run up to the front of such a pair (up to 128), and a
// lone element left at a row's end as a repeat run of one.
template <class Same, class Sink>
void PackRow(const uint8_t* row, int64_t stride, int32_t width, Same same, Sink& sink) {
    auto at = [row, stride](int32_t k) { return row + k * stride; };
    int32_t cur = 0; // first element not yet written
    while (cur < width) {
        if (cur + 1 == width) {
            sink.Repeat(0, at(cur));
            return;
        }
        if (same(at(cur + 1), at(cur))) {
            const int32_t limit = width - cur < kMaxRun ? width : cur + kMaxRun;
            int32_t j = cur + 2;
            while (j < limit && same(at(j), at(cur))) {
                ++j;
            }
            sink.Repeat(j - cur - 1, at(cur));
            cur = j;
            continue;
        }
        const int32_t limit = width - cur < kMaxRun ? width : cur + kMaxRun;
        int32_t j = cur + 1;
        while (j < limit && !(j + 1 < width && same(at(j), at(j + 1)))) {
            ++j;
        }
        sink.Literal(at(cur), j - cur);
        cur = j;
    }
}

template <class Sink> void PackBlock(const uint8_t* src, const Geometry& g, Sink& sink) {
    for (int32_t p = 0; p < g.planes; ++p) {
        for (int32_t y = 0; y < g.height; ++y) {
            const uint8_t* row = src + y * g.rowBytes + g.planeOffset[p];
            if (g.elementSize == 1) {
                PackRow(
                    row, g.stride, g.width, [](const uint8_t* a, const uint8_t* b) { return *a == *b; },
                    sink);
            } else {
                const size_t e = size_t(g.elementSize);
                PackRow(
                    row, g.stride, g.width,
                    [e](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, e) == 0; }, sink);
            }
        }
    }
}

struct CountSink {
    int64_t elementSize;
    int64_t size = 0;
    void Repeat(int32_t, const uint8_t*) { size += 1 + elementSize; }
    void Literal(const uint8_t*, int32_t count) { size += 1 + count * elementSize; }
};

struct WriteSink {
    int64_t elementSize;
    int64_t stride;
    uint8_t* out;
    void Repeat(int32_t repeat, const uint8_t* element) {
        *out++ = uint8_t(repeat);
        std::memcpy(out, element, size_t(elementSize));
        out += elementSize;
    }
    void Literal(const uint8_t* first, int32_t count) {
        *out++ = uint8_t(-count);
        if (elementSize == 1) {
            for (int32_t k = 0; k < count; ++k) {
                out[k] = first[k * stride];
            }
            out += count;
            return;
        }
        for (int32_t k = 0; k < count; ++k) {
            std::memcpy(out, first + k * stride, size_t(elementSize));
            out += elementSize;
        }
    }
};

int32_t CountPacked(const uint8_t* src, const Geometry& g, int32_t* outSize) {
    CountSink sink{g.elementSize};
    if (!g.Empty()) {
        PackBlock(src, g, sink);
    }
    if (sink.size > std::numeric_limits<int32_t>::max()) {
        return kPlanarBadLayout;
    }
    *outSize = int32_t(sink.size);
    return kPlanarOk;
}

// The argument checks every call makes, in the order of their result codes. Packing sizes has no
// destination to check.
int32_t CheckArguments(const void* src, const void* dest, bool hasDest, const PlanarLayout* layout,
                       bool pixels32, Geometry* g) {
    if (!src) {
        return kPlanarNoSource;
    }
    if (hasDest && !dest) {
        return kPlanarNoDest;
    }
    if (!layout) {
        return kPlanarNoLayout;
    }
    return MakeGeometry(*layout, pixels32, g);
}

int32_t Pack(const void* src, const PlanarLayout* layout, bool pixels32, void* dest, int32_t* outSize) {
    int32_t ignored;
    int32_t* size = outSize ? outSize : &ignored;
    *size = 0;
    Geometry g;
    int32_t result = CheckArguments(src, dest, true, layout, pixels32, &g);
    if (result != kPlanarOk || g.Empty()) {
        return result;
    }
    // A packed size past 32 bits cannot be reported, and the caller could not have sized dest for
    // it; count first in that (rare) case so nothing is written.
    if (g.MaxPackedSize() > std::numeric_limits<int32_t>::max()) {
        int32_t counted;
        result = CountPacked(static_cast<const uint8_t*>(src), g, &counted);
        if (result != kPlanarOk) {
            return result;
        }
    }
    WriteSink sink{g.elementSize, g.stride, static_cast<uint8_t*>(dest)};
    PackBlock(static_cast<const uint8_t*>(src), g, sink);
    *size = int32_t(sink.out - static_cast<uint8_t*>(dest));
    return kPlanarOk;
}

int32_t PackedSize(const void* src, const PlanarLayout* layout, bool pixels32, int32_t* outSize) {
    int32_t ignored;
    int32_t* size = outSize ? outSize : &ignored;
    *size = 0;
    Geometry g;
    const int32_t result = CheckArguments(src, nullptr, false, layout, pixels32, &g);
    if (result != kPlanarOk) {
        return result;
    }
    return CountPacked(static_cast<const uint8_t*>(src), g, size);
}

// Unpacks one plane row of single-byte elements.
bool UnpackRow1(const uint8_t*& in, const uint8_t* end, uint8_t* out, int64_t stride, int32_t width) {
    int32_t left = width;
    while (left > 0) {
        if (in >= end) {
            return false;
        }
        const int32_t code = int8_t(*in++);
        if (code >= 0) {
            const int32_t count = code + 1;
            if (count > left || in >= end) {
                return false;
            }
            const uint8_t value = *in++;
            if (stride == 1) {
                std::memset(out, value, size_t(count));
            } else {
                for (int32_t k = 0; k < count; ++k) {
                    out[k * stride] = value;
                }
            }
            out += count * stride;
            left -= count;
        } else {
            const int32_t count = -code;
            if (count > left || end - in < count) {
                return false;
            }
            if (stride == 1) {
                std::memcpy(out, in, size_t(count));
            } else {
                for (int32_t k = 0; k < count; ++k) {
                    out[k * stride] = in[k];
                }
            }
            in += count;
            out += count * stride;
            left -= count;
        }
    }
    return true;
}

// Unpacks one plane row of elements of any size.
bool UnpackRowN(const uint8_t*& in, const uint8_t* end, uint8_t* out, int64_t stride, int64_t elementSize,
                int32_t width) {
    const size_t e = size_t(elementSize);
    int32_t left = width;
    while (left > 0) {
        if (in >= end) {
            return false;
        }
        const int32_t code = int8_t(*in++);
        const bool repeat = code >= 0;
        const int32_t count = repeat ? code + 1 : -code;
        const int64_t need = repeat ? elementSize : count * elementSize;
        if (count > left || end - in < need) {
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            std::memcpy(out + k * stride, repeat ? in : in + k * elementSize, e);
        }
        in += need;
        out += count * stride;
        left -= count;
    }
    return true;
}

int32_t UnpackPlain(const void* packed, int32_t packedSize, const PlanarLayout* layout, bool pixels32,
                    void* dest) {
    Geometry g;
    const int32_t result = CheckArguments(packed, dest, true, layout, pixels32, &g);
    if (result != kPlanarOk || g.Empty()) {
        return result;
    }
    if (packedSize < 0) {
        return kPlanarBadData;
    }
    const uint8_t* in = static_cast<const uint8_t*>(packed);
    const uint8_t* end = in + packedSize;
    uint8_t* base = static_cast<uint8_t*>(dest);
    for (int32_t p = 0; p < g.planes; ++p) {
        for (int32_t y = 0; y < g.height; ++y) {
            uint8_t* out = base + y * g.rowBytes + g.planeOffset[p];
            const bool ok = g.elementSize == 1 ? UnpackRow1(in, end, out, g.stride, g.width)
                                               : UnpackRowN(in, end, out, g.stride, g.elementSize, g.width);
            if (!ok) {
                return kPlanarBadData;
            }
        }
    }
    return kPlanarOk;
}

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Halves8 __attribute__((vector_size(16)));

// Room a scratch row keeps past its width, so that a run may be stored in whole vectors.
constexpr size_t kScratchSlack = kMaxRun + 16;

// One run of a plane row of single-byte elements into a scratch row with kScratchSlack bytes past
// its width: runs are stored 16 bytes at a time, the last store passing the run's end.
bool ScratchRun(const uint8_t*& in, const uint8_t* end, uint8_t*& out, int32_t& left) {
    if (in >= end) {
        return false;
    }
    const int32_t code = int8_t(*in++);
    if (code >= 0) {
        const int32_t count = code + 1;
        if (count > left || in >= end) {
            return false;
        }
        const Bytes16 v = Bytes16{} + *in++;
        for (int32_t k = 0; k < count; k += 16) {
            std::memcpy(out + k, &v, 16);
        }
        out += count;
        left -= count;
        return true;
    }
    const int32_t count = -code;
    if (count > left || end - in < count) {
        return false;
    }
    if (end - in >= ((count + 15) & ~15)) {
        for (int32_t k = 0; k < count; k += 16) {
            std::memcpy(out + k, in + k, 16);
        }
    } else {
        std::memcpy(out, in, size_t(count));
    }
    in += count;
    out += count;
    left -= count;
    return true;
}

// One run of up to 16 elements, stored as 16 bytes whatever its length. Needs 17 bytes of data
// from the code on. The kind is a branch: where runs follow a pattern the processor runs ahead
// of the data, which a branchless form would make wait for every code.
inline void ShortRun(const uint8_t*& in, uint8_t*& out, int32_t& left) {
    const int32_t code = int8_t(in[0]);
    uint64_t first, second;
    int32_t count;
    if (code >= 0) {
        count = code + 1;
        first = second = uint64_t(in[1]) * 0x0101010101010101u;
        in += 2;
    } else {
        count = -code;
        std::memcpy(&first, in + 1, 8);
        std::memcpy(&second, in + 9, 8);
        in += 1 + count;
    }
    std::memcpy(out, &first, 8);
    std::memcpy(out + 8, &second, 8);
    out += count;
    left -= count;
}

// One plane row into scratch memory that may be written up to kScratchSlack bytes past the row.
bool ScratchRow(const uint8_t*& in, const uint8_t* end, uint8_t* out, int32_t width) {
    int32_t left = width;
    // While 16 elements are left, no short run can pass the row's end.
    while (left >= 16 && end - in >= 17) {
        const int32_t code = int8_t(in[0]);
        if (uint32_t(code + 16) < 32u) {
            ShortRun(in, out, left);
        } else if (!ScratchRun(in, end, out, left)) {
            return false;
        }
    }
    while (left > 0) {
        if (!ScratchRun(in, end, out, left)) {
            return false;
        }
    }
    return true;
}

// Scratch planes kept by each thread between decodes, up to a size worth keeping.
constexpr size_t kKeptScratch = size_t(8) << 20;

// Four planes' rows of width bytes (from[j]: the plane at byte j of a pixel) into pixels of 4 bytes.
void Interleave4(const uint8_t* const from[4], uint8_t* out, int32_t width) {
    int32_t k = 0;
    for (; k + 16 <= width; k += 16) {
        Bytes16 x0, x1, x2, x3;
        std::memcpy(&x0, from[0] + k, 16);
        std::memcpy(&x1, from[1] + k, 16);
        std::memcpy(&x2, from[2] + k, 16);
        std::memcpy(&x3, from[3] + k, 16);
        const Halves8 l01 =
            (Halves8)__builtin_shufflevector(x0, x1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const Halves8 h01 = (Halves8)__builtin_shufflevector(x0, x1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                                             29, 14, 30, 15, 31);
        const Halves8 l23 =
            (Halves8)__builtin_shufflevector(x2, x3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const Halves8 h23 = (Halves8)__builtin_shufflevector(x2, x3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                                             29, 14, 30, 15, 31);
        const Halves8 o0 = __builtin_shufflevector(l01, l23, 0, 8, 1, 9, 2, 10, 3, 11);
        const Halves8 o1 = __builtin_shufflevector(l01, l23, 4, 12, 5, 13, 6, 14, 7, 15);
        const Halves8 o2 = __builtin_shufflevector(h01, h23, 0, 8, 1, 9, 2, 10, 3, 11);
        const Halves8 o3 = __builtin_shufflevector(h01, h23, 4, 12, 5, 13, 6, 14, 7, 15);
        uint8_t* at = out + ptrdiff_t(k) * 4;
        std::memcpy(at, &o0, 16);
        std::memcpy(at + 16, &o1, 16);
        std::memcpy(at + 32, &o2, 16);
        std::memcpy(at + 48, &o3, 16);
    }
    for (; k < width; ++k) {
        uint8_t* px = out + ptrdiff_t(k) * 4;
        px[0] = from[0][k];
        px[1] = from[1][k];
        px[2] = from[2][k];
        px[3] = from[3][k];
    }
}

// Single-byte elements: each plane decodes whole into scratch planes, its rows contiguous and its
// runs stored as vectors, then the planes interleave into the block, which is written once (and
// not at all when the data is bad).
int32_t UnpackBytes(const uint8_t* in, const uint8_t* end, const Geometry& g, uint8_t* base) {
    if (g.planes == 1) {
        for (int32_t y = 0; y < g.height; ++y) {
            if (!UnpackRow1(in, end, base + y * g.rowBytes + g.planeOffset[0], 1, g.width)) {
                return kPlanarBadData;
            }
        }
        return kPlanarOk;
    }
    const size_t plane = size_t(g.width) * size_t(g.height);
    const size_t need = size_t(g.planes) * plane + kScratchSlack;
    thread_local std::vector<uint8_t> kept;
    std::vector<uint8_t> own;
    std::vector<uint8_t>& scratch = need <= kKeptScratch ? kept : own;
    if (scratch.size() < need) {
        scratch.resize(need);
    }
    // Scratch planes in the order they decode, as each one's last store may pass into the next;
    // byOffset lists them in the order they lie within a pixel.
    const uint8_t* byOffset[kMaxPlanes];
    for (int32_t p = 0; p < g.planes; ++p) {
        uint8_t* out = scratch.data() + size_t(p) * plane;
        byOffset[g.planeOffset[p]] = out;
        for (int32_t y = 0; y < g.height; ++y) {
            if (!ScratchRow(in, end, out + size_t(y) * size_t(g.width), g.width)) {
                return kPlanarBadData;
            }
        }
    }
    const uint8_t* rows[kMaxPlanes];
    for (int32_t y = 0; y < g.height; ++y) {
        for (int32_t j = 0; j < g.planes; ++j) {
            rows[j] = byOffset[j] + size_t(y) * size_t(g.width);
        }
        uint8_t* out = base + y * g.rowBytes;
        if (g.planes == 4) {
            Interleave4(rows, out, g.width);
            continue;
        }
        for (int32_t k = 0; k < g.width; ++k) {
            for (int32_t j = 0; j < g.planes; ++j) {
                out[k * g.stride + j] = rows[j][k];
            }
        }
    }
    return kPlanarOk;
}

int32_t Unpack(const void* packed, int32_t packedSize, const PlanarLayout* layout, bool pixels32,
               void* dest) {
    Geometry g;
    const int32_t result = CheckArguments(packed, dest, true, layout, pixels32, &g);
    if (result != kPlanarOk || g.Empty()) {
        return result;
    }
    if (packedSize < 0) {
        return kPlanarBadData;
    }
    if (g.elementSize != 1) {
        return UnpackPlain(packed, packedSize, layout, pixels32, dest);
    }
    const uint8_t* in = static_cast<const uint8_t*>(packed);
    return UnpackBytes(in, in + packedSize, g, static_cast<uint8_t*>(dest));
}

} // namespace

int32_t PlanarPack(const void* src, const PlanarLayout* layout, void* dest, int32_t* outSize) {
    return Pack(src, layout, false, dest, outSize);
}

int32_t PlanarPackedSize(const void* src, const PlanarLayout* layout, int32_t* outSize) {
    return PackedSize(src, layout, false, outSize);
}

int32_t PlanarUnpack(const void* packed, int32_t packedSize, const PlanarLayout* layout, void* dest) {
    return Unpack(packed, packedSize, layout, false, dest);
}

int32_t PlanarUnpackPlain(const void* packed, int32_t packedSize, const PlanarLayout* layout, bool pixels32,
                          void* dest) {
    return UnpackPlain(packed, packedSize, layout, pixels32, dest);
}

int32_t PlanarPackPixels32(const void* pixels, int32_t rowBytes, int32_t width, int32_t height, void* dest,
                           int32_t* outSize) {
    const PlanarLayout layout = PlanarPictureLayout(rowBytes, width, height);
    return Pack(pixels, &layout, true, dest, outSize);
}

int32_t PlanarPackedSizePixels32(const void* pixels, int32_t rowBytes, int32_t width, int32_t height,
                                 int32_t* outSize) {
    const PlanarLayout layout = PlanarPictureLayout(rowBytes, width, height);
    return PackedSize(pixels, &layout, true, outSize);
}

int32_t PlanarUnpackPixels32(const void* packed, int32_t packedSize, void* pixels, int32_t rowBytes,
                             int32_t width, int32_t height) {
    const PlanarLayout layout = PlanarPictureLayout(rowBytes, width, height);
    return Unpack(packed, packedSize, &layout, true, pixels);
}

int64_t PlanarMinPackedSize(const PlanarLayout& layout) {
    Geometry g;
    if (MakeGeometry(layout, false, &g) != kPlanarOk) {
        return -1;
    }
    if (g.Empty()) {
        return 0;
    }
    const int64_t runsPerRow = (int64_t(g.width) + kMaxRun - 1) / kMaxRun;
    return int64_t(g.planes) * g.height * runsPerRow * (1 + g.elementSize);
}

// The planar unpacker on outside bytes. The first six bytes choose the layout (planes, element size,
// width, height, row padding, and whether the 32-bit picture form is used); the rest is packed data.
// The destination is exactly the block, so a write past it trips the sanitizer; what unpacks is
// packed again and must come back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "picturekit/planar_codec.h"
#include "picturekit/planar_header.h"

namespace {

constexpr uint8_t kSentinel = 0xA7;

struct Block {
    PlanarLayout layout;
    bool pixels32;
    size_t size;    // rows up to the last element of the last row
    size_t rowSpan; // bytes of elements in one row
};

Block MakeBlock(const uint8_t* in) {
    Block b{};
    b.pixels32 = in[5] & 1;
    const int32_t planes = b.pixels32 ? 4 : in[0] % 6; // 0 included: nothing to do
    const int32_t elementSize = b.pixels32 ? 1 : 1 + (in[1] & 3) / 2 + (in[1] & 3) / 3;
    const int32_t width = in[2] + ((in[1] >> 2) & 1) * 256;
    const int32_t height = in[3] % 24;
    const int32_t span = planes * elementSize * width;
    b.layout = PlanarLayout{planes, elementSize, span + in[4] % 8, width, height};
    b.rowSpan = size_t(span > 0 ? span : 0);
    b.size = height > 0 ? size_t(b.layout.rowBytes) * (height - 1) + b.rowSpan : 0;
    return b;
}

int32_t Unpack(const Block& b, const uint8_t* data, size_t size, uint8_t* dest) {
    const PlanarLayout& l = b.layout;
    return b.pixels32 ? PlanarUnpackPixels32(data, int32_t(size), dest, l.rowBytes, l.width, l.height)
                      : PlanarUnpack(data, int32_t(size), &l, dest);
}

int32_t PackedSize(const Block& b, const uint8_t* src, int32_t* size) {
    const PlanarLayout& l = b.layout;
    return b.pixels32 ? PlanarPackedSizePixels32(src, l.rowBytes, l.width, l.height, size)
                      : PlanarPackedSize(src, &l, size);
}

int32_t Pack(const Block& b, const uint8_t* src, uint8_t* dest, int32_t* size) {
    const PlanarLayout& l = b.layout;
    return b.pixels32 ? PlanarPackPixels32(src, l.rowBytes, l.width, l.height, dest, size)
                      : PlanarPack(src, &l, dest, size);
}

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void CheckPaddingUntouched(const Block& b, const std::vector<uint8_t>& block) {
    for (int32_t y = 0; y + 1 < b.layout.height; ++y) {
        for (size_t k = b.rowSpan; k < size_t(b.layout.rowBytes); ++k) {
            Check(block[size_t(y) * b.layout.rowBytes + k] == kSentinel);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header reader and its checks see the same bytes.
    PlanarHeader header;
    if (header.Read(data, size)) {
        (void)header.SizeWithin(int64_t(1) << 26);
        (void)header.DataWithin(int64_t(size));
        (void)header.DataCanCover();
    }
    if (size < 6) {
        return 0;
    }
    const Block b = MakeBlock(data);
    const uint8_t* packed = data + 6;
    const size_t packedSize = size - 6;

    std::vector<uint8_t> first(b.size, kSentinel);
    uint8_t spare = 0;
    uint8_t* dest = b.size ? first.data() : &spare;
    if (Unpack(b, packed, packedSize, dest) != kPlanarOk) {
        CheckPaddingUntouched(b, first);
        return 0;
    }
    CheckPaddingUntouched(b, first);
    // Unpacking never reads more than the data holds, so the floor on packed sizes holds here.
    Check(b.layout.planes < 1 || int64_t(packedSize) >= PlanarMinPackedSize(b.layout));

    int32_t predicted = -1;
    Check(PackedSize(b, dest, &predicted) == kPlanarOk && predicted >= 0);
    std::vector<uint8_t> repacked(static_cast<size_t>(predicted));
    int32_t written = -1;
    Check(Pack(b, dest, repacked.empty() ? &spare : repacked.data(), &written) == kPlanarOk);
    Check(written == predicted);

    std::vector<uint8_t> second(b.size, kSentinel);
    Check(Unpack(b, repacked.empty() ? &spare : repacked.data(), repacked.size(),
                 b.size ? second.data() : &spare) == kPlanarOk);
    Check(first == second);
    return 0;
}

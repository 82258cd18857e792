// The memory bitmap reader on arbitrary bytes: a screen byte, a 40-byte header and the bits.
#include "engine/display/dib.h"
#include "fuzz/picture_fuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    if (size < DibInfoHeader::kSize)
        return 0;
    DibInfoHeader header;
    header.Parse(data);
    // The bits in a block of their own, so a read past them is seen.
    std::vector<uint8_t> bits(data + DibInfoHeader::kSize, data + size);
    TMemoryDib dib(&header, bits.data(), bits.size());
    TPoint extent;
    dib.GetSize(&extent);
    const int64_t w = extent.x, h = extent.y < 0 ? -int64_t(extent.y) : extent.y;
    if (w < 0 || w * h > kFuzzMaxPixels)
        return 0;
    const int32_t rowBytes = int32_t(w) * gScreenDepth;
    std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(h) + 1);
    for (int i = 0; i < 2; ++i)
        dib.GetImageData(pixels.data(), rowBytes);
    return 0;
}

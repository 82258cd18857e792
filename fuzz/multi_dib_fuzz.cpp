// The multi-bitmap reader on arbitrary bytes: frames are read until the reader answers 0.
#include "engine/display/dib.h"
#include "fuzz/picture_fuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    auto stored = FuzzFile("fuzz.spr", data, size);
    const std::string path = stored->GetName();
    bool ok = false;
    TMultiDib dib(path.c_str(), kLocationAsGiven, &ok, false);
    for (int frame = 0; frame < 64; ++frame) {
        TPoint extent;
        dib.GetSize(&extent);
        if (int64_t(extent.x) * extent.y > kFuzzMaxPixels)
            return 0;
        const int32_t rowBytes = extent.x * gScreenDepth;
        std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(extent.y) + 1);
        if (!dib.GetImageData(pixels.data(), rowBytes))
            break;
    }
    return 0;
}

// The BMP reader on arbitrary bytes at every screen depth.
#include "engine/display/dib.h"
#include "fuzz/picture_fuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    auto stored = FuzzFile("fuzz.bmp", data, size);
    const std::string path = stored->GetName();
    bool ok = false;
    TDib dib(path.c_str(), kLocationAsGiven, &ok, false);
    TPoint extent;
    dib.GetSize(&extent);
    if (int64_t(extent.x) * extent.y > kFuzzMaxPixels)
        return 0;
    const int32_t rowBytes = extent.x * gScreenDepth;
    std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(extent.y) + 1);
    dib.GetImageData(pixels.data(), rowBytes);
    return 0;
}

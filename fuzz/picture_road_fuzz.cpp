// The road most pictures take, on arbitrary bytes: a file named by the second byte's pick of
// extension, opened as a picture with import allowed (TDib -> GBuffer::Load -> the source chosen
// by extension or content -> QTIFSource::Acquire) and read out; the registry's content sniffing on
// the same file; and the host's importer choosing by the name.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/picture_fuzz.h"
#include "host/image_codecs.h"
#include "picturekit/source_registry.h"
#include "picturekit/source_set.h"

namespace {

const char* const kNames[] = {"road.bmp", "road.jpg", "road.gif", "road.tga", "road.pic",
                              "road.pct", "road.plr", "road.cvb", "road.xyz", "road"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GMSourceSet sources;
    FuzzScreen(data, size);
    if (gScreenDepth == 1)
        gScreenDepth = 2; // an 8-bit screen reads BMP files itself, without the import road
    const char* name = kNames[(size ? data[0] : 0) % (sizeof kNames / sizeof kNames[0])];
    if (size) {
        ++data;
        --size;
    }
    auto stored = FuzzFile(name, data, size);
    const std::string path = stored->GetName();

    bool ok = false;
    TDib dib(path.c_str(), kLocationAsGiven, &ok, true);
    TPoint extent;
    dib.GetSize(&extent);
    if (ok && extent.x > 0 && extent.y > 0 && int64_t(extent.x) * extent.y <= kFuzzMaxPixels) {
        const int32_t rowBytes = extent.x * gScreenDepth;
        std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(extent.y) + 1);
        dib.GetImageData(pixels.data(), rowBytes);
    }

    if (stored->Open()) {
        AcquireRegistry::Instance()->FindForFile(stored.get(), false);
        stored->Close();
    }

    host::DecodedPicture picture;
    host::ImportLimits limits;
    limits.maxDimension = 4096;
    limits.maxPixels = uint64_t(kFuzzMaxPixels);
    const host::ImportResult result = host::ImportPicture(std::span(data, size), name, picture, limits);
    // A refusal always says why and leaves no pixels; a picture has all of its pixels.
    if (bool(result) == !result.error.empty() ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        std::abort();
    return 0;
}

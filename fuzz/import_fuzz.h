// Shared body of the picture importers' harnesses: a full import and a size probe of the same bytes.
#pragma once

#include "host/image_codecs.h"

#include <cstdlib>

inline int FuzzImporter(host::PictureFormat format, const uint8_t* data, size_t size) {
    // Smaller than the real limits, so that a hostile header cannot make each run slow.
    host::ImportLimits limits;
    limits.maxDimension = 4096;
    limits.maxPixels = 1u << 22;
    std::span<const uint8_t> bytes(data, size);
    host::DecodedPicture picture;
    host::ImportResult result = host::ImportPictureAs(format, bytes, picture, limits);
    if (result && (picture.width <= 0 || picture.height <= 0 ||
                   picture.pixels.size() != size_t(picture.width) * size_t(picture.height))) {
        std::abort();
    }
    if (!result && (result.error.empty() || !picture.pixels.empty())) {
        std::abort();
    }
    int32_t width = 0, height = 0;
    const char* name = format == host::PictureFormat::kTarga ? "fuzz.tga" : "fuzz.pict";
    host::ProbePicture(bytes, name, width, height, limits);
    return 0;
}

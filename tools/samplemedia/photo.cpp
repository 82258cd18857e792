#include "tools/samplemedia/photo.h"

#include <fstream>
#include <iterator>

#include "host/codecs/jpeg_compress.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef SAMPLEMEDIA_PHOTO_CACHE
#define SAMPLEMEDIA_PHOTO_CACHE ""
#endif

namespace samplemedia {

std::string DefaultPhotoSource() {
    return SAMPLEMEDIA_PHOTO_CACHE;
}

bool PhotoAsJpeg(const std::string& pngPath, Bytes* jpeg, std::string* why) {
    std::ifstream in(pngPath, std::ios::binary);
    if (pngPath.empty() || !in) {
        *why = "missing " + (pngPath.empty() ? std::string("photograph cache") : pngPath);
        return false;
    }
    const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    stbi_uc* rgba = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &n, 4);
    if (!rgba) {
        *why = "cannot decode " + pngPath;
        return false;
    }
    // The compressor takes 32-bit words with alpha high, then red, green, blue.
    std::vector<uint32_t> words(size_t(w) * size_t(h));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] =
            0xFF000000u | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    stbi_image_free(rgba);
    std::vector<uint8_t> out;
    if (host::CompressJPEG32(reinterpret_cast<const uint8_t*>(words.data()), w, h, w * 4, out) != 0) {
        *why = "cannot compress " + pngPath;
        return false;
    }
    jpeg->assign(out.begin(), out.end());
    return true;
}

} // namespace samplemedia

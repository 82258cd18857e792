#include "tools/samplemedia/photo.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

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

namespace {

// The cached photograph is a 512 x 512 portrait whose face is small and high. Imported as it is,
// the title centres it in the 264 x 314 face view, so the face would sit well above the outline of
// the positioning panel and the user would start by dragging and scaling it. Framed here (enlarged
// about the face and cut to 400 x 400), the import puts its eyes and mouth on the outline's marks.
constexpr int kPortraitSide = 512, kFramedSide = 400;
// Where the portrait's eyes meet (between the pupils) and how much it is enlarged.
constexpr double kEyesX = 225.5, kEyesY = 101, kEnlarge = 1.8;

uint32_t Channel(uint32_t word, int shift) {
    return (word >> shift) & 0xFF;
}

std::vector<uint32_t> FramePortrait(const std::vector<uint32_t>& source) {
    // The view centres the picture: its centre lies at the view's (132, 157); the outline's eye
    // line is at (132, 138), so the eyes go 19 pixels above the framed picture's centre.
    const double x0 = kEyesX - kFramedSide / 2.0 / kEnlarge;
    const double y0 = kEyesY - (kFramedSide / 2.0 - 19) / kEnlarge;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, kPortraitSide - 1);
        y = std::clamp(y, 0, kPortraitSide - 1);
        return source[size_t(y) * kPortraitSide + size_t(x)];
    };
    std::vector<uint32_t> out(size_t(kFramedSide) * kFramedSide);
    for (int y = 0; y < kFramedSide; ++y)
        for (int x = 0; x < kFramedSide; ++x) { // bilinear, sampled at the pixel centres
            const double sx = x0 + (x + 0.5) / kEnlarge - 0.5, sy = y0 + (y + 0.5) / kEnlarge - 0.5;
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            const double fx = sx - ix, fy = sy - iy;
            uint32_t word = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                const double top =
                    Channel(at(ix, iy), shift) * (1 - fx) + Channel(at(ix + 1, iy), shift) * fx;
                const double bottom =
                    Channel(at(ix, iy + 1), shift) * (1 - fx) + Channel(at(ix + 1, iy + 1), shift) * fx;
                word |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << shift;
            }
            out[size_t(y) * kFramedSide + size_t(x)] = word;
        }
    return out;
}

} // namespace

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
    if (w == kPortraitSide && h == kPortraitSide) {
        words = FramePortrait(words);
        w = h = kFramedSide;
    }
    std::vector<uint8_t> out;
    if (host::CompressJPEG32(reinterpret_cast<const uint8_t*>(words.data()), w, h, w * 4, out) != 0) {
        *why = "cannot compress " + pngPath;
        return false;
    }
    jpeg->assign(out.begin(), out.end());
    return true;
}

} // namespace samplemedia

// A small 32-bit canvas for the raster, font and metafile tests, with its pixels shown as text:
// '.' for the key green it starts in, '#' black, 'w' white, 'r' red, 'b' blue, '?' anything else.
#pragma once

#include "host/draw/raster.h"

#include <string>
#include <vector>

namespace host::testing {

constexpr RasterColor kKeyGreen = RasterRgb(0, 255, 0);
constexpr RasterColor kBlack = RasterRgb(0, 0, 0);
constexpr RasterColor kWhite = RasterRgb(255, 255, 255);
constexpr RasterColor kRed = RasterRgb(255, 0, 0);
constexpr RasterColor kBlue = RasterRgb(0, 0, 255);

struct TestCanvas {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
    RasterContext context;

    TestCanvas(int32_t w, int32_t h)
        : width(w), height(h), pixels(size_t(w) * size_t(h), 0x00FF00),
          context(RasterImage{pixels.data(), w, h, w * 4, RasterFormat::Bgrx32}) {}

    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // The rows of the picture, one line each ending in '\n'.
    std::string Art() const {
        std::string out;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                switch (At(x, y)) {
                case 0x00FF00:
                    out += '.';
                    break;
                case 0x000000:
                    out += '#';
                    break;
                case 0xFFFFFF:
                    out += 'w';
                    break;
                case 0xFF0000:
                    out += 'r';
                    break;
                case 0x0000FF:
                    out += 'b';
                    break;
                default:
                    out += '?';
                    break;
                }
            }
            out += '\n';
        }
        return out;
    }

    int Count(uint32_t value) const {
        int n = 0;
        for (uint32_t p : pixels) {
            n += p == value;
        }
        return n;
    }

    // The smallest box holding every pixel that is not the key green: left, top, right, bottom.
    SurfaceRect Inked() const {
        SurfaceRect r{width, height, 0, 0};
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (At(x, y) != 0x00FF00) {
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
                }
            }
        }
        return r;
    }
};

// Joins picture rows given one string each.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) {
        out += r;
        out += '\n';
    }
    return out;
}

} // namespace host::testing

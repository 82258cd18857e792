/*
 * Turns a picture into a cursor buffer with a hot spot. The path constructor asks a replaceable
 * opener for an image, loads its pixels through LoadFromImage and deletes it; the image
 * constructor loads from a picture that stays the caller's. A built-in arrow, painted from a
 * character map, can stand in when there is no picture file.
 */
#include "engine/display/cursor.h"

#include "engine/display/dib.h"

#include <cstdio>
#include <cstring>

#include "engine/display/image.h"

namespace {

// Any picture the bitmap reader can import (planar pictures among them).
TImage* OpenWithDib(const char* path, long location) {
    // A constructor cannot return failure, so TDib reports through ok; deleting the failed reader
    // here lets callers test for null alone.
    bool ok = false;
    auto* dib = new TDib(path, int32_t(location), &ok, true);
    if (dib && !ok) {
        delete dib;
        return nullptr;
    }
    return dib;
}

TCursorPictureOpener sOpener = OpenWithDib;

// The arrow: '#' outline, '.' fill, anything else transparent.
const char* const kArrow[] = {
    "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ", "#....#      ",
    "#.....#     ", "#......#    ", "#.......#   ", "#........#  ", "#.........# ", "#......#####",
    "#...#..#    ", "#..# #..#   ", "#.#  #..#   ", "##    #..#  ", "#     #..#  ", "       ##   ",
};
constexpr int32_t kArrowWidth = 12;
constexpr int32_t kArrowHeight = int32_t(sizeof kArrow / sizeof kArrow[0]);

class ArrowImage : public TImage {
public:
    explicit ArrowImage(const TPixel& key) : fKey(key) {}
    TPoint* GetSize(TPoint* size) override {
        *size = TPoint{kArrowWidth, kArrowHeight};
        return size;
    }
    int GetImageData(void* pixels, int32_t rowBytes) override {
        const TPixel black(0, 0, 0), white(255, 255, 255);
        for (int32_t y = 0; y < kArrowHeight; ++y) {
            // Rows step by rowBytes, so a padded destination works; with gScreenDepth at 2, column
            // 5 lies 10 bytes into its row.
            auto* row = static_cast<uint8_t*>(pixels) + y * rowBytes;
            for (int32_t x = 0; x < kArrowWidth; ++x) {
                char c = kArrow[y][x];
                WritePixel(row + x * gScreenDepth, c == '#' ? black : c == '.' ? white : fKey);
            }
        }
        return 1;
    }

private:
    TPixel fKey;
};

} // namespace

void SetCursorPictureOpener(TCursorPictureOpener opener) {
    // Null brings the bitmap reader back, so sOpener always holds a function.
    sOpener = opener ? opener : OpenWithDib;
}

TImage* NewArrowCursorImage(const TPixel& key) {
    return new ArrowImage(key);
}

TCursor::TCursor(const char* path, long location, long hotX, long hotY)
    : fHotX(int32_t(hotX)), fHotY(int32_t(hotY)), fLocation(int32_t(location)) {
    // fPath holds at most 259 characters and the terminator; the opener below still gets the whole
    // path.
    std::snprintf(fPath, sizeof fPath, "%s", path ? path : "");
    TImage* image = path && sOpener ? sOpener(path, location) : nullptr;
    if (image)
        LoadFromImage(image);
    delete image;
}

TCursor::TCursor(TImage* image, long hotX, long hotY) : fHotX(int32_t(hotX)), fHotY(int32_t(hotY)) {
    if (image)
        LoadFromImage(image);
}

void TCursor::SetHotSpot(long x, long y) {
    fHotX = int32_t(x);
    fHotY = int32_t(y);
}

void TCursor::SetHotSpot(TPoint point) {
    SetHotSpot(point.x, point.y);
}

TPoint TCursor::GetHotSpot() {
    return TPoint{fHotX, fHotY};
}

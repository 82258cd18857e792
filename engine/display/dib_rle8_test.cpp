/*
 * Feeds the run-length decoder short hand-written record streams and compares the resulting pixels
 * with text rows. The picture helper owns the memory, starts every byte at a marker value and
 * passes its own sizes to the decoder, so a case needs only a stream, an answer and the expected
 * rows. Separate tests take the stored row order and the arguments that are refused.
 */
#include "engine/display/dib_rle8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// No stream in these tests holds 0xEE, so a byte still at this value was not written.
constexpr uint8_t kUntouched = 0xEE;

// A picture of width x height with two bytes of row padding, shown as text rows from the first
// row of memory: '.' untouched, otherwise the pixel's value as a hex digit; padding is checked apart.
struct Picture {
    // rowBytes must stay declared before pixels: members are initialised in declaration order, and
    // the size of pixels is computed from it.
    int32_t width, height, rowBytes;
    Bytes pixels;

    Picture(int32_t w, int32_t h)
        : width(w), height(h), rowBytes(w + 2), pixels(size_t(rowBytes) * h, kUntouched) {}

    int32_t Decode(const Bytes& source, RLE8Rows rows = RLE8Rows::kFirstLineLast) {
        // An empty vector's data() may be null, which the decoder refuses with 0; a real pointer
        // with size 0 lets the no-data case reach its answer 1.
        const uint8_t none = 0;
        return DecodeRLE8(source.empty() ? &none : source.data(), int32_t(source.size()), pixels.data(),
                          rowBytes, width, height, rows);
    }

    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (int32_t y = 0; y < height; ++y) {
            std::string row;
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t v = pixels[size_t(y) * rowBytes + x];
                // Only the low four bits are shown, so pixel values in the cases must stay below
                // 16 to be told apart.
                row += v == kUntouched ? '.' : "0123456789ABCDEF"[v & 15];
            }
            out.push_back(row);
        }
        return out;
    }

    // Rows leaves out the two bytes after each row's width, so a write just past a row's end shows
    // only here.
    bool PaddingUntouched() const {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = width; x < rowBytes; ++x) {
                if (pixels[size_t(y) * rowBytes + x] != kUntouched) {
                    return false;
                }
            }
        }
        return true;
    }
};

struct Case {
    const char* name;
    Bytes source;
    int32_t answer;
    std::vector<std::string> rows; // first row of memory first
};

TEST(DecodeRLE8, RecordsLandInsideThePicture) {
    // The streams are for the 4 x 3 picture built in the loop. In the run past the row end, 6 1 is
    // clipped to four pixels; 0 0 starts the next line and 1 2 writes one pixel there. In the move
    // past the top, 0 200 takes the line from 0 to 200, so decoding ends with 1 and 4 4 is not
    // read.
    const Case cases[] = {
        {"runs fill the bottom row first", {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, 1, {"....", "2233", "1111"}},
        {"literal with pad byte", {0, 3, 5, 6, 7, 0xFF, 1, 8, 0, 0, 0, 1}, 1, {"....", "....", "5678"}},
        {"even literal has no pad", {0, 4, 1, 2, 3, 4, 0, 0, 1, 9}, 1, {"....", "9...", "1234"}},
        {"move right and up", {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, 1, {"....", "...2", "1..."}},
        {"end of picture leaves the rest", {4, 1, 0, 1, 4, 2}, 1, {"....", "....", "1111"}},
        {"data ending between records", {4, 1, 0, 0, 4, 2}, 1, {"....", "2222", "1111"}},
        {"every line ended", {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0}, 1, {"3...", "2...", "1..."}},
        // Records that point outside the picture are dropped, never written past it.
        {"run past the row end", {6, 1, 0, 0, 1, 2}, 1, {"....", "2...", "1111"}},
        {"runs after the row end", {4, 1, 9, 7, 0, 3, 5, 5, 5, 0, 0, 0, 1, 2}, 1, {"....", "2...", "1111"}},
        {"literal past the row end", {2, 1, 0, 5, 2, 3, 4, 5, 6, 0, 0, 0}, 1, {"....", "....", "1123"}},
        {"move past the right edge", {0, 2, 200, 0, 5, 1, 0, 0, 1, 2}, 1, {"....", "2...", "...."}},
        {"move past the top", {1, 1, 0, 2, 0, 200, 4, 4}, 1, {"....", "....", "1..."}},
        {"more lines than rows",
         {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5},
         1,
         {"3...", "2...", "1..."}},
        // A record cut short by the data's end is a broken picture.
        {"run without its value", {4, 1, 3}, 0, {"....", "....", "1111"}},
        {"move without its offsets", {0, 2, 1}, 0, {"....", "....", "...."}},
        {"literal cut short", {0, 4, 1, 2, 3}, 0, {"....", "....", "...."}},
        {"odd literal missing only its pad", {0, 3, 1, 2, 3}, 1, {"....", "....", "123."}},
        {"no data", {}, 1, {"....", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p(4, 3);
        EXPECT_EQ(p.Decode(c.source), c.answer);
        EXPECT_EQ(p.Rows(), c.rows);
        EXPECT_TRUE(p.PaddingUntouched());
    }
}

TEST(DecodeRLE8, StoredOrderPutsTheFirstLineInTheFirstRow) {
    Picture p(4, 3);
    EXPECT_EQ(p.Decode({4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 1, 4, 0, 1}, RLE8Rows::kFirstLineFirst), 1);
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"1111", "2233", "4..."}));
    // Moving past the last row ends the picture in this order too.
    Picture q(4, 3);
    EXPECT_EQ(q.Decode({0, 2, 0, 3, 4, 4}, RLE8Rows::kFirstLineFirst), 1);
    EXPECT_EQ(q.Rows(), (std::vector<std::string>{"....", "....", "...."}));
}

TEST(DecodeRLE8, ImpossiblePicturesAreRefused) {
    // Sixteen bytes hold 4 x 4 pixels without padding; each refused call below spoils one argument
    // of a picture that would otherwise decode.
    Bytes pixels(16, kUntouched);
    const Bytes source{4, 1, 0, 1};
    const int32_t size = int32_t(source.size());
    EXPECT_EQ(DecodeRLE8(nullptr, size, pixels.data(), 4, 4, 4), 0);
    EXPECT_EQ(DecodeRLE8(source.data(), size, nullptr, 4, 4, 4), 0);
    EXPECT_EQ(DecodeRLE8(source.data(), -1, pixels.data(), 4, 4, 4), 0);
    EXPECT_EQ(DecodeRLE8(source.data(), size, pixels.data(), 3, 4, 4), 0);
    EXPECT_EQ(DecodeRLE8(source.data(), size, pixels.data(), 4, -4, 4), 0);
    EXPECT_EQ(DecodeRLE8(source.data(), size, pixels.data(), 4, 4, -4), 0);
    EXPECT_EQ(pixels, Bytes(16, kUntouched));
    // An empty picture has nothing to decode.
    EXPECT_EQ(DecodeRLE8(source.data(), size, pixels.data(), 4, 4, 0), 1);
    // With width 0 the records are still read: the run is clipped to no bytes, and the
    // end-of-picture record gives the 1.
    EXPECT_EQ(DecodeRLE8(source.data(), size, pixels.data(), 4, 0, 4), 1);
    EXPECT_EQ(pixels, Bytes(16, kUntouched));
}

} // namespace

// Builders of small Windows and enhanced metafiles for the player's tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace host::testing {

// Appends the low 16 bits, low byte first, and drops the rest. Put32 builds on this by writing its
// low half first, so 0x12345678 becomes the bytes 78 56 34 12.
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit bottom-up DIB (header, no colour table, bits) of w by h from top-down 0xRRGGBB pixels.
inline std::vector<uint8_t> Dib24(int32_t w, int32_t h, const std::vector<uint32_t>& topDown) {
    std::vector<uint8_t> b;
    // Rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes, 9 + 3 = 12, and
    // clearing the two low bits leaves 12.
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, stride * uint32_t(h));
    for (int i = 0; i < 4; ++i) {
        Put32(b, 0);
    }
    // The last row goes out first because a positive height means bottom-up rows. The pixels are
    // indexed without a check, so the caller must supply at least w * h of them.
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = topDown[size_t(y * w + x)];
            b.push_back(uint8_t(p));
            b.push_back(uint8_t(p >> 8));
            b.push_back(uint8_t(p >> 16));
        }
        for (uint32_t pad = uint32_t(w) * 3; pad < stride; ++pad) {
            b.push_back(0);
        }
    }
    return b;
}

// Add collects records in fRecords and returns the builder, so calls chain. Bytes wraps them in a
// header and an end record without changing the builder, so it can be called again after more
// records.
class WmfBuilder {
public:
    // A record of 16-bit words.
    WmfBuilder& Add(uint16_t function, std::initializer_list<int32_t> words,
                    const std::vector<uint8_t>& tail = {}) {
        std::vector<uint8_t> params;
        for (int32_t w : words) {
            // Masking keeps the two's complement of a negative coordinate: -1 is stored as 0xFFFF.
            Put16(params, uint32_t(w) & 0xFFFF);
        }
        params.insert(params.end(), tail.begin(), tail.end());
        // The size counts 16-bit words, so an odd byte count is padded first. The 3 covers the
        // size field itself (two words) and the function word: a record with one parameter has
        // size 4.
        if (params.size() % 2) {
            params.push_back(0);
        }
        Put32(fRecords, uint32_t(3 + params.size() / 2));
        Put16(fRecords, function);
        fRecords.insert(fRecords.end(), params.begin(), params.end());
        return *this;
    }
    // Sets the header's object count, which PlayWindowsMetafile hands to the creating records as
    // their slot limit.
    WmfBuilder& Objects(uint16_t n) {
        fObjects = n;
        return *this;
    }
    WmfBuilder& Pen(uint16_t style, int16_t width, uint32_t colour) {
        return Add(0x02FA, {style, width, 0, int32_t(colour & 0xFFFF), int32_t(colour >> 16)});
    }
    WmfBuilder& Brush(uint16_t style, uint32_t colour, uint16_t hatch) {
        return Add(0x02FC, {style, int32_t(colour & 0xFFFF), int32_t(colour >> 16), hatch});
    }
    WmfBuilder& Font(int16_t height, int16_t weight, const std::string& face) {
        // Eight flag bytes follow the weight, italic first, and the face then fills exactly 32
        // bytes; a longer name is cut and has no terminating zero.
        std::vector<uint8_t> tail = {0, 0, 0, 0, 0, 0, 0, 0};
        tail.insert(tail.end(), face.begin(), face.end());
        tail.resize(8 + 32, 0);
        return Add(0x02FB, {height, 0, 0, 0, weight}, tail);
    }
    WmfBuilder& Select(uint16_t i) { return Add(0x012D, {i}); }
    // Box parameters are stored in reverse, bottom first and left last; points likewise put y
    // before x.
    WmfBuilder& Rectangle(int l, int t, int r, int b) { return Add(0x041B, {b, r, t, l}); }
    WmfBuilder& Ellipse(int l, int t, int r, int b) { return Add(0x0418, {b, r, t, l}); }
    WmfBuilder& MoveTo(int x, int y) { return Add(0x0214, {y, x}); }
    WmfBuilder& LineTo(int x, int y) { return Add(0x0213, {y, x}); }
    WmfBuilder& TextOut(int x, int y, const std::string& text) {
        std::vector<uint8_t> tail(text.begin(), text.end());
        // The padding goes between the text and the coordinates, so it cannot be left to Add. The
        // count stays unpadded: "abc" gives count 3, three letters, one zero, then y and x.
        if (tail.size() % 2) {
            tail.push_back(0);
        }
        Put16(tail, uint32_t(y) & 0xFFFF);
        Put16(tail, uint32_t(x) & 0xFFFF);
        return Add(0x0521, {int32_t(text.size())}, tail);
    }

    // The file: header (after a placeable header with the box when asked), records, end record.
    std::vector<uint8_t> Bytes(bool placeable = false,
                               std::initializer_list<int16_t> box = {0, 0, 0, 0}) const {
        std::vector<uint8_t> b;
        if (placeable) {
            // This header comes to the 22 bytes that the player steps over when the box has four
            // values: 4 + 2 + 8 + 2 + 4 + 2.
            Put32(b, 0x9AC6CDD7);
            Put16(b, 0);
            for (int16_t v : box) {
                Put16(b, uint16_t(v));
            }
            Put16(b, 1440);
            Put32(b, 0);
            Put16(b, 0);
        }
        // Counts the plain header, the records and the end record, but not the placeable header.
        // Without records this is 12 words, or 24 bytes.
        const uint32_t words = 9 + uint32_t(fRecords.size() / 2) + 3;
        Put16(b, 1);
        Put16(b, 9);
        Put16(b, 0x0300);
        Put32(b, words);
        Put16(b, fObjects);
        Put32(b, 64);
        Put16(b, 0);
        b.insert(b.end(), fRecords.begin(), fRecords.end());
        Put32(b, 3);
        Put16(b, 0);
        return b;
    }

private:
    std::vector<uint8_t> fRecords;
    uint16_t fObjects = 8;
};

// Enhanced metafiles with a reference device of one pixel to the millimetre: a frame of w by h
// hundredths of a millimetre is w / 100 by h / 100 reference pixels.
class EmfBuilder {
public:
    // The bounds written by Bytes are inclusive, so the default frame of 1000 by 500 gives 0 to 9
    // and 0 to 4.
    explicit EmfBuilder(int32_t frameWidth = 1000, int32_t frameHeight = 500)
        : fFrameWidth(frameWidth), fFrameHeight(frameHeight) {}
    EmfBuilder& Add(uint32_t type, std::initializer_list<int32_t> values,
                    const std::vector<uint8_t>& tail = {}) {
        std::vector<uint8_t> r;
        Put32(r, type);
        // The size is unknown until values, tail and padding are in, so a zero holds its place and
        // the loop below overwrites bytes 4 to 7.
        Put32(r, 0);
        for (int32_t v : values) {
            Put32(r, uint32_t(v));
        }
        r.insert(r.end(), tail.begin(), tail.end());
        while (r.size() % 4) {
            r.push_back(0);
        }
        const uint32_t size = uint32_t(r.size());
        for (int i = 0; i < 4; ++i) {
            r[4 + size_t(i)] = uint8_t(size >> (8 * i));
        }
        fRecords.insert(fRecords.end(), r.begin(), r.end());
        ++fCount;
        return *this;
    }
    EmfBuilder& Pen(int32_t index, uint32_t style, int32_t width, uint32_t colour) {
        return Add(38, {index, int32_t(style), width, 0, int32_t(colour)});
    }
    EmfBuilder& Brush(int32_t index, uint32_t style, uint32_t colour, uint32_t hatch) {
        return Add(39, {index, int32_t(style), int32_t(colour), int32_t(hatch)});
    }
    EmfBuilder& Select(uint32_t index) { return Add(37, {int32_t(index)}); }
    EmfBuilder& Rectangle(int l, int t, int r, int b) { return Add(43, {l, t, r, b}); }
    EmfBuilder& Ellipse(int l, int t, int r, int b) { return Add(42, {l, t, r, b}); }
    EmfBuilder& Polygon16(std::initializer_list<std::pair<int16_t, int16_t>> points) {
        std::vector<uint8_t> tail;
        for (auto [x, y] : points) {
            Put16(tail, uint16_t(x));
            Put16(tail, uint16_t(y));
        }
        return Add(86, {0, 0, 0, 0, int32_t(points.size())}, tail);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        const uint32_t total = 88 + uint32_t(fRecords.size()) + 20;
        Put32(b, 1);
        Put32(b, 88);
        for (int32_t v :
             {0, 0, fFrameWidth / 100 - 1, fFrameHeight / 100 - 1, 0, 0, fFrameWidth, fFrameHeight}) {
            Put32(b, uint32_t(v));
        }
        Put32(b, 0x464D4520);
        Put32(b, 0x10000);
        Put32(b, total);
        // fCount covers the records passed to Add; the header and the end record count too.
        Put32(b, fCount + 2);
        Put16(b, 16);
        Put16(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        for (int32_t v : {100, 100, 100, 100}) {
            Put32(b, uint32_t(v));
        }
        b.insert(b.end(), fRecords.begin(), fRecords.end());
        Put32(b, 14);
        Put32(b, 20);
        Put32(b, 0);
        Put32(b, 16);
        Put32(b, 20);
        return b;
    }

private:
    int32_t fFrameWidth;
    int32_t fFrameHeight;
    std::vector<uint8_t> fRecords;
    uint32_t fCount = 0;
};

} // namespace host::testing

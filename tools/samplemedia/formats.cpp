/*
 * Turns pictures and sound samples into the bytes of finished files. The writers append
 * little-endian fields through Put16, Put32 and PutText, and they build the variable part first
 * wherever a length has to stand in front of it. SpriteFont only draws one picture per character
 * and leaves the file itself to SpriteFile. Nothing is kept between calls: each function returns
 * its own buffer.
 */
#include "tools/samplemedia/formats.h"

#include <algorithm>
#include <cmath>

namespace samplemedia {

// Only the low 16 bits are written; anything above them is dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Appends the characters alone, without a length or a closing zero.
void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

namespace {

// One plane row: runs of two or more equal bytes as repeat codes (up to 128), the bytes between
// them as literal codes (up to 128).
void PackRow(const uint8_t* row, size_t n, Bytes& out) {
    // Worked example: 5 5 5 7 8 8 becomes 02 05, FF 07, 01 08, that is three fives, one literal 7
    // and two eights. An empty row writes nothing.
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        // Stopping at 128 keeps run - 1 within 0 to 127, the codes with the top bit clear.
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        // A single byte left at the end of the row is written as a run of one.
        if (run >= 2 || i + 1 == n) {
            out.push_back(uint8_t(run - 1));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // The literal stretch ends just before a byte that equals its successor, so that pair can
        // start a run on the next pass.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1]))
            ++lit;
        // The count is stored negated in one byte: 3 becomes FD and 128 becomes 80, so the top bit
        // marks a literal.
        out.push_back(uint8_t(-int(lit)));
        out.insert(out.end(), row + i, row + i + lit);
        i += lit;
    }
}

// The four-character code as the sprite file stores it: a little-endian word, first character high.
void PutCode(Bytes& b, const char* code) {
    // "VLFH" therefore lies in the file as the bytes H F L V. Codes need four characters; shorter
    // ones are padded with a blank.
    Put32(b, uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                 uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

} // namespace

Bytes PlanarFile(const Image& image) {
    const int32_t w = image.Width(), h = image.Height();
    Bytes packed;
    std::vector<uint8_t> row(size_t(std::max(w, 0)));
    for (int plane = 0; plane < 4; ++plane) {
        const int shift = 24 - 8 * plane; // A, R, G, B
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x)
                row[size_t(x)] = uint8_t(image.At(x, y) >> shift);
            // Packing row by row means that no run crosses from one row or plane into the next.
            PackRow(row.data(), row.size(), packed);
        }
    }
    Bytes b;
    Put32(b, 4);
    Put32(b, 1);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put32(b, 24);
    Put32(b, uint32_t(packed.size()));
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

Bytes SpriteFile(const std::vector<Image>& frames) {
    // Collected first because the outer "VL2 " header needs its length.
    Bytes body;
    PutCode(body, "VLFH");
    Put32(body, 8);
    PutCode(body, "SPRX");
    Put32(body, 1);
    PutCode(body, "SPXI");
    Put32(body, 16);
    Put32(body, uint32_t(frames.size()));
    Put32(body, 1); // one path: the reader asks for at least one
    Put32(body, 0);
    Put32(body, 0);
    PutCode(body, "PTHI");
    Put32(body, 16);
    Put32(body, 1);
    Put32(body, 0);
    Put32(body, 0);
    Put32(body, 0);

    Bytes data;
    for (const Image& f : frames) {
        // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
        const uint32_t rowBytes = (uint32_t(f.Width()) * 3 + 3) / 4 * 4;
        Put32(data, 40);
        Put32(data, uint32_t(f.Width()));
        Put32(data, uint32_t(f.Height()));
        Put16(data, 1);
        Put16(data, 24);
        Put32(data, 0);
        Put32(data, rowBytes * uint32_t(f.Height()));
        Put32(data, 2835);
        Put32(data, 2835);
        Put32(data, 0);
        Put32(data, 0);
        // Rows go bottom first, as a positive bitmap height demands, with each pixel as blue,
        // green, red; alpha is dropped.
        for (int32_t y = f.Height() - 1; y >= 0; --y) {
            const size_t start = data.size();
            for (int32_t x = 0; x < f.Width(); ++x) {
                const uint32_t c = f.At(x, y);
                data.push_back(uint8_t(c));
                data.push_back(uint8_t(c >> 8));
                data.push_back(uint8_t(c >> 16));
            }
            data.resize(start + rowBytes, 0);
        }
    }
    // One bitmap file header of 14 bytes serves all frames; each frame then brings its own 40-byte
    // info header.
    PutCode(body, "SPR ");
    Put32(body, uint32_t(14 + data.size()));
    Bytes fileHeader = {'B', 'M'};
    Put32(fileHeader, uint32_t(14 + data.size()));
    Put32(fileHeader, 0);
    Put32(fileHeader, 14 + 40);
    body.insert(body.end(), fileHeader.begin(), fileHeader.end());
    body.insert(body.end(), data.begin(), data.end());

    Bytes b;
    PutCode(b, "VL2 ");
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes SpriteFont(const TextStyle& given) {
    TextStyle style = given;
    // Smooth edges would mix black with the key green and leave a greenish fringe.
    style.smooth = false;
    int32_t w = 0, cell = 0;
    MeasureText("Mg", style, &w, &cell);
    std::vector<Image> frames;
    // A character's frame is its code minus 32, so 'A' (65) is frame 33.
    for (int c = 32; c <= 126; ++c) {
        const std::string s(1, char(c));
        int32_t advance = 0, h = 0;
        MeasureText(s, style, &advance, &h);
        Image glyph(std::max(advance, 1), std::max(cell, 1), kKeyGreen);
        glyph.DrawText(0, 0, s, style, 0xFF000000);
        frames.push_back(std::move(glyph));
    }
    return SpriteFile(frames);
}

Bytes WaveFile(const std::vector<float>& samples, int32_t rate, int channels, int bits) {
    const uint32_t bytesPerSample = uint32_t(bits / 8);
    const uint32_t dataSize = uint32_t(samples.size()) * bytesPerSample;
    Bytes b;
    PutText(b, "RIFF");
    // 36 counts what follows this field before the samples: 4 for "WAVE", 24 for the format chunk,
    // 8 for the data header.
    Put32(b, 36 + dataSize);
    PutText(b, "WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, uint32_t(channels));
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate) * uint32_t(channels) * bytesPerSample);
    Put16(b, uint32_t(channels) * bytesPerSample);
    Put16(b, uint32_t(bits));
    PutText(b, "data");
    Put32(b, dataSize);
    for (float s : samples) {
        const float v = std::clamp(s, -1.0f, 1.0f);
        if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, giving 1 to 255; 16-bit ones below
            // are signed, -32767 to 32767.
            b.push_back(uint8_t(std::lround(128 + v * 127)));
        } else {
            Put16(b, uint32_t(uint16_t(int16_t(std::lround(v * 32767)))));
        }
    }
    return b;
}

} // namespace samplemedia

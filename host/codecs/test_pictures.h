// Small picture files made in memory, for the importers' tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <gif_lib.h>
#include <stdexcept>
#include <turbojpeg.h>
#include <vector>

namespace host::codecs::testing {

using Bytes = std::vector<uint8_t>;

// The byte casts drop the bits above 16, so 0x1234 is stored as 34 12.
inline void PutLE16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The low half goes first, which makes the whole word little-endian: 0x11223344 becomes 44 33 22
// 11.
inline void PutLE32(Bytes& b, uint32_t v) {
    PutLE16(b, v & 0xFFFF);
    PutLE16(b, v >> 16);
}
inline void PutBE16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// The high half goes first: 0x11223344 becomes 11 22 33 44.
inline void PutBE32(Bytes& b, uint32_t v) {
    PutBE16(b, v >> 16);
    PutBE16(b, v & 0xFFFF);
}
// QuickDraw order is top, left, bottom, right, not x before y. The masks keep a negative
// coordinate in two's complement, so -1 is written as FF FF.
inline void PutRect(Bytes& b, int top, int left, int bottom, int right) {
    PutBE16(b, uint32_t(top) & 0xFFFF);
    PutBE16(b, uint32_t(left) & 0xFFFF);
    PutBE16(b, uint32_t(bottom) & 0xFFFF);
    PutBE16(b, uint32_t(right) & 0xFFFF);
}

// Pixels here are words with alpha in bits 24-31, then red, green and blue. The narrowing casts in
// these four helpers discard the channels above the wanted one.
inline uint8_t Red(uint32_t p) {
    return uint8_t(p >> 16);
}
inline uint8_t Green(uint32_t p) {
    return uint8_t(p >> 8);
}
inline uint8_t Blue(uint32_t p) {
    return uint8_t(p);
}
inline uint8_t Alpha(uint32_t p) {
    return uint8_t(p >> 24);
}

// A test picture of distinct colours: every pixel differs from its neighbours.
inline std::vector<uint32_t> Pattern(int width, int height, bool withAlpha) {
    std::vector<uint32_t> pixels;
    // Rows run top-down, so pixel (x, y) lands at y * width + x, the index the picture makers
    // below read from.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha varies with both coordinates and wraps at 256: at (2, 3) it is 194 + 93 = 287,
            // stored as 31.
            uint32_t a = withAlpha ? uint32_t((x * 97 + y * 31) & 0xFF) : 0xFF;
            pixels.push_back((a << 24) | (uint32_t(x * 40 + 10) << 16) | (uint32_t(y * 50 + 20) << 8) |
                             uint32_t((x ^ y) * 30 + 5));
        }
    }
    return pixels;
}

// A 24-bit (or 32-bit) uncompressed BMP, bottom-up unless topDown.
inline Bytes MakeBMP(int width, int height, const std::vector<uint32_t>& pixels, int bits = 24,
                     bool topDown = false) {
    // BMP rows are padded to a multiple of four bytes. Three pixels of 24 bits make 72 bits, (72 +
    // 31) / 32 = 3 words, so 12 bytes for 9 bytes of colour.
    uint32_t stride = ((uint32_t(width) * uint32_t(bits) + 31) / 32) * 4;
    Bytes b = {'B', 'M'};
    // The pixels start at byte 54: 14 bytes of file header and 40 of info header.
    PutLE32(b, 54 + stride * uint32_t(height));
    PutLE32(b, 0);
    PutLE32(b, 54);
    PutLE32(b, 40);
    PutLE32(b, uint32_t(width));
    // A negative height, in two's complement, is how a BMP says that its first row is the top one.
    PutLE32(b, topDown ? uint32_t(-height) : uint32_t(height));
    PutLE16(b, 1);
    PutLE16(b, uint32_t(bits));
    PutLE32(b, 0);
    PutLE32(b, stride * uint32_t(height));
    PutLE32(b, 2835);
    PutLE32(b, 2835);
    PutLE32(b, 0);
    PutLE32(b, 0);
    for (int r = 0; r < height; ++r) {
        // The rows are written in file order; a bottom-up file starts with the picture's last row.
        int y = topDown ? r : height - 1 - r;
        size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y * width + x)];
            b.push_back(Blue(p));
            b.push_back(Green(p));
            b.push_back(Red(p));
            if (bits == 32) {
                b.push_back(Alpha(p));
            }
        }
        // Fills the row up to the stride with zeros; at 32 bits a row is already full.
        b.resize(start + stride, 0);
    }
    return b;
}

// A 32-bit Targa with 8 alpha bits, uncompressed or run-length encoded, top-down or bottom-up.
inline Bytes MakeTGA(int width, int height, const std::vector<uint32_t>& pixels, bool rle = false,
                     bool topDown = true) {
    // The first 12 of the header's 18 bytes. The third is the image type: 2 for plain true colour,
    // 10 for run-length encoded.
    Bytes b = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLE16(b, uint32_t(width));
    PutLE16(b, uint32_t(height));
    b.push_back(32);
    // The low four bits give the number of alpha bits; bit 5 says that the first row is the top
    // one.
    b.push_back(uint8_t(8 | (topDown ? 0x20 : 0)));
    for (int r = 0; r < height; ++r) {
        int y = topDown ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y * width + x)];
            // Repeat packets are not produced, even for equal neighbours, so an encoded pixel
            // takes five bytes.
            if (rle) {
                b.push_back(0); // a raw packet of one pixel
            }
            b.insert(b.end(), {Blue(p), Green(p), Red(p), Alpha(p)});
        }
    }
    return b;
}

// What MakeGIF encodes. The image rectangle lies inside the screen, and indices must hold width *
// height entries. With a negative transparent index no graphics control extension is written.
struct GifPicture {
    int screenWidth = 0, screenHeight = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // width * height, top-down
    std::vector<uint32_t> palette; // RGB, at most 256 entries (rounded up to a power of two)
    int transparent = -1;
    bool interlace = false;
};

// giflib's output callback. UserData is the vector passed to EGifOpen, and the returned count
// tells giflib that the bytes were all taken.
inline int GifWrite(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// Encodes through giflib's own writer.
inline Bytes MakeGIF(const GifPicture& picture) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (gif == nullptr) {
        throw std::runtime_error("EGifOpen failed");
    }
    // giflib's colour maps need a power of two entries, so a palette of 5 colours gets a map of 8.
    int count = 2;
    while (count < int(picture.palette.size())) {
        count *= 2;
    }
    ColorMapObject* map = GifMakeMapObject(count, nullptr);
    for (size_t i = 0; i < picture.palette.size(); ++i) {
        map->Colors[i] =
            GifColorType{Red(picture.palette[i]), Green(picture.palette[i]), Blue(picture.palette[i])};
    }
    // Set before the screen descriptor, because that call writes the file's version signature.
    // Transparency needs the later GIF version.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, picture.screenWidth, picture.screenHeight, 8, 0, map) == GIF_OK;
    // The control extension applies to the image that follows it, so it must come before the image
    // descriptor.
    if (picture.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = picture.transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&control, ext);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height,
                                picture.interlace, nullptr) == GIF_OK;
    // giflib writes lines in the order they are handed over and does not interlace them itself.
    // The four passes give the file order: for 10 rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7,
    // 9.
    std::vector<int> order;
    if (picture.interlace) {
        for (int pass = 0; pass < 4; ++pass) {
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int y = kStart[pass]; y < picture.height; y += kStep[pass]) {
                order.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < picture.height; ++y) {
            order.push_back(y);
        }
    }
    for (int y : order) {
        std::vector<GifPixelType> line(picture.indices.begin() + y * picture.width,
                                       picture.indices.begin() + (y + 1) * picture.width);
        ok = ok && EGifPutLine(gif, line.data(), picture.width) == GIF_OK;
    }
    // The close stands first in the condition so that it also runs after an earlier failure and
    // frees the encoder. The map is a separate allocation, freed by us.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) {
        throw std::runtime_error("GIF encoding failed");
    }
    return out;
}

// A baseline JPEG through TurboJPEG.
inline Bytes MakeJPEG(int width, int height, const std::vector<uint32_t>& pixels, int quality = 95,
                      int subsampling = TJSAMP_444) {
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The pixel words are read as bytes B, G, R, A, which holds on a little-endian machine.
    int rc = tjCompress2(handle, reinterpret_cast<const unsigned char*>(pixels.data()), width, width * 4,
                         height, TJPF_BGRA, &data, &size, subsampling, quality, 0);
    Bytes out;
    if (rc == 0) {
        out.assign(data, data + size);
    }
    // Buffer and handle are released before the throw below, so a failed encoding leaks neither.
    tjFree(data);
    tjDestroy(handle);
    if (rc != 0) {
        throw std::runtime_error("JPEG encoding failed");
    }
    return out;
}

// PackBits as QuickDraw writes it: runs of three or more equal units, literals otherwise.
inline Bytes PackBits(const uint8_t* data, size_t size, size_t unit = 1) {
    Bytes out;
    // Runs and literals count in units: with unit 2 a run repeats a byte pair. A remainder smaller
    // than one unit is not packed.
    size_t count = size / unit, i = 0;
    auto same = [&](size_t a, size_t b) { return std::memcmp(data + a * unit, data + b * unit, unit) == 0; };
    while (i < count) {
        // Counts how many units equal the one at i, up to 128, the longest run that one control
        // byte can express.
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run >= 3) {
            // The control byte is 1 - run in two's complement: a run of 3 gives 254, which is -2,
            // followed by the unit once.
            out.push_back(uint8_t(257 - run));
            out.insert(out.end(), data + i * unit, data + (i + 1) * unit);
            i += run;
            continue;
        }
        size_t start = i, n = 0;
        // A literal ends where three equal units begin, so that the next round can pack them as a
        // run. The run test above has just failed at i, so at least one unit is taken and n - 1
        // cannot go below zero.
        while (i < count && n < 128 && !(i + 2 < count && same(i, i + 1) && same(i, i + 2))) {
            ++i;
            ++n;
        }
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), data + start * unit, data + i * unit);
    }
    return out;
}

// The start of a version 2 picture: 512-byte file header, size, frame, version and header opcodes.
inline Bytes PictHeader(int width, int height, bool fileHeader = true) {
    Bytes b(fileHeader ? 512 : 0, 0);
    // The picture size word is left at 0; the frame follows it.
    PutBE16(b, 0);
    PutRect(b, 0, 0, height, width);
    // The version opcode 0x0011 with its operand 0x02FF, then the header opcode 0x0C00 with 24
    // bytes of data.
    PutBE16(b, 0x0011);
    PutBE16(b, 0x02FF);
    PutBE16(b, 0x0C00);
    PutBE16(b, 0xFFFE); // extended header, 72 dpi, the frame again
    PutBE16(b, 0);
    // Resolutions are 16.16 fixed point: 0x0048 is 72.
    PutBE32(b, 0x00480000);
    PutBE32(b, 0x00480000);
    PutRect(b, 0, 0, height, width);
    PutBE32(b, 0);
    return b;
}

// Version 2 opcodes start on even offsets, so odd-length data before the end opcode gets a pad
// byte.
inline void PictEnd(Bytes& b) {
    if (b.size() & 1) {
        b.push_back(0);
    }
    PutBE16(b, 0x00FF);
}

// A 32-bit DirectBitsRect, rows packed by component planes (R, G, B).
inline Bytes MakePICTDirect(int width, int height, const std::vector<uint32_t>& pixels) {
    Bytes b = PictHeader(width, height);
    PutBE16(b, 0x009A);
    // A DirectBitsRect carries a base address field here, which a BitsRect or PackBitsRect does
    // not.
    PutBE32(b, 0x000000FF);
    uint32_t rowBytes = uint32_t(width) * 4;
    // The top bit marks a pixel map rather than a 1-bit bitmap; the remaining bits are the row's
    // size.
    PutBE16(b, 0x8000 | rowBytes);
    PutRect(b, 0, 0, height, width);
    PutBE16(b, 0);          // version
    PutBE16(b, 4);          // pack type: component planes
    PutBE32(b, 0);          // pack size
    PutBE32(b, 0x00480000); // resolutions
    PutBE32(b, 0x00480000);
    PutBE16(b, 16); // pixel type: direct
    PutBE16(b, 32);
    // Three components of 8 bits, so the fourth byte of a pixel is not among the packed planes.
    PutBE16(b, 3);
    PutBE16(b, 8);
    PutBE32(b, 0);
    PutBE32(b, 0);
    PutBE32(b, 0);
    // The source and destination rectangles are both the whole frame, so nothing is scaled or
    // moved.
    PutRect(b, 0, 0, height, width);
    PutRect(b, 0, 0, height, width);
    PutBE16(b, 0); // srcCopy
    for (int y = 0; y < height; ++y) {
        if (rowBytes < 8) { // small rows are stored as they are, a pad byte before each pixel
            for (int x = 0; x < width; ++x) {
                PutBE32(b, pixels[size_t(y * width + x)] & 0xFFFFFF);
            }
            continue;
        }
        // The red values of the row come first, then the green, then the blue. The unpacked row is
        // width * 3 bytes, although rowBytes counts four per pixel.
        Bytes planes;
        for (int shift : {16, 8, 0}) {
            for (int x = 0; x < width; ++x) {
                planes.push_back(uint8_t(pixels[size_t(y * width + x)] >> shift));
            }
        }
        Bytes packed = PackBits(planes.data(), planes.size());
        // The packed length is a word when rowBytes exceeds 250, else a byte: 63 pixels make 252
        // and take a word, 62 make 248 and take a byte.
        if (rowBytes > 250) {
            PutBE16(b, uint32_t(packed.size()));
        } else {
            b.push_back(uint8_t(packed.size()));
        }
        b.insert(b.end(), packed.begin(), packed.end());
    }
    PictEnd(b);
    return b;
}

// An 8-bit PackBitsRect with a colour table; indices are width * height bytes.
inline Bytes MakePICTIndexed(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<uint32_t>& palette) {
    Bytes b = PictHeader(width, height);
    PutBE16(b, 0x0098);
    // Rows have an even number of bytes: 5 pixels make a row of 6.
    uint32_t rowBytes = (uint32_t(width) + 1) & ~1u;
    PutBE16(b, 0x8000 | rowBytes);
    PutRect(b, 0, 0, height, width);
    PutBE16(b, 0);
    PutBE16(b, 0);
    PutBE32(b, 0);
    PutBE32(b, 0x00480000);
    PutBE32(b, 0x00480000);
    PutBE16(b, 0);
    PutBE16(b, 8);
    PutBE16(b, 1);
    PutBE16(b, 8);
    PutBE32(b, 0);
    PutBE32(b, 0);
    PutBE32(b, 0);
    PutBE32(b, 0); // colour table seed
    PutBE16(b, 0);
    // The table stores its last index, not its count: 256 colours are written as 255.
    PutBE16(b, uint32_t(palette.size() - 1));
    for (size_t i = 0; i < palette.size(); ++i) {
        PutBE16(b, uint32_t(i));
        // Table colours have 16 bits a channel. Multiplying by 0x101 repeats the byte, so 0xAB
        // becomes 0xABAB and 0xFF becomes the full 0xFFFF.
        PutBE16(b, Red(palette[i]) * 0x101u);
        PutBE16(b, Green(palette[i]) * 0x101u);
        PutBE16(b, Blue(palette[i]) * 0x101u);
    }
    PutRect(b, 0, 0, height, width);
    PutRect(b, 0, 0, height, width);
    PutBE16(b, 0);
    for (int y = 0; y < height; ++y) {
        Bytes row(indices.begin() + y * width, indices.begin() + (y + 1) * width);
        row.resize(rowBytes, 0);
        // As in MakePICTDirect, rows under 8 bytes are stored unpacked and without a length.
        if (rowBytes < 8) {
            b.insert(b.end(), row.begin(), row.end());
            continue;
        }
        Bytes packed = PackBits(row.data(), row.size());
        b.push_back(uint8_t(packed.size()));
        b.insert(b.end(), packed.begin(), packed.end());
    }
    PictEnd(b);
    return b;
}

// A version 1 picture with one 1-bit BitsRect (set bits black), without the file header.
inline Bytes MakePICTVersion1Bitmap(int width, int height, const std::vector<uint8_t>& bits) {
    Bytes b;
    PutBE16(b, 0);
    PutRect(b, 0, 0, height, width);
    // Version 1 opcodes are single bytes and need no even alignment, so the version, BitsRect and
    // end opcodes are pushed as bytes and PictEnd is not used.
    b.push_back(0x11);
    b.push_back(0x01);
    b.push_back(0x90);
    // Rows are whole 16-bit words: 17 pixels take 4 bytes. The clear top bit of this value marks a
    // plain bitmap.
    uint32_t rowBytes = ((uint32_t(width) + 15) / 16) * 2;
    PutBE16(b, rowBytes);
    // The bitmap's bounds, then the source and destination rectangles.
    PutRect(b, 0, 0, height, width);
    PutRect(b, 0, 0, height, width);
    PutRect(b, 0, 0, height, width);
    PutBE16(b, 0);
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (bits[size_t(y * width + x)]) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    b.push_back(0xFF);
    return b;
}

// Only vector drawing: a line and a filled rectangle.
inline Bytes MakePICTVectorOnly(int width, int height) {
    Bytes b = PictHeader(width, height);
    PutBE16(b, 0x0001); // clip region: the frame
    // The region's size includes this word: 2 + 8 bytes of rectangle.
    PutBE16(b, 10);
    PutRect(b, 0, 0, height, width);
    PutBE16(b, 0x0020);
    // The line runs from (0, 0) to (16, 16), each point packed as two 16-bit halves.
    PutBE32(b, 0);
    PutBE32(b, 0x00100010);
    PutBE16(b, 0x0034);
    PutRect(b, 2, 2, 8, 8);
    PictEnd(b);
    return b;
}

// A QuickTime compressed picture holding a JPEG, placed at (left, top) of the frame.
inline Bytes MakePICTQuickTime(int frameWidth, int frameHeight, const Bytes& jpeg, int jpegWidth,
                               int jpegHeight, int left = 0, int top = 0) {
    Bytes b = PictHeader(frameWidth, frameHeight);
    PutBE16(b, 0x8200);
    // The opcode is followed by the length of its data, so the data is gathered in q first and
    // measured at the end.
    Bytes q;
    PutBE16(q, 0);
    // The matrix moves the image without scaling. The offsets are 16.16 fixed point, so a left of
    // 10 is 0xA0000; the last entry is 1.0 in 2.30 fixed point.
    const uint32_t matrix[9] = {0x10000,   0, 0, 0, 0x10000, 0, uint32_t(left) << 16, uint32_t(top) << 16,
                                0x40000000};
    for (uint32_t m : matrix) {
        PutBE32(q, m);
    }
    PutBE32(q, 0); // matte size
    PutRect(q, 0, 0, 0, 0);
    PutBE16(q, 0x40); // mode: dither copy
    PutRect(q, 0, 0, jpegHeight, jpegWidth);
    PutBE32(q, 0); // accuracy
    PutBE32(q, 0); // mask size
    // The image description is 86 bytes long, counted from this size field through the 0xFFFF
    // below. The JPEG stream follows directly.
    PutBE32(q, 86);
    q.insert(q.end(), {'j', 'p', 'e', 'g'});
    PutBE32(q, 0);
    PutBE16(q, 0);
    PutBE16(q, 0);
    PutBE16(q, 0);
    PutBE16(q, 0);
    q.insert(q.end(), {'a', 'p', 'p', 'l'});
    PutBE32(q, 0);
    PutBE32(q, 0x200);
    PutBE16(q, uint32_t(jpegWidth));
    PutBE16(q, uint32_t(jpegHeight));
    PutBE32(q, 0x00480000);
    PutBE32(q, 0x00480000);
    PutBE32(q, uint32_t(jpeg.size()));
    PutBE16(q, 1);
    // The fixed 32-byte compressor name, left empty.
    q.resize(q.size() + 32, 0);
    PutBE16(q, 24);
    PutBE16(q, 0xFFFF);
    q.insert(q.end(), jpeg.begin(), jpeg.end());
    PutBE32(b, uint32_t(q.size()));
    b.insert(b.end(), q.begin(), q.end());
    PictEnd(b);
    return b;
}

} // namespace host::codecs::testing

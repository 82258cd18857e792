/*
 * Stores RGB frames on disk and measures how far two of them differ. A PPM is a short text header
 * followed by the pixel array as it stands, and the reader reverses that. The PNG route prefixes
 * each row, deflates the rows with zlib and wraps the result in checksummed chunks. PNG writing
 * and comparison index the pixel array from width and height, so callers must supply width *
 * height * 3 bytes.
 */
#include "tests/e2e/frame_files.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

bool WritePPMFile(const RgbFrame& frame, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(frame.rgb.data()), std::streamsize(frame.rgb.size()));
    return bool(out);
}

bool ReadPPMFile(const std::string& path, RgbFrame* frame) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    long w = 0, h = 0, max = 0;
    // The size limit is checked before anything is allocated, capping the buffer at 8192 * 8192 *
    // 3 = 201,326,592 bytes. A rejected header leaves the frame untouched.
    if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255 || w <= 0 || h <= 0 || w > 8192 ||
        h > 8192)
        return false;
    // Takes exactly one separator byte; skipping whitespace in general could swallow leading
    // pixels whose values look like blanks.
    in.get();
    frame->width = int32_t(w);
    frame->height = int32_t(h);
    frame->rgb.assign(size_t(w) * size_t(h) * 3, 0);
    in.read(reinterpret_cast<char*>(frame->rgb.data()), std::streamsize(frame->rgb.size()));
    // A short file fails here with the frame already resized and its unread tail zero; trailing
    // extra bytes are ignored.
    return in.gcount() == std::streamsize(frame->rgb.size());
}

namespace {

// Most significant byte first, as PNG requires: 640 becomes 00 00 02 80.
void Put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// The length counts the data alone, but the CRC covers the type as well, so even an empty chunk
// has four bytes to sum.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

bool WritePNGFile(const RgbFrame& frame, const std::string& path) {
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    // Each row behind a filter byte of 0 (none).
    std::string raw;
    const size_t stride = size_t(frame.width) * 3;
    for (int32_t y = 0; y < frame.height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(frame.rgb.data()) + size_t(y) * stride, stride);
    }
    // packedSize goes in as the worst-case capacity and comes back as the real length, hence the
    // trim after compression.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    Put32(header, uint32_t(frame.width));
    Put32(header, uint32_t(frame.height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", "");
    std::ofstream file(path, std::ios::binary);
    file << out;
    return bool(file);
}

FrameDifference CompareFrames(const RgbFrame& a, const RgbFrame& b, const std::vector<FrameRect>& ignored,
                              int tolerance) {
    constexpr int kBlock = 16;
    FrameDifference d;
    const int32_t w = a.width, h = a.height;
    const bool sameSize = a.width == b.width && a.height == b.height;
    for (int32_t by = 0; by < h; by += kBlock)
        for (int32_t bx = 0; bx < w; bx += kBlock) {
            bool skip = false;
            // Edges are half-open: a rectangle ending at y 416 leaves the block starting at 416 in
            // the comparison.
            for (const FrameRect& r : ignored)
                skip = skip || (bx < r.x + r.w && bx + kBlock > r.x && by < r.y + r.h && by + kBlock > r.y);
            if (skip)
                continue;
            ++d.blocks;
            bool differs = !sameSize;
            if (sameSize) {
                long sum = 0, count = 0;
                for (int32_t y = by; y < std::min(h, by + kBlock); ++y)
                    for (int32_t x = bx; x < std::min(w, bx + kBlock); ++x)
                        for (int c = 0; c < 3; ++c) {
                            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c);
                            sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
                            ++count;
                        }
                // Multiplying avoids a rounding division: a full block has 768 samples, so at
                // tolerance 24 the sum must exceed 18432. Cut-off edge blocks use their smaller
                // count.
                differs = sum > long(tolerance) * count;
            }
            if (differs) {
                if (d.differing < 8)
                    d.where += (d.where.empty() ? "" : " ") + std::to_string(bx) + "," + std::to_string(by);
                ++d.differing;
            }
        }
    return d;
}

const std::vector<FrameRect>& MovieAreas() {
    // The splash logo, the main menu's intro and idle movies, the beauty and fashion menus' intros.
    static const std::vector<FrameRect> areas = {{160, 100, 320, 240},
                                                 {0, 256, 160, 120},
                                                 {108, 5, 176, 112},
                                                 {491, 321, 148, 107},
                                                 {0, 169, 120, 90}};
    return areas;
}

} // namespace e2e

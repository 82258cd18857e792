// Sprite files made in memory for the reader's tests and the fuzz seeds: the chunks in their
// order, each part replaceable so a test can damage exactly one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/display/dib.h"
#include "picturekit/planar_codec.h"

namespace spritetest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void Append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}
// A four-character code as the file stores it: a little-endian word, first character high.
inline void PutCode(Bytes& b, const char* code) {
    Put32(b, uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                 uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}
inline Bytes Chunk(const char* code, uint32_t size) {
    Bytes b;
    PutCode(b, code);
    Put32(b, size);
    return b;
}

// A chunk given a size of its own keeps a payload of that size (cut or padded), unless the size is
// larger than a test file would hold.
inline Bytes FitPayload(Bytes chunk, int64_t size) {
    if (size >= 0 && size <= 4096)
        chunk.resize(size_t(8 + size), 0);
    return chunk;
}

inline Bytes PathChunk(const std::vector<TPoint>& points, int64_t size = -1) {
    Bytes b = Chunk("PTHI", uint32_t(size < 0 ? 8 + 8 * int64_t(points.size()) : size));
    Put32(b, uint32_t(points.size()));
    Put32(b, 0x5A5A5A5A); // not interpreted
    for (const TPoint& p : points) {
        Put32(b, uint32_t(p.x));
        Put32(b, uint32_t(p.y));
    }
    return FitPayload(b, size);
}

inline Bytes SequenceChunk(const std::vector<int32_t>& frames, int64_t size = -1) {
    Bytes b = Chunk("SEQI", uint32_t(size < 0 ? 4 + 4 * int64_t(frames.size()) : size));
    Put32(b, uint32_t(frames.size()));
    for (int32_t f : frames)
        Put32(b, uint32_t(f));
    return FitPayload(b, size);
}

inline Bytes InfoHeader(int32_t width, int32_t height, int bits, uint16_t planes, uint32_t imageSize,
                        uint32_t colours = 0, uint32_t compression = 0) {
    DibInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = uint16_t(bits);
    h.planes = planes;
    h.compression = compression;
    h.imageSize = imageSize;
    h.colorsUsed = colours;
    Bytes b(DibInfoHeader::kSize);
    h.Store(b.data());
    return b;
}

// The stored form of a version 2 frame: pixels in the screen's byte order, top row first, packed
// by planes (a 32-bit pixel's bytes reversed first).
inline Bytes PlanarFrame(Bytes pixels, int32_t width, int32_t height, int bytesPerPixel) {
    if (bytesPerPixel == 4)
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
            std::reverse(pixels.begin() + ptrdiff_t(i), pixels.begin() + ptrdiff_t(i + 4));
    PlanarLayout layout{bytesPerPixel, 1, bytesPerPixel * width, width, height};
    int32_t size = 0;
    PlanarPackedSize(pixels.data(), &layout, &size);
    Bytes packed(size_t(size) + 1);
    PlanarPack(pixels.data(), &layout, packed.data(), &size);
    packed.resize(size_t(size));
    return packed;
}

// The parts of a sprite file, in file order.
struct SpriteFile {
    Bytes container = Chunk("VL2 ", 0);
    Bytes fileHeader = [] {
        Bytes b = Chunk("VLFH", 8);
        PutCode(b, "SPRX");
        Put32(b, 2);
        return b;
    }();
    uint32_t frames = 1, paths = 1, sequences = 0, word3 = 7;
    Bytes info; // made from the counts above when left empty
    Bytes pathChunks = PathChunk({{1, 2}});
    Bytes sequenceChunks;
    Bytes spr = Chunk("SPR ", 0);
    Bytes bitmapFileHeader = Bytes(14, 0x42);
    Bytes frameData; // the first information header, its colour table and every frame

    void SetVersion(uint32_t v) {
        fileHeader.resize(fileHeader.size() - 4);
        Put32(fileHeader, v);
    }
    Bytes Build() const {
        Bytes b = container;
        Append(b, fileHeader);
        if (info.empty()) {
            Append(b, Chunk("SPXI", 16));
            for (uint32_t v : {frames, paths, sequences, word3})
                Put32(b, v);
        } else {
            Append(b, info);
        }
        Append(b, pathChunks);
        Append(b, sequenceChunks);
        Append(b, spr);
        Append(b, bitmapFileHeader);
        Append(b, frameData);
        return b;
    }
};

} // namespace spritetest

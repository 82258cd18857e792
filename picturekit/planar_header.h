// The 24-byte header in front of packed planar data: in a ".plr" file at position 0, and inside
// documents and picture streams. Six little-endian signed 32-bit fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picturekit/planar_codec.h"

struct PlanarHeader {
    static constexpr int32_t kSize = 24;

    int32_t planes = 0;
    int32_t elementSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dataOffset = 0; // absolute file position of the packed data
    int32_t dataSize = 0;   // packed bytes

    // The header a writer puts in front of a packed 32-bit picture whose header starts at
    // filePosition. False when the data would lie beyond 32-bit file positions.
    static bool ForPicture(int32_t width, int32_t height, int64_t filePosition, int32_t packedSize,
                           PlanarHeader* out);

    // Reads the fields from the first kSize of size bytes; false when fewer are given.
    bool Read(const void* bytes, size_t size);
    // Writes the fields into kSize bytes.
    void Write(void* bytes) const;

    // A stored 32-bit picture: planes 4 (A, R, G, B) of one-byte elements.
    bool IsPicture32() const { return planes == 4 && elementSize == 1; }
    // Width and height of at least 1 and at most maxPixels pixels together.
    bool SizeWithin(int64_t maxPixels) const;
    // The packed data lies inside a file of fileSize bytes.
    bool DataWithin(int64_t fileSize) const;
    // The data size can cover every row of a block of this header's planes, width and height
    // (so a picture made for it is not made for nothing).
    bool DataCanCover() const;

    // The codec layout for unpacking into rows of rowBytes bytes.
    PlanarLayout Layout(int32_t rowBytes) const {
        return PlanarLayout{planes, elementSize, rowBytes, width, height};
    }
};

/*
 * Moves the header between its fields and 24 little-endian bytes and answers what a reader asks
 * before making a picture. Read accepts whatever values it finds, so the checks have to follow it,
 * and each judges its own fields only.
 */
#include "picturekit/planar_header.h"

#include <limits>

namespace {

int32_t ReadInt32(const uint8_t* p) {
    // The bytes are joined unsigned and converted last, so FF FF FF FF reads as -1 on a machine of
    // either byte order.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteInt32(uint8_t* p, int32_t value) {
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

bool PlanarHeader::ForPicture(int32_t width, int32_t height, int64_t filePosition, int32_t packedSize,
                              PlanarHeader* out) {
    const int64_t dataOffset = filePosition + kSize;
    // The end of the data must fit as well as its start, and the sum is made in 64 bits. out is
    // left untouched on failure.
    if (filePosition < 0 || packedSize < 0 ||
        dataOffset + packedSize > int64_t(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    *out = PlanarHeader{4, 1, width, height, int32_t(dataOffset), packedSize};
    return true;
}

bool PlanarHeader::Read(const void* bytes, size_t size) {
    if (!bytes || size < size_t(kSize)) {
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    planes = ReadInt32(p);
    elementSize = ReadInt32(p + 4);
    width = ReadInt32(p + 8);
    height = ReadInt32(p + 12);
    dataOffset = ReadInt32(p + 16);
    dataSize = ReadInt32(p + 20);
    return true;
}

void PlanarHeader::Write(void* bytes) const {
    uint8_t* p = static_cast<uint8_t*>(bytes);
    WriteInt32(p, planes);
    WriteInt32(p + 4, elementSize);
    WriteInt32(p + 8, width);
    WriteInt32(p + 12, height);
    WriteInt32(p + 16, dataOffset);
    WriteInt32(p + 20, dataSize);
}

bool PlanarHeader::SizeWithin(int64_t maxPixels) const {
    return width >= 1 && height >= 1 && int64_t(width) * int64_t(height) <= maxPixels;
}

bool PlanarHeader::DataWithin(int64_t fileSize) const {
    return dataOffset >= 0 && dataSize >= 0 && int64_t(dataOffset) + int64_t(dataSize) <= fileSize;
}

bool PlanarHeader::DataCanCover() const {
    if (planes < 1 || planes > 32 || elementSize < 1 || width < 0 || height < 0) {
        return false;
    }
    // Rows of the tightest layout; the reader's own row bytes only add room between rows.
    const int64_t pixelBytes = int64_t(planes) * elementSize;
    // Dividing avoids a product that could overflow even 64 bits: pixelBytes can come near 2^36
    // and width near 2^31. The test for width > 0 keeps the divisor from being zero.
    if (width > 0 && pixelBytes > std::numeric_limits<int32_t>::max() / width) {
        return false;
    }
    const int64_t rowBytes = pixelBytes * width;
    const int64_t least = PlanarMinPackedSize(Layout(int32_t(rowBytes)));
    return least >= 0 && dataSize >= least;
}

#include "picturekit/source_bytes.h"

#include <limits>

#include "engine/core/file.h"

bool PictureSizeWithin(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= host::kMaxPictureSide && height <= host::kMaxPictureSide &&
           width * height <= host::kMaxPicturePixels;
}

void PutLE16(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

void PutLE32(uint8_t* p, uint32_t value) {
    PutLE16(p, value & 0xFFFF);
    PutLE16(p + 2, value >> 16);
}

uint16_t GetLE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool WriteAll(TFile* file, const void* data, size_t count) {
    if (!file || (!data && count))
        return false;
    if (count > std::numeric_limits<uint32_t>::max())
        return false;
    if (count == 0)
        return true;
    return file->Write(data, uint32_t(count)) == count;
}

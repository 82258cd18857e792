#include "picturekit/source_bytes.h"

#include <limits>

#include "engine/core/file.h"

bool PictureSizeWithin(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

TFileBytes::TFileBytes(TFile* file) {
    if (!file)
        return;
    const int32_t length = file->GetLength();
    const int32_t at = length < 0 ? -1 : file->Tell();
    if (length < 0 || at < 0 || at > length)
        return;
    fFile = file;
    fPosition = at;
    fEnd = length;
}

bool TFileBytes::Read(void* buffer, size_t count) {
    if (!fFile || !buffer || uint64_t(count) > uint64_t(Remaining()))
        return false;
    // TFile moves at most 4 GB a call; the file itself is smaller than 2 GB.
    if (fFile->Read(buffer, uint32_t(count)) != count) {
        fFile->Seek(int32_t(fPosition));
        return false;
    }
    fPosition += int64_t(count);
    return true;
}

bool TFileBytes::Skip(int64_t count) {
    if (count < 0 || count > Remaining())
        return false;
    return SeekTo(fPosition + count);
}

bool TFileBytes::SeekTo(int64_t position) {
    if (!fFile || position < 0 || position > fEnd)
        return false;
    if (fFile->Seek(int32_t(position)) != int32_t(position))
        return false;
    fPosition = position;
    return true;
}

bool TFileBytes::ReadU16(uint16_t* value) {
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    *value = GetLE16(b);
    return true;
}

bool TFileBytes::ReadU32(uint32_t* value) {
    uint8_t b[4];
    if (!Read(b, 4))
        return false;
    *value = GetLE32(b);
    return true;
}

bool TFileBytes::ReadS32(int32_t* value) {
    uint32_t v = 0;
    if (!ReadU32(&v))
        return false;
    *value = int32_t(v);
    return true;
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

// A bounded byte source over an open file: every read and skip is checked against the bytes that
// remain before anything is read or allocated, so a reader of outside files never trusts a size
// it was given.
#pragma once

#include <cstddef>
#include <cstdint>

class TFile;

// Largest picture any reader of the kit makes: the picture importers' own limits.
constexpr int32_t kMaxPictureSide = 32767;
constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;

// True when width and height are both at least 1 and within the limits above.
bool PictureSizeWithin(int64_t width, int64_t height);

class TFileBytes {
public:
    // Starts at the file's current position; the end is the file's length. A file that cannot be
    // opened or measured gives a source with nothing left.
    explicit TFileBytes(TFile* file);

    bool ok() const { return fFile != nullptr; }
    int64_t Position() const { return fPosition; }
    int64_t Length() const { return fEnd; }
    int64_t Remaining() const { return fEnd - fPosition; }

    // Reads exactly count bytes; false (nothing consumed) when fewer remain or the read comes up short.
    bool Read(void* buffer, size_t count);
    bool Skip(int64_t count);
    // Moves to an absolute position inside the file.
    bool SeekTo(int64_t position);

    bool ReadU16(uint16_t* value);
    bool ReadU32(uint32_t* value);
    bool ReadS32(int32_t* value);

private:
    TFile* fFile = nullptr;
    int64_t fPosition = 0;
    int64_t fEnd = 0;
};

// Little-endian fields for the writers.
void PutLE16(uint8_t* p, uint32_t value);
void PutLE32(uint8_t* p, uint32_t value);
uint32_t GetLE32(const uint8_t* p);
uint16_t GetLE16(const uint8_t* p);

// Writes every byte; false when the file took fewer.
bool WriteAll(TFile* file, const void* data, size_t count);

// The sound-file readers: RIFF WAVE and AIFF, each read through a bounded byte source, every
// chunk's size checked against what is left of its parent and of the file before anything is
// read or allocated. Both deliver the format as a wave format block and the samples in the
// conventions of WAVE data (8 bits unsigned, 16 bits little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/memory.h"

class TFile;

#pragma pack(push, 2)
// The wave format block: 18 bytes, then cbSize extra bytes of a non-PCM format.
struct TWaveFormatEx {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormatEx) == 18);

constexpr uint16_t kWaveFormatPCM = 1;

// Bytes of a file or of memory, read with every count checked against what remains.
class TSoundBytes {
public:
    // From the file's start to its length; a file that cannot be opened gives nothing to read.
    explicit TSoundBytes(TFile* file);
    TSoundBytes(const uint8_t* data, size_t size);

    int64_t Position() const { return fPosition; }
    int64_t Length() const { return fEnd; }
    int64_t Remaining() const { return fEnd - fPosition; }

    // Exactly count bytes, or false with nothing consumed.
    bool Read(void* buffer, size_t count);
    bool SeekTo(int64_t position);
    bool Skip(int64_t count) { return count >= 0 && count <= Remaining() && SeekTo(fPosition + count); }
    bool ReadLE16(uint16_t* value);
    bool ReadLE32(uint32_t* value);
    bool ReadBE16(uint16_t* value);
    bool ReadBE32(uint32_t* value);

private:
    TFile* fFile = nullptr;
    const uint8_t* fData = nullptr;
    int64_t fPosition = 0;
    int64_t fEnd = 0;
};

// Each reader answers 1 with the format block (AllocateMemory, 18 + cbSize bytes), the sample
// block (AllocateMemory) and its size, or 0 with the outputs null and nothing kept.
class WaveReader : public THeapObject {
public:
    // At most 259 characters of the name are kept.
    WaveReader(const char* name, int32_t location);
    long WaveLoadFile(uint32_t* size, TWaveFormatEx** format, uint8_t** data);
    // The same on bytes already at hand.
    static long Parse(TSoundBytes& bytes, uint32_t* size, TWaveFormatEx** format, uint8_t** data);

private:
    char fName[260] = {};
    int32_t fLocation;
};

class AIFFReader : public THeapObject {
public:
    AIFFReader(const char* name, int32_t location);
    long ReadAIFF(uint32_t* size, TWaveFormatEx** format, uint8_t** data);
    static long Parse(TSoundBytes& bytes, uint32_t* size, TWaveFormatEx** format, uint8_t** data);

private:
    char fName[260] = {};
    int32_t fLocation;
};

// The rate of an 80-bit extended-precision number (big-endian), when it is a finite whole number
// from 1 to 384000; otherwise 0.
uint32_t WholeRateOfExtended(const uint8_t bytes[10]);

// The sound-file readers: RIFF WAVE and AIFF, each read through the bounded byte source, every
// chunk's size checked against what is left of its parent and of the file before anything is
// read or allocated. Both deliver the format as a wave format block and the samples in the
// conventions of WAVE data (8 bits unsigned, 16 bits little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/memory.h"

namespace host {
class ByteSource;
}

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

// Each reader answers 1 with the format block (AllocateMemory, 18 + cbSize bytes), the sample
// block (AllocateMemory) and its size, or 0 with the outputs null and nothing kept.
class WaveReader : public THeapObject {
public:
    // At most 259 characters of the name are kept.
    WaveReader(const char* name, int32_t location);
    long WaveLoadFile(uint32_t* size, TWaveFormatEx** format, uint8_t** data);
    // The same on bytes already at hand.
    static long Parse(host::ByteSource& bytes, uint32_t* size, TWaveFormatEx** format, uint8_t** data);

private:
    char fName[260] = {};
    int32_t fLocation;
};

class AIFFReader : public THeapObject {
public:
    AIFFReader(const char* name, int32_t location);
    long ReadAIFF(uint32_t* size, TWaveFormatEx** format, uint8_t** data);
    static long Parse(host::ByteSource& bytes, uint32_t* size, TWaveFormatEx** format, uint8_t** data);

private:
    char fName[260] = {};
    int32_t fLocation;
};

// The rate of an 80-bit extended-precision number (big-endian), when it is a finite whole number
// from 1 to 384000; otherwise 0.
uint32_t WholeRateOfExtended(const uint8_t bytes[10]);

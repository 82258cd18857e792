/*
 * Turns WAVE and AIFF bytes into a format block and a sample block that the caller then owns. The
 * entry points taking a file name open the file without a message box and hand its bytes to the
 * static Parse, which works on any byte source. Parse walks the chunks, keeps its blocks in a
 * local Output and gives them away only through Deliver as its last step, so that each earlier
 * return frees whatever was allocated. AIFF samples are converted to WAVE conventions after the
 * walk.
 */
#include "engine/media/sound_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "engine/core/fourcc.h"
#include "engine/core/media_path.h"

namespace {

struct Chunk {
    uint32_t id = 0;
    uint32_t size = 0;
    int64_t start = 0; // of the chunk's data
};

// The block pair the readers hand out, freed again on every failure.
struct Output {
    TWaveFormatEx* format = nullptr;
    uint8_t* data = nullptr;
    uint32_t size = 0;

    ~Output() {
        if (format)
            FreeMemory(format);
        if (data)
            FreeMemory(data);
    }
    // Ownership passes to the caller here. The pointers are nulled so that the destructor does not
    // free blocks the caller now holds.
    long Deliver(uint32_t* outSize, TWaveFormatEx** outFormat, uint8_t** outData) {
        *outSize = size;
        *outFormat = format;
        *outData = data;
        format = nullptr;
        data = nullptr;
        return 1;
    }
    // An earlier block is freed first, as a second SSND chunk can turn up before COMM does. An
    // empty chunk still gets one byte, so a null result means only that the allocation failed,
    // while size stays 0.
    bool NewData(uint32_t bytes) {
        if (data)
            FreeMemory(data);
        data = static_cast<uint8_t*>(AllocateMemory(bytes ? bytes : 1));
        size = bytes;
        return data != nullptr;
    }
    TWaveFormatEx* NewFormat(uint16_t extra) {
        if (format)
            FreeMemory(format);
        format = static_cast<TWaveFormatEx*>(AllocateMemory(sizeof(TWaveFormatEx) + extra));
        if (format)
            std::memset(format, 0, sizeof(TWaveFormatEx) + extra);
        return format;
    }
};

// Clears whichever outputs were given before judging, so a call with one null pointer still leaves
// the others zeroed.
bool ClearOutputs(uint32_t* size, TWaveFormatEx** format, uint8_t** data) {
    if (size)
        *size = 0;
    if (format)
        *format = nullptr;
    if (data)
        *data = nullptr;
    return size && format && data;
}

// The next chunk header before end, its data wholly inside end. A chunk of odd size is followed
// by a pad byte, which may be missing at the very end.
bool NextChunk(host::ByteSource& bytes, int64_t end, bool bigEndianSize, Chunk& chunk) {
    if (end - int64_t(bytes.Position()) < 8)
        return false;
    chunk.id = bytes.BE32();
    chunk.size = bigEndianSize ? bytes.BE32() : bytes.LE32();
    chunk.start = int64_t(bytes.Position());
    // Compared in 64 bits, so a size near 4 GiB cannot wrap round and pass.
    return !bytes.Failed() && int64_t(chunk.size) <= end - chunk.start;
}

bool SkipChunk(host::ByteSource& bytes, const Chunk& chunk, int64_t end) {
    // Counted from the chunk's start, so it does not matter how much of the data was read. Data at
    // 20 of size 3 leads to 24; if the pad byte is missing, end is 23 and is used instead.
    int64_t next = chunk.start + chunk.size + (chunk.size & 1);
    return bytes.Seek(uint64_t(next < end ? next : end));
}

// The first chunk of that id between the position and end.
bool FindChunk(host::ByteSource& bytes, int64_t end, uint32_t id, Chunk& chunk) {
    // On success the position is left at the chunk's data, where the callers go on reading.
    while (NextChunk(bytes, end, false, chunk)) {
        if (chunk.id == id)
            return true;
        if (!SkipChunk(bytes, chunk, end))
            return false;
    }
    return false;
}

bool OpenQuietly(TFile& file) {
    // A missing sound is only a failed load: the file layer's missing-file box stays away.
    const char* path = file.GetResolvedPath();
    return path && FileExists(path) && file.Open();
}

void CopyName(char (&to)[260], const char* name) {
    std::snprintf(to, sizeof to, "%s", name ? name : "");
}

} // namespace

uint32_t WholeRateOfExtended(const uint8_t b[10]) {
    // Takes off the exponent's bias. For 22050 the first two bytes are 0x400D, or 16397, which
    // gives 14, since 2^14 <= 22050 < 2^15.
    const int exponent = ((b[0] & 0x7F) << 8 | b[1]) - 16383;
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = mantissa << 8 | b[i];
    // Negative, infinite, not a number, zero or below one; 2^19 is already beyond the limit.
    if ((b[0] & 0x80) || ((b[0] & 0x7F) == 0x7F && b[1] == 0xFF) || mantissa == 0 || exponent < 0 ||
        exponent > 18)
        return 0;
    // The integer bit of the mantissa is bit 63, so the lowest 63 - exponent bits are the
    // fraction. For 22050 these 49 bits are zero; 22050.5 has bit 48 set and is refused.
    const int shift = 63 - exponent;
    if (mantissa & ((uint64_t(1) << shift) - 1))
        return 0;
    const uint64_t rate = mantissa >> shift;
    // An exponent of 18 allows values up to 524287, so the limit still has to be tested here.
    return rate >= 1 && rate <= 384000 ? uint32_t(rate) : 0;
}

// ---- WaveReader

WaveReader::WaveReader(const char* name, int32_t location) : fLocation(location) {
    CopyName(fName, name);
}

long WaveReader::WaveLoadFile(uint32_t* size, TWaveFormatEx** format, uint8_t** data) {
    if (!ClearOutputs(size, format, data))
        return 0;
    TFile file(fName, fLocation, 0, FourCC("WAVE"), FourCC("????"));
    if (!OpenQuietly(file))
        return 0;
    TFileBytes bytes(&file);
    return Parse(bytes, size, format, data);
}

long WaveReader::Parse(host::ByteSource& bytes, uint32_t* size, TWaveFormatEx** format, uint8_t** data) {
    if (!ClearOutputs(size, format, data))
        return 0;
    Output out;
    Chunk riff;
    riff.id = bytes.BE32();
    riff.size = bytes.LE32();
    const uint32_t form = bytes.BE32();
    if (bytes.Failed() || riff.id != FourCC("RIFF") || form != FourCC("WAVE") || riff.size < 4)
        return 0;
    // The form's size may claim more than the file holds; what the file holds is the bound.
    const int64_t end = std::min<int64_t>(8 + int64_t(riff.size), int64_t(bytes.Size()));
    // Offset 12, just after the form type. The search for the samples starts here again, because
    // data may come before fmt.
    const uint64_t first = bytes.Position();

    Chunk fmt;
    if (!FindChunk(bytes, end, FourCC("fmt "), fmt) || fmt.size < 16)
        return 0;
    TWaveFormatEx head = {};
    head.wFormatTag = bytes.LE16();
    head.nChannels = bytes.LE16();
    head.nSamplesPerSec = bytes.LE32();
    head.nAvgBytesPerSec = bytes.LE32();
    head.nBlockAlign = bytes.LE16();
    head.wBitsPerSample = bytes.LE16();
    if (bytes.Failed() || head.nChannels == 0 || head.nBlockAlign == 0)
        return 0;
    uint16_t extra = 0;
    if (head.wFormatTag != kWaveFormatPCM) {
        // 18 is the 16 common bytes plus the 2 of the count. A chunk of 20 bytes leaves room for 2
        // extra bytes, so a count of 9 is refused.
        if (fmt.size < 18)
            return 0;
        extra = bytes.LE16();
        if (bytes.Failed() || extra > fmt.size - 18)
            return 0;
    }
    TWaveFormatEx* f = out.NewFormat(extra);
    if (!f)
        return 0;
    *f = head;
    f->cbSize = extra;
    if (extra && !bytes.Read(reinterpret_cast<uint8_t*>(f) + sizeof(TWaveFormatEx), extra))
        return 0;

    Chunk samples;
    if (!bytes.Seek(first) || !FindChunk(bytes, end, FourCC("data"), samples))
        return 0;
    if (!out.NewData(samples.size) || !bytes.Read(out.data, samples.size))
        return 0;
    return out.Deliver(size, format, data);
}

// ---- AIFFReader

AIFFReader::AIFFReader(const char* name, int32_t location) : fLocation(location) {
    CopyName(fName, name);
}

long AIFFReader::ReadAIFF(uint32_t* size, TWaveFormatEx** format, uint8_t** data) {
    if (!ClearOutputs(size, format, data))
        return 0;
    TFile file(fName, fLocation, 0, FourCC("AIFF"), FourCC("????"));
    if (!OpenQuietly(file))
        return 0;
    TFileBytes bytes(&file);
    return Parse(bytes, size, format, data);
}

long AIFFReader::Parse(host::ByteSource& bytes, uint32_t* size, TWaveFormatEx** format, uint8_t** data) {
    if (!ClearOutputs(size, format, data))
        return 0;
    Output out;
    const uint32_t id = bytes.BE32();
    bytes.BE32(); // the form's size
    const uint32_t form = bytes.BE32();
    if (bytes.Failed() || id != FourCC("FORM") || form != FourCC("AIFF"))
        return 0;
    // The form's size is not relied on: the file is the parent of every chunk.
    const int64_t end = int64_t(bytes.Size());
    bool haveData = false;
    // COMM and SSND may come in either order, so the walk goes on until both are in hand and fails
    // when the chunks run out.
    while (!out.format || !haveData) {
        Chunk chunk;
        if (!NextChunk(bytes, end, true, chunk))
            return 0;
        if (chunk.id == FourCC("COMM")) {
            uint8_t comm[22] = {};
            if (chunk.size < 18 || !bytes.Read(comm, chunk.size < 22 ? chunk.size : 22))
                return 0;
            if (chunk.size >= 22 && std::memcmp(comm + 18, "NONE", 4) != 0)
                return 0;
            const uint16_t channels = uint16_t(comm[0] << 8 | comm[1]);
            const uint16_t bits = uint16_t(comm[6] << 8 | comm[7]);
            const uint32_t rate = WholeRateOfExtended(comm + 8);
            // The product cannot wrap, as 65535 * 65535 is below 2^32. One channel of 4 bits gives
            // 0 and is refused; so is 53970 by 53970, whose result is far beyond the 16-bit field.
            const uint32_t align = uint32_t(channels) * bits / 8;
            if (channels == 0 || rate == 0 || align == 0 || align > UINT16_MAX)
                return 0;
            TWaveFormatEx* f = out.NewFormat(0);
            if (!f)
                return 0;
            f->wFormatTag = kWaveFormatPCM;
            f->nChannels = channels;
            f->wBitsPerSample = bits;
            f->nSamplesPerSec = rate;
            f->nBlockAlign = uint16_t(align);
            // An alignment that fits can still give too large a byte rate: 65535 * 384000 is about
            // 25 billion. On this return Output frees the block made above.
            if (uint64_t(align) * rate > UINT32_MAX)
                return 0;
            f->nAvgBytesPerSec = uint32_t(uint64_t(align) * rate);
        } else if (chunk.id == FourCC("SSND")) {
            if (chunk.size < 8)
                return 0;
            const uint32_t offset = bytes.BE32();
            bytes.BE32(); // the block size
            if (bytes.Failed())
                return 0;
            // The samples start offset bytes into the chunk's sound data.
            if (offset > chunk.size - 8 || !bytes.Skip(offset))
                return 0;
            // A chunk of 15 bytes with an offset of 4 holds 15 - 8 - 4 = 3 bytes of samples.
            const uint32_t count = chunk.size - 8 - offset;
            if (!out.NewData(count) || !bytes.Read(out.data, count))
                return 0;
            haveData = true;
        }
        if (!SkipChunk(bytes, chunk, end))
            return 0;
    }
    // To the conventions of WAVE data.
    if (out.format->wBitsPerSample == 8) {
        // Signed values become unsigned by moving the range: 0x80 (-128) becomes 0, and 0 becomes
        // 128. This waits until after the loop because the width may be read later than the
        // samples.
        for (uint32_t i = 0; i < out.size; ++i)
            out.data[i] = uint8_t(out.data[i] + 128);
    } else if (out.format->wBitsPerSample == 16) {
        // Each big-endian pair is swapped, 12 34 into 34 12. Testing i + 1 keeps the access inside
        // a block of odd size, whose last byte stays as it is.
        for (uint32_t i = 0; i + 1 < out.size; i += 2) {
            const uint8_t t = out.data[i];
            out.data[i] = out.data[i + 1];
            out.data[i + 1] = t;
        }
    }
    return out.Deliver(size, format, data);
}

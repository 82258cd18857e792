/*
 * Every access comes down to Seek or Read, which check the range, ask the device through MoveTo or
 * Fetch, and move fPosition only on success. The field readers ignore Read's answer, because a
 * failed Read has already zeroed their bytes.
 */
#include "host/byte_source.h"

#include <cstring>

namespace host {

bool ByteSource::Seek(uint64_t position) {
    if (fFailed || position > fSize || !MoveTo(position)) {
        fFailed = true;
        return false;
    }
    fPosition = position;
    return true;
}

bool ByteSource::Skip(uint64_t count) {
    // Compared by subtraction because a sum could wrap: at position 1, a count of 2^64 - 1 would
    // add up to 0 and look valid.
    if (fFailed || count > fSize - fPosition) {
        fFailed = true;
        return false;
    }
    return Seek(fPosition + count);
}

bool ByteSource::Read(void* out, size_t count) {
    if (count == 0)
        return !fFailed;
    if (fFailed || uint64_t(count) > fSize - fPosition || !Fetch(fPosition, out, count)) {
        fFailed = true;
        std::memset(out, 0, count);
        return false;
    }
    fPosition += count;
    return true;
}

uint8_t ByteSource::U8() {
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

uint16_t ByteSource::LE16() {
    uint8_t b[2];
    Read(b, 2);
    return GetLE16(b);
}

uint32_t ByteSource::LE32() {
    uint8_t b[4];
    Read(b, 4);
    return GetLE32(b);
}

uint16_t ByteSource::BE16() {
    uint8_t b[2];
    Read(b, 2);
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t ByteSource::BE32() {
    uint8_t b[4];
    Read(b, 4);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

std::span<const uint8_t> MemoryBytes::Take(uint64_t count) {
    const uint64_t at = Position();
    if (Failed() || count > Remaining() || !Skip(count)) {
        Fail();
        return {};
    }
    return fData.subspan(size_t(at), size_t(count));
}

bool MemoryBytes::Fetch(uint64_t position, void* out, size_t count) {
    // No check here: Read has already compared the range with the size.
    std::memcpy(out, fData.data() + position, count);
    return true;
}

} // namespace host

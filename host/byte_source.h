// The one bounded reader of outside bytes: a memory span (MemoryBytes, here) or an open file of
// the engine (TFileBytes, engine/core/file_bytes.h) behind one interface. Every read is checked
// against what remains before anything is read or allocated. A read, skip or seek past the end,
// or a device that comes up short, fails once and for all: it reads zeros, nothing remains, and
// every later call fails too, so a parser checks Failed() at its steps and never trusts a size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

// Little-endian fields at p (which holds them).
inline uint16_t GetLE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutLE16(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t value) {
    PutLE16(p, value & 0xFFFF);
    PutLE16(p + 2, value >> 16);
}

class ByteSource {
public:
    virtual ~ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    uint64_t Position() const { return fPosition; }
    uint64_t Size() const { return fSize; }
    uint64_t Remaining() const { return fFailed ? 0 : fSize - fPosition; }
    bool Failed() const { return fFailed; }
    bool AtEnd() const { return Remaining() == 0; }

    // Moves to an absolute position, at most the size.
    bool Seek(uint64_t position);
    bool Skip(uint64_t count);
    // Reads exactly count bytes; on failure out is zeroed.
    bool Read(void* out, size_t count);

    uint8_t U8();
    uint16_t LE16();
    uint32_t LE32();
    int16_t LES16() { return int16_t(LE16()); }
    int32_t LES32() { return int32_t(LE32()); }
    uint16_t BE16();
    uint32_t BE32();
    int16_t BES16() { return int16_t(BE16()); }
    int32_t BES32() { return int32_t(BE32()); }

protected:
    ByteSource(uint64_t position, uint64_t size, bool failed)
        : fPosition(failed ? 0 : position), fSize(failed ? 0 : size), fFailed(failed) {}
    void Fail() { fFailed = true; }
    // The device's part: count bytes at the position (always within the size); false when it
    // could not give them all.
    virtual bool Fetch(uint64_t position, void* out, size_t count) = 0;
    // The device's part of a seek; false when it refused.
    virtual bool MoveTo(uint64_t) { return true; }

private:
    uint64_t fPosition;
    uint64_t fSize;
    bool fFailed;
};

class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::span<const uint8_t> data) : ByteSource(0, data.size(), false), fData(data) {}

    // The next count bytes without copying them; empty (and failed) when fewer remain.
    std::span<const uint8_t> Take(uint64_t count);

private:
    bool Fetch(uint64_t position, void* out, size_t count) override;
    std::span<const uint8_t> fData;
};

} // namespace host

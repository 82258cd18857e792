// Test support for the picture files: a scratch folder with file helpers, pictures with distinct
// pixels, and byte-level views of what was written.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/file_test_support.h"
#include "host/fuzz_seeds_test_support.h"
#include "picturekit/gbuffer.h"
#include "picturekit/test_pixels.h"

namespace kittest {

using Bytes = std::vector<uint8_t>;

// A 32-bit picture whose pixels all differ, alpha included.
inline std::unique_ptr<GBuffer> MakePicture(int32_t width, int32_t height, short depth = 32) {
    auto picture = std::make_unique<GBuffer>(TRect(0, 0, width, height), depth);
    if (depth == 32)
        Paint(*picture, [](int32_t x, int32_t y) {
            return uint32_t((x * 37 + y * 11 + 3) & 0xFF) << 24 | uint32_t(x * 40 + 10) << 16 |
                   uint32_t(y * 50 + 20) << 8 | uint32_t((x ^ y) * 30 + 5);
        });
    return picture;
}

// Every pixel word, top row first.
inline std::vector<uint32_t> PixelsOf(GBuffer& b) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            out.push_back(Get(b, x, y));
    return out;
}

// The whole storage, row padding included.
inline Bytes StorageBytes(GBuffer& b) {
    GBufferLockScope lock(&b);
    const auto* p = static_cast<const uint8_t*>(b.GetBits());
    return Bytes(p, p + b.GetRowBytes() * b.GetHeight());
}

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
inline std::string ToString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

inline uint32_t LE32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t LE16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// A planar header's six fields.
inline Bytes PlanarHeaderBytes(int32_t planes, int32_t element, int32_t width, int32_t height, int32_t offset,
                               int32_t size) {
    Bytes b;
    for (int32_t v : {planes, element, width, height, offset, size})
        Put32(b, uint32_t(v));
    return b;
}

// Writes a fuzz seed into fuzz/corpus/corpus (for the WriteFuzzSeeds tests, run by `make seeds`).
inline void WriteSeed(const char* corpus, const char* name, const Bytes& bytes) {
    host::testing::WriteFuzzSeed(corpus, name, bytes);
}

} // namespace kittest

// Files in a scratch folder, opened by full path.
class PictureFileTest : public FileTest {
protected:
    std::unique_ptr<TFile> Open(const std::string& name, int32_t mode = 0) {
        return std::make_unique<TFile>((root + name).c_str(), kLocationAsGiven, mode, 0, 0);
    }
    std::unique_ptr<TFile> Store(const std::string& name, const kittest::Bytes& bytes) {
        Put(name, kittest::ToString(bytes));
        return Open(name);
    }
    kittest::Bytes Bytes(const std::string& name) { return kittest::ToBytes(Get(name)); }
};

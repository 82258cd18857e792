// Pixel access helpers shared by the kit's tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"

namespace kittest {

inline uint32_t& At(GBuffer& b, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b.GetBits()) + int64_t(y) * b.GetRowBytes())[x];
}

// Reads or writes a pixel inside a lock bracket, for checks outside any filter.
inline uint32_t Get(GBuffer& b, int32_t x, int32_t y) {
    b.Lock();
    uint32_t v = At(b, x, y);
    b.Unlock();
    return v;
}

inline void Set(GBuffer& b, int32_t x, int32_t y, uint32_t v) {
    b.BeginDraw();
    At(b, x, y) = v;
    b.EndDraw();
}

// Fills every pixel with f(x, y).
template <class F> void Paint(GBuffer& b, F f) {
    b.BeginDraw();
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            At(b, x, y) = f(x, y);
    b.EndDraw();
}

inline uint32_t Pattern(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
}

// A small deterministic generator for many-input comparisons.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 16);
    }
};

// Counts the update callbacks of a layer manager.
struct Counter : LayerManager::UpdatedCallback {
    int calls = 0;
    void Updated(LayerManager*) override { ++calls; }
};

} // namespace kittest

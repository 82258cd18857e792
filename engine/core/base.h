// The root class of engine objects and the rectangle and point of every subsystem.
#pragma once

#include <cstdint>

#include "engine/core/memory.h"

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct TRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    TRect() = default;
    TRect(int32_t ax, int32_t ay, int32_t w, int32_t h) : x(ax), y(ay), width(w), height(h) {}

    void Set(int32_t ax, int32_t ay, int32_t w, int32_t h) {
        x = ax;
        y = ay;
        width = w;
        height = h;
    }

    // The overlap of this and other. Disjoint rectangles give a zero or negative width or height,
    // which callers test; nothing here does.
    void Intersection(TRect& out, const TRect& other) const {
        int32_t left = x > other.x ? x : other.x;
        int32_t top = y > other.y ? y : other.y;
        int32_t right = (x + width) < (other.x + other.width) ? (x + width) : (other.x + other.width);
        int32_t bottom = (y + height) < (other.y + other.height) ? (y + height) : (other.y + other.height);
        out.x = left;
        out.y = top;
        out.width = right - left;
        out.height = bottom - top;
    }

    bool operator==(const TRect& o) const = default;
};

// Flags word (the k_ flags) and state word, each with set, assign and clear.
class TBase : public THeapObject {
public:
    TBase() = default;
    virtual ~TBase() = default;

    virtual void SetFlags(uint32_t v) { fFlags |= v; }
    virtual void AssignFlags(uint32_t v) { fFlags = v; }
    virtual void ClearFlags(uint32_t v) { fFlags &= ~v; }
    virtual void SetState(uint32_t v) { fState |= v; }
    virtual void AssignState(uint32_t v) { fState = v; }
    virtual void ClearState(uint32_t v) { fState &= ~v; }

    uint32_t GetFlags() const { return fFlags; }
    uint32_t GetState() const { return fState; }

protected:
    uint32_t fFlags = 0;
    uint32_t fState = 0;
};

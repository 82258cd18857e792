// Brushes: small 32-bit pictures whose alpha is the shape of a stamp, kept in the brush registry
// under four-character codes.
#pragma once

#include "picturekit/type_manager.h"

class GBuffer;

class BrushInterface : public THeapObject {
public:
    // The brush picture, owned by the brush.
    virtual GBuffer* GetBuffer() = 0;
    // Takes picture over, deleting the one held; the picture already held changes nothing.
    virtual void SetBuffer(GBuffer* picture) = 0;
    virtual ~BrushInterface() = default;
};

// An owning pointer: resetting or destroying it deletes what it held.
template <class T> class SmartPtr {
public:
    explicit SmartPtr(T* p = nullptr) : fPointer(p) {}
    virtual ~SmartPtr() { delete fPointer; }
    SmartPtr(const SmartPtr&) = delete;
    SmartPtr& operator=(const SmartPtr&) = delete;

    T* Get() const { return fPointer; }
    void Reset(T* p) {
        if (p == fPointer)
            return;
        delete fPointer;
        fPointer = p;
    }

private:
    T* fPointer;
};

class BufferBrush : public BrushInterface, public SmartPtr<GBuffer> {
public:
    explicit BufferBrush(GBuffer* picture) : SmartPtr<GBuffer>(picture) {}
    GBuffer* GetBuffer() override { return Get(); }
    void SetBuffer(GBuffer* picture) override { Reset(picture); }
};

// A brush cropped to its visible pixels, so a stamp centres on the shape and not on the margins.
class SmallBufferBrush : public BufferBrush {
public:
    explicit SmallBufferBrush(GBuffer* picture);
};

// The brush registry, keyed by brush code; it owns the brushes.
using BrushRegistry = TypeManager<long, BrushInterface>;

// The brush registered under code, or null.
BrushInterface* FindBrush(long code);

// The budgeted heap. Blocks come from malloc; each ends in a guard word at the end of the block
// as malloc sizes it, and a table of live blocks lets a free check the pointer before touching it.
#include "engine/core/memory.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "host/dialogs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>

namespace {

constexpr uint32_t kLiveGuard = 0xBEEFFACE;
constexpr uint32_t kDeadGuard = 0xDEADF00D;
constexpr uint64_t kGuardSize = 4;

// Open-addressed table from block address to its size, kept in plain malloc memory so that it
// never recurses into the engine heap.
class LiveTable {
public:
    bool Insert(void* key, uint64_t size) {
        if ((fCount + fTombs + 1) * 2 > fCapacity && !Grow())
            return false;
        size_t i = Slot(key);
        while (fKeys[i] && fKeys[i] != Tomb())
            i = (i + 1) & (fCapacity - 1);
        if (fKeys[i] == Tomb())
            --fTombs;
        fKeys[i] = key;
        fSizes[i] = size;
        ++fCount;
        return true;
    }

    bool Find(void* key, uint64_t& size) const {
        long i = Index(key);
        if (i < 0)
            return false;
        size = fSizes[i];
        return true;
    }

    void Erase(void* key) {
        long i = Index(key);
        if (i < 0)
            return;
        fKeys[i] = Tomb();
        --fCount;
        ++fTombs;
    }

private:
    static void* Tomb() { return reinterpret_cast<void*>(uintptr_t(1)); }
    size_t Slot(void* key) const {
        uintptr_t h = uintptr_t(key) >> 4;
        h ^= h >> 17;
        h *= 0x9E3779B97F4A7C15ull;
        return size_t(h >> 20) & (fCapacity - 1);
    }
    long Index(void* key) const {
        if (!fCapacity || !key || key == Tomb())
            return -1;
        for (size_t i = Slot(key), n = 0; n < fCapacity; i = (i + 1) & (fCapacity - 1), ++n) {
            if (!fKeys[i])
                return -1;
            if (fKeys[i] == key)
                return long(i);
        }
        return -1;
    }
    bool Grow() {
        size_t capacity = fCapacity ? fCapacity * 2 : 1024;
        auto* keys = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
        auto* sizes = static_cast<uint64_t*>(std::calloc(capacity, sizeof(uint64_t)));
        if (!keys || !sizes) {
            std::free(keys);
            std::free(sizes);
            return false;
        }
        void** oldKeys = fKeys;
        uint64_t* oldSizes = fSizes;
        size_t oldCapacity = fCapacity;
        fKeys = keys;
        fSizes = sizes;
        fCapacity = capacity;
        fCount = 0;
        fTombs = 0;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (oldKeys[i] && oldKeys[i] != Tomb())
                Insert(oldKeys[i], oldSizes[i]);
        std::free(oldKeys);
        std::free(oldSizes);
        return true;
    }

    void** fKeys = nullptr;
    uint64_t* fSizes = nullptr;
    size_t fCapacity = 0;
    size_t fCount = 0;
    size_t fTombs = 0;
};

// The blocks freed last, so a second free of one can still be named a double free once its
// memory is gone from the heap.
struct FreedRing {
    static constexpr int kSize = 64;
    void* blocks[kSize] = {};
    uint64_t sizes[kSize] = {};
    int next = 0;

    void Add(void* block, uint64_t size) {
        blocks[next] = block;
        sizes[next] = size;
        next = (next + 1) % kSize;
    }
    bool Find(void* block, uint64_t& size) const {
        for (int i = 0; i < kSize; ++i)
            if (blocks[i] == block) {
                size = sizes[i];
                return true;
            }
        return false;
    }
};

struct Heap {
    uint64_t soft = 2500000;
    uint64_t hard = 4000000;
    uint64_t inUse = 0;
    TPurgeHandler purger = nullptr;
    bool purging = false;
    LiveTable live;
    FreedRing freed;
};

Heap& TheHeap() {
    static Heap heap;
    return heap;
}

bool Over(const Heap& h, uint64_t need, uint64_t budget) {
    return need > budget || h.inUse > budget - need;
}

void Purge(Heap& h, uint64_t need, uint64_t budget, long level) {
    while (Over(h, need, budget) && h.purger(level)) {
    }
}

enum class FreeResult { kFreed, kBroken };

FreeResult Release(void* block) {
    Heap& h = TheHeap();
    uint64_t size = 0;
    if (!h.live.Find(block, size)) {
        // Not a live block: its memory may be gone, so nothing of it is read.
        if (h.freed.Find(block, size))
            DebugMessage(-1, -1, "tried to double-free an object of size %ld.", long(size - kGuardSize));
        else
            DebugMessage(-1, -1, "tried to free an invalid object of size %ld", 0L);
        return FreeResult::kBroken;
    }
    auto* guardAt = static_cast<unsigned char*>(block) + size - kGuardSize;
    uint32_t guard;
    std::memcpy(&guard, guardAt, sizeof guard);
    if (guard == kLiveGuard) {
        std::memcpy(guardAt, &kDeadGuard, sizeof kDeadGuard);
        h.live.Erase(block);
        h.inUse -= size;
        h.freed.Add(block, size);
        std::free(block);
        return FreeResult::kFreed;
    }
    if (guard == kDeadGuard)
        DebugMessage(-1, -1, "tried to double-free an object of size %ld.", long(size - kGuardSize));
    else
        DebugMessage(-1, -1, "tried to free an invalid object of size %ld", long(size - kGuardSize));
    return FreeResult::kBroken;
}

} // namespace

void* AllocateMemory(unsigned long size) {
    Heap& h = TheHeap();
    bool overflow = uint64_t(size) > std::numeric_limits<uint64_t>::max() - kGuardSize;
    uint64_t need = overflow ? std::numeric_limits<uint64_t>::max() : uint64_t(size) + kGuardSize;
    // A purge frees memory and may allocate; it is never asked again from inside itself.
    if (!overflow && h.purger && !h.purging) {
        h.purging = true;
        Purge(h, need, h.soft, 0);
        Purge(h, need, h.hard, 1);
        h.purging = false;
    }
    if (overflow || Over(h, need, h.hard)) {
        // Formatted on the stack and shown by a box that neither allocates here nor runs engine code.
        char text[96];
        std::snprintf(text, sizeof text, "heap full (allocated %lu, block %lu)", (unsigned long)h.inUse,
                      (unsigned long)need);
        host::MessageBox(text, "Memory allocation error", host::kMB_ICONHAND | host::kMB_SYSTEMMODAL);
        return nullptr;
    }
    void* block = std::malloc(size_t(need));
    if (!block) {
        DebugMessage(-1, -1, "Could not allocate memory");
        return nullptr;
    }
    uint64_t real = malloc_usable_size(block);
    if (real < need || !h.live.Insert(block, real)) {
        std::free(block);
        DebugMessage(-1, -1, "Could not allocate memory");
        return nullptr;
    }
    std::memcpy(static_cast<unsigned char*>(block) + real - kGuardSize, &kLiveGuard, sizeof kLiveGuard);
    h.inUse += real;
    return block;
}

void FreeMemory(void* block) {
    if (block && Release(block) == FreeResult::kBroken)
        throw 0;
}

void SetMemoryLimits(unsigned long soft, unsigned long hard) {
    TheHeap().soft = soft;
    TheHeap().hard = hard;
}

void GetMemoryLimits(unsigned long& soft, unsigned long& hard) {
    soft = (unsigned long)TheHeap().soft;
    hard = (unsigned long)TheHeap().hard;
}

unsigned long GetMemoryInUse() {
    return (unsigned long)TheHeap().inUse;
}

void SetPurgeHandler(TPurgeHandler handler) {
    TheHeap().purger = handler;
}

// A delete must not throw: a broken guard here ends the run by the fatal road instead.
void THeapObject::operator delete(void* block) noexcept {
    if (block && Release(block) == FreeResult::kBroken)
        FatalExit();
}

void THeapObject::operator delete[](void* block) noexcept {
    if (block && Release(block) == FreeResult::kBroken)
        FatalExit();
}

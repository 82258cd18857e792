// The engine allocator: one budgeted heap behind every engine, kit and title object.
#pragma once

#include <cstddef>

void* AllocateMemory(unsigned long size);
void FreeMemory(void* block);
void SetMemoryLimits(unsigned long soft, unsigned long hard);
void GetMemoryLimits(unsigned long& soft, unsigned long& hard);
// Bytes held by live blocks, as the heap reports their sizes (each at least its request + 4).
unsigned long GetMemoryInUse();

// Asked to give memory back when an allocation would pass a budget: level 0, then level 1.
// Answers non-zero when something was freed. The application installs its own.
using TPurgeHandler = long (*)(long level);
void SetPurgeHandler(TPurgeHandler handler);

// Engine objects allocate through this base: class-level operator new and delete on the budgeted
// heap. A failed allocation answers null (the constructor is then not run), as the engine expects.
struct THeapObject {
    static void* operator new(std::size_t size) noexcept { return AllocateMemory((unsigned long)size); }
    static void* operator new[](std::size_t size) noexcept { return AllocateMemory((unsigned long)size); }
    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;
};

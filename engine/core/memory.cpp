// Placeholder until the budgeted heap lands: plain malloc.
#include "engine/core/memory.h"

#include <cstdlib>

void* AllocateMemory(unsigned long size) { return std::malloc(size + 4); }
void FreeMemory(void* block) { std::free(block); }
void SetMemoryLimits(unsigned long, unsigned long) {}
void THeapObject::operator delete(void* block) noexcept { FreeMemory(block); }
void THeapObject::operator delete[](void* block) noexcept { FreeMemory(block); }

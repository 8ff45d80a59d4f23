#pragma once
// Process-wide allocator of events: 64 free lists, one per 8-byte size class, behind one lock.
// Blocks are reused and never given back to the heap. Requests larger than the largest class
// (504 bytes) go to the heap directly; MakeEvent rejects such event classes at compile time.
#include <cstddef>
#include <cstdint>

#include "core/SizeClassPool.h"

class EventPool {
public:
    static constexpr int kClassCount = SizeClassPool::kClassCount;
    static constexpr std::size_t kMaxBlockSize = SizeClassPool::kMaxBlockSize;

    // Size class of a request: (size + 7) / 8.
    static constexpr std::size_t SizeClass(std::size_t size) {
        return SizeClassPool::SizeClass(size);
    }

    static void* Alloc(std::size_t size);
    static void Free(void* block, std::size_t size);

    // Number of blocks waiting on the free list of a size class.
    static std::size_t FreeCount(std::size_t sizeClass);
    // Pool blocks handed out and not yet freed (requests served by the heap are not counted).
    static std::size_t InUse();
};

#pragma once
// Process-wide allocator of world objects: 64 free lists, one per 8-byte size class, behind one
// lock, so that the many short-lived objects (laser bolts, impact shards) reuse their blocks
// instead of going to the heap each time. Requests larger than the largest class go to the heap
// directly; no class has to fit a block.
//
// Any thread may allocate (objects of the level's object file are made on the level-load
// thread, created characters on the AI's thread); the lock is held only around the list change.
#include <cstddef>
#include <cstdint>

#include "core/SizeClassPool.h"

class WorldObjectPool {
public:
    static constexpr int kClassCount = SizeClassPool::kClassCount;
    // The largest request served from the free lists (size class 63).
    static constexpr std::size_t kMaxBlockSize = SizeClassPool::kMaxBlockSize;

    // Size class of a request: (size + 7) / 8.
    static constexpr std::size_t SizeClass(std::size_t size) {
        return SizeClassPool::SizeClass(size);
    }

    // A block of at least `size` bytes.
    static void* Alloc(std::size_t size);
    // Puts the block on the free list of its size class, or gives a block larger than
    // kMaxBlockSize back to the heap.
    static void Free(void* block, std::size_t size);

    // Number of blocks waiting on the free list of a size class.
    static std::size_t FreeCount(std::size_t sizeClass);
};

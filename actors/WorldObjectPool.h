#pragma once
// Process-wide allocator of world objects: 64 free lists, one per 8-byte size class, behind one
// lock. Blocks are reused and never given back to the heap while the program runs, so that a
// stale pointer held by an event still points into a valid block.
//
// Any thread may allocate (objects of the level's object file are made on the level-load
// thread, created characters on the AI's thread); the lock is held only around the list change.
#include <cstddef>
#include <cstdint>

#include "core/SizeClassPool.h"

class WorldObjectPool {
public:
    static constexpr int kClassCount = SizeClassPool::kClassCount;
    // The largest request the pool serves (size class 63).
    static constexpr std::size_t kMaxBlockSize = SizeClassPool::kMaxBlockSize;

    // Size class of a request: (size + 7) / 8.
    static constexpr std::size_t SizeClass(std::size_t size) {
        return SizeClassPool::SizeClass(size);
    }

    // A block of at least `size` bytes; a request above kMaxBlockSize throws ZelError.
    static void* Alloc(std::size_t size);
    // Puts the block on the free list of its size class. The free-list link is kept in the
    // block's bytes just after its first pointer-sized word, which stays untouched.
    static void Free(void* block, std::size_t size);

    // Number of blocks waiting on the free list of a size class.
    static std::size_t FreeCount(std::size_t sizeClass);
};

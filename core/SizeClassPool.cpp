/*
 * Keeps freed blocks in one stack per size class, the last freed reused first, and asks the heap
 * only when the class has none waiting. Free finds the stack from the size alone, so that size
 * must fall in the same class as the one given to Alloc.
 */
#include "core/SizeClassPool.h"

#include <cstring>
#include <new>

void* SizeClassPool::LinkOf(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SizeClassPool::SetLink(void* block, void* next) {
    std::memcpy(block, &next, sizeof next);
}

void* SizeClassPool::Alloc(std::size_t size) {
    // A size of 20 gives class 3, a block of 24 bytes; 504 is the last size served, as 505 gives
    // class 64.
    const std::size_t k = SizeClass(size);
    if (k >= kClassCount)
        return nullptr;
    inUse_.fetch_add(1, std::memory_order_relaxed);
    {
        // Held for the list only; the heap is asked after its release.
        std::lock_guard<std::mutex> hold(lock_);
        if (void* block = heads_[k]) {
            heads_[k] = LinkOf(block);
            return block;
        }
    }
    // Every block of a class has the class's size, and room for the link.
    return ::operator new(k * 8 < sizeof(void*) ? sizeof(void*) : k * 8);
}

bool SizeClassPool::Free(void* block, std::size_t size) {
    const std::size_t k = SizeClass(size);
    if (k >= kClassCount)
        return false;
    // Null is accepted without touching the in-use count.
    if (block == nullptr)
        return true;
    inUse_.fetch_sub(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(lock_);
    SetLink(block, heads_[k]);
    heads_[k] = block;
    return true;
}

std::size_t SizeClassPool::FreeCount(std::size_t sizeClass) const {
    if (sizeClass >= kClassCount)
        return 0;
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t count = 0;
    for (void* b = heads_[sizeClass]; b != nullptr; b = LinkOf(b))
        ++count;
    return count;
}

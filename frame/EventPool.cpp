/*
 * Keeps freed event blocks in one list per size class and hands the latest one out again before
 * asking the heap. One mutex guards all the lists. Sizes beyond the last class bypass them and use
 * the heap directly.
 */
#include "frame/EventPool.h"

#include <mutex>
#include <new>

namespace {

struct FreeBlock {
    FreeBlock* next;
};

struct PoolState {
    std::mutex lock;
    FreeBlock* heads[EventPool::kClassCount] = {};
};

// Constructed on first use, so that events made during static start-up find it ready.
PoolState& State() {
    static PoolState state;
    return state;
}

}  // namespace

void* EventPool::Alloc(std::size_t size) {
    const std::size_t k = SizeClass(size);
    if (k >= kClassCount)
        return ::operator new(size);
    PoolState& pool = State();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (FreeBlock* block = pool.heads[k]) {
        pool.heads[k] = block->next;
        return block;
    }
    // Class 3 takes 24 bytes; class 0 still takes 8, because a freed block must hold the list
    // link.
    const std::size_t bytes = (k == 0 ? 1 : k) * 8;
    return ::operator new(bytes);
}

// The size must be the one given to Alloc, since it alone picks the list the block joins.
void EventPool::Free(void* block, std::size_t size) {
    if (block == nullptr)
        return;
    const std::size_t k = SizeClass(size);
    if (k >= kClassCount) {
        ::operator delete(block);
        return;
    }
    PoolState& pool = State();
    std::lock_guard<std::mutex> hold(pool.lock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.heads[k];
    pool.heads[k] = freed;
}

std::size_t EventPool::FreeCount(std::size_t sizeClass) {
    if (sizeClass >= kClassCount)
        return 0;
    PoolState& pool = State();
    std::lock_guard<std::mutex> hold(pool.lock);
    std::size_t count = 0;
    for (FreeBlock* b = pool.heads[sizeClass]; b != nullptr; b = b->next)
        ++count;
    return count;
}

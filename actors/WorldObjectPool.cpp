#include "actors/WorldObjectPool.h"

#include <cstring>
#include <mutex>
#include <new>

#include "core/ZelError.h"

namespace {

// The link of a free block lives after its first pointer-sized word, so that the first word
// (a world object's virtual table) survives while the block waits for reuse.
constexpr std::size_t kLinkOffset = sizeof(void*);
// The smallest block that holds the untouched word and the link.
constexpr std::size_t kMinBlockBytes = kLinkOffset + sizeof(void*);

struct PoolState {
    std::mutex lock;
    void* heads[WorldObjectPool::kClassCount] = {};
};

// Constructed on first use, so that objects made during static start-up find it ready.
PoolState& State() {
    static PoolState state;
    return state;
}

void* LinkOf(void* block) {
    void* next;
    std::memcpy(&next, static_cast<char*>(block) + kLinkOffset, sizeof next);
    return next;
}

void SetLink(void* block, void* next) {
    std::memcpy(static_cast<char*>(block) + kLinkOffset, &next, sizeof next);
}

}  // namespace

void* WorldObjectPool::Alloc(std::size_t size) {
    const std::size_t k = SizeClass(size);
    if (k >= kClassCount)
        throw ZelError("World object too large for the object pool.");
    PoolState& pool = State();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (void* block = pool.heads[k]) {
            pool.heads[k] = LinkOf(block);
            return block;
        }
    }
    const std::size_t bytes = k * 8 < kMinBlockBytes ? kMinBlockBytes : k * 8;
    return ::operator new(bytes);
}

void WorldObjectPool::Free(void* block, std::size_t size) {
    if (block == nullptr)
        return;
    const std::size_t k = SizeClass(size);
    if (k >= kClassCount)
        return;  // never handed out by Alloc
    PoolState& pool = State();
    std::lock_guard<std::mutex> hold(pool.lock);
    SetLink(block, pool.heads[k]);
    pool.heads[k] = block;
}

std::size_t WorldObjectPool::FreeCount(std::size_t sizeClass) {
    if (sizeClass >= kClassCount)
        return 0;
    PoolState& pool = State();
    std::lock_guard<std::mutex> hold(pool.lock);
    std::size_t count = 0;
    for (void* b = pool.heads[sizeClass]; b != nullptr; b = LinkOf(b))
        ++count;
    return count;
}

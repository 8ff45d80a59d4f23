#pragma once
// A thread-safe allocator of fixed-size blocks: 64 free lists, one per 8-byte size class, behind
// one lock. Blocks are reused and never given back to the heap while the program runs; a
// waiting block keeps its free-list link in its first word.
#include <atomic>
#include <cstddef>
#include <mutex>

class SizeClassPool {
public:
    static constexpr int kClassCount = 64;
    // The largest request the pool serves (size class 63).
    static constexpr std::size_t kMaxBlockSize = (kClassCount - 1) * 8;

    // Size class of a request: (size + 7) / 8.
    static constexpr std::size_t SizeClass(std::size_t size) { return (size + 7) / 8; }

    SizeClassPool() = default;
    SizeClassPool(const SizeClassPool&) = delete;
    SizeClassPool& operator=(const SizeClassPool&) = delete;

    // A block of at least `size` bytes, reused from its class or new from the heap; null when
    // the request is above kMaxBlockSize.
    void* Alloc(std::size_t size);
    // Puts the block on the free list of its class; false (nothing done) when the size is above
    // kMaxBlockSize, so the block cannot be one of the pool's.
    bool Free(void* block, std::size_t size);
    // Number of blocks waiting on the free list of a size class.
    std::size_t FreeCount(std::size_t sizeClass) const;
    // Blocks handed out and not yet given back, over every class.
    std::size_t InUse() const { return inUse_.load(std::memory_order_relaxed); }

private:
    static void* LinkOf(void* block);
    static void SetLink(void* block, void* next);

    mutable std::mutex lock_;
    void* heads_[kClassCount] = {};
    std::atomic<std::size_t> inUse_{0};
};

#include "stream/EventPool.h"

#include <new>

#include "core/SizeClassPool.h"

namespace {

// Constructed on first use, so that events made during static start-up find it ready. A free
// block's link takes its first word.
SizeClassPool& Pool() {
    static SizeClassPool pool;
    return pool;
}

}  // namespace

void* EventPool::Alloc(std::size_t size) {
    if (void* block = Pool().Alloc(size))
        return block;
    return ::operator new(size);
}

void EventPool::Free(void* block, std::size_t size) {
    if (!Pool().Free(block, size))
        ::operator delete(block);
}

std::size_t EventPool::FreeCount(std::size_t sizeClass) {
    return Pool().FreeCount(sizeClass);
}

std::size_t EventPool::InUse() {
    return Pool().InUse();
}

#include "actors/WorldObjectPool.h"

#include <new>

#include "core/SizeClassPool.h"

namespace {

// Constructed on first use, so that objects made during static start-up find it ready. A free
// block's link takes its first word.
SizeClassPool& Pool() {
    static SizeClassPool pool;
    return pool;
}

}  // namespace

void* WorldObjectPool::Alloc(std::size_t size) {
    if (void* block = Pool().Alloc(size))
        return block;
    return ::operator new(size);
}

void WorldObjectPool::Free(void* block, std::size_t size) {
    if (!Pool().Free(block, size))
        ::operator delete(block);
}

std::size_t WorldObjectPool::FreeCount(std::size_t sizeClass) {
    return Pool().FreeCount(sizeClass);
}

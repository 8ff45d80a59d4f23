#include "actors/WorldObjectPool.h"

#include "core/SizeClassPool.h"
#include "core/ZelError.h"

namespace {

// Constructed on first use, so that objects made during static start-up find it ready. The link
// of a free block lives after its first pointer-sized word, so that the first word (a world
// object's virtual table) survives while the block waits for reuse.
SizeClassPool& Pool() {
    static SizeClassPool pool(sizeof(void*));
    return pool;
}

}  // namespace

void* WorldObjectPool::Alloc(std::size_t size) {
    void* block = Pool().Alloc(size);
    if (block == nullptr)
        throw ZelError("World object too large for the object pool.");
    return block;
}

void WorldObjectPool::Free(void* block, std::size_t size) {
    Pool().Free(block, size);  // a size the pool never served is ignored
}

std::size_t WorldObjectPool::FreeCount(std::size_t sizeClass) {
    return Pool().FreeCount(sizeClass);
}

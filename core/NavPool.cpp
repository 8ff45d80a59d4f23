/*
 * The block resource is made once, on first need; a Reserve that comes later changes nothing.
 */
#include "core/NavPool.h"

void NavPool::Reserve(std::size_t bytes) {
    if (!memory_ && bytes > 0)
        memory_ = std::make_unique<std::pmr::monotonic_buffer_resource>(bytes);
}

std::pmr::monotonic_buffer_resource& NavPool::Memory() {
    if (!memory_)
        memory_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
    return *memory_;
}

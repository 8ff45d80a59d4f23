#include "core/NavPool.h"

#include <algorithm>

namespace {

// The least block taken when the records outgrow what was reserved.
constexpr std::size_t kGrowthBytes = 4096;

}  // namespace

void NavPool::Reserve(std::size_t bytes) {
    if (!blocks_.empty() && blockSize_ - used_ >= bytes)
        return;
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    blockSize_ = bytes;
    used_ = 0;
    capacity_ += bytes;
}

void* NavPool::Take(std::size_t size, std::size_t align) {
    // Blocks come from operator new[], aligned for any record.
    std::size_t at = (used_ + align - 1) / align * align;
    if (blocks_.empty() || at + size > blockSize_) {
        Reserve(std::max(size, kGrowthBytes));
        at = 0;
    }
    used_ = at + size;
    return blocks_.back().get() + at;
}

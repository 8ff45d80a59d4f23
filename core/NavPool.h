#pragma once
// The memory of the nodes and links a nav net makes while a level loads: a few blocks instead
// of one allocation per record. A record made here is marked as the pool's, so that
// NavNode::Destroy and NavLink::Destroy run its destructor and leave its memory to the pool; a
// record deleted before the pool goes stays in it unused. The pool frees its blocks when it
// goes, which must be after every record made in it has been destroyed.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/NavNode.h"

class NavPool {
public:
    NavPool() = default;
    NavPool(const NavPool&) = delete;
    NavPool& operator=(const NavPool&) = delete;

    // Room for records of at least this many bytes without another block.
    void Reserve(std::size_t bytes);

    // A node or link (NavNode, PortalNavNode or NavLink) made in the pool.
    template <class Record, class... Args>
    Record* Make(Args&&... args) {
        auto* made =
            new (Take(sizeof(Record), alignof(Record))) Record(std::forward<Args>(args)...);
        made->m_pooled = true;
        return made;
    }

    // Bytes of the blocks taken so far.
    std::size_t Capacity() const { return capacity_; }

private:
    void* Take(std::size_t size, std::size_t align);

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t blockSize_ = 0;  // of the last block
    std::size_t used_ = 0;       // of the last block
    std::size_t capacity_ = 0;
};

#pragma once
// The memory of the nodes and links a nav net makes while a level loads: a few blocks instead
// of one allocation per record. A record made here is marked as the pool's, so that
// NavNode::Destroy and NavLink::Destroy run its destructor and leave its memory to the pool; a
// record deleted before the pool goes stays in it unused. The pool frees its blocks when it
// goes, which must be after every record made in it has been destroyed.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>

#include "core/NavNode.h"

class NavPool {
public:
    NavPool() = default;
    NavPool(const NavPool&) = delete;
    NavPool& operator=(const NavPool&) = delete;

    // Room for records of at least this many bytes in the pool's first block; once the pool
    // holds records it grows by itself.
    void Reserve(std::size_t bytes);

    // A node or link (NavNode, PortalNavNode or NavLink) made in the pool.
    template <class Record, class... Args>
    Record* Make(Args&&... args) {
        auto* made = new (Memory().allocate(sizeof(Record), alignof(Record)))
            Record(std::forward<Args>(args)...);
        made->m_pooled = true;
        return made;
    }

private:
    std::pmr::monotonic_buffer_resource& Memory();

    // Made at the first reservation or record; its blocks go with it.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> memory_;
};

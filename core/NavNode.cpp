/*
 * Keeps the links of the navigation graph threaded through the nodes at both ends. A link joins
 * the head of each end's chain when constructed and leaves through Unlink, which must come before
 * NavLink::Destroy; the node destructors do both for the links they still hold. An ordinary link
 * also has an entry in each end's neighbour array, at the same place as in the chain.
 */
#include "core/NavNode.h"

#include <cstddef>

namespace {

// Room a node's neighbours get at its first link: most nodes gather no more, so the array is
// not grown again link by link.
constexpr std::size_t kFirstNeighbours = 8;

}  // namespace

NavNode::~NavNode() {
    // Unlink moves the head on to the next link, which ends the loop; the head is read afresh
    // because the old link is gone.
    while (NavLink* link = m_firstLink) {
        link->Unlink();
        NavLink::Destroy(link);
    }
}

void NavNode::Destroy(NavNode* node) {
    // A null node takes the other branch, where delete does nothing.
    if (node != nullptr && node->m_pooled) {
        node->~NavNode();
    } else {
        delete node;
    }
}

void NavLink::Destroy(NavLink* link) {
    if (link != nullptr && link->m_pooled) {
        link->~NavLink();
    } else {
        delete link;
    }
}

int NavNode::CountLinks() const {
    int count = 0;
    for (const NavLink* link = m_firstLink; link; link = link->NextAt(this)) {
        ++count;
    }
    return count;
}

// Cross links go here because the base destructor clears only the ordinary chain. The twin is
// unpaired only if it still points back, so a pairing it has since made with another node
// survives.
PortalNavNode::~PortalNavNode() {
    while (NavLink* link = m_firstCrossLink) {
        link->Unlink();
        NavLink::Destroy(link);
    }
    if (m_twin && m_twin->m_twin == this) {
        m_twin->m_twin = nullptr;
    }
}

NavNode* PortalNavNode::GetTwinNeighbour() const {
    if (!m_twin) {
        return nullptr;
    }
    // Links join at the head, so this is the ordinary link most recently made to the twin.
    const NavLink* first = m_twin->GetFirstLink();
    return first ? first->OtherEnd(m_twin) : nullptr;
}

NavLink::NavLink(NavNode* from, NavNode* to, float cost, float value, bool isLong, float length)
    : m_from(from),
      m_to(to),
      m_length(length != 0.0f ? length : from->GetPosition().Distance(to->GetPosition())),
      m_long(isLong && from->IsPortal() && to->IsPortal()),
      m_cost(cost),
      m_value(value) {
    // ChainHead depends on m_long, so linking has to wait until the members are set.
    LinkInto(m_from);
    // A link from a node to itself is threaded once; a second time would make it its own successor
    // and a walk would never end.
    if (m_to != m_from) {
        LinkInto(m_to);
    }
}

NavNode* NavLink::MatchEnd(const NavNode* node) const {
    if (!node) {
        return nullptr;
    }
    if (node == m_from) {
        return m_from;
    }
    if (node == m_to) {
        return m_to;
    }
    if (node->IsPortal()) {
        // Lets a caller standing on one side of an opening follow the links of the node on the
        // other side.
        const PortalNavNode* twin = static_cast<const PortalNavNode*>(node)->GetTwin();
        if (twin && twin == m_from) {
            return m_from;
        }
        if (twin && twin == m_to) {
            return m_to;
        }
    }
    return nullptr;
}

NavNode* NavLink::OtherEnd(const NavNode* node) const {
    if (!node) {
        return m_from;
    }
    const NavNode* end = MatchEnd(node);
    if (!end) {
        return nullptr;
    }
    return end == m_from ? m_to : m_from;
}

NavLink* NavLink::NextAt(const NavNode* node) const {
    const NavNode* end = MatchEnd(node);
    return end ? NextRef(end) : nullptr;
}

NavLink* NavLink::PrevAt(const NavNode* node) const {
    NavNode* end = MatchEnd(node);
    if (!end) {
        return nullptr;
    }
    // Chains are linked forwards only, so the predecessor is found by walking from the head.
    for (NavLink* link = ChainHead(end); link; link = link->NextRef(end)) {
        if (link->NextRef(end) == this) {
            return link;
        }
    }
    return nullptr;
}

// The cast holds because the constructor sets m_long only when both ends are portal nodes.
NavLink*& NavLink::ChainHead(NavNode* end) const {
    return m_long ? static_cast<PortalNavNode*>(end)->m_firstCrossLink : end->m_firstLink;
}

void NavLink::LinkInto(NavNode* end) {
    NavLink*& head = ChainHead(end);
    NextRef(end) = head;
    head = this;
    if (!m_long) {
        std::vector<NavNeighbour>& neighbours = end->m_neighbours;
        if (neighbours.capacity() == 0)
            neighbours.reserve(kFirstNeighbours);
        // Goes to the front to match the new chain head: adding C to a chain B, A gives C, B, A in
        // both.
        neighbours.insert(neighbours.begin(), NavNeighbour{OtherEndOf(end), m_length});
    }
}

void NavLink::UnlinkFrom(NavNode* end) {
    // The link's place in the chain is its place among the end's neighbours.
    NavLink** at = &ChainHead(end);
    std::ptrdiff_t place = 0;
    while (*at && *at != this) {
        // at addresses the pointer that leads to the link, so the head and a later link are
        // removed the same way.
        at = &(*at)->NextRef(end);
        ++place;
    }
    // Null here means the link was not in the chain, and the neighbours are left alone. A link
    // found third has place 2, and entry 2 is erased.
    if (*at) {
        *at = NextRef(end);
        if (!m_long) {
            end->m_neighbours.erase(end->m_neighbours.begin() + place);
        }
    }
    NextRef(end) = nullptr;
}

void NavLink::Unlink() {
    UnlinkFrom(m_from);
    if (m_to != m_from) {
        UnlinkFrom(m_to);
    }
}

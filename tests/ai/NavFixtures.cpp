/*
 * Builds nav nets for tests and plays the game's part in placing and deleting nodes. The net owns
 * each node through m_nodes, while the host's room lists and the returned structures hold plain
 * pointers into it, so they are usable only while the net lives. The shape builders go through
 * AddNode, AddPortal and Link; Place makes its own nodes and also tracks them in m_temporary until
 * Delete is asked for them.
 */
#include "tests/ai/NavFixtures.h"

#include <algorithm>
#include <cmath>

NavNet::~NavNet() {
    // The callbacks set by UseFloorModel capture this, and the host is only referenced here, so it
    // must not keep them once the net is gone.
    m_host.SetPlaceNavNode(nullptr);
    m_host.SetDeleteNavNodes(nullptr);
    // Portal nodes first, so that no plain node's destructor walks into a deleted twin.
    for (auto& node : m_nodes) {
        if (node && node->IsPortal()) {
            node.reset();
        }
    }
    m_nodes.clear();
}

NavNode* NavNet::AddNode(int32_t room, const Vertex3& position) {
    m_nodes.push_back(std::make_unique<NavNode>(position, 4.0f, 7.0f));
    NavNode* node = m_nodes.back().get();
    m_host.NavRoom(room).nodes.push_back(node);
    return node;
}

// Portals go into the room's portals list, not its nodes list, so the loop in Place does not meet
// them there. Pair has to be called before the portal leads anywhere.
PortalNavNode* NavNet::AddPortal(int32_t room, const Vertex3& position) {
    auto portal = std::make_unique<PortalNavNode>(position, 4.0f, 7.0f, nullptr, room);
    PortalNavNode* node = portal.get();
    m_nodes.push_back(std::move(portal));
    m_host.NavRoom(room).portals.push_back(node);
    return node;
}

// The net keeps no pointer to the link. Constructing it is enough to attach it, which Place relies
// on when it asks for the first link.
NavLink* NavNet::Link(NavNode* a, NavNode* b, float length) {
    return new NavLink(a, b, 1.0f, 1.0f, false, length);
}

NavLink* NavNet::CrossLink(PortalNavNode* a, PortalNavNode* b, float length) {
    return new NavLink(a, b, 1.0f, 1.0f, true, length);
}

void NavNet::Pair(PortalNavNode* a, PortalNavNode* b) {
    a->SetTwin(b);
    b->SetTwin(a);
}

std::vector<NavNode*> NavNet::Line(int32_t room, int count, float spacing) {
    std::vector<NavNode*> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(AddNode(room, Vertex3(static_cast<float>(i) * spacing, 0.0f, 0.0f)));
        if (i > 0) {
            Link(nodes[static_cast<size_t>(i - 1)], nodes.back());
        }
    }
    return nodes;
}

NavNet::TwoRoutes NavNet::Square(int32_t room, const Vertex3& a, const Vertex3& b, const Vertex3& c,
                                 const Vertex3& d) {
    // A braced list is evaluated left to right, so the nodes enter the room in the order a, b, c,
    // d. The link a-b is filled in below, once its ends exist.
    TwoRoutes square{AddNode(room, a), AddNode(room, b), AddNode(room, c), AddNode(room, d),
                     nullptr};
    square.ab = Link(square.a, square.b);
    Link(square.b, square.d);
    Link(square.a, square.c);
    Link(square.c, square.d);
    return square;
}

// Needs at least one node per room when rooms are joined, because the portals link to the first
// and last plain node.
NavNet::Chain NavNet::RoomChain(int32_t first, int count, int nodesPerRoom) {
    Chain chain;
    for (int i = 0; i < count; ++i) {
        const int32_t room = first + i;
        const float x0 = 100.0f * static_cast<float>(i);
        std::vector<NavNode*> nodes;
        for (int k = 0; k < nodesPerRoom; ++k) {
            // Spreads the nodes evenly inside the room without touching its borders: with 3 nodes,
            // the second room gets x = 125, 150 and 175.
            const float x =
                x0 + 100.0f * static_cast<float>(k + 1) / static_cast<float>(nodesPerRoom + 1);
            nodes.push_back(AddNode(room, Vertex3(x, 0.0f, 0.0f)));
            if (k > 0) {
                Link(nodes[static_cast<size_t>(k - 1)], nodes.back());
            }
        }
        PortalNavNode* back = nullptr;
        PortalNavNode* forward = nullptr;
        if (i > 0) {
            back = AddPortal(room, Vertex3(x0 + 1.0f, 0.0f, 0.0f));
            Link(back, nodes.front());
        }
        if (i + 1 < count) {
            forward = AddPortal(room, Vertex3(x0 + 99.0f, 0.0f, 0.0f));
            Link(forward, nodes.back());
        }
        // Only a room with neighbours on both sides has two portals to join; they stand at x0 + 1
        // and x0 + 99, so 98 apart.
        if (back != nullptr && forward != nullptr) {
            CrossLink(back, forward);
        }
        // This must run before the pushes below, while the last element of forward is still the
        // previous room's portal.
        if (i > 0) {
            Pair(chain.forward.back(), back);
        }
        chain.nodes.push_back(std::move(nodes));
        // Null entries are pushed too, so that an index means the same room in all three vectors.
        chain.forward.push_back(forward);
        chain.back.push_back(back);
    }
    return chain;
}

bool NavNet::AllAtRest() const {
    return std::all_of(m_nodes.begin(), m_nodes.end(), [](const auto& node) {
        return !node || (node->GetScratch(0).IsAtRest() && node->GetScratch(1).IsAtRest());
    });
}

void NavNet::UseFloorModel(std::vector<float> floorHeights, float linkRadius) {
    m_floors = std::move(floorHeights);
    m_linkRadius = linkRadius;
    m_host.SetPlaceNavNode(
        [this](int32_t room, NavNodeIter& position, const Vertex3& point, bool force,
               float* heights) { return Place(room, position, point, force, heights); });
    m_host.SetDeleteNavNodes(
        [this](int32_t room, NavNodeIter& position) { Delete(room, position); });
}

NavNode* NavNet::Place(int32_t room, NavNodeIter& position, const Vertex3& point, bool force,
                       float* heights) {
    NavNodeList& list = m_host.NavRoom(room).nodes;
    // The end iterator means no node was placed; it stays so on both null returns, and Delete
    // recognises it.
    position = list.end();
    if (heights != nullptr) {
        // Element 0 holds the count and the heights follow, so the caller's buffer needs up to 51
        // floats. Floors at 0 and 120 give 2, 0, 120. This is filled in even when the placement
        // then fails.
        const size_t count = std::min<size_t>(m_floors.size(), 50);
        heights[0] = static_cast<float>(count);
        for (size_t i = 0; i < count; ++i) {
            heights[i + 1] = m_floors[i];
        }
    }
    const bool onFloor = std::any_of(m_floors.begin(), m_floors.end(),
                                     [&](float h) { return std::fabs(point.z - h) <= 0.00001f; });
    if (!force && !onFloor) {
        return nullptr;
    }
    auto node = std::make_unique<NavNode>(point, 4.0f, 7.0f);
    // The new node is not in the list yet, so it cannot be linked to itself at distance 0.
    for (NavNode* other : list) {
        if (!other->IsPortal() && other->GetPosition().Distance(point) <= m_linkRadius) {
            Link(node.get(), other);
        }
    }
    // The unlinked node dies with its unique_ptr here, before the list or the counters have seen
    // it.
    if (node->GetFirstLink() == nullptr) {
        return nullptr;
    }
    list.push_front(node.get());
    position = list.begin();
    m_nodes.push_back(std::move(node));
    m_temporary.push_back(m_nodes.back().get());
    ++m_placed;
    return m_nodes.back().get();
}

void NavNet::Delete(int32_t room, NavNodeIter& position) {
    ++m_deleteRequests;
    if (position == m_host.NavRoom(room).nodes.end()) {
        return;
    }
    // Removal is queued by the game; the node stays in the net, but no longer counts as
    // outstanding.
    auto it = std::find(m_temporary.begin(), m_temporary.end(), *position);
    // A repeated request for one node finds nothing here, so Outstanding drops once while
    // DeleteRequests counts both.
    if (it != m_temporary.end()) {
        m_temporary.erase(it);
    }
}

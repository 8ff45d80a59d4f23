#pragma once
// Records of a room's navigation graph, shared by the game and the AI library.
//
// A NavNode is a point on a room's floor; NavLinks join nodes that a character can walk between
// in a straight line. A PortalNavNode sits in a portal opening and is paired with its twin in the
// neighbouring room; the long links between the portal nodes of one room form its cross chain.
// Every node carries one search scratch record per searcher slot: slot 0 for the AI thread's
// searchers, slot 1 for the game thread's.
#include <cstdint>
#include <list>
#include <vector>

#include "core/Vertex3.h"

class NavLink;
class NavNode;
class NavPool;
class NavPortal;

// Per-node state of one path search; a search leaves every record it touched at rest.
struct NavNodeScratch {
    enum State : uint8_t {
        kNone = 0,
        kOpen = 1,
        kClosed = 2,
    };
    static constexpr float kAtRest = 1e8f;
    static constexpr uint32_t kNotHeld = UINT32_MAX;

    float m_rCost = kAtRest;  // cost so far
    float m_rDist = kAtRest;  // estimated distance to the goal
    float m_rBoth = kAtRest;  // cost + estimate
    uint8_t m_state = kNone;
    bool m_listed = false;  // on the CLOSED list of a searcher that lists each node once
    // Position in the searcher's open heap; kNotHeld when the node is not on it. The heap alone
    // keeps it (the state may say closed while the node is still queued).
    uint32_t m_heapIndex = kNotHeld;
    NavNode* m_parent = nullptr;

    void Reset() { *this = NavNodeScratch{}; }
    bool IsAtRest() const {
        return m_rCost == kAtRest && m_rDist == kAtRest && m_rBoth == kAtRest && m_state == kNone &&
               !m_listed && m_heapIndex == kNotHeld && m_parent == nullptr;
    }
};

// An ordinary link seen from one of its ends: the end across it and the link's length.
struct NavNeighbour {
    NavNode* node;
    float length;
};

// The node lists of a room's nav net; their positions are what the node-list callbacks hand out.
using NavNodeList = std::list<NavNode*>;
using NavNodeIter = NavNodeList::iterator;

class NavNode {
public:
    // Block type of a node in a nav file.
    static constexpr int32_t kBlockType = 48;
    static constexpr int kSearchSlots = 2;

    NavNode(const Vertex3& position, float costWeight, float valueWeight)
        : m_position(position), m_costWeight(costWeight), m_valueWeight(valueWeight) {}
    NavNode(const NavNode&) = delete;
    NavNode& operator=(const NavNode&) = delete;
    // Unlinks and destroys every link of the node.
    virtual ~NavNode();
    // Deletes a node made by new, or destroys one made in a NavPool and leaves its memory there.
    static void Destroy(NavNode* node);

    virtual bool IsPortal() const { return false; }

    const Vertex3& GetPosition() const { return m_position; }
    void SetPosition(const Vertex3& position) { m_position = position; }

    // First link of the node's chain; null when it has none.
    NavLink* GetFirstLink() const { return m_firstLink; }
    int CountLinks() const;
    // The far ends and lengths of the ordinary chain's links, in chain order. The links keep it
    // beside the chain as they join and leave it, so a search reads a node's links from one
    // array.
    const std::vector<NavNeighbour>& GetNeighbours() const { return m_neighbours; }

    // Cost and value that links made to this node take.
    float GetCostWeight() const { return m_costWeight; }
    float GetValueWeight() const { return m_valueWeight; }
    void SetCostWeight(float weight) { m_costWeight = weight; }
    void SetValueWeight(float weight) { m_valueWeight = weight; }

    // Search record of a searcher slot; any slot other than 0 is slot 1.
    NavNodeScratch& GetScratch(int slot) { return m_scratch[slot == 0 ? 0 : 1]; }
    const NavNodeScratch& GetScratch(int slot) const { return m_scratch[slot == 0 ? 0 : 1]; }

private:
    friend class NavLink;  // links thread themselves into the chain
    friend class NavPool;  // marks the nodes made in it

    Vertex3 m_position;
    std::vector<NavNeighbour> m_neighbours;
    NavLink* m_firstLink = nullptr;
    float m_costWeight;
    float m_valueWeight;
    bool m_pooled = false;  // made in a NavPool
    NavNodeScratch m_scratch[kSearchSlots];
};

// A node in a portal opening; the twin is the node of the same opening in the adjacent room.
class PortalNavNode : public NavNode {
public:
    PortalNavNode(const Vertex3& position, float costWeight, float valueWeight,
                  NavPortal* portalLink, int32_t roomId)
        : NavNode(position, costWeight, valueWeight), m_portalLink(portalLink), m_roomId(roomId) {}
    // Deletes the cross-chain links first, and unpairs the twin.
    ~PortalNavNode() override;

    bool IsPortal() const override { return true; }

    NavPortal* GetPortalLink() const { return m_portalLink; }
    int32_t GetRoomID() const { return m_roomId; }

    PortalNavNode* GetTwin() const { return m_twin; }
    void SetTwin(PortalNavNode* twin) { m_twin = twin; }
    // Room of the twin; 0 without one.
    int32_t GetTwinRoomID() const { return m_twin ? m_twin->m_roomId : 0; }

    // First long link of this node's cross chain; null when none.
    NavLink* GetCrossLinks() const { return m_firstCrossLink; }
    // First long link of the twin's cross chain; null without twin.
    NavLink* GetTwinCrossLinks() const { return m_twin ? m_twin->m_firstCrossLink : nullptr; }
    // The node at the other end of the twin's first link (the first node beyond the portal);
    // null when there is none.
    NavNode* GetTwinNeighbour() const;

private:
    friend class NavLink;  // long links thread themselves into the cross chain

    NavPortal* m_portalLink;
    int32_t m_roomId;
    PortalNavNode* m_twin = nullptr;
    NavLink* m_firstCrossLink = nullptr;
};

// A walkable link between two nodes, threaded into both ends' chains. An ordinary link sits in
// both ends' link chains; a long link (between two portal nodes of one room) in their cross
// chains. From and to are the two ends; no operation treats a link as one-way.
class NavLink {
public:
    // Length 0 stands for the distance between the two ends. A long link needs two portal nodes;
    // between any other ends it is made ordinary.
    NavLink(NavNode* from, NavNode* to, float cost, float value, bool isLong, float length);
    NavLink(const NavLink&) = delete;
    NavLink& operator=(const NavLink&) = delete;
    // Deletes a link made by new, or destroys one made in a NavPool and leaves its memory there.
    // The link must be out of both chains.
    static void Destroy(NavLink* link);

    NavNode* GetFrom() const { return m_from; }
    NavNode* GetTo() const { return m_to; }
    bool IsLong() const { return m_long; }
    // Searches add the length as the step cost.
    float GetLength() const { return m_length; }
    // A cost of 0 means the link is cut; searches skip it.
    float GetCost() const { return m_cost; }
    void SetCost(float cost) { m_cost = cost; }
    float GetValue() const { return m_value; }
    // Set for the link between a portal node and its room node when the opening faces up or down.
    bool IsVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }

    // The end other than the given node. A portal node's twin counts as the node itself; a null
    // node gives the from end; a node that is no end gives null.
    NavNode* OtherEnd(const NavNode* node) const;
    // The next link in that node's chain (with the same twin rule); null at the end of the chain
    // or when the node is no end.
    NavLink* NextAt(const NavNode* node) const;
    // The same two for a node that is one of the link's own ends, as every node is for the links
    // of its own chain: no twin rule to apply, so a walk of a node's links stays inline.
    NavNode* OtherEndOf(const NavNode* end) const { return end == m_from ? m_to : m_from; }
    NavLink* NextAtEnd(const NavNode* end) const { return NextRef(end); }
    // The link before this one in the chain of that end; null when this one is first or the
    // node is no end.
    NavLink* PrevAt(const NavNode* node) const;
    // Removes the link from the chains of both ends.
    void Unlink();

private:
    friend class NavPool;  // marks the links made in it

    // The end that the twin rule makes of a node: the node itself when it is an end, else its
    // twin when that is an end, else null.
    NavNode* MatchEnd(const NavNode* node) const;
    NavLink*& NextRef(const NavNode* end) { return end == m_from ? m_nextAtFrom : m_nextAtTo; }
    NavLink* const& NextRef(const NavNode* end) const {
        return end == m_from ? m_nextAtFrom : m_nextAtTo;
    }
    NavLink*& ChainHead(NavNode* end) const;
    void LinkInto(NavNode* end);
    void UnlinkFrom(NavNode* end);

    NavNode* m_from;
    NavNode* m_to;
    float m_length;
    bool m_vertical = false;
    bool m_long;
    bool m_pooled = false;  // made in a NavPool
    NavLink* m_nextAtFrom = nullptr;
    NavLink* m_nextAtTo = nullptr;
    float m_cost;
    float m_value;
};

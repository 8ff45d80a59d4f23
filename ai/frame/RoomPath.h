// Uniform-cost search over the portal nodes of the nav nets: the chain of portals that leads from
// a portal node of the NPC's room into a destination room. Uses the scratch record of its searcher
// slot; at a candidate destination it may run the Astar of the same slot, with the records of
// the room search sheltered meanwhile.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ai/frame/NPCPlayer.h"
#include "ai/frame/NodeSearch.h"
#include "core/NavNode.h"

class RoomPath : public NodeSearch {
public:
    RoomPath();

    // Portal nodes to pass, in walking order, owned by the caller; null when there is none or a
    // step would cost more than costLimit (0 = no limit). With a destination node and an NPC, a
    // portal counts as reached only when Astar finds a way from beyond it to that node.
    std::unique_ptr<PortalNodeList> FindPath(NPCPlayer* npc, PortalNavNode* start, int32_t destRoom,
                                             int32_t& steps, int32_t& cost, int32_t costLimit,
                                             NavNode* destNode);

private:
    bool AtDestination(PortalNavNode* node);
    std::unique_ptr<PortalNodeList> BuildPath(PortalNavNode* dest, int32_t& steps,
                                              int32_t& cost) const;
    // Sets aside, and later puts back, the records of every node the search holds, so that a
    // nested Astar in the same slot starts from clean records and leaves this search intact.
    void ShelterRecords();
    void RestoreRecords();

    PortalNavNode* m_pCurrent = nullptr;
    NavNode* m_pDestNode = nullptr;
    int32_t m_lDestRoom = 0;
    NPCPlayer* m_pNPC = nullptr;
    bool m_bDetailed = false;
    std::vector<std::pair<NavNode*, NavNodeScratch>> m_sheltered;
};

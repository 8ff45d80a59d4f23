// Room routing measures: no route is known yet.
#include "ai/frame/AITrace.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/tactics/TacticsAI.h"

// Answers 0 to each request, which NearestUnvisitedRoom reads as no route, so it passes over the
// candidate.
int32_t TacticsAI::GetTrueR2RPathCost(NPCPlayer& npc, const Vertex3& /*from*/, int32_t fromRoom,
                                      const Vertex3& /*to*/, int32_t toRoom) {
    AI_TRACE("CommandAI::GetTrueR2RPathCost() for NPC %d from room %d to room %d \n", npc.m_iID,
             fromRoom, toRoom);
    return 0;
}

// Like the cost, the link count is 0 for no route. It cannot be mistaken for adjoining rooms,
// which count as 1.
int32_t TacticsAI::GetTrueR2RPathLinks(NPCPlayer& npc, const Vertex3& /*from*/, int32_t fromRoom,
                                       const Vertex3& /*to*/, int32_t toRoom) {
    AI_TRACE("CommandAI::GetTrueR2RPathLinks() for NPC %d from room %d to room %d \n", npc.m_iID,
             fromRoom, toRoom);
    return 0;
}

// Bounding: where the bounder's next short dash ends.
#include <mutex>

#include "ai/frame/AITrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"

namespace {

// A first path vertex farther than this (truncated) is only gone to halfway.
constexpr int kLongestBound = 30;

}  // namespace

bool TacticsAI::GetBoundingDest(NPCPlayer& npc, Vertex3& destination) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    {
        std::lock_guard lock(map);
        npc.ClearPath();
        npc.m_vxDest = destination;
        npc.m_vxOldLoc = npc.m_vxLoc;
    }
    AI_TRACE("CommandAI::GetBoundingDest() for NPC %d to %f,%f,%f in room %ld\n", npc.m_iID,
             destination.x, destination.y, destination.z, static_cast<long>(npc.m_lRoom));
    control.GetNPCPath(npc, false);
    Vertex3 step;
    {
        std::lock_guard lock(map);
        const Vertex3* first = npc.m_pvxPath3D ? npc.GetNextPathVertex() : nullptr;
        if (first == nullptr) {
            return false;
        }
        step = *first;
    }
    if (static_cast<int>(npc.m_vxLoc.Distance(step)) > kLongestBound) {
        step = npc.m_vxLoc + (step - npc.m_vxLoc) / 2.0f;
    }
    if (map.IsOccupied(step, npc.m_lRoom, 0) && !control.IsAtVertex(npc, step)) {
        AI_TRACE("CommandAI::GetBoundingDest() NPC %d destination %f,%f,%f is Occupied \n",
                 npc.m_iID, step.x, step.y, step.z);
        const Vertex3 occupied = step;
        control.GetAdjacentVertex(npc, occupied, step, npc.m_rWidth + npc.m_rHeight, false);
        AI_TRACE("CommandAI::GetBoundingDest() NPC %d side step to %f,%f,%f \n", npc.m_iID, step.x,
                 step.y, step.z);
    }
    destination = step;
    return true;
}

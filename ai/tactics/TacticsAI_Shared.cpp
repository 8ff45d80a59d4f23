// Procedures every behaviour shares: committing a leg, the fallback move, the objective gate,
// the stop check, random picks and names for the traces.
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"

// Field changes here are made under the NPC map lock, while stance and move orders go out through
// ControlAI once it is released.
void TacticsAI::SetSpeed(NPCPlayer& npc, int32_t speed) {
    std::lock_guard lock(AI().GetNPCMap());
    npc.m_spSpeed = speed;
}

// Both limits are inclusive. Prone is tested first, so it wins when the health is within both.
int32_t TacticsAI::WoundedStance(const NPCPlayer& npc) {
    if (npc.m_ucHealth <= kProneHealth) {
        return kProne;
    }
    return npc.m_ucHealth <= kKneelHealth ? kKneel : kStand;
}

void TacticsAI::SetStance(NPCPlayer& npc, int32_t stance) {
    // Stance 0 means keep the present one, and an unchanged stance sends no order.
    if (stance != 0 && stance != npc.m_iStance) {
        AI().GetControlAI().DoNPCstance(npc, stance);
    }
}

// The bits in fields choose which optional fields are written. The next node, heading and path
// cost are set on each call.
void TacticsAI::CommitLeg(NPCPlayer& npc, const Vertex3& leg, unsigned fields, int32_t stance,
                          int32_t speed) {
    {
        std::lock_guard lock(AI().GetNPCMap());
        if ((fields & kLegLastLoc) != 0) {
            npc.m_vxLastLoc = npc.m_vxLoc;
        }
        if ((fields & kLegOldLoc) != 0) {
            npc.m_vxOldLoc = npc.m_vxLoc;
        }
        if ((fields & kLegDest) != 0) {
            npc.m_vxDest = leg;
        }
        if ((fields & kLegSpeed) != 0) {
            npc.m_spSpeed = speed;
        }
        npc.m_vxNextNode = leg;
        // The heading is an offset, not a position: from 4,5,0 to a leg at 10,5,0 it is 6,0,0.
        npc.m_vxHeading = leg - npc.m_vxLoc;
        npc.m_iPathCost = 0;
    }
    SetStance(npc, stance);
    AI().GetControlAI().SendMoveCommand(npc, leg);
}

// Heads for a portal if one is adjacent, else for a node beside the NPC. The result tells whether
// a path came of it, and the ping is sent either way.
bool TacticsAI::FallbackMove(NPCPlayer& npc, const Vertex3& destination, int32_t stance,
                             bool ping) {
    Vertex3 point = destination;
    if (const int32_t room = AI().GetAdjacentPortalRoom(npc, point); room != 0) {
        point = kNoPosition;
        SetNextRoomVertex(npc, room, point);
    } else {
        point = npc.m_vxLoc;
        GetAdjacentNode(npc, point, point, false);
    }
    MoveToDest(npc, point, stance);
    const bool moved = npc.m_pvxPath3D != nullptr;
    if (ping) {
        AI().GetControlAI().PingNPC(npc);
    }
    return moved;
}

// True means that the goal was reassigned and the caller should stop. Arrival without a linked
// goal returns false with at set.
bool TacticsAI::PassObjective(NPCPlayer& npc, NPCGoal& goal, Vertex3& objective, int32_t& room,
                              bool& at) {
    at = AI().GetControlAI().IsAtGoalObjective(npc, objective, room);
    if (at && goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        return true;
    }
    return false;
}

bool TacticsAI::IsHalted(const NPCPlayer& npc, const char* routine) const {
    if (AI().IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
        TACTICS_TRACE_AS(routine, "NPC %d killed or GAME OVER \n", npc.m_iID);
        return true;
    }
    return false;
}

int TacticsAI::PickIndex(int count) {
    // The bound passed on is the highest index, so a count of 0 or 1 gives 0 without a draw.
    return count <= 1 ? 0 : AI().Random(count - 1);
}

// Null for an unknown kind, so callers test it before tracing.
const char* TacticsAI::TaskName(int32_t kind) const {
    const std::string* name = AI().TaskNames().GetName(kind);
    return name ? name->c_str() : nullptr;
}

const char* TacticsAI::GoalName(int32_t kind) const {
    const std::string* name = AI().GoalNames().GetName(kind);
    return name ? name->c_str() : nullptr;
}

void TacticsAI::QueueMeetingCall(NPCPlayer& caller, int32_t calledId, const Vertex3& point) {
    if (Command().QueueCall(calledId, caller.m_iID, point, NPC_CALL_MEETING)) {
        TACTICS_TRACE("QueueMeetingCall", "NPC %d calls %d to %f,%f,%f \n", caller.m_iID, calledId,
                      TACTICS_XYZ(point));
    }
}

// Flocking: a captive or follower keeps beside its guard, at a free point on the way to a free
// neighbour node of the guard's.
#include <mutex>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

// A captive stays beside a stopped guard closer than a quarter of the guard's observation, and
// looks again this soon.
constexpr int kCaptiveCloseness = 4;
constexpr uint32_t kCaptiveRecheckMs = 5;

}  // namespace

// Walks from the point towards its neighbour in strides of the NPC's own size and takes the first
// one that is free and fits the floor, so the result lies as near to the guard as possible. The
// checks use the NPC's room, so the point has to be in that room too. If no stride fits, the
// neighbour stays the answer.
void TacticsAI::GetFlockingNode(NPCPlayer& npc, Vertex3 point, Vertex3& out) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    // Without a free neighbour the answer is the point itself, never a point left unset.
    Vertex3 neighbour = point;
    GetAdjacentNode(npc, point, neighbour, false);
    out = neighbour;
    TACTICS_TRACE("GetFlockingNode", "for NPC %d from=%f,%f,%f adj=%f,%f,%f \n", npc.m_iID, point.x,
                  point.y, point.z, neighbour.x, neighbour.y, neighbour.z);
    // Without this exit the link would have zero length and no direction to normalise.
    if (neighbour == point) {
        return;
    }
    const Vertex3 link = neighbour - point;
    const Vertex3 direction = link.Normalize();
    const float size = npc.m_rWidth + npc.m_rHeight;
    const float length = link.Length();
    // With a size of 2 and a link of 7 the count is 3, and strides at 2 and 4 are tried. A link
    // shorter than the size gives 0 and goes straight to the neighbour, as does a size of 0, which
    // must not be divided by.
    int count = size > 0.0f ? static_cast<int>(length / size) : 0;
    TACTICS_TRACE("GetFlockingNode", "for vcLink=%f,%f,%f rrSize=%f rrBest=%f iIncCnt=%d \n",
                  link.x, link.y, link.z, size, length, count);
    // A count of 1 would skip the loop. Raised to 2 it tries one stride, which cannot pass the
    // neighbour: a link of 3 with size 2 is tested at 2.
    if (count == 1) {
        count = 2;
    }
    for (int j = 1; j < count; ++j) {
        Vertex3 step = point + direction * (static_cast<float>(j) * size);
        TACTICS_TRACE("GetFlockingNode", "vxStep=%f,%f,%f j=%d \n", step.x, step.y, step.z, j);
        if (map.IsOccupied(step, npc.m_lRoom, 0) || map.IsDestinationTaken(step, npc)) {
            continue;
        }
        if (!PlacedNavNode::FitToFloor(ai, npc.m_lRoom, step)) {
            TACTICS_TRACE("GetFlockingNode", "vxStep=%f,%f,%f could not place \n", step.x, step.y,
                          step.z);
            continue;
        }
        out = step;
        TACTICS_TRACE("GetFlockingNode", "for NPC %d at %f,%f,%f at distance %f \n", npc.m_iID,
                      out.x, out.y, out.z, point.Distance(out));
        return;
    }
}

void TacticsAI::CreateFlockingMove(NPCPlayer& npc, NPCGoal& /*goal*/, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    NPCPlayer* guard = map.Find(task_args::flocking::Guard::Get(task), true);
    if (guard == nullptr) {
        return;
    }
    // The guard's record is brought up to its current room and position first, since the room
    // test, the distance and the target below all rest on it. Without a snapshot the stored values
    // are used.
    if (const CharacterSnapshot snapshot(ai, guard->m_iID); snapshot) {
        std::lock_guard lock(map);
        AI().GetNPCMap().SetRoom(*guard, snapshot.Room());
        guard->m_vxLoc = snapshot.Position();
    }
    TACTICS_TRACE("CreateFlockingMove", "NPC %d Team %d  Guard %d Team %d \n", npc.m_iID,
                  npc.m_ucTeamID, guard->m_iID, guard->m_ucTeamID);
    TACTICS_TRACE("CreateFlockingMove", "guard in room %ld at %f,%f,%f \n",
                  static_cast<long>(guard->m_lRoom), guard->m_vxLoc.x, guard->m_vxLoc.y,
                  guard->m_vxLoc.z);
    TACTICS_TRACE("CreateFlockingMove", "captive in room %ld at %f,%f,%f CapturedState=%d \n",
                  static_cast<long>(npc.m_lRoom), npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z,
                  npc.HasState(NPC_CAPTURED_STATE) ? 1 : 0);

    const bool sameRoom = guard->m_lRoom == npc.m_lRoom;
    const int distance = Trunc(npc.m_vxLoc.Distance(guard->m_vxLoc));
    // Integer division sets the limit: an observation of 40 gives 10, so a distance of 9.8, cut to
    // 9, stays and 10 moves. An observation below 4 gives 0, and then the NPC never rests here.
    if (sameRoom && guard->m_spSpeed == NPC_SPEED_STOPPED &&
        distance < guard->m_ucObservation / kCaptiveCloseness) {
        TACTICS_TRACE("CreateFlockingMove", "at distance %d observation %d \n", distance,
                      guard->m_ucObservation);
        control.SetNPCPingCallBack(npc.m_iID, kCaptiveRecheckMs);
        return;
    }
    Vertex3 target = guard->m_vxLoc;
    if (sameRoom) {
        GetFlockingNode(npc, guard->m_vxLoc, target);
        TACTICS_TRACE("CreateFlockingMove", "NPC in room %ld going to %f,%f,%f \n",
                      static_cast<long>(npc.m_lRoom), target.x, target.y, target.z);
    } else {
        // GetFlockingNode checks points in the NPC's own room, so with the guard elsewhere the NPC
        // first heads for the way into the guard's room.
        SetNextRoomVertex(npc, guard->m_lRoom, target);
        TACTICS_TRACE("CreateFlockingMove", "NPC in room %ld going to room %ld via %f,%f,%f \n",
                      static_cast<long>(npc.m_lRoom), static_cast<long>(guard->m_lRoom), target.x,
                      target.y, target.z);
    }
    {
        std::lock_guard lock(map);
        npc.m_spSpeed = NPC_SPEED_MOVE;
    }
    MoveToDest(npc, target, guard->m_iStance);
    if (npc.m_pvxPath3D) {
        return;
    }
    // The first target could not be reached, so a neighbour of the NPC's own position is tried
    // once before the NPC is merely pinged.
    GetAdjacentNode(npc, npc.m_vxLoc, target, false);
    MoveToDest(npc, target, guard->m_iStance);
    if (!npc.m_pvxPath3D) {
        control.PingNPC(npc);
    }
}

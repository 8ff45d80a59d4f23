// Pursuit: the pursuer closes in on the target its goal names (seek and destroy), on the goal's
// objective (attack) or on the NPC it shot at (defend), firing on the way.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"

namespace {

// A defending pursuer follows the NPC it shot at no more room links away than this.
constexpr int32_t kPursuitLinks = 2;
// Bounds the random wait before the pursuer is called again when neither a route nor a fallback
// move could be found.
constexpr int kPursueRecheckMs = 1000;

}  // namespace

// The goal decides which helper fills point and room. A helper answers false when it has already
// dealt with the NPC by other means, and then no move may follow. With any other goal type both
// keep the NPC's own place.
void TacticsAI::CreatePursueMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    TACTICS_TRACE("CreatePursueMove", "NPC=%d Squad=%d Team=%d Goal=%s Task=%s \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, TraceName(GoalName(goal.m_ucType)),
                  TraceName(TaskName(static_cast<int32_t>(task.m_uType))));
    // Moving off the threshold comes first after a change of room. If that gives the NPC a path,
    // the pursuit waits for a later call.
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    Vertex3 point = npc.m_vxLoc;
    int32_t room = npc.m_lRoom;
    bool goOn = true;
    switch (goal.m_ucType) {
        case NPC_GOAL_SEEKDESTROY:
        case NPC_GOAL_DESTROY:
            goOn = SeekPursuit(npc, goal, task, point, room);
            break;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            goOn = AttackPursuit(npc, goal, task, point, room);
            break;
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            goOn = DefendPursuit(npc, point, room);
            break;
        default:
            break;
    }
    if (!goOn) {
        return;
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    GoToObjective(npc, point, room);
    // GoToObjective is judged by whether the NPC has a path afterwards. Without one, a fallback
    // move is tried, and failing that a callback keeps the pursuit alive.
    if (npc.m_pvxPath3D) {
        return;
    }
    if (FallbackMove(npc, point, kKneel, false)) {
        return;
    }
    ai.GetControlAI().SetNPCPingCallBack(npc.m_iID,
                                         static_cast<uint32_t>(ai.Random(kPursueRecheckMs, npc)));
}

// Fires, then aims for a node next to the target. point is set to the target's position first, so
// that is what remains if GetAdjacentNode finds nothing.
void TacticsAI::CloseInOn(NPCPlayer& npc, NPCPlayer& target, Vertex3& point) {
    m_pAI->GetControlAI().DoNPCShootTarget(npc, target);
    point = target.m_vxLoc;
    GetAdjacentNode(npc, point, point, false);
}

bool TacticsAI::SeekPursuit(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& point,
                            int32_t& room) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    // A new goal is asked for only if another one is linked to this goal. Without a link the
    // search goes on even with no active targets.
    if (!control.AreTargetsActive(npc) && goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        return false;
    }
    NPCPlayer* target = GetPursueTarget(npc);
    // Without a target from the goal, the nearest opponent stands in. If there is none either,
    // CreateMoveShoot takes over and the pursuit ends here.
    if (target == nullptr) {
        control.DoNPCShoot(npc, nullptr);
        int distance = 0;
        target = map.Find(
            control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance), true);
        if (target == nullptr) {
            CreateMoveShoot(npc, goal, task);
            return false;
        }
    }
    if (target->m_lRoom == npc.m_lRoom) {
        CloseInOn(npc, *target, point);
    } else {
        room = target->m_lRoom;
        FindNearestSearchRoom(npc, room);
        // FindNearestSearchRoom may have put another room in place of the target's. The target's
        // position would be wrong for that room, so point is then passed on as kNoPosition.
        point = room == target->m_lRoom ? target->m_vxLoc : kNoPosition;
        SetNextRoomVertex(npc, room, point);
        // The move itself starts in the NPC's own room, so that is the room handed back along with
        // the point from SetNextRoomVertex.
        room = npc.m_lRoom;
    }
    TACTICS_TRACE("CreatePursueMove", "NPC=%d to %f,%f,%f in room %d while SEEKing \n", npc.m_iID,
                  point.x, point.y, point.z, room);
    return true;
}

bool TacticsAI::AttackPursuit(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& point,
                              int32_t& room) {
    ControlAI& control = m_pAI->GetControlAI();
    if (control.IsObjectiveClear(npc) && goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        return false;
    }
    // point and room are set nowhere else in this method, so what they hold after this call is
    // where CreatePursueMove sends the NPC. At the objective it fights on the spot instead.
    if (control.IsAtGoalObjective(npc, point, room)) {
        control.DoNPCShoot(npc, nullptr);
        CreateMoveShoot(npc, goal, task);
        return false;
    }
    TACTICS_TRACE("CreatePursueMove",
                  "NPC=%d to %f,%f,%f in room %d while "
                  "ATTACKing \n",
                  npc.m_iID, point.x, point.y, point.z, room);
    return true;
}

bool TacticsAI::DefendPursuit(NPCPlayer& npc, Vertex3& point, int32_t& room) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    // Shooting comes first because m_iShootTarget is read right after it.
    control.DoNPCShoot(npc, nullptr);
    NPCPlayer* target = map.Find(npc.m_iShootTarget, true);
    if (target == nullptr) {
        control.PingNPC(npc);
        return false;
    }
    // Room and position are refreshed before the rooms are compared; with old values the defender
    // could chase the target to a place it has left.
    if (const CharacterSnapshot snapshot(*m_pAI, target->m_iID); snapshot) {
        std::lock_guard lock(map);
        map.SetRoom(*target, snapshot.Room());
        target->m_vxLoc = snapshot.Position();
    }
    if (target->m_lRoom == npc.m_lRoom) {
        CloseInOn(npc, *target, point);
    } else {
        const int32_t links =
            GetTrueR2RPathLinks(npc, npc.m_vxLoc, npc.m_lRoom, target->m_vxLoc, target->m_lRoom);
        // The rooms differ here, so 0 links means no way was found. Two links are still followed;
        // at three the target is forgotten and the NPC is pinged, which keeps defenders from being
        // drawn far off.
        if (links == 0 || links > kPursuitLinks) {
            {
                std::lock_guard lock(map);
                npc.m_iShootTarget = 0;
            }
            control.PingNPC(npc);
            return false;
        }
        point = target->m_vxLoc;
        SetNextRoomVertex(npc, target->m_lRoom, point);
        room = npc.m_lRoom;
    }
    TACTICS_TRACE("CreatePursueMove",
                  "NPC=%d to %f,%f,%f in room %d while "
                  "DEFENDing \n",
                  npc.m_iID, point.x, point.y, point.z, room);
    return true;
}

// Ranged and melee attacks on the nearest spotted enemy, and the plain moves to an objective.
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/BBox.h"
#include "core/NavNode.h"

namespace {

// An NPC at its objective without a follow-on goal looks again this much later.
constexpr uint32_t kAtObjectiveRecheckMs = 2000;

}  // namespace

// Picks the nearest enemy through GetNearestOpfor, which also fills distance, then either shoots
// or closes in. True means a shot was accepted or an approach path exists. False means neither
// happened, so the caller may plan other movement. With a range of 40, an enemy at 40 is shot at,
// while one at 60 is approached.
bool TacticsAI::DoRangedAttack(NPCPlayer& npc, NPCGoal& goal) {
    ControlAI& control = AI().GetControlAI();
    const NPCWeapon* weapon = npc.m_weaponList.Find(npc.m_iWeapon);
    if (weapon == nullptr) {
        return false;
    }
    TACTICS_TRACE("DoRangedAttack", "NPC=%d Squad=%d Team=%d VISIBLE=%d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, npc.HasState(NPC_VISIBLE_STATE) ? 1 : 0);
    int distance = 0;
    const int32_t enemyId =
        control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
    NPCPlayer* enemy = enemyId == kNoNPC ? nullptr : AI().GetNPCMap().Find(enemyId, true);
    if (enemy == nullptr) {
        TACTICS_TRACE("DoRangedAttack", "no opfors \n");
        return false;
    }
    // Speed is set before the range test, so it stays changed even when the method returns false
    // further down.
    SetSpeed(npc, NPC_SPEED_MOVE);
    if (weapon->m_iRange >= distance) {
        if (!control.DoNPCShootTarget(npc, *enemy)) {
            return false;
        }
        TACTICS_TRACE("DoRangedAttack", "NPC %d in range attacking %d Team=%d \n", npc.m_iID,
                      enemy->m_iID, enemy->m_ucTeamID);
        return true;
    }
    // With these goal types the NPC does not leave its course for an enemy out of range; returning
    // false leaves the movement to the caller.
    if (goal.m_ucType == NPC_GOAL_ENTERAREA || goal.m_ucType == NPC_GOAL_ATTACK ||
        goal.m_ucType == NPC_GOAL_ATTACKROOMS) {
        return false;
    }
    TACTICS_TRACE("DoRangedAttack", "NPC %d moving to attack %d Team=%d \n", npc.m_iID,
                  enemy->m_iID, enemy->m_ucTeamID);
    Vertex3 p;
    GetHalfwayNode(npc, enemy->m_vxLoc, p);
    // The node search can land on the enemy's own position or on the NPC's. Neither is a useful
    // approach, so a plain halfway point replaces it.
    if ((p == enemy->m_vxLoc || p == npc.m_vxLoc) && weapon->m_iRange < distance) {
        GetHalfwayVertex(npc, enemy->m_vxLoc, p);
    }
    // With no point other than its own position there is nowhere to go, and no move is ordered.
    if (p == npc.m_vxLoc) {
        return false;
    }
    MoveToDest(npc, p, npc.m_iStance);
    // MoveToDest gives no result here; the presence of a path tells whether the approach was
    // planned.
    return npc.m_pvxPath3D != nullptr;
}

// Strikes the nearest enemy or walks up to it. A null area means no limit on where the enemy may
// stand; otherwise an enemy outside it ends the attempt. All checks up to CanReach come before
// speed and stance are touched, so a refusal there leaves the NPC as it was. Only the last false,
// for a missing path, comes after those changes.
bool TacticsAI::DoMeleeAttack(NPCPlayer& npc, const BBox* area) {
    ControlAI& control = AI().GetControlAI();
    if (npc.m_weaponList.Find(npc.m_iWeapon) == nullptr) {
        return false;
    }
    TACTICS_TRACE("DoMeleeAttack", "NPC=%d Squad=%d Team=%d VISIBLE=%d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, npc.HasState(NPC_VISIBLE_STATE) ? 1 : 0);
    int distance = 0;
    const int32_t enemyId =
        control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
    NPCPlayer* enemy = enemyId == kNoNPC ? nullptr : AI().GetNPCMap().Find(enemyId, true);
    if (enemy == nullptr) {
        TACTICS_TRACE("DoMeleeAttack", "no opfors \n");
        return false;
    }
    if (area != nullptr && !area->Contains(enemy->m_vxLoc)) {
        TACTICS_TRACE("DoMeleeAttack", "no targets in area \n");
        return false;
    }
    NavNode* node = AI().GetNearestNode(enemy->m_vxLoc, enemy->m_lRoom);
    if (!control.CanReach(npc, node, false)) {
        TACTICS_TRACE("DoMeleeAttack", "can't reach nearest target \n");
        return false;
    }
    Vertex3 p = enemy->m_vxLoc;
    SetSpeed(npc, NPC_SPEED_MOVE);
    SetStance(npc, kStand);
    // The goal is a spot one and a half body widths off the enemy, not the enemy's own position.
    control.GetAdjacentVertex(npc, enemy->m_vxLoc, p, 1.5f * npc.m_rWidth, true);
    TACTICS_TRACE("DoMeleeAttack", "NPC %d MELEE objective is %f,%f,%f \n", npc.m_iID,
                  TACTICS_XYZ(p));
    const auto d = static_cast<float>(distance);
    // The bands scale with body width. At width 2 an enemy at distance 6 or less is struck on the
    // spot, one at 7 is approached and struck in the same call, and one at 8 or more is only
    // approached.
    if (3.0f * npc.m_rWidth >= d) {
        TACTICS_TRACE("DoMeleeAttack", "NPC %d MELEE attacking %d Team=%d at iDist=%d \n",
                      npc.m_iID, enemy->m_iID, enemy->m_ucTeamID, distance);
        control.DoNPCShootTarget(npc, *enemy);
        CommitLeg(npc, p, kLegLastLoc, 0);
        return true;
    }
    TACTICS_TRACE("DoMeleeAttack", "NPC %d moving to attack %d Team=%d at iDist=%d \n", npc.m_iID,
                  enemy->m_iID, enemy->m_ucTeamID, distance);
    MoveToDest(npc, p, npc.m_iStance);
    if (npc.m_pvxPath3D == nullptr) {
        return false;
    }
    // Reached only once a path exists, so the strike goes along with a real approach. The
    // comparison is strict: exactly four widths away is still too far.
    if (4.0f * npc.m_rWidth > d) {
        control.DoNPCShootTarget(npc, *enemy);
    }
    return true;
}

// Works in stages, each of which may end the call: the arrival test, the training trigger, finding
// a point, and clearing the way to it. Only a usable point reaches MoveToDest at the end.
void TacticsAI::CreatePlainMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = AI().GetControlAI();
    TACTICS_TRACE("CreatePlainMove", "for NPC %d Task=%s from %f,%f,%f \n", npc.m_iID,
                  TraceName(TaskName(static_cast<int32_t>(task.m_uType))),
                  TACTICS_XYZ(npc.m_vxLoc));
    const bool training = goal.m_ucType == NPC_GOAL_TRAINING;
    if (!training) {
        control.DoNPCShoot(npc, nullptr);
    }
    // Seeded with the "no position" value so that a point left unset by the arrival test can be
    // recognised below and taken from the task instead.
    Vertex3 dest = kNoPosition;
    int32_t room = npc.m_lRoom;
    if (PlainMoveAtObjective(npc, goal, dest, room)) {
        return;
    }
    if (training && task.m_iPriority < kTrainingTrigger) {
        TACTICS_TRACE("CreatePlainMove", "training NPC %d is waiting for a trigger \n", npc.m_iID);
        control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return;
    }
    if (dest.x == kNoCoord) {
        TACTICS_TRACE("CreatePlainMove", "NPC %d objective not specific just room %d \n", npc.m_iID,
                      room);
        room = task_args::move::Room::Get(task);
        dest = task_args::move::Point(task);
        // Room 0 in the task means no room is given. GetObjDestNode then looks for the point, and
        // the room is read from the task again afterwards.
        if (room == 0) {
            GetObjDestNode(npc, task, dest);
            room = task_args::move::Room::Get(task);
        }
    }
    // Enemies are engaged and an occupied point is avoided only on the final stretch, inside the
    // NPC's own room. Otherwise the move leads just to the vertex for the next room.
    if (room == npc.m_lRoom) {
        if (!FireAndFreeDest(npc, goal, dest)) {
            return;
        }
    } else {
        SetNextRoomVertex(npc, room, dest);
    }
    int32_t stance = kStand;
    if (task.m_uType == NPC_TASK_MOVECRAWL) {
        stance = kProne;
    } else if (task.m_uType == NPC_TASK_MOVECROUCH) {
        stance = kKneel;
    }
    if (dest.x == kNoCoord || (dest.x == 0.0f && dest.y == 0.0f && dest.z == 0.0f)) {
        // The objective gives no point: the NPC is re-evaluated rather than sent to the origin.
        TACTICS_TRACE("CreatePlainMove", "NPC %d has no objective point \n", npc.m_iID);
        control.PingNPC(npc);
        return;
    }
    TACTICS_TRACE("CreatePlainMove", "for NPC %d moving to %f,%f,%f in stance %d \n", npc.m_iID,
                  TACTICS_XYZ(dest), stance);
    SetSpeed(npc, NPC_SPEED_MOVE);
    MoveToDest(npc, dest, stance);
}

// True tells the caller that the NPC is already dealt with and must get no move. For a training
// goal the whole squad has to arrive; a member there early waits on a call back. If the squad test
// succeeds, IsAtGoalObjective is not called, so dest and room keep the caller's values.
bool TacticsAI::PlainMoveAtObjective(NPCPlayer& npc, const NPCGoal& goal, Vertex3& dest,
                                     int32_t& room) {
    ControlAI& control = AI().GetControlAI();
    bool at = false;
    if (goal.m_ucType == NPC_GOAL_TRAINING) {
        at = control.IsSquadAtGoalObjective(npc);
        if (!at && control.IsAtGoalObjective(npc, dest, room)) {
            TACTICS_TRACE("CreatePlainMove", "NPC %d waiting for team to reach objective \n",
                          npc.m_iID);
            control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
            return true;
        }
        TACTICS_TRACE("CreatePlainMove", "NPC %d training objective status %d for %f,%f,%f \n",
                      npc.m_iID, at ? 1 : 0, TACTICS_XYZ(dest));
    } else {
        at = control.IsAtGoalObjective(npc, dest, room);
    }
    if (!at) {
        return false;
    }
    if (goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
    } else {
        // Pinged at once, it would come straight back here, over and over.
        control.SetNPCPingCallBack(npc.m_iID, kAtObjectiveRecheckMs);
    }
    return true;
}

// Returns false only when a melee attack has taken over the movement. The result of the ranged
// attack is ignored, so the move to dest goes on whether or not a shot was fired. An occupied dest
// is replaced by a spot beside it.
bool TacticsAI::FireAndFreeDest(NPCPlayer& npc, NPCGoal& goal, Vertex3& dest) {
    ControlAI& control = AI().GetControlAI();
    if (npc.HasState(NPC_VISIBLE_STATE)) {
        if (control.HasMeleeWeapon(npc) && DoMeleeAttack(npc, nullptr)) {
            return false;
        }
        DoRangedAttack(npc, goal);
    }
    if (AI().GetNPCMap().IsOccupied(dest, npc.m_lRoom, 0)) {
        control.GetAdjacentVertex(npc, dest, dest, npc.m_rWidth + npc.m_rHeight, false);
    }
    return true;
}

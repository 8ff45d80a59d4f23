// Overwatch: the queries that choose the squad's mover, the switch of a squad to the follow-on
// goal of its objective, and the reset of a squad's overwatch marks.
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/AITrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/NextPathStep.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "core/CAICommands.h"
#include "core/CharacterState.h"
#include "core/NavNode.h"

namespace {

using ClassOrder = std::array<uint8_t, 6>;
constexpr int kBlueTeam = 50;
constexpr int kRedTeam = 100;
constexpr ClassOrder kBlueClassOrder{14, 13, 12, 11, 15, 16};
constexpr ClassOrder kRedClassOrder{4, 3, 2, 1, 5, 6};

// The NPC's squad mates (live, same team and squad) that pass the filter, the NPC itself
// included, in id order.
template <class Filter>
std::vector<NPCPlayer*> SquadMates(NPCMap& map, const NPCPlayer& npc, Filter&& filter) {
    MateFilter squad;
    squad.includeSelf = true;
    return CollectMates(map, npc, squad, filter);
}

const char* NameOr(const std::string* name) {
    return name ? name->c_str() : "";
}

constexpr int32_t kFarthestStart = 0;
constexpr int kTargetSlots = 16;
// A training goal's overwatch waits below this task priority, re-checking each second.
constexpr int32_t kTrainingTrigger = 9;
constexpr uint32_t kRecheckMs = 1000;
// A mover whose velocity stays below this on every axis has stalled.
constexpr float kStillVelocity = 0.0001f;
constexpr int kAnyRandom = 0x7fff;
// A leg goes straight to the point within this many widths, ends there within the second.
constexpr float kStraightWidths = 10.0f;
constexpr float kNearWidths = 3.0f;
constexpr int kSideStepTries = 64;

int Trunc(float value) {
    return static_cast<int>(value);
}
constexpr int32_t kClosestStart = 0x7fff;

// The NPC's pair: its sane squad mates (not morale-broken, fit) with its goal and task, the NPC
// itself included, in id order.
std::vector<NPCPlayer*> Pair(NPCMap& map, const ControlAI& control, const NPCPlayer& npc) {
    return SquadMates(map, npc, [&](const NPCPlayer& mate) {
        return mate.m_iGoal == npc.m_iGoal && mate.m_iTask == npc.m_iTask && mate.IsFit() &&
               !control.IsMoraleBroken(mate);
    });
}

}  // namespace

int32_t TacticsAI::FindClassTeamMember(NPCPlayer& npc, int32_t room) {
    ZelAI& ai = *m_pAI;
    const ClassOrder* order = npc.m_ucTeamID == kBlueTeam  ? &kBlueClassOrder
                              : npc.m_ucTeamID == kRedTeam ? &kRedClassOrder
                                                           : nullptr;
    if (order == nullptr) {
        return 0;
    }
    const std::vector<NPCPlayer*> pair = Pair(ai.GetNPCMap(), ai.GetControlAI(), npc);
    for (const uint8_t classId : *order) {
        for (const NPCPlayer* mate : pair) {
            if (mate->m_lRoom != room && mate->m_ucClassID == classId) {
                return mate->m_iID;
            }
        }
    }
    return 0;
}

void TacticsAI::ReAssignOverwatch(int32_t npcId) {
    ZelAI& ai = *m_pAI;
    const NPCPlayer* npc = ai.GetNPCMap().Find(npcId, true);
    if (npc == nullptr) {
        return;
    }
    const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal == nullptr) {
        return;
    }
    const NPCGoal* target = goal;
    if (goal->m_iLinkedGoal != 0) {
        target = ai.GetGoals().Find(goal->m_iLinkedGoal);
        if (target == nullptr) {
            return;
        }
    }
    AI_TRACE("CommandAI::ReAssignOverwatch() NPC %d switching from %d to goal %d %s \n", npcId,
             goal->m_iID, target->m_iID, NameOr(ai.GoalNames().GetName(target->m_ucType)));
    const Vertex3 point(static_cast<float>(target->m_iID), 0.0f, 0.0f);
    if (m_pCmdAI->QueueCall(npcId, npcId, point, NPC_CALL_OVERWATCH)) {
        AI_TRACE(
            "CommandAI::ReAssignOverwatch() CAICallCmd NPC_CALL_OVERWATCH for NPC %d pushed \n",
            npcId);
    }
}

void TacticsAI::DoOverwatchGoal(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(call.GetNPCID(), true);
    if (npc == nullptr) {
        return;
    }
    const int32_t switchedTo = static_cast<int32_t>(call.GetVertex().x);
    if (switchedTo != 0 && switchedTo == npc->m_iGoal) {
        return;
    }
    const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal == nullptr || goal->m_iLinkedGoal == 0) {
        return;
    }
    const int32_t from = goal->m_iID;
    const int32_t linked = goal->m_iLinkedGoal;
    const NPCGoal* next = ai.GetGoals().Find(linked);
    const char* nextName = next ? NameOr(ai.GoalNames().GetName(next->m_ucType)) : "";

    const std::vector<NPCPlayer*> switched = SquadMates(map, *npc, [&](const NPCPlayer& mate) {
        return mate.m_ucControl == 1 && mate.m_iGoal == from;
    });
    {
        std::lock_guard lock(map);
        for (NPCPlayer* mate : switched) {
            mate->m_iGoal = linked;
            mate->m_iTask = 0;
            mate->m_iPathCost = 0;
            mate->m_dwState &= ~(NPC_OVERWATCH_STATE | NPC_OVERWATCH_MOVER | NPC_BOUNDING_STATE |
                                 NPC_DODGED_STATE);
            mate->ClearPath();
            mate->ClearRoomPath();
            mate->m_vxDest = mate->m_vxLoc;
            mate->m_lNextRoom = mate->m_lRoom;
            AI_TRACE("CommandAI::DoOverwatchGoal() NPC %d SWITCHED to goal %d %s \n", mate->m_iID,
                     linked, nextName);
        }
    }
    if (next == nullptr) {
        return;
    }
    const auto onLinked = [&](const NPCPlayer& mate) {
        return mate.m_ucControl == 1 && mate.m_iGoal == linked;
    };
    for (NPCPlayer* mate : SquadMates(map, *npc, onLinked)) {
        if (mate->m_iTask == 0) {
            m_pCmdAI->InitNPCTasks(*mate, false);
            AI_TRACE("CommandAI::DoOverwatchGoal() NPC %d task %s \n", mate->m_iID,
                     NameOr(ai.TaskNames().GetName(mate->m_iTask)));
        }
    }
    for (NPCPlayer* mate : SquadMates(map, *npc, onLinked)) {
        AI_TRACE("CommandAI::DoOverwatchGoal() InitOrders() for NPC %d \n", mate->m_iID);
        m_pCmdAI->InitOrders(*mate);
    }
}

void TacticsAI::CheckOverwatchStates(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    AI_TRACE("CommandAI::CheckOverwatchStates() team %d squad %d fire team %d \n", npc.m_ucTeamID,
             npc.m_ucSquadID, npc.m_ucFireTeamID);
    std::lock_guard lock(map);
    const std::vector<NPCPlayer*> squad =
        SquadMates(map, npc, [&](const NPCPlayer& mate) { return mate.m_iGoal == npc.m_iGoal; });
    bool otherHolds = false;
    for (const NPCPlayer* mate : squad) {
        otherHolds = otherHolds || (mate != &npc && mate->HasState(NPC_OVERWATCH_STATE));
    }
    if (!otherHolds) {
        return;
    }
    AI_TRACE("CommandAI::CheckOverwatchStates() clearing overwatch \n");
    for (NPCPlayer* mate : squad) {
        if (mate->HasState(NPC_OVERWATCH_STATE)) {
            mate->m_dwState &= ~NPC_OVERWATCH_STATE;
            AI_TRACE("CommandAI::CheckOverwatchStates() NPC %d NPC_OVERWATCH_STATE cleared \n",
                     mate->m_iID);
            ai.GetControlAI().PingNPC(*mate);
        }
        mate->m_dwState &= ~NPC_OVERWATCH_MOVER;
        if (mate->m_iTask == NPC_TASK_OVERWATCH || mate->m_iTask == NPC_TASK_CAPTURE) {
            mate->m_iPathCost = 0;
            mate->m_lCostRoom = 0;
            mate->m_iRoomCost = 0;
        }
    }
}

int32_t TacticsAI::OverwatchCost(NPCPlayer& member, const Vertex3& point, int32_t room,
                                 bool useRoomCache) {
    ZelAI& ai = *m_pAI;
    if (member.m_lRoom == room) {
        return ai.GetControlAI().GetTruePathLength(member, member.m_vxLoc, point, member.m_lRoom,
                                                   false);
    }
    if (useRoomCache && member.m_lCostRoom == room && member.m_iRoomCost != 0) {
        return member.m_iRoomCost;
    }
    const int32_t cost = GetTrueR2RPathCost(member, member.m_vxLoc, member.m_lRoom, point, room);
    if (useRoomCache) {
        std::lock_guard lock(ai.GetNPCMap());
        member.m_lCostRoom = room;
        member.m_iRoomCost = cost;
    }
    return cost;
}

int32_t TacticsAI::GetMovingTeamMember(NPCPlayer& npc, int32_t room, int32_t& closestRoom,
                                       int32_t& closestId) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const std::vector<NPCPlayer*> pair = Pair(map, ai.GetControlAI(), npc);
    const auto links = [&](NPCPlayer& member, bool useCache) {
        if (useCache && member.m_lCostRoom == room && member.m_iRoomCost != 0) {
            return member.m_iRoomCost;
        }
        const int32_t count =
            GetTrueR2RPathLinks(member, member.m_vxLoc, member.m_lRoom, member.m_vxLoc, room);
        if (useCache) {
            std::lock_guard lock(map);
            member.m_lCostRoom = room;
            member.m_iRoomCost = count;
        }
        return count;
    };
    int32_t far = 0;
    int32_t close = 0;
    const auto walk = [&](bool first) {
        int32_t farBest = kFarthestStart;
        int32_t closeBest = kClosestStart;
        far = 0;
        close = 0;
        for (NPCPlayer* member : pair) {
            if (member->m_lRoom == room && closeBest > 0) {
                close = member->m_iID;
                closeBest = 0;
            }
            if (member->m_lRoom == room && first) {
                continue;
            }
            const int32_t count = links(*member, first);
            if (count > farBest) {
                farBest = count;
                far = member->m_iID;
            }
            if (count < closeBest) {
                closeBest = count;
                close = member->m_iID;
            }
        }
    };
    walk(true);
    if (far == close) {
        walk(false);
    }
    if (close != 0) {
        if (const NPCPlayer* closest = map.Find(close, true)) {
            closestRoom = closest->m_lRoom;
            closestId = close;
        }
    }
    AI_TRACE(
        "CommandAI::GetMovingTeamMember() iFarID=%d lDestRoomID=%d iCloseID=%d "
        "lClosestRoom=%d \n",
        far, room, closestId, closestRoom);
    return far;
}

bool TacticsAI::IsMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    if (control.IsSquadMoverMoving(npc)) {
        AI_TRACE("CommandAI::IsMovingTeamMember() NPC %d is NOT moving member \n", npc.m_iID);
        return false;
    }
    const int32_t own = OverwatchCost(npc, point, room, true);
    {
        std::lock_guard lock(map);
        npc.m_iPathCost = own;
    }
    AI_TRACE("CommandAI::IsMovingTeamMember() NPC %d pathcost is %d \n", npc.m_iID, own);
    for (NPCPlayer* member : Pair(map, control, npc)) {
        if (member == &npc || member->m_lRoom != npc.m_lRoom) {
            continue;
        }
        int32_t cost = member->m_iPathCost;
        if (cost == 0 || member->m_lRoom != room) {
            cost = OverwatchCost(*member, point, room, true);
            std::lock_guard lock(map);
            member->m_iPathCost = cost;
        }
        AI_TRACE("CommandAI::IsMovingTeamMember() NPC %d cost is %d \n", member->m_iID, cost);
        if (cost != 0 && cost > own) {
            return false;
        }
    }
    AI_TRACE("CommandAI::IsMovingTeamMember() NPC %d is moving member \n", npc.m_iID);
    return true;
}

void TacticsAI::FindMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    NPCPlayer* chosen = nullptr;
    int32_t best = kFarthestStart;
    for (NPCPlayer* member : Pair(map, control, npc)) {
        int32_t cost = member->m_iPathCost;
        if (cost == 0) {
            cost = OverwatchCost(*member, point, room, true);
            std::lock_guard lock(map);
            member->m_iPathCost = cost;
        }
        if (cost != 0 && cost > best) {
            best = cost;
            chosen = member;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    AI_TRACE("CommandAI::FindMovingTeamMember() iBestMember NPC %d speed=%d \n", chosen->m_iID,
             chosen->m_spSpeed);
    {
        std::lock_guard lock(map);
        if (!chosen->HasState(NPC_OVERWATCH_MOVER)) {
            chosen->m_dwState &= ~NPC_OVERWATCH_STATE;
            chosen->m_dwState |= NPC_OVERWATCH_MOVER;
        }
        chosen->m_vxDest = kNoPosition;
        chosen->m_lNextRoom = chosen->m_lRoom;
    }
    if (chosen->m_spSpeed == NPC_SPEED_STOPPED) {
        control.PingNPC(*chosen);
    }
}

int TacticsAI::FindClosestTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room,
                                     Vertex3& position) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const std::vector<NPCPlayer*> pair = Pair(map, ai.GetControlAI(), npc);
    const NPCPlayer* chosen = nullptr;
    float best = kNoCoord;
    for (NPCPlayer* member : pair) {
        int32_t cost = member->m_iPathCost;
        if (cost == 0) {
            cost = OverwatchCost(*member, point, room, false);
            std::lock_guard lock(map);
            member->m_iPathCost = cost;
        }
        if (cost != 0 && static_cast<float>(cost) < best) {
            best = static_cast<float>(cost);
            chosen = member;
        }
    }
    if (chosen != nullptr) {
        position = chosen->m_vxLoc;
        AI_TRACE("CommandAI::FindClosestTeamMember() NPC %d found at %f,%f,%f \n", chosen->m_iID,
                 position.x, position.y, position.z);
    }
    return static_cast<int>(pair.size());
}

void TacticsAI::HoldOverwatch(NPCPlayer& npc) {
    std::lock_guard lock(m_pAI->GetNPCMap());
    npc.m_dwState |= NPC_OVERWATCH_STATE;
    npc.m_dwState &= ~NPC_OVERWATCH_MOVER;
    if (npc.m_ucControl == 0) {
        npc.m_dwState &= ~NPC_MOVER_CUED_STATE;
    }
    npc.m_spSpeed = NPC_SPEED_STOPPED;
    npc.m_vxDest = npc.m_vxLoc;
    npc.m_lNextRoom = npc.m_lRoom;
}

void TacticsAI::SendOverwatchStep(NPCPlayer& npc, const Vertex3& step) {
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_vxNextNode = step;
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = step - npc.m_vxLoc;
    }
    SetStance(npc, kStand);
    m_pAI->GetControlAI().SendMoveCommand(npc, step);
}

// What the overwatch step heads for: the objective's point (unset when none is known) and room,
// whether the NPC stands at its objective, the last target looked at and the objective task.
struct OverwatchObjective {
    Vertex3 destination = kNoPosition;
    int32_t room = 0;
    bool atObjective = false;
    NPCPlayer* lastTarget = nullptr;
    NPCTask* objectives = nullptr;
};

void TacticsAI::CreateOverwatchMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = m_pAI->GetControlAI();
    const bool mover = npc.HasState(NPC_OVERWATCH_MOVER);
    AI_TRACE(
        "CommandAI::CreateOverwatchMove() NPC %d Squad %d Team %d room %d last room %d%s%s "
        "path %d current %d steps %d speed %d \n",
        npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, npc.m_lRoom, npc.m_lLastRoom,
        npc.HasState(NPC_OVERWATCH_STATE) ? " in NPC_OVERWATCH_STATE" : "",
        mover ? " is NPC_OVERWATCH_MOVER" : "", npc.m_pvxPath3D ? 1 : 0, npc.m_iCurrent,
        npc.m_iNumSteps, npc.m_spSpeed);
    const bool training = goal.m_ucType == NPC_GOAL_TRAINING;
    if (npc.HasState(NPC_VISIBLE_STATE) && !training && OverwatchEngage(npc, goal, mover)) {
        return;
    }
    if (ContinueOverwatchLeg(npc, mover)) {
        return;
    }
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    if (mover && m_pAI->GetNPCMap().IsOccupied(npc.m_vxLoc, npc.m_lRoom, npc.m_iID) &&
        LeaveOccupiedNode(npc)) {
        return;
    }
    OverwatchObjective objective;
    objective.room = npc.m_lRoom;
    if (!ChooseOverwatchObjective(npc, goal, objective)) {
        return;
    }
    if (training && task.m_iPriority < kTrainingTrigger) {
        AI_TRACE("CommandAI::CreateOverwatchMove() training NPC %d is waiting for a trigger \n",
                 npc.m_iID);
        control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return;
    }
    const Vertex3& destination = objective.destination;
    AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d objective %f,%f,%f in room %d at %d \n",
             npc.m_iID, destination.x, destination.y, destination.z, objective.room,
             objective.atObjective ? 1 : 0);
    const bool human = control.IsHPCSquad(npc);
    if (IsHalted(npc, "CreateOverwatchMove")) {
        return;
    }
    if (!control.IsSquadInSameRoom(npc)) {
        MultiRoomOverwatchMove(npc, objective.room, human);
    } else if (!SameRoomOverwatchMove(npc, goal, objective, human)) {
        return;
    }
    if (!training) {
        control.DoNPCShoot(npc, nullptr);
    }
}

bool TacticsAI::OverwatchEngage(NPCPlayer& npc, NPCGoal& goal, bool mover) {
    ControlAI& control = m_pAI->GetControlAI();
    if (control.HasMeleeWeapon(npc)) {
        return DoMeleeAttack(npc, nullptr);
    }
    DoRangedAttack(npc, goal);
    if (mover) {
        control.OverwatchFire(npc);
    }
    return false;
}

bool TacticsAI::ContinueOverwatchLeg(NPCPlayer& npc, bool mover) {
    if (mover && npc.m_vxDest != npc.m_vxLoc && npc.m_spSpeed != NPC_SPEED_STOPPED &&
        npc.m_pvxPath3D) {
        AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d and still moving \n", npc.m_iID);
        if (npc.m_vxNextNode != npc.m_vxLoc) {
            NudgeStalledMover(npc);
        }
        return true;
    }
    if (npc.m_ucControl != 1 || !npc.m_pvxPath3D) {
        return false;
    }
    const std::optional<Vertex3> step = NextPathStep(m_pAI->GetNPCMap(), npc);
    if (!step) {
        return false;
    }
    SendOverwatchStep(npc, *step);
    AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d and continuing to move on path \n",
             npc.m_iID);
    return true;
}

void TacticsAI::NudgeStalledMover(NPCPlayer& npc) {
    const CharacterSnapshot snapshot(*m_pAI, npc.m_iID);
    const CharacterState* state = snapshot ? snapshot.State() : nullptr;
    const Vertex3 velocity = snapshot ? snapshot.Velocity() : Vertex3(1.0f, 1.0f, 1.0f);
    const bool still = std::fabs(velocity.x) < kStillVelocity &&
                       std::fabs(velocity.y) < kStillVelocity &&
                       std::fabs(velocity.z) < kStillVelocity;
    if (!snapshot || !((state != nullptr && state->GetSpeed() == NPC_SPEED_STOPPED) || still)) {
        return;
    }
    AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d nudging damaged NPC \n", npc.m_iID);
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_spSpeed = NPC_SPEED_STOPPED;
        npc.m_iPathCost = 0;
        npc.ClearPath();
        npc.m_dwState &= ~NPC_OVERWATCH_MOVER;
    }
    m_pAI->GetControlAI().PingNPC(npc);
}

bool TacticsAI::LeaveOccupiedNode(NPCPlayer& npc) {
    ControlAI& control = m_pAI->GetControlAI();
    AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d and moving out of occupied node \n",
             npc.m_iID);
    SetSpeed(npc, NPC_SPEED_MOVE);
    std::optional<Vertex3> step;
    if (npc.m_pvxPath3D && npc.m_iCurrent >= 0 && npc.m_iCurrent < npc.m_iNumSteps &&
        control.IsAtVertex(npc, npc.m_pvxPath3D[static_cast<size_t>(npc.m_iCurrent)])) {
        step = NextPathStep(m_pAI->GetNPCMap(), npc);
    }
    if (step) {
        AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d along current path \n", npc.m_iID);
    } else {
        step = npc.m_vxLoc;
        control.GetAdjacentVertex(npc, npc.m_vxLoc, *step, npc.m_rWidth + npc.m_rHeight, false);
    }
    MoveToDest(npc, *step, kStand);
    return npc.m_pvxPath3D != nullptr;
}

void TacticsAI::FinishOverwatchRoute(NPCPlayer& npc, const NPCGoal& goal) {
    if (goal.m_iLinkedGoal != 0) {
        ReAssignOverwatch(npc.m_iID);
        return;
    }
    // Only the task mates still short of the objective are woken: one that stands there comes to
    // this end too and would wake this NPC back, and the two would ping each other without end.
    ControlAI& control = m_pAI->GetControlAI();
    MateFilter filter;
    filter.sameTask = true;
    ForEachMate(m_pAI->GetNPCMap(), npc, filter, [&](NPCPlayer& mate) {
        Vertex3 point = kNoPosition;
        int32_t objectiveRoom = 0;
        if (!control.IsAtGoalObjective(mate, point, objectiveRoom)) {
            control.PingNPC(mate);
        }
        return false;
    });
}

bool TacticsAI::ChooseOverwatchObjective(NPCPlayer& npc, const NPCGoal& goal,
                                         OverwatchObjective& objective) {
    switch (goal.m_ucType) {
        case NPC_GOAL_SEEKDESTROY:
        case NPC_GOAL_DESTROY:
            if (!m_pAI->GetControlAI().AreTargetsActive(npc)) {
                FinishOverwatchRoute(npc, goal);
                return false;
            }
            ChooseOverwatchTarget(npc, objective);
            return true;
        case NPC_GOAL_CAPTURE:
            objective.destination = npc.m_vxDest;
            objective.room = npc.m_lNextRoom;
            return true;
        default:
            return ChooseGoalObjective(npc, goal, objective);
    }
}

void TacticsAI::ChooseOverwatchTarget(NPCPlayer& npc, OverwatchObjective& objective) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    for (int i = 0; targets != nullptr && i < kTargetSlots; ++i) {
        if (targets->GetArg(i) == 0) {
            continue;
        }
        NPCPlayer* target = ai.GetNPCMap().FindByTargetID(targets->GetArg(i));
        if (target == nullptr) {
            continue;
        }
        objective.room = target->m_lRoom;
        objective.lastTarget = target;
        if (target->m_lRoom != npc.m_lRoom || !control.DoNPCShootTarget(npc, *target)) {
            continue;
        }
        Vertex3& destination = objective.destination;
        NavNode* node = ai.GetNearestNode(target->m_vxLoc, target->m_lRoom);
        if (node != nullptr && control.CanReach(npc, node, false)) {
            destination = node->GetPosition();
        } else {
            destination = target->m_vxLoc;
            AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d can't reach target %d \n", npc.m_iID,
                     target->m_iID);
        }
        if (target->m_lRoom == control.m_lOutsideRoom.load()) {
            GetAdjacentNode(npc, destination, destination, false);
        } else {
            GetHalfwayNode(npc, destination, destination);
        }
        if (destination == target->m_vxLoc || destination == npc.m_vxLoc) {
            destination = target->m_vxLoc;
            GetAdjacentNode(npc, npc.m_vxLoc, destination, true);
        }
        return;
    }
}

bool TacticsAI::ChooseGoalObjective(NPCPlayer& npc, const NPCGoal& goal,
                                    OverwatchObjective& objective) {
    ControlAI& control = m_pAI->GetControlAI();
    if (goal.m_ucType == NPC_GOAL_TRAINING) {
        objective.atObjective = control.IsSquadAtGoalObjective(npc);
        if (!objective.atObjective) {
            control.IsAtGoalObjective(npc, objective.destination, objective.room);
        }
        AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d training objective status %d \n",
                 npc.m_iID, objective.atObjective ? 1 : 0);
    } else {
        objective.atObjective =
            control.IsAtGoalObjective(npc, objective.destination, objective.room);
    }
    NPCTask* objectives = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
    objective.objectives = objectives;
    if (objectives == nullptr) {
        AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d pTaskObj == NULL \n", npc.m_iID);
    } else {
        AI_TRACE(
            "CommandAI::CreateOverwatchMove() NPC %d objective %d,%d,%d to %d,%d,%d "
            "room %d used %d \n",
            npc.m_iID, objectives->GetArg(0), objectives->GetArg(1), objectives->GetArg(2),
            objectives->GetArg(3), objectives->GetArg(4), objectives->GetArg(5),
            objectives->GetArg(18), objectives->m_iUsed);
    }
    if (objective.atObjective && IsNoCoord(objective.destination.x)) {
        AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d at objective room \n", npc.m_iID);
        if (!AdvanceObjectiveRoute(npc, goal, objectives)) {
            FinishOverwatchRoute(npc, goal);
            return false;
        }
    }
    return true;
}

bool TacticsAI::SameRoomOverwatchMove(NPCPlayer& npc, const NPCGoal& goal,
                                      OverwatchObjective& objective, bool human) {
    Vertex3& destination = objective.destination;
    int32_t& room = objective.room;
    if (room != npc.m_lRoom) {
        const NPCPlayer* lastTarget = objective.lastTarget;
        if (goal.m_ucType == NPC_GOAL_SEEKDESTROY && lastTarget != nullptr &&
            !lastTarget->HasState(NPC_SEEN_STATE)) {
            FindNearestSearchRoom(npc, room);
            destination = room == lastTarget->m_lRoom ? lastTarget->m_vxLoc : kNoPosition;
            SetNextRoomVertex(npc, room, destination);
        } else if (goal.m_ucType != NPC_GOAL_CAPTURE) {
            SetNextRoomVertex(npc, room, destination);
        }
        if (IsHalted(npc, "CreateOverwatchMove")) {
            return false;
        }
    }
    if (IsNoCoord(destination.z)) {
        AI_TRACE("CommandAI::CreateOverwatchMove() NPC %d can't determine a destination \n",
                 npc.m_iID);
        OverwatchWithoutDestination(npc, objective, human);
        return false;
    }
    const NPCTask* objectives = objective.objectives;
    if (Trunc(destination.x) == 0 && Trunc(destination.y) == 0 && Trunc(destination.z) == 0 &&
        objectives != nullptr && objectives->GetArg(0) == 0 && objectives->GetArg(1) == 0 &&
        objectives->GetArg(2) == 0) {
        GetObjectiveVertex(npc, room, destination);
    }
    SingleRoomOverwatchMove(npc, destination, room, human);
    return true;
}

void TacticsAI::OverwatchWithoutDestination(NPCPlayer& npc, OverwatchObjective& objective,
                                            bool human) {
    NPCMap& map = m_pAI->GetNPCMap();
    if (human && npc.m_ucControl == 1) {
        if (const NPCPlayer* player = map.FindSquadHPC(npc.m_ucTeamID, npc.m_ucSquadID)) {
            Command().SayClassResponse(*player);
        }
        SetStance(npc, kKneel);
        {
            std::lock_guard lock(map);
            npc.m_iPathCost = 0;
        }
        PingTaskMates(npc);
        return;
    }
    Vertex3& destination = objective.destination;
    if (m_pAI->GetControlAI().IsAtGoalObjective(npc, destination, objective.room)) {
        SetStance(npc, kKneel);
        PingTaskMates(npc);
        return;
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    destination = npc.m_vxLoc;
    GetAdjacentNode(npc, destination, destination, false);
    MoveToDest(npc, destination, kStand);
    if (!npc.m_pvxPath3D) {
        PingTaskMates(npc);
    }
}

bool TacticsAI::AdvanceObjectiveRoute(NPCPlayer& npc, const NPCGoal& goal, NPCTask* objectives) {
    if (objectives == nullptr || objectives->GetArg(8) == 0) {
        return false;
    }
    ControlAI& control = m_pAI->GetControlAI();
    const bool mustBeClear =
        goal.m_ucType == NPC_GOAL_ATTACK || goal.m_ucType == NPC_GOAL_ATTACKROOMS;
    const int32_t current = objectives->GetArg(18);
    for (int i = 8; i <= 15 && objectives->GetArg(i) != 0; ++i) {
        {
            std::lock_guard lock(m_pAI->GetNPCMap());
            objectives->SetArg(18, objectives->GetArg(i));
        }
        if (mustBeClear && !control.IsObjectiveClear(npc)) {
            return true;
        }
        if (objectives->GetArg(i) == current && i < 15 && objectives->GetArg(i + 1) != 0) {
            std::lock_guard lock(m_pAI->GetNPCMap());
            objectives->SetArg(18, objectives->GetArg(i + 1));
            return true;
        }
    }
    return false;
}

void TacticsAI::MultiRoomOverwatchMove(NPCPlayer& npc, int32_t room, bool human) {
    ZelAI& ai = *m_pAI;
    AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC %d at %f,%f,%f in room %d \n", npc.m_iID,
             npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, npc.m_lRoom);
    if (const CharacterSnapshot snapshot(ai, npc.m_iID); snapshot) {
        AI_TRACE("CommandAI::MultiRoomOverwatchMove() game says NPC %d is at %f,%f,%f \n",
                 npc.m_iID, snapshot.Position().x, snapshot.Position().y, snapshot.Position().z);
    }
    int32_t closestRoom = 0;
    int32_t closestId = 0;
    const int32_t far = GetMovingTeamMember(npc, room, closestRoom, closestId);
    NPCPlayer* leg = &npc;
    if (far != 0 && far != npc.m_iID) {
        leg = HoldForFarthestMover(npc, far, closestRoom, human);
        if (leg == nullptr) {
            return;
        }
    }
    SendMultiRoomLeg(*leg, room, closestRoom);
}

NPCPlayer* TacticsAI::HoldForFarthestMover(NPCPlayer& npc, int32_t far, int32_t closestRoom,
                                           bool human) {
    NPCMap& map = m_pAI->GetNPCMap();
    HoldOverwatch(npc);
    AI_TRACE(
        "CommandAI::MultiRoomOverwatchMove() NPC %d in NPC_OVERWATCH_STATE  closest "
        "room %d \n",
        npc.m_iID, closestRoom);
    SetStance(npc, kKneel);
    if (npc.m_iTask == NPC_TASK_CAPTURE) {
        m_pAI->GetControlAI().SetTeamNextRoom(npc, closestRoom);
    }
    NPCPlayer* moving = map.Find(far, true);
    if (moving == nullptr) {
        AI_TRACE("CommandAI::MultiRoomOverwatchMove() can't find moving NPC %d \n", far);
        return nullptr;
    }
    if (!moving->HasState(NPC_OVERWATCH_MOVER)) {
        CueOverwatchMover(*moving, closestRoom, human);
        return nullptr;
    }
    if (moving->m_spSpeed != NPC_SPEED_STOPPED) {
        AI_TRACE(
            "CommandAI::MultiRoomOverwatchMove() NPC %d is moving member and not "
            "stopped \n",
            moving->m_iID);
        return nullptr;
    }
    return moving;
}

void TacticsAI::CueOverwatchMover(NPCPlayer& moving, int32_t closestRoom, bool human) {
    AI_TRACE(
        "CommandAI::MultiRoomOverwatchMove() NPC %d in room %d is moving to room "
        "%d \n",
        moving.m_iID, moving.m_lRoom, closestRoom);
    bool cue = false;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        if (moving.HasState(NPC_OVERWATCH_STATE)) {
            moving.m_dwState &= ~NPC_OVERWATCH_STATE;
            cue = human && moving.m_ucControl == 0;
        }
        moving.ClearPath();
        moving.ClearRoomPath();
        moving.m_dwState |= NPC_OVERWATCH_MOVER;
        moving.m_lNextRoom = closestRoom;
    }
    if (cue) {
        Command().SayClassResponse(moving);
    }
    m_pAI->GetControlAI().PingNPC(moving);
    AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC_ARRIVED added for NPC %d \n", moving.m_iID);
}

void TacticsAI::SendMultiRoomLeg(NPCPlayer& x, int32_t room, int32_t closestRoom) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC %d is moving member \n", x.m_iID);
    Vertex3 destination = kNoPosition;
    SetNextRoomVertex(x, x.m_lRoom == closestRoom ? room : closestRoom, destination);
    if (destination == x.m_vxLoc) {
        AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC %d is stuck \n", x.m_iID);
        SetSpeed(x, NPC_SPEED_MOVE);
        GetAdjacentNode(x, destination, destination, false);
        MoveToDest(x, destination, kStand);
        return;
    }
    if (IsNoCoord(destination.z)) {
        AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC %d could not get to room %d \n", x.m_iID,
                 closestRoom);
        PingTaskMates(x);
        return;
    }
    {
        std::lock_guard lock(map);
        x.m_vxDest = destination;
        x.m_lNextRoom = closestRoom;
        x.m_dwState &= ~NPC_OVERWATCH_STATE;
        x.m_spSpeed = NPC_SPEED_MOVE;
        x.m_iPathCost = 0;
    }
    AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC %d leg to %f,%f,%f room %d \n", x.m_iID,
             destination.x, destination.y, destination.z, closestRoom);
    if (x.m_ucControl != 1) {
        return;
    }
    control.GetNPCPath(x, false);
    if (!x.m_pvxPath3D) {
        AI_TRACE("CommandAI::MultiRoomOverwatchMove() NPC %d forcing movement to %f,%f,%f \n",
                 x.m_iID, destination.x, destination.y, destination.z);
        SetStance(x, kStand);
        control.SendMoveCommand(x, destination);
        return;
    }
    SendOverwatchStep(x, NextPathStep(map, x).value_or(destination));
}

void TacticsAI::SingleRoomOverwatchMove(NPCPlayer& npc, Vertex3& point, int32_t room, bool human) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d vxUltimateDest %f,%f,%f room %d \n",
             npc.m_iID, point.x, point.y, point.z, room);
    PlacedNavNode placed(ai, npc.m_lRoom);
    placed.Find(point, npc.m_rWidth, npc.m_rHeight, PlacedNavNode::Floor::kSnap,
                PlacedNavNode::Fallback::kNone);
    if (placed.IsTemporary()) {
        AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d for temp node %f,%f,%f \n", npc.m_iID,
                 point.x, point.y, point.z);
    }
    if (!IsMovingTeamMember(npc, point, room)) {
        HoldOverwatch(npc);
        if (!control.IsSquadMoverMoving(npc)) {
            FindMovingTeamMember(npc, point, room);
        }
        AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d now in NPC_OVERWATCH_STATE \n",
                 npc.m_iID);
        placed.Release();
        if (npc.m_iStance != kProne) {
            SetStance(npc, kKneel);
        }
        return;
    }
    AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d is moving member \n", npc.m_iID);
    Vertex3 closest = kNoPosition;
    FindClosestTeamMember(npc, point, room, closest);
    if (IsNoCoord(closest.x)) {
        OverwatchToObjective(npc, point, room);
    } else {
        OverwatchPastMate(npc, point, closest);
    }
    placed.Release();
    if (human && npc.m_ucControl == 1) {
        Command().SayClassResponse(npc);
    }
}

void TacticsAI::OverwatchToObjective(NPCPlayer& npc, Vertex3& point, int32_t room) {
    if (point == npc.m_vxLoc && npc.m_ucControl == 1) {
        point = npc.m_vxLoc;
        GetAdjacentNode(npc, point, point, false);
        AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d go to adjacent node \n", npc.m_iID);
        SetSpeed(npc, NPC_SPEED_MOVE);
        MoveToDest(npc, point, kStand);
        return;
    }
    AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d go to objective \n", npc.m_iID);
    if (npc.m_ucControl != 1) {
        return;
    }
    GoToObjective(npc, point, room);
    if (npc.m_pvxPath3D) {
        return;
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    const int32_t adjacent = npc.m_lRoom == room ? m_pAI->GetAdjacentPortalRoom(npc, point) : 0;
    if (adjacent != 0) {
        point = kNoPosition;
        SetNextRoomVertex(npc, adjacent, point);
        MoveToDest(npc, point, kStand);
        AI_TRACE(
            "CommandAI::SingleRoomOverwatchMove() NPC %d could not reach "
            "objective, go to adjacent room \n",
            npc.m_iID);
    }
    if (!npc.m_pvxPath3D) {
        point = npc.m_vxLoc;
        GetAdjacentNode(npc, point, point, false);
        AI_TRACE(
            "CommandAI::SingleRoomOverwatchMove() NPC %d could not reach "
            "objective, go to adjacent node \n",
            npc.m_iID);
        MoveToDest(npc, point, kStand);
    }
}

void TacticsAI::OverwatchPastMate(NPCPlayer& npc, const Vertex3& point, const Vertex3& closest) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d moving past %f,%f,%f \n", npc.m_iID,
             closest.x, closest.y, closest.z);
    bool first = true;
    if (npc.m_lRoom == control.m_lOutsideRoom.load() && ai.Random(kAnyRandom, npc) % 2 == 1) {
        first = false;
    }
    Vertex3 leg = closest;
    for (;;) {
        SetOverwatchLeg(npc, point, leg, first);
        if (npc.m_ucControl == 0) {
            return;
        }
        control.GetNPCPath(npc, false);
        if (npc.m_pvxPath3D) {
            SendOverwatchPathStep(npc, leg);
            return;
        }
        AI_TRACE("CommandAI::SingleRoomOverwatchMove() could not get path to %f,%f,%f \n", leg.x,
                 leg.y, leg.z);
        if (!first) {
            break;
        }
        first = false;
        leg = closest;
    }
    AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d forcing movement to %f,%f,%f \n",
             npc.m_iID, leg.x, leg.y, leg.z);
    SetStance(npc, kStand);
    control.SendMoveCommand(npc, leg);
}

void TacticsAI::SetOverwatchLeg(NPCPlayer& npc, const Vertex3& point, Vertex3& leg, bool first) {
    NPCMap& map = m_pAI->GetNPCMap();
    bool found = true;
    if (leg.Distance(point) <= kStraightWidths * npc.m_rWidth &&
        !map.IsOccupied(point, npc.m_lRoom, 0)) {
        leg = point;
    } else {
        found = GetOverWatchDest(npc, point, leg, first);
    }
    if (!found) {
        AI_TRACE(
            "CommandAI::SingleRoomOverwatchMove() could not get overwatch "
            "destination for NPC %d \n",
            npc.m_iID);
        leg = point;
    } else if (npc.m_ucControl == 0 && npc.HasState(NPC_OVERWATCH_MOVER) &&
               !npc.HasState(NPC_MOVER_CUED_STATE)) {
        Command().SayClassResponse(npc);
        std::lock_guard lock(map);
        npc.m_dwState |= NPC_MOVER_CUED_STATE;
    }
    {
        std::lock_guard lock(map);
        npc.m_vxDest = leg;
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_dwState &= ~NPC_OVERWATCH_STATE;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_iPathCost = 0;
    }
    AI_TRACE("CommandAI::SingleRoomOverwatchMove() NPC %d leg to %f,%f,%f speed=%d \n", npc.m_iID,
             leg.x, leg.y, leg.z, npc.m_spSpeed);
}

void TacticsAI::SendOverwatchPathStep(NPCPlayer& npc, Vertex3& leg) {
    NPCMap& map = m_pAI->GetNPCMap();
    bool moved = false;
    const std::optional<Vertex3> next = NextPathStep(map, npc);
    if (next) {
        leg = *next;
    }
    if (!next || map.IsOccupied(leg, npc.m_lRoom, 0)) {
        moved = AvoidCollision(npc, leg);
    }
    {
        std::lock_guard lock(map);
        npc.m_vxNextNode = leg;
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    if (map.IsNextNodeTaken(leg, npc)) {
        moved = AvoidCollision(npc, leg);
    }
    if (moved) {
        std::lock_guard lock(map);
        npc.ClearPath();
    }
    SetStance(npc, kStand);
    m_pAI->GetControlAI().SendMoveCommand(npc, leg);
}

bool TacticsAI::GetOverWatchDest(NPCPlayer& npc, const Vertex3& point, Vertex3& destination,
                                 bool first) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    const float width = npc.m_rWidth;
    if (point.Distance(destination) <= kNearWidths * width) {
        destination = point;
        return true;
    }
    PlacedNavNode objectivePlaced(ai, npc.m_lRoom);
    Vertex3 objectivePoint = point;
    NavNode* objectiveNode =
        objectivePlaced.Find(objectivePoint, width, npc.m_rHeight, PlacedNavNode::Floor::kNoBuffer);
    PlacedNavNode memberPlaced(ai, npc.m_lRoom);
    Vertex3 memberPoint = destination;
    NavNode* memberNode = memberPlaced.Find(memberPoint, width, npc.m_rHeight);
    AI_TRACE(
        "CommandAI::GetOverWatchDest() NPC %d at %f,%f,%f enroute to destination of "
        "%f,%f,%f from %f,%f,%f \n",
        npc.m_iID, npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, point.x, point.y, point.z,
        destination.x, destination.y, destination.z);
    if (objectiveNode == nullptr || memberNode == nullptr) {
        return false;
    }
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    astar.m_bOccupied = 1;
    int32_t steps = 0;
    int32_t cost = 0;
    const std::unique_ptr<Vertex3[]> path =
        astar.FindPath(&npc, memberNode, objectiveNode, steps, cost);
    astar.m_bOccupied = 0;
    if (!path) {
        return false;
    }
    if (steps == 1) {
        destination = point;
        AI_TRACE("CommandAI::GetOverWatchDest() NPC %d moving to destination of %f,%f,%f \n",
                 npc.m_iID, point.x, point.y, point.z);
        return true;
    }
    const auto at = [&](int32_t i) { return path[static_cast<size_t>(i)]; };
    int32_t standing = -1;
    for (int32_t i = 0; i < steps && standing < 0; ++i) {
        if (control.IsAtVertex(npc, at(i))) {
            standing = i;
        }
    }
    if (standing >= 0) {
        for (int32_t i = standing + 1; i < steps; ++i) {
            const Vertex3 step = at(i);
            if (!map.IsOccupied(step, npc.m_lRoom, npc.m_iID) && step != npc.m_vxLoc &&
                step != npc.m_vxOldLoc) {
                AI_TRACE("CommandAI::GetOverWatchDest() selected partway step %d of %d \n", i,
                         steps);
                destination = step;
                return true;
            }
        }
    }
    Vertex3 behind = memberNode->GetPosition();
    Vertex3 next = at(steps - 1);
    bool chosen = false;
    for (int32_t i = 0; i < steps; ++i) {
        const Vertex3 step = at(i);
        if (map.IsDestinationTaken(step, npc) || map.IsOccupied(step, npc.m_lRoom, npc.m_iID) ||
            step == npc.m_vxLoc || step == npc.m_vxOldLoc || control.IsAtVertex(npc, step)) {
            behind = step;
            destination = step;
            continue;
        }
        next = step;
        chosen = true;
        AI_TRACE("CommandAI::GetOverWatchDest() selected first dest step %d of %d \n", i, steps);
        break;
    }
    if (!chosen) {
        behind = next;
    }
    if (next == point) {
        destination = next;
        AI_TRACE("CommandAI::GetOverWatchDest() moving 1 step in overwatch to %f,%f,%f \n", next.x,
                 next.y, next.z);
        return true;
    }
    int length = Trunc(kNearWidths * width);
    int side = 1;
    NavNode* behindNode = ai.GetNearestNode(behind, npc.m_lRoom);
    if (behindNode != nullptr) {
        ZelAI::NavGuard nav(ai);
        for (NavLink* link = behindNode->GetFirstLink(); link != nullptr;
             link = link->NextAt(behindNode)) {
            const NavNode* other = link->OtherEnd(behindNode);
            if (other != nullptr && other->GetPosition() == next) {
                length = Trunc(link->GetLength() / 2.0f);
                side = ai.Random(Trunc(kNearWidths * width));
                break;
            }
        }
    }
    if (next == behind) {
        if (behindNode != nullptr) {
            behind = behindNode->GetPosition();
        }
        next = at(0);
        destination = next;
    }
    const bool sideStep = first && npc.m_lRoom == control.m_lOutsideRoom.load();
    const Vertex3 direction =
        (next - behind).Normalize() * static_cast<float>(ai.Random(length) + length);
    if (!sideStep) {
        destination = next;
    } else {
        next = destination + direction;
        AI_TRACE("CommandAI::GetOverWatchDest() vcPath %f,%f,%f \n", direction.x, direction.y,
                 direction.z);
        Vertex3 across = ai.Random(kAnyRandom) % 2 == 1 ? direction.Negated() : direction;
        across = across.Cross(Vertex3(0.0f, 0.0f, 1.0f)).Normalize() * static_cast<float>(side);
        destination = next + across;
        for (int tries = 0; destination != next && tries < kSideStepTries &&
                            (map.IsDestinationTaken(destination, npc) ||
                             map.IsOccupied(destination, npc.m_lRoom, npc.m_iID));
             ++tries) {
            destination += across;
        }
    }
    AI_TRACE("CommandAI::GetOverWatchDest() NPC %d moving to %f,%f,%f \n", npc.m_iID, destination.x,
             destination.y, destination.z);
    return true;
}

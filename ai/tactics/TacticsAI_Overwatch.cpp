// Overwatch: the queries that choose the squad's mover, the switch of a squad to the follow-on
// goal of its objective, the reset of a squad's overwatch marks, and the hold and the step that
// every overwatch leg ends in.
#include <array>
#include <mutex>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CAICommands.h"

namespace {

using ClassOrder = std::array<uint8_t, 6>;
constexpr int kBlueTeam = 50;
constexpr int kRedTeam = 100;
// Earlier entries are preferred by FindClassTeamMember. Each blue id is the red one in the same
// position plus 10, the same shift that ChangeTeamTask applies to ids 1 to 5.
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

// Searches for the largest cost start here and compare strictly, so a cost of 0, which elsewhere
// stands for not known, never wins.
constexpr int32_t kFarthestStart = 0;

// The NPC's pair: its sane squad mates (not morale-broken, fit) with its goal and task, the NPC
// itself included, in id order.
std::vector<NPCPlayer*> Pair(NPCMap& map, const ControlAI& control, const NPCPlayer& npc) {
    // The NPC has to pass the same test as its mates, so it is absent from its own pair when it is
    // unfit or its morale is broken. The pair can hold more than two members, or none.
    return SquadMates(map, npc, [&](const NPCPlayer& mate) {
        return mate.m_iGoal == npc.m_iGoal && mate.m_iTask == npc.m_iTask && mate.IsFit() &&
               !control.IsMoraleBroken(mate);
    });
}

}  // namespace

// Answers the id of the pair member outside the room whose class comes first in the team's order,
// or 0 if there is none. Class outweighs id: for blue, a member 8 of class 13 is chosen before a
// member 3 of class 11.
int32_t TacticsAI::FindClassTeamMember(NPCPlayer& npc, int32_t room) {
    ZelAI& ai = *m_pAI;
    const ClassOrder* order = npc.m_ucTeamID == kBlueTeam  ? &kBlueClassOrder
                              : npc.m_ucTeamID == kRedTeam ? &kRedClassOrder
                                                           : nullptr;
    // Teams other than the two above have no class order and so never get a member.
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

// Does not switch the goal itself but queues a call for it, with the id of the goal to switch to
// in the x of the call's vertex. DoOverwatchGoal reads it back from there.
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
    // A goal without a link names itself. DoOverwatchGoal then finds the NPC already on that goal
    // and leaves it alone.
    const NPCGoal* target = goal;
    if (goal->m_iLinkedGoal != 0) {
        target = ai.GetGoals().Find(goal->m_iLinkedGoal);
        if (target == nullptr) {
            return;
        }
    }
    TACTICS_TRACE("ReAssignOverwatch", "NPC %d switching from %d to goal %d %s \n", npcId,
                  goal->m_iID, target->m_iID, TraceName(GoalName(target->m_ucType)));
    // A float holds whole numbers exactly up to 16777216, so ids up to there survive the way there
    // and back.
    const Vertex3 point(static_cast<float>(target->m_iID), 0.0f, 0.0f);
    if (m_pCmdAI->QueueCall(npcId, npcId, point, NPC_CALL_OVERWATCH)) {
        TACTICS_TRACE("ReAssignOverwatch", "CAICallCmd NPC_CALL_OVERWATCH for NPC %d pushed \n",
                      npcId);
    }
}

// Moves the squad over in three passes: the goal and movement state first, then the tasks, then
// the orders. Only mates with m_ucControl 1 that are on the NPC's present goal are switched.
void TacticsAI::DoOverwatchGoal(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(call.GetNPCID(), true);
    if (npc == nullptr) {
        return;
    }
    const int32_t switchedTo = static_cast<int32_t>(call.GetVertex().x);
    // Guards against repeated calls. If two mates both queue goal 7, the first call moves the
    // squad to 7; the second finds its NPC there and stops, where it would otherwise follow goal
    // 7's own link. An x of 0 skips this test.
    if (switchedTo != 0 && switchedTo == npc->m_iGoal) {
        return;
    }
    const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal == nullptr || goal->m_iLinkedGoal == 0) {
        return;
    }
    const int32_t from = goal->m_iID;
    // The switch follows the link of the goal the NPC has now; the id in the call only serves to
    // filter out repeats.
    const int32_t linked = goal->m_iLinkedGoal;
    const NPCGoal* next = ai.GetGoals().Find(linked);
    const char* nextName = next ? TraceName(GoalName(next->m_ucType)) : "";

    // The mates are collected before any of them is changed, because the filter reads the very
    // goal that the loop overwrites.
    const std::vector<NPCPlayer*> switched = SquadMates(map, *npc, [&](const NPCPlayer& mate) {
        return mate.m_ucControl == 1 && mate.m_iGoal == from;
    });
    {
        std::lock_guard lock(map);
        for (NPCPlayer* mate : switched) {
            mate->m_iGoal = linked;
            // Task 0 marks the mate for InitNPCTasks in the pass further down.
            mate->m_iTask = 0;
            mate->m_iPathCost = 0;
            mate->m_dwState &= ~(NPC_OVERWATCH_STATE | NPC_OVERWATCH_MOVER | NPC_BOUNDING_STATE |
                                 NPC_DODGED_STATE);
            mate->ClearPath();
            mate->ClearRoomPath();
            // Destination and next room become the mate's own, so nothing of the old journey is
            // left to carry on with.
            mate->m_vxDest = mate->m_vxLoc;
            mate->m_lNextRoom = mate->m_lRoom;
            TACTICS_TRACE("DoOverwatchGoal", "NPC %d SWITCHED to goal %d %s \n", mate->m_iID,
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
        // The filter also takes in mates that were on the linked goal before this call. Those that
        // already have a task keep it.
        if (mate->m_iTask == 0) {
            m_pCmdAI->InitNPCTasks(*mate, false);
            TACTICS_TRACE("DoOverwatchGoal", "NPC %d task %s \n", mate->m_iID,
                          TraceName(TaskName(mate->m_iTask)));
        }
    }
    // Orders wait for a pass of their own, so none is made while a mate has yet to go through
    // InitNPCTasks. The filter runs again, which drops mates that have left the goal in the
    // meantime.
    for (NPCPlayer* mate : SquadMates(map, *npc, onLinked)) {
        TACTICS_TRACE("DoOverwatchGoal", "InitOrders() for NPC %d \n", mate->m_iID);
        m_pCmdAI->InitOrders(*mate);
    }
}

// Frees everyone in the squad on the same goal from overwatch, but only if somebody other than
// this NPC is holding. If the NPC alone holds, its mark stays.
void TacticsAI::CheckOverwatchStates(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    TACTICS_TRACE("CheckOverwatchStates", "team %d squad %d fire team %d \n", npc.m_ucTeamID,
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
    TACTICS_TRACE("CheckOverwatchStates", "clearing overwatch \n");
    for (NPCPlayer* mate : squad) {
        // Only members that were holding are pinged, to get them going again. The mover mark comes
        // off whether or not the member held.
        if (mate->HasState(NPC_OVERWATCH_STATE)) {
            mate->m_dwState &= ~NPC_OVERWATCH_STATE;
            TACTICS_TRACE("CheckOverwatchStates", "NPC %d NPC_OVERWATCH_STATE cleared \n",
                          mate->m_iID);
            ai.GetControlAI().PingNPC(*mate);
        }
        mate->m_dwState &= ~NPC_OVERWATCH_MOVER;
        if (mate->m_iTask == NPC_TASK_OVERWATCH || mate->m_iTask == NPC_TASK_CAPTURE) {
            // A cost of 0 means not known, so the next choice of a mover works these out again
            // from where the members then stand.
            mate->m_iPathCost = 0;
            mate->m_lCostRoom = 0;
            mate->m_iRoomCost = 0;
        }
    }
}

// In the objective's room the cost is the true path length to the point, otherwise the cost of the
// way from room to room. Only the second kind is cached on the member, and the cache is keyed by
// the room, not by the point.
int32_t TacticsAI::OverwatchCost(NPCPlayer& member, const Vertex3& point, int32_t room,
                                 bool useRoomCache) {
    ZelAI& ai = *m_pAI;
    if (member.m_lRoom == room) {
        return ai.GetControlAI().GetTruePathLength(member, member.m_vxLoc, point, member.m_lRoom,
                                                   false);
    }
    // A stored 0 does not count as an answer, so a member whose cost came out as 0 is worked out
    // again on each call.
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

// Answers the member with the most links to go to the room, or 0. The closest member's room and id
// are written only when there is one, so callers must set both before the call.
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
    // The first walk uses the cache and does not count members already in the room. The second
    // counts everybody afresh and leaves the cache alone.
    const auto walk = [&](bool first) {
        int32_t farBest = kFarthestStart;
        int32_t closeBest = kFarthest;
        far = 0;
        close = 0;
        for (NPCPlayer* member : pair) {
            // A member in the room is closest at 0 links. The test on closeBest lets the first
            // such member keep the place against later ones.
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
    // With two members at 3 links each and nobody in the room, the strict comparisons make the
    // first both farthest and closest. That says nothing about who should move, so the counts are
    // taken again without the cache.
    if (far == close) {
        walk(false);
    }
    if (close != 0) {
        if (const NPCPlayer* closest = map.Find(close, true)) {
            closestRoom = closest->m_lRoom;
            closestId = close;
        }
    }
    TACTICS_TRACE("GetMovingTeamMember",
                  "iFarID=%d lDestRoomID=%d iCloseID=%d "
                  "lClosestRoom=%d \n",
                  far, room, closestId, closestRoom);
    return far;
}

// The NPC is the mover if no pair member in its own room has a higher cost to the point. Ties
// favour the one who asks: against its own 120, a mate at 150 gives false and a mate at 120 does
// not.
bool TacticsAI::IsMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    // While a mover is under way the answer is no, before any cost is worked out. A false
    // therefore does not prove that somebody else is farther away.
    if (control.IsSquadMoverMoving(npc)) {
        TACTICS_TRACE("IsMovingTeamMember", "NPC %d is NOT moving member \n", npc.m_iID);
        return false;
    }
    const int32_t own = OverwatchCost(npc, point, room, true);
    {
        std::lock_guard lock(map);
        npc.m_iPathCost = own;
    }
    TACTICS_TRACE("IsMovingTeamMember", "NPC %d pathcost is %d \n", npc.m_iID, own);
    for (NPCPlayer* member : Pair(map, control, npc)) {
        if (member == &npc || member->m_lRoom != npc.m_lRoom) {
            continue;
        }
        int32_t cost = member->m_iPathCost;
        // A mate's stored cost is used only if it is known and the mate is in the objective's
        // room; otherwise OverwatchCost is asked again.
        if (cost == 0 || member->m_lRoom != room) {
            cost = OverwatchCost(*member, point, room, true);
            std::lock_guard lock(map);
            member->m_iPathCost = cost;
        }
        TACTICS_TRACE("IsMovingTeamMember", "NPC %d cost is %d \n", member->m_iID, cost);
        if (cost != 0 && cost > own) {
            return false;
        }
    }
    TACTICS_TRACE("IsMovingTeamMember", "NPC %d is moving member \n", npc.m_iID);
    return true;
}

// Marks the pair member with the highest known cost as mover, whatever room it is in. If no cost
// is above 0, nobody is marked.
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
    TACTICS_TRACE("FindMovingTeamMember", "iBestMember NPC %d speed=%d \n", chosen->m_iID,
                  chosen->m_spSpeed);
    {
        std::lock_guard lock(map);
        // A member already marked keeps its flags as they are. A new mover gives up its hold in
        // the same locked step that marks it.
        if (!chosen->HasState(NPC_OVERWATCH_MOVER)) {
            chosen->m_dwState &= ~NPC_OVERWATCH_STATE;
            chosen->m_dwState |= NPC_OVERWATCH_MOVER;
        }
        // The old destination is dropped so that the mover has to choose one for its new role.
        chosen->m_vxDest = kNoPosition;
        chosen->m_lNextRoom = chosen->m_lRoom;
    }
    // Only a standing mover needs the ping; one that is moving is left to it.
    if (chosen->m_spSpeed == NPC_SPEED_STOPPED) {
        control.PingNPC(*chosen);
    }
}

// Writes the place of the pair member with the lowest cost, which can be the NPC itself. The
// return value is the size of the pair, not a sign of success: the position is left untouched when
// nobody has a cost, so callers must set it to kNoPosition first.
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
        // A 0 would look like the shortest way, so it is left out: costs 0, 90 and 140 give the
        // member at 90.
        if (cost != 0 && static_cast<float>(cost) < best) {
            best = static_cast<float>(cost);
            chosen = member;
        }
    }
    if (chosen != nullptr) {
        position = chosen->m_vxLoc;
        TACTICS_TRACE("FindClosestTeamMember", "NPC %d found at %f,%f,%f \n", chosen->m_iID,
                      position.x, position.y, position.z);
    }
    return static_cast<int>(pair.size());
}

// Turns the NPC from mover to holder and pins it to where it is: its destination is its own place
// and its next room its own room. The stance is left to the caller.
void TacticsAI::HoldOverwatch(NPCPlayer& npc) {
    std::lock_guard lock(m_pAI->GetNPCMap());
    npc.m_dwState |= NPC_OVERWATCH_STATE;
    npc.m_dwState &= ~NPC_OVERWATCH_MOVER;
    // Taking off the cued mark lets SetOverwatchLeg give the class response again the next time
    // this NPC becomes mover.
    if (npc.m_ucControl == 0) {
        npc.m_dwState &= ~NPC_MOVER_CUED_STATE;
    }
    npc.m_spSpeed = NPC_SPEED_STOPPED;
    npc.m_vxDest = npc.m_vxLoc;
    npc.m_lNextRoom = npc.m_lRoom;
}

// Sends the NPC to one step of its way. The destination is not touched, so m_vxDest still names
// the end of the leg while m_vxNextNode names the step.
void TacticsAI::SendOverwatchStep(NPCPlayer& npc, const Vertex3& step) {
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_vxNextNode = step;
        // Old location and heading are taken from the same position under one lock, so they agree
        // with each other.
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = step - npc.m_vxLoc;
    }
    SetStance(npc, kStand);
    m_pAI->GetControlAI().SendMoveCommand(npc, step);
}

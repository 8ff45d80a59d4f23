// Formations: the leader choice, the members' stations and slot claims, the assembly test, the
// ping of the members and the hand-over of the squad at the objective.
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/FormationTable.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/FormationPoints.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"

namespace {

namespace objectives = task_args::objectives;

namespace formation_args = task_args::formation;

using formation_points::GamePosition;
using formation_points::IsZeroLocation;
using formation_points::OnePointPath;

// Stations lie this many member widths (truncated) apart.
constexpr int kStationStep = 5;

// The live records other than the NPC with its team, squad, goal and task, in id order.
std::vector<NPCPlayer*> FormationMates(NPCMap& map, const NPCPlayer& npc) {
    std::vector<NPCPlayer*> mates;
    MateFilter filter;
    filter.sameTask = true;
    ForEachMate(map, npc, filter, [&](NPCPlayer& mate) {
        // The goal is compared on top of the filter because a task is looked up by goal and task
        // number together, so the same number under another goal would be another task.
        if (mate.m_iGoal == npc.m_iGoal) {
            mates.push_back(&mate);
        }
        // Returning false lets the walk go on, so every match is collected. GetFormationLeader
        // returns true instead to stop at a record and get it back.
        return false;
    });
    return mates;
}

// The leader's own copy of its current task when it is a FORMATION task in use, else null.
NPCTask* LeaderFormationTask(const NPCPlayer& leader) {
    NPCTask* task = leader.m_taskList.Find(leader.m_iGoal, static_cast<uint32_t>(leader.m_iTask));
    // The type is checked before anyone reads the arguments, since the formation accessors used on
    // the result fit a FORMATION task's layout.
    if (task == nullptr || task->m_iUsed == 0 || task->m_uType != NPC_TASK_FORMATION) {
        return nullptr;
    }
    return task;
}

// The station of a member of the given width for the slot record around the base.
Vertex3 StationPoint(const NPCPlayer& leader, const NPCPlayer& member, const FormationSlot& slot,
                     const Vertex3& base) {
    // The table gives side and back as whole steps in the leader's own frame. Turning them by its
    // heading lets the shape swing round as the leader turns.
    const Vertex3 turned = ZelAI::RotateOffset(
        leader.m_vxHeading,
        Vertex3(static_cast<float>(slot.m_iSide), static_cast<float>(slot.m_iBack), 0.0f));
    // The spacing comes from the member's width, not the leader's. A width of 30.7 truncates to 30
    // and gives a step of 150, so a slot with side 1 and back 2 lies 150 across and 300 along
    // before the turn. A width below 1 would put the station on the base's own x and y.
    const float step = static_cast<float>(kStationStep * Trunc(member.m_rWidth));
    return base + Vertex3(turned.x * step, turned.y * step, turned.z);
}

}  // namespace

// Works in two passes: first a search for a leader that already stands, then an election by
// leadership. Besides returning the id it marks the one chosen, so later calls end in the first
// pass for as long as the mark, goal and task hold. The result is 0 when the elected record can't
// be found.
int32_t TacticsAI::GetFormationLeader(NPCPlayer& npc) {
    NPCMap& map = m_pAI->GetNPCMap();
    // Held over both passes and the marking, so that two members asking at once can't each elect a
    // different leader.
    std::lock_guard lock(map);
    // A leader already chosen, or the player's character, which always leads its squad.
    const NPCPlayer* known =
        ForEachMate(map, npc, MateFilter::SquadWithSelf(), [&](NPCPlayer& other) {
            // A leader mark alone is not enough here. It may stem from another goal or task, so
            // both must match the asking NPC's.
            if (other.m_ucControl == 1) {
                return other.m_iGoal == npc.m_iGoal && other.m_iTask == npc.m_iTask &&
                       other.HasState(NPC_LEADER_STATE);
            }
            // The player's character is taken whatever its goal and task, and is marked on first
            // sight.
            if (other.m_ucControl == 0 && !other.HasState(NPC_LEADER_STATE)) {
                other.m_dwState |= NPC_LEADER_STATE;
                // A zero heading has no direction by which the stations could be turned, so one is
                // made up from width and height before anyone measures from this leader.
                if (other.m_vxHeading == Vertex3(0.0f, 0.0f, 0.0f)) {
                    other.m_vxHeading = Vertex3(other.m_rWidth, other.m_rHeight, 0.0f);
                }
            }
            return other.m_ucControl == 0;
        });
    if (known != nullptr) {
        return known->m_iID;
    }
    // Else the member of the most leadership on the same goal and task.
    int32_t candidate = npc.m_iID;
    // The asking NPC starts as the best, and the strict comparison below keeps the earlier one on
    // a tie. With 5 here and two mates of 7, the first of those mates is taken.
    uint8_t best = npc.m_ucLeadership;
    ForEachMate(map, npc, MateFilter::SquadWithSelf(), [&](const NPCPlayer& other) {
        if (other.m_iGoal == npc.m_iGoal && other.m_iTask == npc.m_iTask &&
            other.m_ucLeadership > best) {
            candidate = other.m_iID;
            best = other.m_ucLeadership;
        }
        return false;
    });
    NPCPlayer* leader = map.Find(candidate, true);
    if (leader == nullptr) {
        return 0;
    }
    // The new leader counts as on station at once, so IsOnStation measures from where it stands
    // and not from its next node.
    leader->m_dwState |= NPC_LEADER_STATE | NPC_ONSTATION_STATE;
    if (leader->m_vxHeading == Vertex3(0.0f, 0.0f, 0.0f)) {
        leader->m_vxHeading = Vertex3(leader->m_rWidth, leader->m_rHeight, 0.0f);
    }
    return leader->m_iID;
}

// Not a pure test: it also claims a slot for the member in the leader's task. False has two
// meanings, told apart by station: it is written when the member has a place but is elsewhere, and
// left untouched when there is no leader, task, slot or table record. Callers therefore preset it
// to kNoPosition.
bool TacticsAI::IsOnStation(NPCPlayer& npc, int32_t leaderId, Vertex3& station) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const NPCPlayer* leader = map.Find(leaderId, true);
    if (leader == nullptr) {
        return false;
    }
    Vertex3 point;
    {
        // One lock spans choosing the slot and claiming it, so that two members can't be given the
        // same free slot in between.
        std::lock_guard lock(map);
        NPCTask* task = LeaderFormationTask(*leader);
        if (task == nullptr) {
            return false;
        }
        const int slot = formation_args::StationFor(*task, npc.m_iID);
        if (slot == 0) {
            return false;
        }
        // The claim is kept in the leader's own copy of the task, where SendToStation looks the
        // member's slot up again.
        formation_args::SetHolder(*task, slot, npc.m_iID);
        TACTICS_TRACE("IsOnStation", "NPC=%d Team=%d Ldr=%d Heading=%d,%d,%d MOS=%d \n", npc.m_iID,
                      npc.m_ucTeamID, leaderId, Trunc(leader->m_vxHeading.x),
                      Trunc(leader->m_vxHeading.y), Trunc(leader->m_vxHeading.z), slot);
        const FormationSlot* record =
            ai.GetFormations().Find(formation_args::Formation::Get(*task), slot);
        if (record == nullptr) {
            return false;
        }
        // A leader still on the move is measured at its next node, so the members head for where
        // it is going and not for the spot it is leaving.
        const Vertex3& base =
            leader->HasState(NPC_ONSTATION_STATE) ? leader->m_vxLoc : leader->m_vxNextNode;
        point = StationPoint(*leader, npc, *record, base);
        TACTICS_TRACE("IsOnStation",
                      "NPC %d station %d,%d,%d at %d,%d,%d Ldr at %d,%d,%d next "
                      "%d,%d,%d dest %d,%d,%d \n",
                      npc.m_iID, Trunc(point.x), Trunc(point.y), Trunc(point.z),
                      Trunc(npc.m_vxLoc.x), Trunc(npc.m_vxLoc.y), Trunc(npc.m_vxLoc.z),
                      Trunc(leader->m_vxLoc.x), Trunc(leader->m_vxLoc.y), Trunc(leader->m_vxLoc.z),
                      Trunc(leader->m_vxNextNode.x), Trunc(leader->m_vxNextNode.y),
                      Trunc(leader->m_vxNextNode.z), Trunc(leader->m_vxDest.x),
                      Trunc(leader->m_vxDest.y), Trunc(leader->m_vxDest.z));
    }
    bool has = false;
    // This reading serves the trace and is not stored in the record. IsFormationAssembled stores
    // its own reading before it calls here.
    const Vertex3 game = GamePosition(ai, npc.m_iID, has);
    if (game != npc.m_vxLoc) {
        TACTICS_TRACE("IsOnStation", "game thinks NPC %d is at %d,%d,%d \n", npc.m_iID,
                      Trunc(game.x), Trunc(game.y), Trunc(game.z));
    }
    if (ai.GetControlAI().IsAtVertex(npc, point)) {
        return true;
    }
    station = point;
    return false;
}

// Ends at the first mate that is missing, so later mates are neither refreshed nor given a claim
// in that call. A leader without mates counts as assembled, because the loop has nothing to
// refuse.
bool TacticsAI::IsFormationAssembled(NPCPlayer& leader) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    for (NPCPlayer* mate : FormationMates(map, leader)) {
        bool has = false;
        const Vertex3 game = GamePosition(ai, mate->m_iID, has);
        if (has) {
            if (IsZeroLocation(game)) {
                TACTICS_TRACE("IsFormationAssembled", "NPC %d has ZERO LOCATION \n", mate->m_iID);
            }
            // The record takes the game's position before the station test below. The lock covers
            // just this write and is released before IsOnStation takes it for itself.
            std::lock_guard lock(map);
            mate->m_vxLoc = game;
        }
        Vertex3 station = kNoPosition;
        // Both are needed: the place must be right, and the flag, which UpdateFormationDest clears
        // when it sends a mate off, must be set again. A mate without a slot fails here too.
        if (!IsOnStation(*mate, leader.m_iID, station) || !mate->HasState(NPC_ONSTATION_STATE)) {
            return false;
        }
    }
    TACTICS_TRACE("IsFormationAssembled", "NPC %d returns TRUE \n", leader.m_iID);
    return true;
}

// Sends out just the mates whose station has changed since their last order, so it can be called
// repeatedly while the leader moves without repeating orders.
void TacticsAI::UpdateFormationDest(NPCPlayer& leader) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    for (NPCPlayer* mate : FormationMates(map, leader)) {
        Vertex3 station = kNoPosition;
        // Three cases need no order: the mate is there, it has no station (the preset value is
        // still in place), or it is already heading for this very point. The exact comparison
        // works because m_vxNextNode is set below from the same calculation.
        if (IsOnStation(*mate, leader.m_iID, station) || station.x == kNoCoord ||
            mate->m_vxNextNode == station) {
            continue;
        }
        {
            std::lock_guard lock(map);
            // Cleared so that IsFormationAssembled refuses until the flag has been set again.
            mate->m_dwState &= ~NPC_ONSTATION_STATE;
            mate->SetPath(OnePointPath(station), 1);
            TACTICS_TRACE("UpdateFormationDest", "NPC %d Team %d going to %d,%d,%d \n", mate->m_iID,
                          mate->m_ucTeamID, Trunc(station.x), Trunc(station.y), Trunc(station.z));
            // Must be the station itself, since the test at the top of the loop compares against
            // it on the next call.
            mate->m_vxNextNode = station;
            mate->m_vxOldLoc = mate->m_vxLoc;
            // The heading is the plain difference, not a unit vector: from (100, 200, 0) to (400,
            // 600, 0) it is (300, 400, 0).
            mate->m_vxHeading = station - mate->m_vxLoc;
            mate->m_spSpeed = NPC_SPEED_MOVE;
            mate->m_iPathCost = 0;
        }
        SetStance(*mate, kStand);
        // The order goes out after the record is complete and the lock released.
        control.SendMoveCommand(*mate, station);
        TACTICS_TRACE("UpdateFormationDest", "NPC %d heading %f,%f,%f \n", mate->m_iID,
                      mate->m_vxHeading.x, mate->m_vxHeading.y, mate->m_vxHeading.z);
    }
}

// Unlike UpdateFormationDest, this gives each mate it reaches an order or a ping even when the
// mate is already heading for its station.
void TacticsAI::PingFormation(NPCPlayer& leader) {
    NPCMap& map = m_pAI->GetNPCMap();
    const NPCTask* task = nullptr;
    {
        std::lock_guard lock(map);
        task = LeaderFormationTask(leader);
    }
    if (task == nullptr) {
        return;
    }
    for (NPCPlayer* mate : FormationMates(map, leader)) {
        // False means that this mate has no slot, and the round stops there without going on to
        // the later mates.
        if (!SendToStation(leader, *mate, *task)) {
            return;
        }
    }
}

// The result tells PingFormation whether to go on, not whether the mate moved. The task is const:
// the slot is looked up here but not claimed as in IsOnStation, and the station is measured from
// the leader's location whatever its on-station flag says.
bool TacticsAI::SendToStation(const NPCPlayer& leader, NPCPlayer& mate, const NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    const FormationSlot* record = nullptr;
    Vertex3 station;
    {
        std::lock_guard lock(map);
        const int slot = formation_args::StationFor(task, mate.m_iID);
        if (slot == 0) {
            return false;
        }
        record = ai.GetFormations().Find(formation_args::Formation::Get(task), slot);
        if (record != nullptr) {
            station = StationPoint(leader, mate, *record, leader.m_vxLoc);
        }
    }
    // A slot that the formation table doesn't know costs this mate its order but doesn't end the
    // round.
    if (record == nullptr) {
        return true;
    }
    TACTICS_TRACE("PingFormation",
                  "NPC %d Team %d is at %d,%d,%d and going to %d,%d,%d  "
                  "time %ld \n",
                  mate.m_iID, mate.m_ucTeamID, Trunc(mate.m_vxLoc.x), Trunc(mate.m_vxLoc.y),
                  Trunc(mate.m_vxLoc.z), Trunc(station.x), Trunc(station.y), Trunc(station.z),
                  static_cast<long>(ai.GetGameTime()));
    bool has = false;
    const Vertex3 game = GamePosition(ai, mate.m_iID, has);
    if (has) {
        TACTICS_TRACE("PingFormation", "game thinks NPC %d is at %d,%d,%d \n", mate.m_iID,
                      Trunc(game.x), Trunc(game.y), Trunc(game.z));
    }
    if (IsZeroLocation(game)) {
        TACTICS_TRACE("PingFormation", "NPC %d has ZERO LOCATION \n", mate.m_iID);
    }
    {
        std::lock_guard lock(map);
        mate.m_spSpeed = NPC_SPEED_MOVE;
        mate.m_iPathCost = 0;
    }
    // A mate already in place is pinged instead of moved, and its next node stays as it was.
    if (control.IsAtVertex(mate, station)) {
        control.PingNPC(mate);
        return true;
    }
    SetStance(mate, kStand);
    {
        std::lock_guard lock(map);
        mate.m_vxLastLoc = mate.m_vxLoc;
        // Storing the station here also lets UpdateFormationDest skip the mate as long as the
        // point works out the same.
        mate.m_vxNextNode = station;
    }
    control.SendMoveCommand(mate, station);
    return true;
}

void TacticsAI::ReAssignFormation(NPCPlayer& npc) {
    NPCMap& map = m_pAI->GetNPCMap();
    TACTICS_TRACE("ReAssignFormation", "for team %d squad %d  \n\n", npc.m_ucTeamID,
                  npc.m_ucSquadID);
    // The members are collected first, so the goals change outside the walk over the map. The
    // squad is taken whole, with the NPC itself and whatever goal or task each member has.
    for (NPCPlayer* member : CollectMates(map, npc, MateFilter::SquadWithSelf())) {
        m_pCmdAI->ReAssignGoal(*member);
    }
}

// Leaves destination untouched when there is no objectives task in use or no point to go to, so
// the caller's value stands in those cases.
void TacticsAI::GetFormationLdrDest(NPCPlayer& leader, Vertex3& destination) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    NPCTask* task = leader.m_taskList.Find(leader.m_iGoal, NPC_TASK_OBJECTIVES);
    if (task == nullptr || task->m_iUsed == 0) {
        return;
    }
    // The points of the leader's copy, three slots each; a point reached is zeroed, and when all
    // are, the copy is taken again from the goal's objectives.
    const int used = task->m_iUsed;
    // Only complete triples count: with 7 slots used, k = 0 and k = 1 pass (2 and 5 are below 7),
    // k = 2 fails (8 is not), and the seventh slot is ignored.
    const auto points = [used](int k) { return 3 * k + 2 < used; };
    // The slots are whole numbers, so the location is truncated to compare. A leader at (120.9,
    // 45.2, 8.7) has reached the point 120, 45, 8, while one at x = 121.0 has not.
    const std::array<int32_t, 3> here = {Trunc(leader.m_vxLoc.x), Trunc(leader.m_vxLoc.y),
                                         Trunc(leader.m_vxLoc.z)};
    for (int k = 0; points(k); ++k) {
        if (objectives::HasCorner(*task, k) && objectives::CornerSlots(*task, k) == here) {
            objectives::SetCorner(*task, k, Vertex3(0.0f, 0.0f, 0.0f));
            // One point per call: if the route names the same place twice, the second entry stays
            // to be visited.
            break;
        }
    }
    // Stays true as well when there are no complete points. The copy is then refreshed, but the
    // last loop finds nothing.
    bool allReached = true;
    for (int k = 0; points(k); ++k) {
        allReached = allReached && !objectives::HasCorner(*task, k);
    }
    if (allReached) {
        const NPCTask* global = ai.GetTasks().Find(leader.m_iGoal, NPC_TASK_OBJECTIVES);
        if (global == nullptr) {
            return;
        }
        // Refilling makes the route a circuit: once the last point is reached, the search below
        // starts again from the first.
        objectives::CopySlots(*task, *global, used);
    }
    for (int k = 0; points(k); ++k) {
        if (objectives::HasCorner(*task, k)) {
            destination = objectives::Corner(*task, k);
            const std::array<int32_t, 3> slots = objectives::CornerSlots(*task, k);
            TACTICS_TRACE("GetFormationLdrDest",
                          "NPC Ldr %d objective destination is "
                          "%d,%d,%d \n",
                          leader.m_iID, slots[0], slots[1], slots[2]);
            return;
        }
    }
}

// Tries the station at 5, 4, 3 and then 2 member widths from the base and stops at the first one a
// path reaches. Each try overwrites station, so if none succeeds it holds the last one tried and
// nothing is reported back.
void TacticsAI::FindOnStationVertex(NPCPlayer& member, const Vertex3& base, const Vertex3& offset,
                                    Vertex3& station) {
    ZelAI& ai = *m_pAI;
    // Declared outside the loop so that the base node stays in place for all the tries.
    PlacedNavNode basePlaced(ai, member.m_lRoom);
    Vertex3 basePoint = base;
    NavNode* baseNode = basePlaced.Find(basePoint, member.m_rWidth, member.m_rHeight);
    const float width = static_cast<float>(Trunc(member.m_rWidth));
    for (int k = kStationStep; k >= 2; --k) {
        // With a width of 32.5, truncated to 32, the tries lie at 160, 128, 96 and 64 times the
        // offset. The offset's z is added unscaled.
        const float scale = width * static_cast<float>(k);
        station = base + Vertex3(offset.x * scale, offset.y * scale, offset.z);
        // The station's own node: near, else placed there (on the floor height the game
        // reports), never the room's nearest node.
        PlacedNavNode placed(ai, member.m_lRoom);
        // The lookup works on a copy, so station keeps the height computed above.
        Vertex3 point = station;
        NavNode* node = placed.Find(point, member.m_rWidth, member.m_rHeight,
                                    PlacedNavNode::Floor::kSnap, PlacedNavNode::Fallback::kNone);
        if (node == nullptr || baseNode == nullptr) {
            continue;
        }
        int32_t steps = 0;
        int32_t cost = 0;
        // Only the existence of a path matters; the path itself is dropped at once.
        if (ai.GetAstar(ZelAI::kAISlot).FindPath(&member, baseNode, node, steps, cost)) {
            TACTICS_TRACE("FindOnStationVertex",
                          "Ldr %d vxForm=%f,%f,%f vxStation=%f,%f,%f  "
                          "i=%d \n",
                          member.m_iID, base.x, base.y, base.z, station.x, station.y, station.z, k);
            return;
        }
    }
}

// Control AI's squad and goal queries: walks over the NPC map (under the AI lock) with a filter,
// and the areas of an NPC's goal objective.
#include <array>
#include <mutex>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCOrderMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/SquadFilter.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CharacterState.h"
#include "core/GameObjInfo.h"

using namespace squad_filter;

// Answers questions that Control AI asks before it steers an NPC: who shares its squad and work,
// who needs help, which enemy is nearest, and whether an objective is reached or clear. Most
// queries test map records one by one against life, fitness, morale, squad and goal task, and stop
// at the first record that settles the answer. Queries call each other while already holding the
// map's lock, so that lock must let the same thread take it again. Not all of them are pure reads:
// some refresh a position, clear the engaged state or pass a next room between team mates' tasks.
bool ControlAI::IsMoraleBroken(const NPCPlayer& npc) const {
    std::lock_guard lock(Owner().GetNPCMap());
    return npc.HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_BERSERK_STATE);
}

// Melee is decided by range alone: 1 to 12 inclusive counts, so 12 is melee and 13 is not. A
// weapon with range 0, or no weapon found for the current id, gives false.
bool ControlAI::HasMeleeWeapon(const NPCPlayer& npc) const {
    std::lock_guard lock(Owner().GetNPCMap());
    const NPCWeapon* weapon = npc.m_weaponList.Find(npc.m_iWeapon);
    return weapon != nullptr && weapon->m_iRange >= 1 && weapon->m_iRange <= 12;
}

// A partner must share the fire team as well as the squad and goal task. The NPC excludes itself
// by address, so npc has to be the map's own record; a copy would find its original as a partner.
bool ControlAI::HasSquadPartner(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && r.IsFit() && !IsMoraleBroken(r) && &r != &npc && SameSquad(r, npc) &&
               r.m_ucFireTeamID == npc.m_ucFireTeamID && SameGoalTask(r, npc);
    }) != nullptr;
}

bool ControlAI::IsSquadMoverMoving(const NPCPlayer& npc) const {
    ZelAI& ai = Owner();
    return ai.GetNPCMap().FindIf([&](const NPCPlayer& r) {
        if (!r.IsLive() || !r.IsFit() || IsMoraleBroken(r) || &r == &npc || !SameSquad(r, npc) ||
            r.m_ucFireTeamID != npc.m_ucFireTeamID || !SameGoalTask(r, npc) ||
            !r.HasState(NPC_OVERWATCH_MOVER)) {
            return false;
        }
        // The record's mover state is not proof of movement, so the game's own data is asked. Both
        // a speed other than stopped and a non-zero velocity are required, and a mate without
        // character info or state counts as not moving.
        std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(r.m_iID);
        const CharacterState* state = info ? info->GetCharacterState() : nullptr;
        return state != nullptr && state->GetSpeed() != NPC_SPEED_STOPPED &&
               info->GetVelocity() != Vertex3(0.0f, 0.0f, 0.0f);
    }) != nullptr;
}

// Fires once for each other fit, unbroken squad mate on the same goal task; the fire team is not
// compared. Three such mates give three DoNPCShoot calls, and an NPC with none does not fire.
void ControlAI::OverwatchFire(NPCPlayer& npc) {
    int shots = 0;
    {
        // The scope ends before the shooting starts, so the map is not being iterated while
        // DoNPCShoot runs. The count is fixed here and does not change if a mate drops out between
        // shots.
        NPCMap& map = Owner().GetNPCMap();
        std::lock_guard lock(map);
        if (!npc.HasState(NPC_VISIBLE_STATE) || !npc.HasState(NPC_OVERWATCH_STATE)) {
            return;
        }
        for (const auto& [id, r] : map) {
            if (r->IsLive() && r->IsFit() && !IsMoraleBroken(*r) && r.get() != &npc &&
                SameSquad(*r, npc) && SameGoalTask(*r, npc)) {
                ++shots;
            }
        }
    }
    for (int i = 0; i < shots; ++i) {
        // A null message makes each call choose its target afresh, so the shots need not all go to
        // one enemy, and each can still be refused by the range or chance tests.
        DoNPCShoot(npc, nullptr);
    }
}

// Looks for a broken mate who is still fit. The goal task is not compared, so a mate on other work
// in the same squad counts too.
bool ControlAI::SquadNeedsRally(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && &r != &npc && SameSquad(r, npc) && r.IsFit() && IsMoraleBroken(r);
    }) != nullptr;
}

// Unlike the rally query, this one does not exclude the NPC itself, so its own wounds count.
// Health 98 needs repair and 99 does not; fitness is not asked for.
bool ControlAI::SquadNeedsRepair(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && SameSquad(r, npc) && r.m_ucHealth <= 98;
    }) != nullptr;
}

// Classes other than 1 and 11 return with both outputs untouched, so the caller must initialise
// them. When checked comes back true, need holds a fresh answer.
void ControlAI::CheckRallyNeed(const NPCPlayer& npc, bool& need, bool& checked) const {
    if (npc.m_ucClassID != 1 && npc.m_ucClassID != 11) {
        return;
    }
    std::lock_guard lock(Owner().GetNPCMap());
    checked = true;
    need = SquadNeedsRally(npc);
    // A rally already under way keeps the need alive while its task still names a patient, even
    // when the squad walk no longer finds a broken mate.
    if (!need && npc.m_iTask == NPC_TASK_RALLY) {
        const NPCTask* task = GoalTask(npc, NPC_TASK_RALLY);
        need = task != nullptr && task_args::support::Patient::Get(*task) != 0;
    }
}

// Works as CheckRallyNeed does, for classes 2 and 12: the outputs stay as they were for other
// classes, and a current repair task with a patient holds the need at true.
void ControlAI::CheckRepairNeed(const NPCPlayer& npc, bool& need, bool& checked) const {
    if (npc.m_ucClassID != 2 && npc.m_ucClassID != 12) {
        return;
    }
    std::lock_guard lock(Owner().GetNPCMap());
    checked = true;
    need = SquadNeedsRepair(npc);
    if (!need && npc.m_iTask == NPC_TASK_REPAIR) {
        const NPCTask* task = GoalTask(npc, NPC_TASK_REPAIR);
        need = task != nullptr && task_args::support::Patient::Get(*task) != 0;
    }
}

// Searches for a counterexample and inverts the result, so a squad in which nobody passes the
// filter gives true. The NPC itself is among the records tested.
bool ControlAI::AreSquadTasksMinor(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        if (!r.IsLive() || !r.IsFit() || IsMoraleBroken(r) || !SameSquad(r, npc) ||
            !SameGoalTask(r, npc)) {
            return false;
        }
        // The mate's task type is looked up in this NPC's own list under its own goal, so the
        // priority read is the one this NPC holds. Priority 8 still counts as minor, 9 does not,
        // and a type missing from the list is no objection.
        const NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(r.m_iTask));
        return task != nullptr && task->m_iPriority > 8;
    }) == nullptr;
}

// The first member out of place ends the walk with false. Broken or unfit members are skipped
// instead of holding the squad back, and if no one passes the filter the answer is true.
bool ControlAI::IsSquadAtGoalObjective(NPCPlayer& npc) {
    ZelAI& ai = Owner();
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, record] : map) {
        NPCPlayer& r = *record;
        if (!r.IsLive() || !r.IsFit() || IsMoraleBroken(r) || !SameSquad(r, npc) ||
            !SameGoalTask(r, npc)) {
            continue;
        }
        // Control 0 marks the player's character, whose room and position are refreshed from the
        // game before the test. If no info comes back, the values already in the record are used.
        if (r.m_ucControl == 0) {
            if (std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(r.m_iID)) {
                ai.GetNPCMap().SetRoom(r, info->GetRoomID());
                r.m_vxLoc = info->GetPosition();
            }
        }
        CONTROL_TRACE("IsSquadAtGoalObjective", "testing NPC %d at %f,%f,%f room %d \n", r.m_iID,
                      r.m_vxLoc.x, r.m_vxLoc.y, r.m_vxLoc.z, r.m_lRoom);
        // Throwaway outputs: IsAtGoalObjective fills in a destination and room for its caller, but
        // here just the yes or no matters.
        Vertex3 point;
        int32_t room = 0;
        if (!IsAtGoalObjective(r, point, room)) {
            return false;
        }
    }
    return true;
}

bool ControlAI::AreTargetsActive(const NPCPlayer& npc) const {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    const NPCTask* task = GoalTask(npc, NPC_TASK_TARGETS);
    if (task == nullptr) {
        return false;
    }
    // Slots are filled from the front, as far as this walk is concerned: the first zero ends it. A
    // target is active when the map still finds a record under its target id.
    for (int i = 0; i < task_args::targets::kWalkedSlots; ++i) {
        const int32_t target = task_args::targets::Target(*task, i);
        if (target == 0) {
            break;
        }
        if (map.FindByTargetID(target) != nullptr) {
            CONTROL_TRACE("AreTargetsActive", "NPC %d found target %d/%d still active \n",
                          npc.m_iID, i, target);
            return true;
        }
    }
    return false;
}

bool ControlAI::IsInTargetRoom(const NPCPlayer& npc) const {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    const NPCTask* task = GoalTask(npc, NPC_TASK_TARGETS);
    if (task == nullptr) {
        return false;
    }
    // A zero slot is skipped here, not taken as the end of the list. The first target that the map
    // can find decides the answer, and later ones are not consulted.
    for (int i = 0; i < task->m_iUsed; ++i) {
        const int32_t target = task_args::targets::Target(*task, i);
        if (target == 0) {
            continue;
        }
        if (const NPCPlayer* r = map.FindByTargetID(target)) {
            if (npc.m_lRoom == 4) {
                CONTROL_TRACE("IsInTargetRoom", "NPC %d target %d in room %d \n", npc.m_iID, target,
                              r->m_lRoom);
            }
            return r->m_lRoom == npc.m_lRoom;
        }
    }
    return false;
}

bool ControlAI::IsObjectiveClear(const NPCPlayer& npc) const {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    const NPCTask* task = GoalTask(npc, NPC_TASK_OBJECTIVES);
    if (task == nullptr) {
        return false;
    }
    using namespace task_args::objectives;
    if (Room(*task, 0) != 0) {
        return true;
    }
    const float w = npc.m_rWidth;
    const float h = npc.m_rHeight;
    BBox area;
    // More than two used values mean a box given by two corners; otherwise the first corner is a
    // single point and the box is sized from the NPC. The lift lowers corner 0 and raises corner
    // 1, so corner 0 must be the lower one. With a whole height of 6, a box from z 0 to 10 becomes
    // -6 to 16.
    if (task->m_iUsed > 2) {
        const Vertex3 lift(0.0f, 0.0f, static_cast<float>(Trunc(h)));
        area = BBox(Corner(*task, 0) - lift, Corner(*task, 1) + lift);
    } else {
        area = AroundPoint(Corner(*task, 0), Vertex3(w, w, h));
    }
    const int32_t room = CurrentRoom(*task);
    // One live record of another team inside both the room and the box is enough to fail. Team 0
    // is not exempt here, though GetTarget skips it.
    for (const auto& [id, r] : map) {
        if (r->IsLive() && r->m_ucTeamID != npc.m_ucTeamID && r->m_lRoom == room &&
            area.Contains(r->m_vxLoc)) {
            return false;
        }
    }
    return true;
}

// Besides the answer, this gives the caller a place to go. After a failed area test, point holds
// the destination; once inside, it is kNoPosition. The room-only branch leaves point untouched,
// and with no usable task room is untouched too, so callers should set both beforehand.
bool ControlAI::IsAtGoalObjective(NPCPlayer& npc, Vertex3& point, int32_t& room) {
    ZelAI& ai = Owner();
    std::lock_guard lock(ai.GetNPCMap());
    const float w = npc.m_rWidth;
    const float h = npc.m_rHeight;
    const auto ht = static_cast<float>(Trunc(h));
    BBox area;
    bool pointGiven = false;
    if (const NPCTask* task = GoalTask(npc, NPC_TASK_OBJECTIVES)) {
        using namespace task_args::objectives;
        // A room without a corner is a room-wide objective: being in that room is enough, and no
        // box is built.
        if (Room(*task, 0) != 0 && !HasCorner(*task, 0)) {
            room = CurrentRoom(*task);
            if (npc.m_lRoom == room) {
                CONTROL_TRACE("IsAtGoalObjective", "NPC %d is at objective room %d \n", npc.m_iID,
                              room);
                return true;
            }
            CONTROL_TRACE("IsAtGoalObjective", "NPC %d is in room %d and objective room is %d \n",
                          npc.m_iID, npc.m_lRoom, room);
            return false;
        }
        room = CurrentRoom(*task);
        // Exactly two used values describe a single point, which is itself the destination. Other
        // counts are read as two corners, and the destination is chosen inside the box further
        // down.
        if (task->m_iUsed == 2) {
            point = Corner(*task, 0);
            area = AroundPoint(point, Vertex3(w, w, h));
            pointGiven = true;
        } else {
            const Vertex3 lift(0.0f, 0.0f, ht);
            area = BBox(Corner(*task, 0) - lift, Corner(*task, 1) + lift);
        }
    } else {
        // Without an objectives task, a training goal can supply the area through the NPC's
        // current task. Any other goal type, or a missing goal or task, ends the query with false.
        const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
        const NPCTask* training =
            goal != nullptr && goal->m_ucType == NPC_GOAL_TRAINING
                ? npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask))
                : nullptr;
        if (training == nullptr) {
            CONTROL_TRACE("IsAtGoalObjective", "NPC %d pTaskObj=%d pGoal=%d \n", npc.m_iID, 0,
                          goal != nullptr ? goal->m_iID : 0);
            return false;
        }
        const Vertex3 lift(0.0f, 0.0f, h);
        area = BBox(task_args::training::AreaCorner(*training, 0) - lift,
                    task_args::training::AreaCorner(*training, 1) + lift);
        room = task_args::training::Room::Get(*training);
    }
    if (!pointGiven) {
        // A free node is preferred as the destination, with the middle of the box as the fallback.
        // Lowering and raising by the same lift leaves the middle unchanged: corners at z 0 and 10
        // still give 5.
        Vertex3 free = kNoPosition;
        point = ai.GetFreeNodeInBox(area, room, free) ? free : (area.min + area.max) * 0.5f;
    }
    CONTROL_TRACE("IsAtGoalObjective",
                  "NPC %d objective area is %f,%f,%f to %f,%f,%f in room "
                  "%d \n",
                  npc.m_iID, area.min.x, area.min.y, area.min.z, area.max.x, area.max.y, area.max.z,
                  room);
    // The box holds coordinates alone, so the room has to match before the position is compared.
    // The destination stays set for the caller on this path.
    if (npc.m_lRoom != room) {
        CONTROL_TRACE("IsAtGoalObjective",
                      "NPC %d is in room %d and objective AREA is in room "
                      "%d \n",
                      npc.m_iID, npc.m_lRoom, room);
        return false;
    }
    if (area.Contains(npc.m_vxLoc)) {
        CONTROL_TRACE("IsAtGoalObjective", "NPC %d is within area at %f,%f,%f in room %d \n",
                      npc.m_iID, npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, room);
        point = kNoPosition;
        return true;
    }
    return false;
}

// Returns the id of the nearest visible enemy in the same room, or 0 when there is none.
int32_t ControlAI::GetTarget(NPCPlayer& npc) {
    ZelAI& ai = Owner();
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    const NPCTask* targets = nullptr;
    // On capture and seek-and-destroy goals, the goal's listed targets are left out of the choice,
    // so they are not picked as ordinary enemies. For other goals the list stays null and excludes
    // no one.
    if (const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal)) {
        if (goal->m_ucType == NPC_GOAL_CAPTURE || goal->m_ucType == NPC_GOAL_SEEKDESTROY) {
            targets = GoalTask(npc, NPC_TASK_TARGETS);
        }
    }
    // Matches on the target id, which is a separate field from the NPC id that the function
    // returns.
    auto isGoalTarget = [&](int32_t targetId) {
        if (targets == nullptr) {
            return false;
        }
        for (int i = 0; i < targets->m_iUsed; ++i) {
            if (task_args::targets::Target(*targets, i) == targetId) {
                return true;
            }
        }
        return false;
    };
    // Starts from the whole part of the no-position coordinate, so a candidate must be nearer than
    // that to be accepted.
    int32_t best = Trunc(kNoCoord);
    int32_t answer = 0;
    for (const auto& [id, record] : map) {
        const NPCPlayer& c = *record;
        // The field tests come before CheckVisible, so sight is checked just for records that
        // could be chosen. Team 0 and classes 9 and 19 are passed over even when they stand in the
        // room.
        if (!c.IsLive() || c.HasState(NPC_CAPTURED_STATE | NPC_WAITING_STATE) ||
            c.m_lRoom != npc.m_lRoom || c.m_ucTeamID == npc.m_ucTeamID || c.m_ucTeamID == 0 ||
            isGoalTarget(c.m_iTargetID) || c.m_ucClassID == 9 || c.m_ucClassID == 19) {
            continue;
        }
        if (ai.CheckVisible(npc.m_iID, c.m_iID, c.m_vxLoc, c.m_lRoom, 1)) {
            const int32_t d = Trunc(c.m_vxLoc.Distance(npc.m_vxLoc));
            // Distances are compared as whole numbers with a strict less-than. Enemies at 7.9 and
            // 7.2 both count as 7, so the one met first in map order is kept.
            if (d < best) {
                best = d;
                answer = c.m_iID;
            }
        } else {
            CONTROL_TRACE("GetTarget", "NPC %d at %f,%f,%f cannot see %d at %f,%f,%f \n", npc.m_iID,
                          npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, c.m_iID, c.m_vxLoc.x,
                          c.m_vxLoc.y, c.m_vxLoc.z);
        }
    }
    return answer;
}

// Finds the second fit escort of this NPC in its room, in map order, so one escort stays and the
// other can be spared. With one escort or none the result is null.
NPCPlayer* ControlAI::GetExtraEscort(const NPCPlayer& npc) const {
    int found = 0;
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        if (!r.IsLive() || !r.IsFit() || IsMoraleBroken(r) || r.m_ucTeamID != npc.m_ucTeamID ||
            r.m_lRoom != npc.m_lRoom || r.m_iTask != NPC_TASK_ESCORT) {
            return false;
        }
        const NPCTask* escort = GoalTask(r, NPC_TASK_ESCORT);
        // The counter rises after the other conditions hold, because of the short-circuit. The
        // first match makes it 1 and the walk goes on; the second makes it 2 and ends the walk.
        return escort != nullptr && task_args::escort::Escorted::Get(*escort) == npc.m_iID &&
               ++found == 2;
    });
}

// True when the NPC has at least one escort and none of them is in its room. Having no escort
// gives false, so an unescorted NPC does not wait.
bool ControlAI::IsWaitingOnEscort(const NPCPlayer& npc) const {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    bool anyEscort = false;
    for (const auto& [id, r] : map) {
        if (!r->IsLive() || !r->IsFit() || IsMoraleBroken(*r) || r->m_ucTeamID != npc.m_ucTeamID ||
            r->m_iTask != NPC_TASK_ESCORT) {
            continue;
        }
        const NPCTask* escort = GoalTask(*r, NPC_TASK_ESCORT);
        if (escort == nullptr || task_args::escort::Escorted::Get(*escort) != npc.m_iID) {
            continue;
        }
        CONTROL_TRACE("IsWaitingOnEscort", "NPC %d is escorting %d and escort is in room %d \n",
                      r->m_iID, npc.m_iID, r->m_lRoom);
        // One escort in the room settles it, whatever was noted about escorts elsewhere.
        if (r->m_lRoom == npc.m_lRoom) {
            return false;
        }
        anyEscort = true;
    }
    return anyEscort;
}

bool ControlAI::AreOpforsKnown(NPCPlayer& npc) {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, r] : map) {
        if (r->IsLive() && r->m_ucTeamID != npc.m_ucTeamID && !r->HasState(NPC_CAPTURED_STATE) &&
            r->HasState(NPC_SEEN_STATE)) {
            return true;
        }
    }
    // Finding no seen, uncaptured enemy also ends the engagement: the engaged bit is cleared and
    // the other state bits are kept. This write is why the NPC is not const.
    npc.m_dwState &= ~static_cast<uint32_t>(NPC_ENGAGED_STATE);
    return false;
}

// Being at a vertex means being inside a box sized from the NPC's own width and height, so larger
// NPCs arrive sooner. The room is not compared.
bool ControlAI::IsAtVertex(const NPCPlayer& npc, const Vertex3& point) const {
    std::lock_guard lock(Owner().GetNPCMap());
    return AroundPoint(point, Vertex3(npc.m_rWidth, npc.m_rWidth, npc.m_rHeight))
        .Contains(npc.m_vxLoc);
}

// Writes the room into the current goal task of each fit squad member on the same goal task. The
// walk does not exclude the NPC itself, and broken members are included.
void ControlAI::SetTeamNextRoom(const NPCPlayer& npc, int32_t room) {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, r] : map) {
        if (!r->IsLive() || !r->IsFit() || !SameSquad(*r, npc) || !SameGoalTask(*r, npc)) {
            continue;
        }
        if (NPCTask* task = GoalTask(*r, r->m_iTask)) {
            task_args::team_room::NextRoom::Set(*task, room);
        }
        CONTROL_TRACE("SetTeamNextRoom", "NPC %d team next room %d \n", r->m_iID, room);
    }
}

// Settles the team's next room in order: the NPC's own pending room, then one held by a capture
// mate, then none. room is written just when the result is true.
bool ControlAI::GetTeamNextRoom(NPCPlayer& npc, NPCTask& task, int32_t& room) {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    const auto kind = static_cast<int>(task.m_uType);
    auto isCaptureMate = [&](const NPCPlayer& r) {
        return r.IsLive() && r.IsFit() && &r != &npc && SameSquad(r, npc) &&
               r.m_iGoal == npc.m_iGoal && r.m_iTask == NPC_TASK_CAPTURE;
    };
    using namespace task_args::team_room;
    // Arrival clears the order and falls through to the search among mates. With next room 7, an
    // NPC in room 7 resets it to 0, while one in room 5 reports 7 and passes it on to its unbroken
    // mates.
    if (NextRoom::Get(task) == npc.m_lRoom) {
        NextRoom::Set(task, 0);
    } else if (NextRoom::Get(task) != 0) {
        room = NextRoom::Get(task);
        CONTROL_TRACE("GetTeamNextRoom", "NPC %d team next room %d \n", npc.m_iID, room);
        for (const auto& [id, r] : map) {
            if (!isCaptureMate(*r) || IsMoraleBroken(*r)) {
                continue;
            }
            if (NPCTask* mate = GoalTask(*r, kind)) {
                NextRoom::Set(*mate, room);
                CONTROL_TRACE("GetTeamNextRoom", "set NPC %d next room to %d \n", r->m_iID, room);
            }
        }
        return true;
    }
    bool mateInLastRoom = false;
    for (const auto& [id, r] : map) {
        if (!isCaptureMate(*r)) {
            continue;
        }
        // Notes a mate still in the room this NPC came from, for use if no order turns up.
        if (r->m_lRoom != npc.m_lRoom && r->m_lRoom == npc.m_lLastRoom) {
            mateInLastRoom = true;
        }
        const NPCTask* mate = GoalTask(*r, kind);
        // A mate's order for the room the NPC is already in is ignored; adopting it would send the
        // NPC nowhere.
        if (mate != nullptr && NextRoom::Get(*mate) != 0 && NextRoom::Get(*mate) != npc.m_lRoom) {
            NextRoom::Set(task, NextRoom::Get(*mate));
            room = NextRoom::Get(*mate);
            CONTROL_TRACE("GetTeamNextRoom", "NPC %d team next room set to %d \n", npc.m_iID, room);
            return true;
        }
    }
    CONTROL_TRACE("GetTeamNextRoom", "NPC %d NO next room for team assigned \n", npc.m_iID);
    // With no order found and a mate left behind, the current room becomes the team's next room so
    // that the mate can catch up. The result is still false, since this NPC has nowhere new to go.
    if (mateInLastRoom) {
        SetTeamNextRoom(npc, npc.m_lRoom);
    }
    return false;
}

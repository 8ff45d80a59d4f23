// The goal manager. Every walk over the NPC map and every registry access holds the AI lock (it is
// re-entrant, so callers that hold it already may call in).
#include "ai/command/NPCGoalMgr.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "ai/command/CommandTrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NameTable.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"

namespace {

// Kinds of mission records handled here; loops over the records skip the other kinds. Word 19 ties
// a record to its goal: CreateGoals overwrites it with the id of the goal it made, and the later
// mission set-up steps find the goal through that word, so they depend on CreateGoals having run
// first.
constexpr uint8_t kObjectiveRecord = 4;
constexpr uint8_t kRouteRecord = 7;
constexpr uint8_t kTrainingTaskRecord = 8;
// Slot 0 holds the number of heights and slots 1 to 50 the heights themselves, which is how
// AdjustCorner reads the buffer.
constexpr size_t kHeightBufferSize = 51;

}  // namespace

// ---- Mission set-up ----

void NPCGoalMgr::CreateGoals() {
    ZelAI& ai = *m_pAI;
    // Three passes over the records, and their order matters: the first makes the goals and stores
    // their ids, the second points each route at its objective's goal, and the third copies the
    // route's waypoints into that goal's patrol task. A route read before its objective has a goal
    // would find no task to fill.
    std::lock_guard lock(ai.GetNPCMap());
    MissionDataList& records = ai.GetMissionData();
    for (const auto& record : records) {
        if (record->m_ucKind != kObjectiveRecord) {
            continue;
        }
        const int type = record->GetWord(0);
        const int32_t id = ai.GetGoals().CreateGoal(record->m_ucTeamID, type, record->GetWord(19),
                                                    record->GetWord(17));
        // An id of 0 means no goal was made; the record then keeps its old word 19 and gets no
        // tasks.
        if (id == 0) {
            continue;
        }
        GOAL_MGR_TRACE("CreateGoals", "New Goal %d type %s for side %d ", id,
                       NameOr(ai.GoalNames().GetName(type)), record->m_ucTeamID);
        // From here on word 19 is the goal id. The value it held before was already passed to
        // CreateGoal above and can't be read from the record again.
        record->SetWord(19, id);
        // The range tests rely on the enumerators from DEFEND to ENTERAREA and from ATTACKROOMS to
        // ENTERROOMS being contiguous. A goal type added inside a range reaches CreateGoalTasks
        // and needs a case there, while one added outside gets no tasks here.
        if (type == MISSION_STARTAREA) {
            CreateMissionStartAreaTask(id, *record);
        } else if ((type >= NPC_GOAL_DEFEND && type <= NPC_GOAL_ENTERAREA) ||
                   (type >= NPC_GOAL_ATTACKROOMS && type <= NPC_GOAL_ENTERROOMS)) {
            CreateGoalTasks(id, *record);
        } else if (type == NPC_GOAL_BETRAYAL) {
            ai.GetTasks().AddBetrayalTasks(id, *record);
        }
    }
    for (const auto& record : records) {
        if (record->m_ucKind == kRouteRecord) {
            // A route names its objective in the low byte of word 19. The objective's own word 19
            // is a goal id by now, so copying it turns the route's reference into a goal id too.
            if (const MissionData* objective = records.Find(record->GetWord(19) & 0xff)) {
                record->SetWord(19, objective->GetWord(19));
            }
        }
    }
    for (const auto& record : records) {
        if (record->m_ucKind != kRouteRecord) {
            continue;
        }
        // A route whose goal has no patrol task is ignored.
        NPCTask* patrol = ai.GetTasks().Find(record->GetWord(19), NPC_TASK_PATROL);
        if (patrol == nullptr) {
            continue;
        }
        // Waypoints replace whatever the task held, and m_iUsed counts numbers, not points. The
        // route's words 1 to 18 give up to six points of three words each, and the first point
        // that is all zero ends the list. With words 1 to 3 at 100, 200, 0 and words 4 to 6 all
        // zero, one point is stored and m_iUsed ends at 3. A waypoint at the exact origin
        // therefore can't be expressed.
        patrol->m_iUsed = 0;
        for (int first = 1; first <= 16; first += 3) {
            if (record->GetWord(first) == 0 && record->GetWord(first + 1) == 0 &&
                record->GetWord(first + 2) == 0) {
                break;
            }
            for (int k = 0; k < 3; ++k) {
                task_args::patrol::SetWaypointSlot(*patrol, patrol->m_iUsed + k,
                                                   record->GetWord(first + k));
            }
            patrol->m_iUsed += 3;
        }
    }
}

// Picks the task builder by the type stored in the goal, not by word 0 of the record. The variants
// that work on rooms share the builder of their plain counterpart, and an unknown goal or a type
// without a case leaves the goal without tasks.
void NPCGoalMgr::CreateGoalTasks(int32_t goalId, const MissionData& record) {
    ZelAI& ai = *m_pAI;
    const NPCGoal* goal = ai.GetGoals().Find(goalId);
    if (goal == nullptr) {
        return;
    }
    TaskList& tasks = ai.GetTasks();
    switch (goal->m_ucType) {
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            tasks.AddDefendGoal(goalId, record);
            break;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            tasks.AddAttackGoal(goalId, record);
            break;
        case NPC_GOAL_SEEKDESTROY:
            tasks.AddSeekGoal(goalId, record);
            break;
        case NPC_GOAL_INFILTRATE:
            tasks.AddInfiltrateGoal(goalId, record);
            break;
        case NPC_GOAL_ESCORT:
            tasks.AddEscortGoal(goalId, record);
            break;
        case NPC_GOAL_DELAY:
            tasks.AddDelayGoal(goalId, record);
            break;
        case NPC_GOAL_CAPTURE:
            tasks.AddCaptureGoal(goalId, record);
            break;
        case NPC_GOAL_GETITEM:
            tasks.AddGetItemGoal(goalId, record);
            break;
        case NPC_GOAL_DESTROY:
            tasks.AddDestroyGoal(goalId, record);
            break;
        case NPC_GOAL_ESCAPE:
            tasks.AddEscapeGoal(goalId, record);
            break;
        case NPC_GOAL_SELFPRESERVE:
            tasks.AddSelfPreserveGoal(goalId, record);
            break;
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ENTERROOMS:
            tasks.AddEnterAreaGoal(goalId, record);
            break;
        case NPC_GOAL_BETRAYAL:
            tasks.AddBetrayalTasks(goalId, record);
            break;
        default:
            break;
    }
}

void NPCGoalMgr::CreateMissionStartAreaTask(int32_t goalId, const MissionData& record) {
    m_pAI->GetTasks().AddStartAreaTask(goalId, record);
    GOAL_MGR_TRACE("CreateMissionStartAreaTask",
                   "goal %d from %d,%d,%d to %d,%d,%d room %d "
                   "linked to %d ",
                   goalId, record.GetWord(1), record.GetWord(2), record.GetWord(3),
                   record.GetWord(4), record.GetWord(5), record.GetWord(6), record.GetWord(18),
                   record.GetWord(16));
}

// Deals the NPCs out to the objectives one squad at a time, in rounds, until no call reports NPCs
// left over. With two objectives and squads 1, 2 and 3 in map order, the first round gives squad 1
// to the first objective and squad 2 to the second, and the next round gives squad 3 to the first.
// It ends because a call that reports leftovers has also assigned at least one NPC.
void NPCGoalMgr::AssignAllNPCsGoals() {
    std::lock_guard lock(m_pAI->GetNPCMap());
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& record : m_pAI->GetMissionData()) {
            const int type = record->GetWord(0);
            // Only objectives that link to no other one receive NPCs here. Linked objectives get
            // theirs from LinkGoals, which moves NPCs down the chain.
            if (record->m_ucKind == kObjectiveRecord && record->GetWord(16) == 0 &&
                type != MISSION_STARTAREA && type != NPC_GOAL_ENTERAREA &&
                type != NPC_GOAL_ENTERROOMS) {
                // The call stands on the left of the || so that it still runs after an earlier
                // objective has set changed; the other way round, short-circuiting would skip it.
                changed = AssignNPCsGoal(*record) || changed;
            }
        }
    }
}

// Gives the objective's goal to one squad of its team and answers whether unassigned NPCs of that
// team remain. The squad is that of the first squad member met in the map. NPCs without a squad
// join only if they come before that member: with squad numbers 0, 0, 2, 0, 3 in map order, the
// first three are taken and the last two wait for a later call.
bool NPCGoalMgr::AssignNPCsGoal(const MissionData& objective) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    const NPCGoal* goal = ai.GetGoals().Find(objective.GetWord(19));
    if (goal == nullptr) {
        return false;
    }
    int squad = 0;
    bool left = false;
    for (const auto& [id, npc] : map) {
        if (npc->m_ucTeamID != objective.m_ucTeamID || npc->m_iGoal != 0) {
            continue;
        }
        if (squad == 0 && npc->m_ucSquadID != 0) {
            squad = npc->m_ucSquadID;
        } else if (npc->m_ucSquadID != squad && npc->m_ucSquadID != 0) {
            left = true;
            continue;
        } else if (squad != 0 && npc->m_ucSquadID == 0) {
            left = true;
            continue;
        }
        npc->m_iGoal = goal->m_iID;
        npc->m_iTask = goal->m_iDefaultTask;
        GOAL_MGR_TRACE("AssignNPCsGoal", "NPC %d Team %d assigned goal %d task %d  ", id,
                       npc->m_ucTeamID, goal->m_iID, goal->m_iDefaultTask);
    }
    return left;
}

// Sets all the links first and only then moves the NPCs, since GetLeafGoal follows those links. It
// has to run after AssignAllNPCsGoals, because an NPC without a goal has no leaf and is passed
// over.
void NPCGoalMgr::LinkGoals() {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& record : ai.GetMissionData()) {
        // Start areas with a word 16 are linked here as well, which is why GetSubGoal has to leave
        // them out.
        if (record->m_ucKind == kObjectiveRecord && record->GetWord(16) != 0) {
            LinkObjectiveGoal(*record);
        }
    }
    for (const auto& [id, npc] : map) {
        // The leaf is looked up anew for each NPC, so where a goal has several sub-goals, NPCs
        // that shared it can end up on different ones.
        const int32_t leaf = GetLeafGoal(npc->m_iGoal);
        if (leaf != 0) {
            npc->m_iGoal = leaf;
            npc->m_iTask = GetDefaultTask(leaf);
            GOAL_MGR_TRACE("LinkGoals", "NPC %d is now assigned goal %d task %d ", id, leaf,
                           npc->m_iTask);
        }
    }
}

// Word 16 names, in its low byte, the objective to carry on with after this one. The link runs
// from the earlier goal to the later: if goal 5 links to goal 9, then 5 is a sub-goal of 9, and an
// NPC given 9 starts on 5. Nothing changes when either side is not found.
void NPCGoalMgr::LinkObjectiveGoal(const MissionData& objective) {
    ZelAI& ai = *m_pAI;
    const MissionData* linked = nullptr;
    for (const auto& record : ai.GetMissionData()) {
        if (record->m_ucKind == kObjectiveRecord &&
            record->m_ucObjectiveID == (objective.GetWord(16) & 0xff)) {
            linked = record.get();
            break;
        }
    }
    NPCGoal* goal = ai.GetGoals().Find(objective.GetWord(19));
    if (linked == nullptr || goal == nullptr) {
        return;
    }
    goal->m_iLinkedGoal = linked->GetWord(19);
    GOAL_MGR_TRACE("LinkObjectiveGoal", "for goal %d  is linked to execute %d  on completion ",
                   goal->m_iID, goal->m_iLinkedGoal);
}

// Finds the goals that link to goalId, with index serving as both input and output. An index of 0
// returns the first sub-goal and sets index to their number; a higher index returns the sub-goal
// at that place, counted from 0. With sub-goals 11, 12 and 13, index 0 gives 11 and becomes 3,
// index 2 gives 13 and stays 2, and index 3 gives 0 and becomes 0. Callers must reset index before
// each count.
int32_t NPCGoalMgr::GetSubGoal(int32_t goalId, int& index) const {
    const GoalList& goals = m_pAI->GetGoals();
    if (goals.Find(goalId) == nullptr) {
        index = 0;
        return 0;
    }
    int count = 0;
    int32_t first = 0;
    int32_t numbered = 0;
    for (const auto& [id, goal] : goals) {
        if (goal->m_ucType == MISSION_STARTAREA || id == goalId || goal->m_iLinkedGoal != goalId) {
            continue;
        }
        if (count == 0) {
            first = id;
        }
        if (count == index) {
            numbered = id;
        }
        ++count;
    }
    if (count == 0) {
        index = 0;
        return 0;
    }
    if (index == 0) {
        index = count;
        return first;
    }
    if (numbered == 0) {
        index = 0;
    }
    return numbered;
}

// Walks from a goal to one that has to be done first, choosing at random wherever several
// sub-goals lead on. A goal without sub-goals is its own leaf, and an unknown goal gives 0.
int32_t NPCGoalMgr::GetLeafGoal(int32_t goalId) {
    if (m_pAI->GetGoals().Find(goalId) == nullptr) {
        return 0;
    }
    int32_t current = goalId;
    for (int step = 0; step < kChainSteps; ++step) {
        int count = 0;
        int32_t next = GetSubGoal(current, count);
        if (count > 1) {
            // One of the count sub-goals, numbered 0 to count - 1.
            int index = m_pAI->Random(count - 1);
            next = GetSubGoal(current, index);
        }
        // Coming back to the starting goal ends the walk at once; a loop further down that misses
        // the start is cut off by kChainSteps.
        if (next == 0 || next == goalId) {
            break;
        }
        current = next;
    }
    return current;
}

int32_t NPCGoalMgr::GetDefaultTask(int32_t goalId) const {
    const NPCGoal* goal = m_pAI->GetGoals().Find(goalId);
    return goal != nullptr ? goal->m_iDefaultTask : 0;
}

// Must follow LinkGoals: placement matches NPCs by their current goal, which LinkGoals may still
// change. Start areas are skipped here because they are looked up from the objective they serve.
void NPCGoalMgr::AssignAllStartAreas() {
    std::lock_guard lock(m_pAI->GetNPCMap());
    for (const auto& record : m_pAI->GetMissionData()) {
        if (record->m_ucKind == kObjectiveRecord && record->GetWord(0) != MISSION_STARTAREA) {
            AssignStartAreas(*record);
        }
    }
}

// Tries the corner by placing a navigation node there. If that works, the trial node is removed
// again and the corner is accepted; otherwise the corner takes the reported height nearest to its
// own z.
bool NPCGoalMgr::AdjustCorner(Vertex3& corner, int32_t room) {
    if (corner.x == kNoCoord) {
        return false;
    }
    ZelAI& ai = *m_pAI;
    std::array<float, kHeightBufferSize> heights{};
    NavNodeIter position = ai.NavNodeEnd(room);
    if (ai.PlaceNavNode(room, position, corner, false, heights.data()) != nullptr) {
        ai.DeleteNavNodes(room, position);
        return true;
    }
    // The count is clamped so that the loop can't read past the buffer, whatever number slot 0
    // reports.
    const int count =
        std::min(static_cast<int>(heights[0]), static_cast<int>(kHeightBufferSize) - 1);
    // With corner.z at 40 and heights 0 and 48, the distances are 40 and 8, so z becomes 48. On a
    // tie the earlier height wins, and without heights the corner stays as it is and is still
    // accepted.
    float best = 0.0f;
    bool found = false;
    for (int i = 1; i <= count; ++i) {
        const float distance = std::fabs(heights[static_cast<size_t>(i)] - corner.z);
        if (!found || distance < best) {
            best = distance;
            corner.z = heights[static_cast<size_t>(i)];
            found = true;
        }
    }
    return true;
}

namespace {

// A start area of the objective's team for the objective.
bool IsStartAreaOf(const MissionData& record, const MissionData& objective) {
    // A start area names the objective it serves in word 16, the word that links other objectives
    // to their successor. The team is compared as well, so an equal objective number on another
    // side does not match.
    return record.m_ucKind == kObjectiveRecord && record.GetWord(0) == MISSION_STARTAREA &&
           record.m_ucTeamID == objective.m_ucTeamID &&
           record.GetWord(16) == objective.m_ucObjectiveID;
}

// One of the objective's start areas, picked at random; null when it has none.
MissionData* PickStartArea(ZelAI& ai, const MissionData& objective, int32_t goalId) {
    // Counts the matches first and then walks the records again to the chosen one, so both loops
    // must use the same test.
    int count = 0;
    for (const auto& record : ai.GetMissionData()) {
        count += IsStartAreaOf(*record, objective) ? 1 : 0;
    }
    GOAL_MGR_TRACE("AssignStartAreas", "counted %d start areas for goal %d ", count, goalId);
    // One of the count start areas, numbered 0 to count - 1.
    int index = count > 1 ? ai.Random(count - 1) : 0;
    GOAL_MGR_TRACE("AssignStartAreas", "picked random start area %d for goal %d ", index, goalId);
    for (const auto& record : ai.GetMissionData()) {
        // The index is lowered only for matching records, because && skips the decrement for the
        // others. With three areas and index 1, the first match lowers it to 0 and the second is
        // returned.
        if (IsStartAreaOf(*record, objective) && index-- == 0) {
            return record.get();
        }
    }
    return nullptr;
}

// The goal's NPCs of the team not placed yet stand in a grid from corner a toward b, ten units
// apart, in the room. The caller holds the map's lock.
void PlaceInStartArea(NPCMap& map, const MissionData& objective, int32_t goalId, const Vertex3& a,
                      const Vertex3& b, int32_t room) {
    // The box is widened by one unit up and down, so a cursor at the height of corner a isn't
    // rejected for lying right on the box's z limit.
    BBox box(a, b);
    box.min.z -= 1.0f;
    box.max.z += 1.0f;
    // The step is ten units along the diagonal, split over x and y. Corners 30 apart in x and 40
    // in y give a step of 6 in x and 8 in y. Equal corners have no direction to normalize, so the
    // step is zero and the NPCs share corner a.
    const Vertex3 step = a == b ? Vertex3(0.0f, 0.0f, 0.0f) : (b - a).Normalize() * 10.0f;
    Vertex3 cursor = a;
    for (const auto& [id, npc] : map) {
        // A location at the exact origin marks an NPC as not placed yet; one that already has a
        // position keeps it.
        if (npc->m_ucTeamID != objective.m_ucTeamID || npc->m_iGoal != goalId ||
            !(npc->m_vxLoc == Vertex3(0.0f, 0.0f, 0.0f))) {
            continue;
        }
        npc->m_vxLoc = cursor;
        map.SetRoom(*npc, room);
        npc->m_lLastRoom = room;
        GOAL_MGR_TRACE("AssignStartAreas", "NPC %d with goal %d placed at %f,%f,%f in room %d ", id,
                       goalId, static_cast<double>(cursor.x), static_cast<double>(cursor.y),
                       static_cast<double>(cursor.z), room);
        cursor.x += step.x;
        // Leaving the box ends a row: x returns to the first corner and y moves on. The height
        // stays that of corner a throughout.
        if (!box.Contains(cursor)) {
            cursor.x = a.x;
            cursor.y += step.y;
        }
    }
}

}  // namespace

// Places the objective's NPCs by the most specific information at hand: the room in the goal's own
// task when it has no corners, else one of the objective's start areas, by room or by corners.
// Without a goal or a start area, the NPCs stay where they are.
void NPCGoalMgr::AssignStartAreas(MissionData& objective) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    const int32_t goalId = objective.GetWord(19);
    if (ai.GetGoals().Find(goalId) == nullptr) {
        return;
    }
    const NPCTask* place = ai.GetTasks().Find(goalId, NPC_TASK_OBJECTIVES);
    if (place != nullptr) {
        using namespace task_args::objectives;
        // Both corners empty and a room set means the objective gives a room only, so NPCs go to
        // navigation nodes of that room and no start area is picked.
        const bool cornersZero = !HasCorner(*place, 0) && !HasCorner(*place, 1);
        if ((place->m_iUsed == 0 && CurrentRoom(*place) != 0) ||
            (place->m_iUsed != 3 && cornersZero && CurrentRoom(*place) != 0)) {
            AssignRoomStartArea(objective);
            return;
        }
    }
    GOAL_MGR_TRACE("AssignStartAreas", "for goal %d from %d,%d,%d to %d,%d,%d ", goalId,
                   objective.GetWord(1), objective.GetWord(2), objective.GetWord(3),
                   objective.GetWord(4), objective.GetWord(5), objective.GetWord(6));
    MissionData* area = PickStartArea(ai, objective, goalId);
    if (area == nullptr) {
        return;
    }
    Vertex3 a(static_cast<float>(area->GetWord(1)), static_cast<float>(area->GetWord(2)),
              static_cast<float>(area->GetWord(3)));
    Vertex3 b(static_cast<float>(area->GetWord(4)), static_cast<float>(area->GetWord(5)),
              static_cast<float>(area->GetWord(6)));
    const int32_t room = area->GetWord(18);
    if (a == b && room != 0 && a == Vertex3(0.0f, 0.0f, 0.0f)) {
        // AssignRoomStartArea selects NPCs by word 19 of the record it gets. The area's word 19
        // must therefore be switched to the objective's goal first, or the NPCs holding that goal
        // would not match.
        area->SetWord(19, goalId);
        AssignRoomStartArea(*area);
        return;
    }
    GOAL_MGR_TRACE("AssignStartAreas", "start area from %f,%f,%f to %f,%f,%f in room %d ",
                   static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z),
                   static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(b.z),
                   room);
    // Both corners are adjusted before the grid is built, as the step and the box derive from
    // them. A corner without coordinates cancels the placement.
    if (!AdjustCorner(a, room) || !AdjustCorner(b, room)) {
        return;
    }
    GOAL_MGR_TRACE("AssignStartAreas",
                   "start area adjusted to nodes %f,%f,%f to %f,%f,%f in "
                   "room %d ",
                   static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z),
                   static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(b.z),
                   room);
    PlaceInStartArea(map, objective, goalId, a, b, room);
}

// Takes either an objective or a start area; only its team, word 18 for the room and word 19 for
// the goal are used. NPCs are placed one after another, and each position is stored before the
// next search, so the occupancy check can take it into account.
void NPCGoalMgr::AssignRoomStartArea(const MissionData& record) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, npc] : map) {
        if (npc->m_ucTeamID != record.m_ucTeamID || npc->m_iGoal != record.GetWord(19) ||
            !(npc->m_vxLoc == Vertex3(0.0f, 0.0f, 0.0f))) {
            continue;
        }
        FindFreeStartNode(*npc, record.GetWord(18));
        GOAL_MGR_TRACE("AssignRoomStartArea", "NPC %d with goal %d placed at %f,%f,%f  in room %d ",
                       id, npc->m_iGoal, static_cast<double>(npc->m_vxLoc.x),
                       static_cast<double>(npc->m_vxLoc.y), static_cast<double>(npc->m_vxLoc.z),
                       record.GetWord(18));
    }
}

// Takes the first node of the room that is unoccupied and from which a way out exists. On failure
// the NPC is left untouched. The map lock is taken before the navigation guard.
bool NPCGoalMgr::FindFreeStartNode(NPCPlayer& npc, int32_t room) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    ZelAI::NavGuard nav(ai);
    for (NavNodeIter it = ai.NavNodeBegin(room); it != ai.NavNodeEnd(room); ++it) {
        NavNode* node = *it;
        if (ai.GetNPCMap().IsOccupied(node->GetPosition(), room, npc.m_iID)) {
            continue;
        }
        if (CanReachNode(node, npc, room)) {
            npc.m_vxLoc = node->GetPosition();
            ai.GetNPCMap().SetRoom(npc, room);
            npc.m_lLastRoom = room;
            return true;
        }
    }
    return false;
}

// Looks for a path from the node to at least one portal node of the room, which keeps NPCs off
// spots cut off from its exits. Only the existence of a path counts, so the path itself is
// dropped. A room without portal nodes has no acceptable node.
bool NPCGoalMgr::CanReachNode(NavNode* node, NPCPlayer& npc, int32_t room) {
    ZelAI& ai = *m_pAI;
    for (NavNodeIter it = ai.NavPortalNodeBegin(room); it != ai.NavPortalNodeEnd(room); ++it) {
        int32_t steps = 0;
        int32_t cost = 0;
        std::unique_ptr<Vertex3[]> path =
            ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, node, *it, steps, cost);
        if (path) {
            return true;
        }
    }
    return false;
}

// Ranks the side's goals that have no priority below those that have one, in steps of 100. With
// 500 and 300 given, two goals without one get 200 and 100; with none given, they get 9900 and
// 9800. Linked goals keep 0 on purpose: ReassignAvailable takes their priority from the goals they
// lead to.
void NPCGoalMgr::AssignDefaultPriorities(int side) {
    std::lock_guard lock(m_pAI->GetNPCMap());
    GoalList& goals = m_pAI->GetGoals();
    int32_t floor = 10000;
    for (const auto& [id, goal] : goals) {
        if (goal->m_ucSide == side && goal->m_ucType != MISSION_STARTAREA &&
            goal->m_iPriority != 0 && goal->m_iPriority < floor) {
            floor = goal->m_iPriority;
        }
    }
    for (;;) {
        floor -= 100;
        NPCGoal* pick = nullptr;
        for (const auto& [id, goal] : goals) {
            // A priority of 0 means unset, so a goal that lands on exactly 0 is picked again in
            // the next round and ends at -100. Goals with ids of 32767 and above get no default.
            if (goal->m_ucSide == side && goal->m_iPriority == 0 && goal->m_iLinkedGoal == 0 &&
                goal->m_ucType != MISSION_STARTAREA && id < 32767) {
                pick = goal.get();
                break;
            }
        }
        if (pick == nullptr) {
            return;
        }
        pick->m_iPriority = floor;
    }
}

// ---- Training ----

void NPCGoalMgr::CreateTrainingGoal(const MissionData& record) {
    // Unlike CreateGoals, this leaves the record as it is and passes word 19 on unchanged.
    std::lock_guard lock(m_pAI->GetNPCMap());
    m_pAI->GetGoals().CreateLinkedGoal(record.m_ucTeamID, record.GetWord(19), record.GetWord(0),
                                       record.GetWord(16));
}

void NPCGoalMgr::CreateTasks(int32_t goalId) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& record : ai.GetMissionData()) {
        // Training task records name their goal directly in word 19, so the caller's goalId has to
        // be the same number.
        if (record->m_ucKind == kTrainingTaskRecord && record->GetWord(19) == goalId) {
            GOAL_MGR_TRACE("CreateTasks", "Goal %d Task %s for side %d ", goalId,
                           NameOr(ai.TaskNames().GetName(record->GetWord(0))), record->m_ucTeamID);
            ai.GetTasks().AddTrainingTask(*record);
        }
    }
}

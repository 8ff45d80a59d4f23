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
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"

namespace {

constexpr uint8_t kObjectiveRecord = 4;
constexpr uint8_t kRouteRecord = 7;
constexpr uint8_t kTrainingTaskRecord = 8;
constexpr size_t kHeightBufferSize = 51;

bool IsCivilian(const NPCPlayer& npc) {
    return npc.m_ucClassID == 9 || npc.m_ucClassID == 19;
}

const char* NameOr(const std::string* name) {
    return name != nullptr ? name->c_str() : "";
}

}  // namespace

// ---- Mission set-up ----

void NPCGoalMgr::CreateGoals() {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    MissionDataList& records = ai.GetMissionData();
    for (const auto& record : records) {
        if (record->m_ucKind != kObjectiveRecord) {
            continue;
        }
        const int type = record->GetWord(0);
        const int32_t id = ai.GetGoals().CreateGoal(record->m_ucTeamID, type, record->GetWord(19),
                                                    record->GetWord(17));
        if (id == 0) {
            continue;
        }
        GOAL_MGR_TRACE("CreateGoals", "New Goal %d type %s for side %d ", id,
                       NameOr(ai.GoalNames().GetName(type)), record->m_ucTeamID);
        record->SetWord(19, id);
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
            if (const MissionData* objective = records.Find(record->GetWord(19) & 0xff)) {
                record->SetWord(19, objective->GetWord(19));
            }
        }
    }
    for (const auto& record : records) {
        if (record->m_ucKind != kRouteRecord) {
            continue;
        }
        NPCTask* patrol = ai.GetTasks().Find(record->GetWord(19), NPC_TASK_PATROL);
        if (patrol == nullptr) {
            continue;
        }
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

void NPCGoalMgr::AssignAllNPCsGoals() {
    std::lock_guard lock(m_pAI->GetNPCMap());
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& record : m_pAI->GetMissionData()) {
            const int type = record->GetWord(0);
            if (record->m_ucKind == kObjectiveRecord && record->GetWord(16) == 0 &&
                type != MISSION_STARTAREA && type != NPC_GOAL_ENTERAREA &&
                type != NPC_GOAL_ENTERROOMS) {
                changed = AssignNPCsGoal(*record) || changed;
            }
        }
    }
}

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

void NPCGoalMgr::LinkGoals() {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& record : ai.GetMissionData()) {
        if (record->m_ucKind == kObjectiveRecord && record->GetWord(16) != 0) {
            LinkObjectiveGoal(*record);
        }
    }
    for (const auto& [id, npc] : map) {
        const int32_t leaf = GetLeafGoal(npc->m_iGoal);
        if (leaf != 0) {
            npc->m_iGoal = leaf;
            npc->m_iTask = GetDefaultTask(leaf);
            GOAL_MGR_TRACE("LinkGoals", "NPC %d is now assigned goal %d task %d ", id, leaf,
                           npc->m_iTask);
        }
    }
}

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

void NPCGoalMgr::AssignAllStartAreas() {
    std::lock_guard lock(m_pAI->GetNPCMap());
    for (const auto& record : m_pAI->GetMissionData()) {
        if (record->m_ucKind == kObjectiveRecord && record->GetWord(0) != MISSION_STARTAREA) {
            AssignStartAreas(*record);
        }
    }
}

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
    const int count =
        std::min(static_cast<int>(heights[0]), static_cast<int>(kHeightBufferSize) - 1);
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
    int count = 0;
    for (const auto& record : ai.GetMissionData()) {
        if (record->m_ucKind == kObjectiveRecord && record->GetWord(0) == MISSION_STARTAREA &&
            record->m_ucTeamID == objective.m_ucTeamID &&
            record->GetWord(16) == objective.m_ucObjectiveID) {
            ++count;
        }
    }
    GOAL_MGR_TRACE("AssignStartAreas", "counted %d start areas for goal %d ", count, goalId);
    // One of the count start areas, numbered 0 to count - 1.
    int index = count > 1 ? ai.Random(count - 1) : 0;
    GOAL_MGR_TRACE("AssignStartAreas", "picked random start area %d for goal %d ", index, goalId);
    MissionData* area = nullptr;
    for (const auto& record : ai.GetMissionData()) {
        if (record->m_ucKind == kObjectiveRecord && record->GetWord(0) == MISSION_STARTAREA &&
            record->m_ucTeamID == objective.m_ucTeamID &&
            record->GetWord(16) == objective.m_ucObjectiveID) {
            if (index-- == 0) {
                area = record.get();
                break;
            }
        }
    }
    if (area == nullptr) {
        return;
    }
    Vertex3 a(static_cast<float>(area->GetWord(1)), static_cast<float>(area->GetWord(2)),
              static_cast<float>(area->GetWord(3)));
    Vertex3 b(static_cast<float>(area->GetWord(4)), static_cast<float>(area->GetWord(5)),
              static_cast<float>(area->GetWord(6)));
    const int32_t room = area->GetWord(18);
    if (a == b && room != 0 && a == Vertex3(0.0f, 0.0f, 0.0f)) {
        area->SetWord(19, goalId);
        AssignRoomStartArea(*area);
        return;
    }
    GOAL_MGR_TRACE("AssignStartAreas", "start area from %f,%f,%f to %f,%f,%f in room %d ",
                   static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z),
                   static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(b.z),
                   room);
    if (!AdjustCorner(a, room) || !AdjustCorner(b, room)) {
        return;
    }
    GOAL_MGR_TRACE("AssignStartAreas",
                   "start area adjusted to nodes %f,%f,%f to %f,%f,%f in "
                   "room %d ",
                   static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z),
                   static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(b.z),
                   room);
    BBox box(a, b);
    box.min.z -= 1.0f;
    box.max.z += 1.0f;
    const Vertex3 step = a == b ? Vertex3(0.0f, 0.0f, 0.0f) : (b - a).Normalize() * 10.0f;
    Vertex3 cursor = a;
    for (const auto& [id, npc] : map) {
        if (npc->m_ucTeamID != objective.m_ucTeamID || npc->m_iGoal != goalId ||
            !(npc->m_vxLoc == Vertex3(0.0f, 0.0f, 0.0f))) {
            continue;
        }
        npc->m_vxLoc = cursor;
        ai.GetNPCMap().SetRoom(*npc, room);
        npc->m_lLastRoom = room;
        GOAL_MGR_TRACE("AssignStartAreas", "NPC %d with goal %d placed at %f,%f,%f in room %d ", id,
                       goalId, static_cast<double>(cursor.x), static_cast<double>(cursor.y),
                       static_cast<double>(cursor.z), room);
        cursor.x += step.x;
        if (!box.Contains(cursor)) {
            cursor.x = a.x;
            cursor.y += step.y;
        }
    }
}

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
    std::lock_guard lock(m_pAI->GetNPCMap());
    m_pAI->GetGoals().CreateLinkedGoal(record.m_ucTeamID, record.GetWord(19), record.GetWord(0),
                                       record.GetWord(16));
}

void NPCGoalMgr::CreateTasks(int32_t goalId) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& record : ai.GetMissionData()) {
        if (record->m_ucKind == kTrainingTaskRecord && record->GetWord(19) == goalId) {
            GOAL_MGR_TRACE("CreateTasks", "Goal %d Task %s for side %d ", goalId,
                           NameOr(ai.TaskNames().GetName(record->GetWord(0))), record->m_ucTeamID);
            ai.GetTasks().AddTrainingTask(*record);
        }
    }
}

// ---- Goals made at run time ----

int32_t NPCGoalMgr::CreateTargetGoal(int type, const MissionData& description) {
    switch (type) {
        case NPC_GOAL_SEEKDESTROY:
            return CreateSeekGoal(description);
        case NPC_GOAL_ESCORT:
            return CreateEscortGoal(description);
        case NPC_GOAL_CAPTURE:
            return CreateCaptureGoal(description);
        case NPC_GOAL_DESTROY:
            return CreateDestroyGoal(description);
        default:
            return 0;
    }
}

int32_t NPCGoalMgr::CreateLocationGoal(int type, const MissionData& description) {
    switch (type) {
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            return CreateDefendGoal(description);
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            return CreateAttackGoal(description);
        case NPC_GOAL_ESCAPE:
            return CreateEscapeGoal(description);
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ENTERROOMS:
            return CreateEnterAreaGoal(description);
        default:
            return 0;
    }
}

int32_t NPCGoalMgr::MakeRuntimeGoal(int type, int32_t defaultTask, const MissionData& description) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    auto goal = std::make_unique<NPCGoal>();
    goal->m_ucType = static_cast<uint8_t>(type);
    goal->m_iID = ai.GetGoals().NextFreeId();
    goal->m_iPriority = description.GetWord(17);
    goal->m_iDefaultTask = defaultTask;
    const int32_t id = goal->m_iID;
    if (ai.GetGoals().Add(std::move(goal))) {
        return 0;
    }
    TaskList& tasks = ai.GetTasks();
    switch (type) {
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            tasks.AddDefendGoal(id, description);
            break;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            tasks.AddAttackGoal(id, description);
            break;
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ENTERROOMS:
            tasks.AddEnterAreaGoal(id, description);
            break;
        case NPC_GOAL_ESCAPE:
            tasks.AddEscapeGoal(id, description);
            break;
        case NPC_GOAL_SEEKDESTROY:
            tasks.AddSeekGoal(id, description);
            break;
        case NPC_GOAL_CAPTURE:
            tasks.AddCaptureGoal(id, description);
            break;
        case NPC_GOAL_DESTROY:
            tasks.AddDestroyGoal(id, description);
            break;
        case NPC_GOAL_ESCORT:
            tasks.AddEscortGoal(id, description);
            break;
        default:
            break;
    }
    return id;
}

int32_t NPCGoalMgr::CreateDefendGoal(const MissionData& description) {
    return MakeRuntimeGoal(description.GetWord(0), NPC_TASK_PATROL, description);
}

int32_t NPCGoalMgr::CreateAttackGoal(const MissionData& description) {
    return MakeRuntimeGoal(description.GetWord(0), NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateEnterAreaGoal(const MissionData& description) {
    return MakeRuntimeGoal(description.GetWord(0), NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateEscapeGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_ESCAPE, NPC_TASK_WAITESCORT, description);
}

int32_t NPCGoalMgr::CreateSeekGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_SEEKDESTROY, NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateCaptureGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_CAPTURE, NPC_TASK_CAPTURE, description);
}

int32_t NPCGoalMgr::CreateDestroyGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_DESTROY, NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateEscortGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_ESCORT, NPC_TASK_ESCORT, description);
}

int32_t NPCGoalMgr::FindGoalByType(int type) const {
    std::lock_guard lock(m_pAI->GetNPCMap());
    for (const auto& [id, goal] : m_pAI->GetGoals()) {
        if (goal->m_ucType == type) {
            return id;
        }
    }
    return 0;
}

NPCTask* NPCGoalMgr::FindMatchingTask(int goalType, int taskType,
                                      const MissionData& description) const {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, goal] : ai.GetGoals()) {
        if (goal->m_ucType != goalType) {
            continue;
        }
        NPCTask* task = ai.GetTasks().Find(id, static_cast<uint32_t>(taskType));
        if (task == nullptr) {
            continue;
        }
        // The task matches when it holds the description's place or targets as the heads
        // store them: targets in arguments 0-14 (words 1-15); a place in arguments 0-5 (the
        // area, words 1-6), 8-15 (the rooms) and 18 (the current room).
        bool match = true;
        if (taskType == NPC_TASK_TARGETS) {
            for (int k = 0; k < task_args::targets::kCount; ++k) {
                match = match && task_args::targets::Target(*task, k) == description.GetWord(k + 1);
            }
        } else {
            using namespace task_args::objectives;
            for (int k = 0; k < kCornerSlots; ++k) {
                match = match && CornerSlot(*task, k) == description.GetWord(k + 1);
            }
            for (int k = 0; k < kRoomCount; ++k) {
                match = match && Room(*task, k) == description.GetWord(kFirstRoom + k);
            }
            match = match && CurrentRoom(*task) == description.GetWord(kCurrentRoom);
        }
        if (match) {
            return task;
        }
    }
    return nullptr;
}

int32_t NPCGoalMgr::GetEscapeGoal(const NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, goal] : ai.GetGoals()) {
        if (goal->m_ucType == NPC_GOAL_ESCAPE && goal->m_ucSide == npc.m_ucTeamID) {
            return id;
        }
    }
    const int32_t id = ai.GetGoals().CreateGoal(npc.m_ucTeamID, NPC_GOAL_ESCAPE, 0, 10000);
    NPCGoal* goal = ai.GetGoals().Find(id);
    if (goal == nullptr) {
        return 0;
    }
    goal->m_iDefaultTask = NPC_TASK_FLOCKING;
    ai.GetTasks().AddEscapeTasks(id);
    return id;
}

// ---- Reassessing goals that lost their NPCs ----

bool NPCGoalMgr::IsGoalAssigned(const NPCGoal& goal, int team) const {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, npc] : ai.GetNPCMap()) {
        if (npc->IsLive() && npc->m_ucTeamID == team && npc->m_iGoal == goal.m_iID &&
            !ai.GetControlAI().IsMoraleBroken(*npc)) {
            return true;
        }
    }
    return false;
}

bool NPCGoalMgr::HasAssignedSubGoals(int32_t goalId, int team) const {
    return HasAssignedSubGoals(goalId, team, 0);
}

bool NPCGoalMgr::HasAssignedSubGoals(int32_t goalId, int team, int depth) const {
    // The nested look is bounded like the walk, so that goals linked into a loop end.
    if (depth > kChainSteps || m_pAI->GetGoals().Find(goalId) == nullptr) {
        return false;
    }
    int32_t current = goalId;
    for (int step = 0; step < kChainSteps; ++step) {
        int count = 0;
        const int32_t first = GetSubGoal(current, count);
        if (first == 0 || first == goalId) {
            return false;
        }
        if (const NPCGoal* sub = m_pAI->GetGoals().Find(first); sub && IsGoalAssigned(*sub, team)) {
            return true;
        }
        for (int j = 0; count > 1 && j < count; ++j) {
            int index = j;
            const int32_t other = GetSubGoal(first, index);
            if (other == goalId) {
                break;
            }
            if (other != 0 && HasAssignedSubGoals(other, team, depth + 1)) {
                return true;
            }
        }
        current = first;
    }
    return false;
}

int32_t NPCGoalMgr::GetChainPriority(int32_t goalId) const {
    std::set<int32_t> visited;
    int32_t best = 0;
    int32_t current = goalId;
    while (current != 0 && visited.insert(current).second) {
        const NPCGoal* goal = m_pAI->GetGoals().Find(current);
        if (goal == nullptr) {
            break;
        }
        best = std::max(best, goal->m_iPriority);
        current = goal->m_iLinkedGoal;
    }
    return best;
}

bool NPCGoalMgr::ReassignAvailable(const NPCGoal& goal, int team, int& squad) const {
    GOAL_MGR_TRACE("ReassignAvailable", "goal %d ", goal.m_iID);
    const int32_t wanted =
        goal.m_iPriority != 0 ? goal.m_iPriority : GetChainPriority(goal.m_iLinkedGoal);
    GOAL_MGR_TRACE("ReassignAvailable", "iReassignPriority=%d ", wanted);
    if (wanted == 0) {
        return false;
    }
    for (const auto& [id, donor] : m_pAI->GetGoals()) {
        if (donor->m_ucSide != team || donor->m_ucType == MISSION_STARTAREA) {
            continue;
        }
        const int32_t own =
            donor->m_iPriority != 0 ? donor->m_iPriority : GetChainPriority(donor->m_iLinkedGoal);
        if (own == 0 || own > wanted) {
            continue;
        }
        if (IsGoalAssigned(*donor, team) || HasAssignedSubGoals(id, team)) {
            squad = FindAvailableSquad(id, team);
            GOAL_MGR_TRACE("ReassignAvailable", "goal=%d team=%d squad=%d ", id, team, squad);
            return true;
        }
    }
    GOAL_MGR_TRACE("ReassignAvailable", "no squad found ");
    return false;
}

int NPCGoalMgr::FindAvailableSquad(int32_t goalId, int team) const {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    int32_t current = goalId;
    for (int step = 0; step < kChainSteps; ++step) {
        int count = 0;
        const int32_t next = GetSubGoal(current, count);
        const int32_t look = next != 0 ? next : current;
        for (const auto& [id, npc] : ai.GetNPCMap()) {
            if (npc->IsLive() && !IsCivilian(*npc) && npc->m_ucTeamID == team &&
                npc->m_iGoal == look) {
                return npc->m_ucSquadID;
            }
        }
        if (next == 0 || next == goalId) {
            break;
        }
        current = next;
    }
    return 0;
}

void NPCGoalMgr::ReassignSquad(const NPCGoal& goal, int team, int squad) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, npc] : ai.GetNPCMap()) {
        if (!npc->IsLive() || IsCivilian(*npc) || npc->m_ucTeamID != team ||
            npc->m_ucSquadID != squad) {
            continue;
        }
        npc->m_iGoal = goal.m_iID;
        npc->m_iTask = goal.m_iDefaultTask;
        npc->ClearPath();
        GOAL_MGR_TRACE("ReassignSquad", "NPC %d Team %d reassigned goal %d task %d  ", id, team,
                       goal.m_iID, goal.m_iDefaultTask);
        auto call =
            std::make_unique<CAICallCmd>(0, id, id, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_RESTART);
        if (!ai.GetMsgQueue().IsQueued(*call)) {
            ai.GetMsgQueue().Push(std::move(call));
        }
    }
}

void NPCGoalMgr::ReassessGoals(const NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    if (goal == nullptr || goal->m_ucType == NPC_GOAL_SELFPRESERVE) {
        return;
    }
    if (IsGoalAssigned(*goal, npc.m_ucTeamID)) {
        return;
    }
    GOAL_MGR_TRACE("ReassessGoals", "goal %d %s priority=%d links to=%d and is unassigned ",
                   goal->m_iID, NameOr(ai.GoalNames().GetName(goal->m_ucType)), goal->m_iPriority,
                   goal->m_iLinkedGoal);
    if (HasAssignedSubGoals(goal->m_iID, npc.m_ucTeamID)) {
        return;
    }
    GOAL_MGR_TRACE("ReassessGoals", "goal %d has no sub-goals assigned ", goal->m_iID);
    int squad = 0;
    if (ReassignAvailable(*goal, npc.m_ucTeamID, squad)) {
        ReassignSquad(*goal, npc.m_ucTeamID, squad);
    }
}

void NPCGoalMgr::ReassessGoals(int side) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, goal] : ai.GetGoals()) {
        if (goal->m_ucSide == side && goal->m_ucType != MISSION_STARTAREA) {
            GOAL_MGR_TRACE("ReassessGoals", "goal %d %s priority=%d links to=%d and is %s ", id,
                           NameOr(ai.GoalNames().GetName(goal->m_ucType)), goal->m_iPriority,
                           goal->m_iLinkedGoal,
                           IsGoalAssigned(*goal, side) ? "assigned" : "unassigned");
        }
    }
}

int32_t NPCGoalMgr::FindSquadMateGoal(const NPCPlayer& npc, int32_t goalId) const {
    std::lock_guard lock(m_pAI->GetNPCMap());
    for (const auto& [id, mate] : m_pAI->GetNPCMap()) {
        if (mate.get() != &npc && mate->m_ucTeamID == npc.m_ucTeamID &&
            mate->m_ucSquadID == npc.m_ucSquadID && mate->m_iGoal != 0 &&
            mate->m_iGoal != npc.m_iGoal && mate->m_iGoal != goalId) {
            return mate->m_iGoal;
        }
    }
    return goalId;
}

#pragma once
// The filters that Control AI's squad queries share: who belongs with whom, an NPC's copy of a
// task of its goal, and the box around a point.
#include <cstdint>

#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "core/BBox.h"

namespace squad_filter {

inline bool SameSquad(const NPCPlayer& a, const NPCPlayer& b) {
    return a.m_ucTeamID == b.m_ucTeamID && a.m_ucSquadID == b.m_ucSquadID;
}
inline bool SameGoalTask(const NPCPlayer& a, const NPCPlayer& b) {
    return a.m_iGoal == b.m_iGoal && a.m_iTask == b.m_iTask;
}
// The NPC's own copy of a task of its goal.
inline NPCTask* GoalTask(const NPCPlayer& npc, int kind) {
    return npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(kind));
}
inline BBox AroundPoint(const Vertex3& centre, const Vertex3& half) {
    return BBox(centre - half, centre + half);
}
// The classes that rally, repair, recharge or reload their mates.
inline bool IsSupportClass(int classId) {
    return classId == 1 || classId == 11 || classId == 2 || classId == 12;
}

}  // namespace squad_filter

#include "ai/tactics/TacticsAI.h"

#include "ai/frame/AITrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "core/CAICommands.h"

void TacticsAI::Bind(CommandAI& command, ZelAI& owner) {
    m_pCmdAI = &command;
    m_pAI = &owner;
}

void TacticsAI::CreateMoveCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    AI_TRACE("CommandAI::CreateMoveCmds() NPC %d goal %d task %u \n", npc.m_iID, goal.m_iID,
             task.m_uType);
}

void TacticsAI::CreateShootCmd(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    AI_TRACE("CommandAI::CreateShootCmd() NPC %d goal %d task %u \n", npc.m_iID, goal.m_iID,
             task.m_uType);
}

void TacticsAI::ChangeTeamTask(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    AI_TRACE("CommandAI::ChangeTeamTask() NPC %d goal %d team %d squad %d \n", npc.m_iID,
             goal.m_iID, task.GetArg(0), task.GetArg(1));
}

void TacticsAI::PingTaskMates(NPCPlayer& npc) {
    AI_TRACE("CommandAI::PingTaskMates() NPC %d \n", npc.m_iID);
}

void TacticsAI::InitSearchRooms(NPCPlayer& npc) {
    AI_TRACE("CommandAI::InitSearchRooms() NPC %d room %d \n", npc.m_iID, npc.m_lRoom);
}

void TacticsAI::SetNextRoomVertex(NPCPlayer& npc, int32_t room, Vertex3& point) {
    AI_TRACE("CommandAI::SetNextRoomVertex() NPC %d to room %d at %f,%f,%f \n", npc.m_iID, room,
             static_cast<double>(point.x), static_cast<double>(point.y),
             static_cast<double>(point.z));
}

void TacticsAI::MoveToDest(NPCPlayer& npc, const Vertex3& destination, int32_t stance) {
    AI_TRACE("CommandAI::MoveToDest() NPC %d to %f,%f,%f stance %d \n", npc.m_iID,
             static_cast<double>(destination.x), static_cast<double>(destination.y),
             static_cast<double>(destination.z), stance);
}

void TacticsAI::CreateMoveOrder(NPCPlayer& npc, const Vertex3& point, int32_t speed) {
    AI_TRACE("CommandAI::CreateMoveOrder() NPC %d to %f,%f,%f speed %d \n", npc.m_iID,
             static_cast<double>(point.x), static_cast<double>(point.y),
             static_cast<double>(point.z), speed);
}

Vertex3 TacticsAI::GetAdjacentNode(NPCPlayer& npc, const Vertex3& point) {
    AI_TRACE("CommandAI::GetAdjacentNode() NPC %d at %f,%f,%f \n", npc.m_iID,
             static_cast<double>(point.x), static_cast<double>(point.y),
             static_cast<double>(point.z));
    return point;
}

void TacticsAI::GetCoverNode(NPCPlayer& npc, Vertex3& destination, int32_t coverFlag) {
    AI_TRACE("CommandAI::GetCoverNode() NPC %d cover %d \n", npc.m_iID, coverFlag);
    destination = npc.m_vxLoc;
}

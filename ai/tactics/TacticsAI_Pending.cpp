// Formations, overwatch, escort and flocking, bounding, capture, pursuit and help: each writes
// its trace line and leaves the NPC with the orders it has.
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CAICommands.h"

void TacticsAI::CreateFormationMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateFormationMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreateOverwatchMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateOverwatchMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreateEscortMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateEscortMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreateFlockingMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateFlockingMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreateBoundingMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateBoundingMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreatePursueMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreatePursueMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreateCaptureMove(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateCaptureMove", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::CreateMoveToHelp(NPCPlayer& npc, NPCGoal&, NPCTask& task) {
    TACTICS_TRACE("CreateMoveToHelp", "NPC %d task %u \n", npc.m_iID, task.m_uType);
}

void TacticsAI::GetFlockingNode(NPCPlayer& npc, Vertex3 point, Vertex3& out) {
    TACTICS_TRACE("GetFlockingNode", "NPC %d from %f,%f,%f \n", npc.m_iID, TACTICS_XYZ(point));
    out = point;
}

int TacticsAI::FindClosestTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room, Vertex3&) {
    TACTICS_TRACE("FindClosestTeamMember", "NPC %d to %f,%f,%f in room %d \n", npc.m_iID,
                  TACTICS_XYZ(point), room);
    return 0;
}

void TacticsAI::CheckOverwatchStates(NPCPlayer& npc) {
    TACTICS_TRACE("CheckOverwatchStates", "NPC %d \n", npc.m_iID);
}

void TacticsAI::SquadFormationAlert(NPCPlayer& npc) {
    TACTICS_TRACE("SquadFormationAlert", "NPC %d \n", npc.m_iID);
}

void TacticsAI::DoOverwatchGoal(const CAICallCmd& call) {
    TACTICS_TRACE("DoOverwatchGoal", "called=%d caller=%d \n", call.GetNPCID(), call.GetCallerID());
}

void TacticsAI::ProcessFormationChange(const CAIFormationCmd& command) {
    TACTICS_TRACE("ProcessFormationChange", "NPC %d formation %d \n", command.GetNPCID(),
                  command.GetFormation());
}

void TacticsAI::DoHPCvcFormationMove(NPCPlayer& npc, const Vertex3& destination) {
    TACTICS_TRACE("DoHPCvcFormationMove", "NPC %d to %f,%f,%f \n", npc.m_iID,
                  TACTICS_XYZ(destination));
}

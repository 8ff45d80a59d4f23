#pragma once
// The movement and tactics behaviours of Command AI. Each behaviour so far only writes its trace
// line: the NPC keeps the orders Control AI already runs.
#include "ai/command/CommandTactics.h"

class TacticsAI : public CommandTactics {
public:
    void Bind(CommandAI& command, ZelAI& owner) override;

    void CreateMoveCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) override;
    void CreateShootCmd(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) override;
    void ChangeTeamTask(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) override;
    void PingTaskMates(NPCPlayer& npc) override;
    void CheckOverwatchStates(NPCPlayer& npc) override;
    void SquadFormationAlert(NPCPlayer& npc) override;
    void DoOverwatchGoal(const CAICallCmd& call) override;
    void InitSearchRooms(NPCPlayer& npc) override;
    void SetNextRoomVertex(NPCPlayer& npc, int32_t room, Vertex3& point) override;
    void MoveToDest(NPCPlayer& npc, const Vertex3& destination, int32_t stance) override;
    void CreateMoveOrder(NPCPlayer& npc, const Vertex3& point, int32_t speed) override;
    Vertex3 GetAdjacentNode(NPCPlayer& npc, const Vertex3& point) override;
    void GetCoverNode(NPCPlayer& npc, Vertex3& destination, int32_t coverFlag) override;
    void ProcessFormationChange(const CAIFormationCmd& command) override;
    void DoHPCvcFormationMove(NPCPlayer& npc, const Vertex3& destination) override;

private:
    CommandAI* m_pCmdAI = nullptr;
    ZelAI* m_pAI = nullptr;
};

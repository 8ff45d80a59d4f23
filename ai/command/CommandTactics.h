#pragma once
// The movement and tactics behaviours that Command AI calls: one operation per behaviour, each
// turning an NPC's task or an order into move, stance and fire commands through Control AI. The
// tactics library implements it; Command AI owns the implementation it is given.
#include <cstdint>

class CAICallCmd;
class CAIFormationCmd;
class CommandAI;
class NPCGoal;
class NPCPlayer;
class NPCTask;
class Vertex3;
class ZelAI;

class CommandTactics {
public:
    virtual ~CommandTactics() = default;

    // Called once by CommandAI::Bind.
    virtual void Bind(CommandAI& command, ZelAI& owner) = 0;

    // The behaviour of the task's kind.
    virtual void CreateMoveCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) = 0;
    virtual void CreateShootCmd(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) = 0;
    virtual void ChangeTeamTask(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) = 0;
    // Squad hand-overs on a task switch or a death.
    virtual void PingTaskMates(NPCPlayer& npc) = 0;
    virtual void CheckOverwatchStates(NPCPlayer& npc) = 0;
    virtual void SquadFormationAlert(NPCPlayer& npc) = 0;
    virtual void DoOverwatchGoal(const CAICallCmd& call) = 0;
    // Room knowledge of a newly created NPC.
    virtual void InitSearchRooms(NPCPlayer& npc) = 0;
    // Movers and pickers.
    virtual void SetNextRoomVertex(NPCPlayer& npc, int32_t room, Vertex3& point) = 0;
    virtual void MoveToDest(NPCPlayer& npc, const Vertex3& destination, int32_t stance) = 0;
    virtual void CreateMoveOrder(NPCPlayer& npc, const Vertex3& point, int32_t speed) = 0;
    virtual Vertex3 GetAdjacentNode(NPCPlayer& npc, const Vertex3& point) = 0;
    virtual void GetCoverNode(NPCPlayer& npc, Vertex3& destination, int32_t coverFlag) = 0;
    // Formation orders of the player.
    virtual void ProcessFormationChange(const CAIFormationCmd& command) = 0;
    virtual void DoHPCvcFormationMove(NPCPlayer& npc, const Vertex3& destination) = 0;
};

#pragma once
// The movement and tactics behaviours of Command AI. Each behaviour so far only writes its trace
// line: the NPC keeps the orders Control AI already runs.
#include <cstdint>

#include "ai/command/CommandTactics.h"
#include "core/Vertex3.h"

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

    // ---- Formations, formation orders, overwatch, escort, bounding, capture and help ----
    // (TacticsAI_Formations.cpp, TacticsAI_FormationOrders.cpp, TacticsAI_Overwatch.cpp,
    // TacticsAI_Escort.cpp, TacticsAI_Bounding.cpp, TacticsAI_Capture.cpp)
    void CreateFormationMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    // The id of the squad's formation leader (0 when the chosen record is gone).
    int32_t GetFormationLeader(NPCPlayer& npc);
    // True on station; false with station written when a station exists, else untouched.
    bool IsOnStation(NPCPlayer& npc, int32_t leaderId, Vertex3& station);
    bool IsFormationAssembled(NPCPlayer& leader);
    void UpdateFormationDest(NPCPlayer& leader);
    void PingFormation(NPCPlayer& leader);
    void ReAssignFormation(NPCPlayer& npc);
    void GetFormationLdrDest(NPCPlayer& leader, Vertex3& destination);
    void FindOnStationVertex(NPCPlayer& member, const Vertex3& base, const Vertex3& offset,
                             Vertex3& station);

    int32_t GetMovingTeamMember(NPCPlayer& npc, int32_t room, int32_t& closestRoom,
                                int32_t& closestId);
    bool IsMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room);
    void FindMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room);
    int FindClosestTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room,
                              Vertex3& position);
    int32_t FindClassTeamMember(NPCPlayer& npc, int32_t room);
    // A member's overwatch cost to the point: its true path length in the objective room, else
    // the room-to-room cost (through its one-entry cache when useRoomCache).
    int32_t OverwatchCost(NPCPlayer& member, const Vertex3& point, int32_t room, bool useRoomCache);
    void ReAssignOverwatch(int32_t npcId);

    bool GetBoundingDest(NPCPlayer& npc, Vertex3& destination);

    void CreateFlockingMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    // The first free point on the way from the point to a free neighbour node of it.
    void GetFlockingNode(NPCPlayer& npc, Vertex3 point, Vertex3& out);
    void UnWaitEscortees(NPCPlayer& npc, NPCTask& task);
    void GetEscortNode(NPCPlayer& npc, NPCPlayer& escortee, Vertex3& out);

    void CreateMoveToHelp(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void FindRepairTarget(NPCPlayer& npc, NPCTask& task);
    // Room routing measures (until the routing lands: TacticsAI_RoutingPending.cpp).
    int32_t GetTrueR2RPathCost(NPCPlayer& npc, const Vertex3& from, int32_t fromRoom,
                               const Vertex3& to, int32_t toRoom);
    int32_t GetTrueR2RPathLinks(NPCPlayer& npc, const Vertex3& from, int32_t fromRoom,
                                const Vertex3& to, int32_t toRoom);
    void FindRallyTarget(NPCPlayer& npc, NPCTask& task);
    void FindSupportTarget(NPCPlayer& npc, NPCTask& task);

private:
    CommandAI* m_pCmdAI = nullptr;
    ZelAI* m_pAI = nullptr;
};

#pragma once
// The goal manager: turns the mission's objectives into goals with their task sets, chains goals,
// gives every NPC its first goal and task, places NPCs in their start areas, fills in missing
// goal priorities, makes goals at run time and hands a goal that lost its NPCs to another squad.
// It keeps no state but its owner; every operation works on the registries of ZelAI.
//   NPCGoalMgr.cpp               the mission set-up and training goals
//   NPCGoalMgr_RuntimeGoals.cpp  goals made at run time and the look-ups of goals and tasks
//   NPCGoalMgr_Reassess.cpp      goals that lost their NPCs handed to another squad
#include <cstdint>

struct MissionData;
class NPCGoal;
class NPCPlayer;
class NPCTask;
class ZelAI;
class NavNode;

class NPCGoalMgr {
public:
    // Bound at most this many steps down a goal chain (a chain may loop).
    static constexpr int kChainSteps = 26;

    void Bind(ZelAI& owner) { m_pAI = &owner; }

    // Mission set-up, in this order.
    void CreateGoals();
    void AssignAllNPCsGoals();
    void LinkGoals();
    void AssignAllStartAreas();
    void AssignDefaultPriorities(int side);

    // Training set-up.
    void CreateTrainingGoal(const MissionData& record);
    void CreateTasks(int32_t goalId);

    // Goals made at run time from a description record; each answers the new id or 0.
    int32_t CreateTargetGoal(int type, const MissionData& description);
    int32_t CreateLocationGoal(int type, const MissionData& description);
    int32_t CreateDefendGoal(const MissionData& description);
    int32_t CreateAttackGoal(const MissionData& description);
    int32_t CreateEnterAreaGoal(const MissionData& description);
    int32_t CreateEscapeGoal(const MissionData& description);
    int32_t CreateSeekGoal(const MissionData& description);
    int32_t CreateCaptureGoal(const MissionData& description);
    int32_t CreateDestroyGoal(const MissionData& description);
    int32_t CreateEscortGoal(const MissionData& description);

    int32_t FindGoalByType(int type) const;
    NPCTask* FindMatchingTask(int goalType, int taskType, const MissionData& description) const;
    int32_t GetEscapeGoal(const NPCPlayer& npc);
    void ReassessGoals(const NPCPlayer& npc);
    void ReassessGoals(int side);
    int32_t GetSubGoal(int32_t goalId, int& index) const;
    int32_t GetLeafGoal(int32_t goalId);
    int32_t GetDefaultTask(int32_t goalId) const;
    int32_t FindSquadMateGoal(const NPCPlayer& npc, int32_t goalId) const;

    // Internal steps, public for their tests.
    bool AssignNPCsGoal(const MissionData& objective);
    void AssignStartAreas(MissionData& objective);
    void AssignRoomStartArea(const MissionData& record);
    bool FindFreeStartNode(NPCPlayer& npc, int32_t room);
    bool CanReachNode(NavNode* node, NPCPlayer& npc, int32_t room);
    bool IsGoalAssigned(const NPCGoal& goal, int team) const;
    bool HasAssignedSubGoals(int32_t goalId, int team) const;
    int32_t GetChainPriority(int32_t goalId) const;
    bool ReassignAvailable(const NPCGoal& goal, int team, int& squad) const;
    int FindAvailableSquad(int32_t goalId, int team) const;
    void ReassignSquad(const NPCGoal& goal, int team, int squad);

private:
    void CreateGoalTasks(int32_t goalId, const MissionData& record);
    void CreateMissionStartAreaTask(int32_t goalId, const MissionData& record);
    void LinkObjectiveGoal(const MissionData& objective);
    // Makes a run-time goal (side 0) and runs the builder of its kind.
    int32_t MakeRuntimeGoal(int type, int32_t defaultTask, const MissionData& description);
    // Brings a start-area corner to the floor; false when its x is none.
    bool AdjustCorner(class Vertex3& corner, int32_t room);
    bool HasAssignedSubGoals(int32_t goalId, int team, int depth) const;

    ZelAI* m_pAI = nullptr;
};

// Tasks of goals: the task record and a registry keyed by (owner goal << 16) + task kind, with
// the fixed task set that each goal kind receives (TaskList_TaskSets.cpp).
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

struct MissionData;

class NPCTask {
public:
    NPCTask() = default;
    NPCTask(uint32_t type, int32_t owner, int32_t used, int32_t capacity);
    NPCTask(const NPCTask& other) = default;
    NPCTask& operator=(const NPCTask& other) = default;

    // Arguments outside 0..capacity-1 read as 0 and are never written.
    int32_t GetArg(int index) const;
    void SetArg(int index, int32_t value);
    int32_t GetCapacity() const { return static_cast<int32_t>(m_args.size()); }

    uint32_t Key() const { return (static_cast<uint32_t>(m_iOwner) << 16) + m_uType; }

    void Save(std::ostream& out) const;
    void Load(std::istream& in);

    uint32_t m_uType = 0;
    int32_t m_iOwner = 0;
    int32_t m_iPriority = 0;
    int32_t m_iOrder = 0;
    int32_t m_iUsed = 0;

private:
    std::vector<int32_t> m_args;
};

class TaskList {
public:
    static uint32_t MakeKey(int32_t owner, uint32_t type) {
        return (static_cast<uint32_t>(owner) << 16) + type;
    }

    NPCTask* Find(int32_t owner, uint32_t type) const;
    // Takes ownership and returns true, unless the key is present: then the list keeps its own
    // task and the offered one is handed back through the argument.
    bool Add(std::unique_ptr<NPCTask>& task);
    void Remove(int32_t owner, uint32_t type);
    void Clear() { m_tasks.clear(); }
    size_t Size() const { return m_tasks.size(); }

    auto begin() const { return m_tasks.begin(); }
    auto end() const { return m_tasks.end(); }

    void Save(std::ostream& out) const;
    // Replaces the contents only when the whole form was read.
    void Load(std::istream& in);

    // ---- Task sets: head made from the goal's mission record, standard tasks, support tail ----
    void AddDefendGoal(int32_t owner, const MissionData& record);
    void AddAttackGoal(int32_t owner, const MissionData& record);
    void AddSeekGoal(int32_t owner, const MissionData& record);
    void AddInfiltrateGoal(int32_t owner, const MissionData& record);
    void AddEscortGoal(int32_t owner, const MissionData& record);
    void AddDelayGoal(int32_t owner, const MissionData& record);
    void AddCaptureGoal(int32_t owner, const MissionData& record);
    void AddGetItemGoal(int32_t owner, const MissionData& record);
    void AddDestroyGoal(int32_t owner, const MissionData& record);
    void AddEscapeGoal(int32_t owner, const MissionData& record);
    void AddSelfPreserveGoal(int32_t owner, const MissionData& record);
    void AddEnterAreaGoal(int32_t owner, const MissionData& record);
    void AddBetrayalTasks(int32_t owner, const MissionData& record);
    void AddDefendTasks(int32_t owner);
    void AddAttackTasks(int32_t owner);
    void AddSeekTasks(int32_t owner);
    void AddInfiltrateTasks(int32_t owner);
    void AddEscortTasks(int32_t owner);
    void AddDelayTasks(int32_t owner);
    void AddDestroyTasks(int32_t owner);
    void AddEscapeTasks(int32_t owner);
    void AddSelfPreserveTasks(int32_t owner);
    void AddEnterAreaTasks(int32_t owner);
    void AddSupportTasks(int32_t owner);
    void AddFormationTasks(int32_t owner);
    void AddTrainingTask(const MissionData& record);
    void AddActivateTask(int32_t owner, const MissionData& record);
    void AddDefaultTask();
    // The objective head of a start area.
    void AddStartAreaTask(int32_t owner, const MissionData& record);

private:
    // Makes a task, sets priority and order, offers it; answers the task object (the list's
    // when taken, else null: the offered one is dropped).
    NPCTask* Make(uint32_t type, int32_t owner, int32_t used, int32_t capacity, int32_t priority,
                  int32_t order);
    // countTriples: m_iUsed counts 3 per non-zero triple of arguments 0-14, else 3 per non-zero
    // corner.
    void AddObjectivesHead(int32_t owner, const MissionData& record, int32_t order,
                           bool countTriples);
    void AddTargetsHead(int32_t owner, const MissionData& record, int32_t capacity, int32_t order,
                        bool countUsed);

    std::map<uint32_t, std::unique_ptr<NPCTask>> m_tasks;
};

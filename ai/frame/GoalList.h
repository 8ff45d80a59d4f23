#pragma once
// Goals and the goal registry that ZelAI holds.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "ai/frame/NPCKinds.h"

class NPCGoal {
public:
    void Save(std::ostream& out) const;
    void Load(std::istream& in);

    uint8_t m_ucReserved = 0;
    uint8_t m_ucSide = 0;
    uint8_t m_ucType = 0;
    int32_t m_iID = 0;
    int32_t m_iPriority = 0;
    int32_t m_iLinkedGoal = 0;
    int32_t m_iDefaultTask = 0;
    std::vector<int32_t> m_subGoals;
    std::vector<int32_t> m_secondList;
};

class GoalList {
public:
    static constexpr int32_t kDefaultGoalId = 99;

    NPCGoal* Find(int32_t id) const;
    // Takes the goal unless its id is present; then the offered goal is handed back.
    std::unique_ptr<NPCGoal> Add(std::unique_ptr<NPCGoal> goal);
    void Remove(int32_t id) { m_goals.erase(id); }
    // The largest id present plus 1; 1 when empty.
    int32_t NextFreeId() const;
    // The default goal: side 99, type DUMMY, id 99, default task DUMMY.
    void CreateDefaultGoal();
    // A goal with the default task of its type (id 0: the next free id); answers its id. A
    // present id keeps its first goal and is answered all the same.
    int32_t CreateGoal(int side, int type, int32_t id, int32_t priority);
    // A goal with these values, priority 0 and no default task (training goals).
    void CreateLinkedGoal(int side, int32_t id, int type, int32_t linkedGoal);
    // The default task a goal of that type starts with (0: none).
    static int32_t DefaultTaskOf(int type);
    void Clear() { m_goals.clear(); }
    int Size() const { return static_cast<int>(m_goals.size()); }

    auto begin() const { return m_goals.begin(); }
    auto end() const { return m_goals.end(); }

    void Save(std::ostream& out) const;
    // Replaces the contents only when the whole list was read; a bad count throws ZelError.
    void Load(std::istream& in);

private:
    std::map<int32_t, std::unique_ptr<NPCGoal>> m_goals;
};

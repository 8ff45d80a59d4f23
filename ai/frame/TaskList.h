// Tasks of goals: the task record and a registry keyed by (owner goal << 16) + task kind.
// The task-set builders of each goal kind are added with Command AI.
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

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

private:
    std::map<uint32_t, std::unique_ptr<NPCTask>> m_tasks;
};

/*
 * Stores goal tasks in a map ordered by key and writes and reads them as binary records. A task
 * carries its own owner and type, from which its key is computed, so Save leaves the key out and
 * Load gets it back through Add. Both Load methods fill a temporary first, so a read that throws
 * leaves the old contents in place.
 */
#include "ai/frame/TaskList.h"

#include <algorithm>

#include "ai/frame/BinaryStream.h"

// A negative capacity becomes 0 and used is capped at the capacity: used 5 with capacity 3 gives 3
// zeroed arguments, all in use.
NPCTask::NPCTask(uint32_t type, int32_t owner, int32_t used, int32_t capacity)
    : m_uType(type), m_iOwner(owner), m_iUsed(std::min(used, std::max(capacity, 0))) {
    m_args.assign(static_cast<size_t>(std::max(capacity, 0)), 0);
}

int32_t NPCTask::GetArg(int index) const {
    return index >= 0 && index < GetCapacity() ? m_args[static_cast<size_t>(index)] : 0;
}

void NPCTask::SetArg(int index, int32_t value) {
    if (index >= 0 && index < GetCapacity()) {
        m_args[static_cast<size_t>(index)] = value;
    }
}

void NPCTask::Save(std::ostream& out) const {
    binio::WriteU32(out, m_uType);
    binio::WriteI32(out, m_iOwner);
    binio::WriteI32(out, m_iPriority);
    binio::WriteI32(out, m_iOrder);
    binio::WriteI32(out, m_iUsed);
    binio::WriteI32(out, GetCapacity());
    for (int32_t arg : m_args) {
        binio::WriteI32(out, arg);
    }
}

void NPCTask::Load(std::istream& in) {
    NPCTask loaded;
    loaded.m_uType = binio::ReadU32(in, "task type");
    loaded.m_iOwner = binio::ReadI32(in, "task owner");
    loaded.m_iPriority = binio::ReadI32(in, "task priority");
    loaded.m_iOrder = binio::ReadI32(in, "task order");
    loaded.m_iUsed = binio::ReadI32(in, "task arguments in use");
    const int32_t capacity = binio::ReadCount(in, "task arguments", 4);
    loaded.m_args.resize(static_cast<size_t>(capacity));
    for (int32_t& arg : loaded.m_args) {
        arg = binio::ReadI32(in, "task argument");
    }
    *this = loaded;
}

NPCTask* TaskList::Find(int32_t owner, uint32_t type) const {
    auto it = m_tasks.find(MakeKey(owner, type));
    return it == m_tasks.end() ? nullptr : it->second.get();
}

bool TaskList::Add(std::unique_ptr<NPCTask>& task) {
    if (!task) {
        return false;
    }
    const uint32_t key = task->Key();
    // Tested before the emplace, so that a refused task is still in the caller's pointer.
    if (m_tasks.count(key) != 0) {
        return false;
    }
    m_tasks.emplace(key, std::move(task));
    return true;
}

void TaskList::Remove(int32_t owner, uint32_t type) {
    auto it = m_tasks.find(MakeKey(owner, type));
    // Tasks of owner 0 stay. The type is compared because large types carry into the owner bits:
    // owner 1 with type 0x10005 and owner 2 with type 5 both give 0x20005.
    if (it != m_tasks.end() && it->second->m_iOwner != 0 && it->second->m_uType == type) {
        m_tasks.erase(it);
    }
}

void TaskList::Save(std::ostream& out) const {
    binio::WriteI32(out, static_cast<int32_t>(m_tasks.size()));
    for (const auto& [key, task] : m_tasks) {
        task->Save(out);
    }
}

void TaskList::Load(std::istream& in) {
    TaskList loaded;
    // 24 is the size of the six 32-bit values saved for a task without arguments. On a repeated
    // key the first record wins.
    binio::ReadRecords<NPCTask>(in, "tasks", 24, [&](auto& task) { loaded.Add(task); });
    m_tasks.swap(loaded.m_tasks);
}

/*
 * Keeps commands queued per NPC in arrival order and answers queries about a queue without taking
 * anything out of it. Add files a command under the NPC id it carries and creates that NPC's list
 * on first use; the queries find the list through ListOf and treat a missing one like an empty
 * one. The pointers they return still belong to the list, so they end with it when Remove erases
 * the NPC.
 */
#include "ai/frame/NPCOrderMap.h"

void OrderList::Push(std::unique_ptr<CAICommand> command) {
    m_commands.push_back(std::move(command));
}

std::unique_ptr<CAICommand> OrderList::Pop() {
    if (m_commands.empty()) {
        return nullptr;
    }
    std::unique_ptr<CAICommand> first = std::move(m_commands.front());
    m_commands.pop_front();
    return first;
}

CAICommand* OrderList::Front() const {
    return m_commands.empty() ? nullptr : m_commands.front().get();
}

CAICommand* OrderList::FindKind(int32_t kind) const {
    for (const auto& command : m_commands) {
        if (command->GetType() == kind) {
            return command.get();
        }
    }
    return nullptr;
}

CAICommand* OrderList::GetHighest() const {
    CAICommand* best = nullptr;
    for (const auto& command : m_commands) {
        // The strict comparison keeps the earlier of two equals: with priorities 0, 2, 5, 5 the
        // first 5 is returned.
        if (command->GetPriority() > 0 &&
            (best == nullptr || command->GetPriority() > best->GetPriority())) {
            best = command.get();
        }
    }
    return best;
}

void NPCOrderMap::Add(std::unique_ptr<CAICommand> command) {
    std::lock_guard guard(m_lock);
    // Read before the move below, which leaves command null.
    const int32_t npcId = command->GetNPCID();
    auto& list = m_lists[npcId];
    if (!list) {
        list = std::make_unique<OrderList>(npcId);
    }
    list->Push(std::move(command));
}

// Takes no lock because its callers already hold m_lock, and a std::mutex must not be locked twice
// by one thread.
const OrderList* NPCOrderMap::ListOf(int32_t npcId) const {
    const auto it = m_lists.find(npcId);
    return it == m_lists.end() ? nullptr : it->second.get();
}

int NPCOrderMap::Count(int32_t npcId) const {
    std::lock_guard guard(m_lock);
    const OrderList* list = ListOf(npcId);
    return list ? list->Size() : 0;
}

CAICommand* NPCOrderMap::GetHighest(int32_t npcId) const {
    std::lock_guard guard(m_lock);
    const OrderList* list = ListOf(npcId);
    return list ? list->GetHighest() : nullptr;
}

CAICommand* NPCOrderMap::Front(int32_t npcId) const {
    std::lock_guard guard(m_lock);
    const OrderList* list = ListOf(npcId);
    return list ? list->Front() : nullptr;
}

CAICommand* NPCOrderMap::FindKind(int32_t npcId, int32_t kind) const {
    std::lock_guard guard(m_lock);
    const OrderList* list = ListOf(npcId);
    return list ? list->FindKind(kind) : nullptr;
}

void NPCOrderMap::Remove(int32_t npcId) {
    std::lock_guard guard(m_lock);
    m_lists.erase(npcId);
}

#pragma once
// Lists of command messages per NPC, and a locked map from NPC id to such a list.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "core/CAIMessage.h"

// The commands of one NPC in arrival order. Takes no lock: inside NPCOrderMap it is used under
// the map's lock, and a list handed out by the voice-order translator has one owner at a time.
class OrderList {
public:
    explicit OrderList(int32_t owner = 0) : m_iOwner(owner) {}

    int32_t GetOwner() const { return m_iOwner; }
    void SetOwner(int32_t owner) { m_iOwner = owner; }

    void Push(std::unique_ptr<CAICommand> command);
    std::unique_ptr<CAICommand> Pop();
    CAICommand* Front() const;
    // The first command of that kind, or null.
    CAICommand* FindKind(int32_t kind) const;
    // The first command that carries the greatest priority word, when that word is above 0.
    CAICommand* GetHighest() const;
    int Size() const { return static_cast<int>(m_commands.size()); }

private:
    int32_t m_iOwner;
    std::deque<std::unique_ptr<CAICommand>> m_commands;
};

class NPCOrderMap {
public:
    void Add(std::unique_ptr<CAICommand> command);
    int Count(int32_t npcId) const;
    CAICommand* GetHighest(int32_t npcId) const;
    CAICommand* Front(int32_t npcId) const;
    CAICommand* FindKind(int32_t npcId, int32_t kind) const;
    void Remove(int32_t npcId);

private:
    const OrderList* ListOf(int32_t npcId) const;

    mutable std::mutex m_lock;
    std::map<int32_t, std::unique_ptr<OrderList>> m_lists;
};

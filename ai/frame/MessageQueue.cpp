/*
 * Passes messages between threads in first-in, first-out order, with one mutex guarding the deque
 * and a condition variable waking a waiting taker. Both ways of popping share TakeFirstLocked,
 * which relies on its caller's lock. IsQueued lets a sender ask whether an equivalent message
 * already waits, but Push itself does not check.
 */
#include "ai/frame/MessageQueue.h"

#include "ai/frame/BinaryStream.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"

void MessageQueue::Push(std::unique_ptr<CAIMessage> message) {
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back(std::move(message));
    }
    // Notifying after the lock is released spares the woken thread from blocking on it at once.
    m_pushed.notify_one();
}

std::unique_ptr<CAIMessage> MessageQueue::TakeFirstLocked() {
    if (m_messages.empty()) {
        return nullptr;
    }
    std::unique_ptr<CAIMessage> first = std::move(m_messages.front());
    m_messages.pop_front();
    return first;
}

std::unique_ptr<CAIMessage> MessageQueue::Pop() {
    std::lock_guard guard(m_lock);
    return TakeFirstLocked();
}

std::unique_ptr<CAIMessage> MessageQueue::WaitPop(std::chrono::milliseconds timeout) {
    std::unique_lock guard(m_lock);
    // The predicate returns at once if a message is already queued and ignores spurious wake-ups.
    // The mutex is free during the wait, so Push can get in.
    m_pushed.wait_for(guard, timeout, [this] { return !m_messages.empty(); });
    return TakeFirstLocked();
}

void MessageQueue::Clear() {
    // Declared outside the locked block, so the messages are destroyed after the lock is released
    // and their destructors do not hold up other threads.
    std::deque<std::unique_ptr<CAIMessage>> dropped;
    {
        std::lock_guard guard(m_lock);
        dropped.swap(m_messages);
    }
}

bool MessageQueue::IsEmpty() const {
    std::lock_guard guard(m_lock);
    return m_messages.empty();
}

int MessageQueue::Size() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_messages.size());
}

namespace {

bool Duplicates(const CAIMessage& m, const CAIMessage& q) {
    switch (m.GetType()) {
        case NPC_ARRIVED: {
            const int32_t npc = static_cast<const CAIArrivedMsg&>(m).GetNPCID();
            if (q.GetType() == NPC_ARRIVED) {
                return static_cast<const CAIArrivedMsg&>(q).GetNPCID() == npc;
            }
            // The rule is one-sided: a queued call to the NPC makes its arrival a duplicate, but a
            // queued arrival does not make a call one.
            return q.GetType() == NPC_CALL_CMD &&
                   static_cast<const CAICallCmd&>(q).GetNPCID() == npc;
        }
        case NPC_CALL_CMD: {
            if (q.GetType() != NPC_CALL_CMD) {
                return false;
            }
            const auto& a = static_cast<const CAICallCmd&>(m);
            const auto& b = static_cast<const CAICallCmd&>(q);
            return a.GetCallType() == b.GetCallType() && a.GetCallerID() == b.GetCallerID() &&
                   a.GetNPCID() == b.GetNPCID();
        }
        case NPC_BLOCKED:
            return q.GetType() == NPC_BLOCKED &&
                   static_cast<const CAIBlockedMsg&>(q).GetBlockedID() ==
                       static_cast<const CAIBlockedMsg&>(m).GetBlockedID();
        default:
            return false;
    }
}

}  // namespace

bool MessageQueue::IsQueued(const CAIMessage& m) const {
    std::lock_guard guard(m_lock);
    for (const auto& queued : m_messages) {
        if (Duplicates(m, *queued)) {
            return true;
        }
    }
    return false;
}

void MessageQueue::Save(std::ostream& out) const {
    binio::WriteI32(out, Size());
}

void MessageQueue::Load(std::istream& in) {
    binio::ReadI32(in, "queued message count");
}

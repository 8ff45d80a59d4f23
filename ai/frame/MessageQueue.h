#pragma once
// The locked queue of messages from Control AI (game thread) to Command AI (AI thread). The queue
// owns every message in it; a popped message belongs to the taker.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>

#include "core/CAIMessage.h"

class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void Push(std::unique_ptr<CAIMessage> message);
    // The first message, or null when the queue is empty.
    std::unique_ptr<CAIMessage> Pop();
    // Waits up to the time-out for a message and pops it; null when none came.
    std::unique_ptr<CAIMessage> WaitPop(std::chrono::milliseconds timeout);
    // Deletes every queued message unhandled.
    void Clear();
    bool IsEmpty() const;
    int Size() const;
    // Whether a message that m duplicates already waits: an arrival of the same NPC or a call to
    // it, a call with the same type, caller and called NPC, a block of the same NPC.
    bool IsQueued(const CAIMessage& m) const;

    // The state form: the number of queued messages; loading reads and drops it.
    void Save(std::ostream& out) const;
    void Load(std::istream& in);

private:
    // The first message, or null; the caller holds m_lock.
    std::unique_ptr<CAIMessage> TakeFirstLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_pushed;
    std::deque<std::unique_ptr<CAIMessage>> m_messages;
};

#pragma once
// A time-ordered queue of events: a binary min-heap on the due time behind its own lock.
// Any thread posts; only the game thread pops. Events due at the same millisecond come out in
// the order this heap gives them, which is not the order of posting.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Event;
class EventContext;

class EventQueue {
public:
    EventQueue() = default;
    // Frees the events still queued (back to the pool).
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void SetOwner(EventContext* owner) { owner_ = owner; }
    EventContext* GetOwner() const { return owner_; }

    // Stamps the event with the due time and the queue's Game, then queues it.
    void Post(int32_t time, std::unique_ptr<Event> event);
    // The earliest event when it is due strictly before now, else null.
    std::unique_ptr<Event> PopDue(int32_t now);

    // Whether an event is due strictly before now.
    bool HasDue(int32_t now) const;
    bool Empty() const;
    std::size_t Size() const;
    // Frees every queued event.
    void Clear();

private:
    void SiftUp(std::size_t index);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Event>> heap_;
    EventContext* owner_ = nullptr;
};

/*
 * Keeps events in a vector used as a binary min-heap on the due time. Post stamps an event,
 * appends it and sifts it up; PopDue takes the root and repairs the heap. The public functions
 * that touch the heap take the lock themselves, so SiftUp must be called with it held.
 */
#include "stream/EventQueue.h"

#include "stream/Event.h"

EventQueue::~EventQueue() {
    Clear();
}

void EventQueue::Post(int32_t time, std::unique_ptr<Event> event) {
    // The due time has to be set before SiftUp compares it.
    event->SetDueTime(time);
    event->SetOwner(owner_);
    std::lock_guard<std::mutex> hold(lock_);
    heap_.push_back(std::move(event));
    SiftUp(heap_.size() - 1);
}

// Moves the element up while it is strictly earlier than its parent.
void EventQueue::SiftUp(std::size_t index) {
    std::unique_ptr<Event> moving = std::move(heap_[index]);
    while (index > 0) {
        const std::size_t parent = (index - 1) / 2;
        if (!(moving->GetDueTime() < heap_[parent]->GetDueTime()))
            break;
        heap_[index] = std::move(heap_[parent]);
        index = parent;
    }
    heap_[index] = std::move(moving);
}

std::unique_ptr<Event> EventQueue::PopDue(int32_t now) {
    std::lock_guard<std::mutex> hold(lock_);
    // An event due at 500 stays queued at now 500 and comes out at 501.
    if (heap_.empty() || heap_.front()->GetDueTime() >= now)
        return nullptr;
    std::unique_ptr<Event> earliest = std::move(heap_.front());
    // With a single event this moves an already emptied pointer, and the check below returns
    // before last is used.
    std::unique_ptr<Event> last = std::move(heap_.back());
    heap_.pop_back();
    if (heap_.empty())
        return earliest;

    // The hole walks from the root down to a leaf, always into the earlier child; the left
    // child only when strictly earlier than the right one.
    const std::size_t count = heap_.size();
    std::size_t hole = 0;
    for (;;) {
        const std::size_t left = 2 * hole + 1;
        const std::size_t right = left + 1;
        if (left >= count)
            break;
        std::size_t child = left;
        if (right < count && !(heap_[left]->GetDueTime() < heap_[right]->GetDueTime())) {
            child = right;
        }
        heap_[hole] = std::move(heap_[child]);
        hole = child;
    }
    heap_[hole] = std::move(last);
    // The descent never compared last with the events it passed, so last may be earlier than its
    // new parent.
    SiftUp(hole);
    return earliest;
}

bool EventQueue::HasDue(int32_t now) const {
    std::lock_guard<std::mutex> hold(lock_);
    return !heap_.empty() && heap_.front()->GetDueTime() < now;
}

bool EventQueue::Empty() const {
    std::lock_guard<std::mutex> hold(lock_);
    return heap_.empty();
}

std::size_t EventQueue::Size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return heap_.size();
}

void EventQueue::Clear() {
    // Swapped out under the lock and destroyed after it, so event destructors do not run while the
    // lock is held.
    std::vector<std::unique_ptr<Event>> queued;
    {
        std::lock_guard<std::mutex> hold(lock_);
        queued.swap(heap_);
    }
}

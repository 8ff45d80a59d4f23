#pragma once
// The running recording of a game: the game-time events executed while it runs, kept in order
// for saving and playing back. Events executed while no recording runs are freed.
//
// Threads: game thread only.
#include <memory>

class Event;
class EventList;

class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // Hands an executed game-time event to the running recording, or frees it.
    void RecordEvent(std::unique_ptr<Event> event);
    // The running recording; null when none runs.
    EventList* GetRecorder() const { return recorder_.get(); }
    // Starts a recording into the list (none for null); a running one is freed.
    void SetRecorder(std::unique_ptr<EventList> recorder);
    // Ends the running recording and hands it over; null when none ran.
    std::unique_ptr<EventList> TakeRecorder();

private:
    std::unique_ptr<EventList> recorder_;
};

#pragma once
// A list of events in recording order (block type 23); it owns them. The recorder of a run is
// one, and "record.rrf" holds exactly one.
#include <memory>
#include <ostream>
#include <vector>

#include "stream/Event.h"

class EventQueue;

class EventList : public Event {
public:
    EventList() = default;
    // Stream constructor: reads blocks up to the end marker; every one must be an event.
    explicit EventList(BlockReader& reader);
    // Frees every event of the list.
    ~EventList() override;

    void Print(std::ostream& out) const override;
    // Header, each recordable event's own block, then the end marker. Events without a block
    // form of their own are left out, so that the file stays readable.
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockEventList; }

    // Appends an event, which the list owns from now on, and grows the bounds by its bounds.
    void Append(std::unique_ptr<Event> event);
    // Posts the replayable events (types 11, 12, 13, 15 and 16) on the queue, keeping their
    // spacing from the first of them, which comes due at start. The posted events leave the
    // list; the others stay and are freed with it.
    void Replay(EventQueue& queue, int32_t start);

    std::size_t Size() const { return events_.size(); }
    const std::vector<Event*>& Events() const { return events_; }

private:
    void FreeEvents();

    std::vector<Event*> events_;
};

// Writes the list as "record.rrf". Throws ZelError when the file cannot be created.
void SaveRecording(const EventList& list);

// Whether a block type can be read back from a stream.
bool IsRegisteredBlockType(int type);

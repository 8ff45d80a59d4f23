/*
 * Owns recorded events through raw pointers, reads and writes them as one stream block, and
 * replays them. Append is the one way in, for the stream constructor too, so the bounds cover each
 * event added. Replay passes some events on to a queue, and what remains is freed with the list.
 */
#include "stream/EventList.h"

#include <memory>

#include "core/GameTime.h"
#include "core/OutputFile.h"
#include "stream/BlockReader.h"
#include "stream/EventQueue.h"

namespace {

bool IsReplayable(int type) {
    return type > 10 && type <= 16 && type != 14;
}

}  // namespace

bool IsRegisteredBlockType(int type) {
    return FindBlockFactory(type) != nullptr;
}

EventList::EventList(BlockReader& reader) {
    try {
        while (BlockObject* block = reader.ReadObject()) {
            auto* event = dynamic_cast<Event*>(block);
            if (event == nullptr) {
                // Nothing owns the block yet, so it is freed before Fail reports the error.
                delete block;
                reader.Fail("Event list holds a block that is not an event.");
            }
            Append(std::unique_ptr<Event>(event));
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the events read
        // so far are freed here.
        FreeEvents();
        throw;
    }
}

EventList::~EventList() {
    FreeEvents();
}

void EventList::FreeEvents() {
    for (Event* event : events_)
        delete event;
    events_.clear();
}

void EventList::Print(std::ostream& out) const {
    out << "Event List:\n";
    for (const Event* event : events_)
        event->Print(out);
}

void EventList::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockEventList, 1);
    for (const Event* event : events_) {
        if (IsRegisteredBlockType(event->GetType()))
            event->Write(out);
    }
    blockio::WriteEndMarker(out);
}

void EventList::Append(std::unique_ptr<Event> event) {
    const BBox& other = *event->GetBounds();
    BBox& bounds = *GetBounds();
    // A full box makes the list's box full, an empty one leaves it unchanged, and any other is
    // merged by its two corners.
    if (other.IsFull()) {
        bounds.full = 1;
    } else if (!other.IsEmpty()) {
        bounds += other.min;
        bounds += other.max;
    }
    events_.push_back(event.get());
    // Released only after push_back, so that the event is still freed if growing the vector
    // throws.
    event.release();
}

void EventList::Replay(EventQueue& queue, int32_t start) {
    bool haveFirst = false;
    int32_t firstDue = 0;
    std::vector<Event*> kept;
    for (Event* event : events_) {
        if (!IsReplayable(event->GetType())) {
            kept.push_back(event);
            continue;
        }
        if (!haveFirst) {
            haveFirst = true;
            firstDue = event->GetDueTime();
        }
        // Times of a file can be anything: the spacing is taken without overflow.
        const int64_t spacing = static_cast<int64_t>(event->GetDueTime()) - firstDue;
        // With start 1000 and due times 500, 700 and 450, the spacings are 0, 200 and -50, added
        // to start.
        queue.Post(gametime::Add(start, spacing), std::unique_ptr<Event>(event));
    }
    // The queue owns the posted events now; keeping their pointers here would make FreeEvents
    // delete them a second time.
    events_.swap(kept);
}

void SaveRecording(const EventList& list) {
    OutputFile file("record.rrf", std::ios_base::binary, AtomicFile::Where::InsideWorkingDirectory);
    list.Write(file);
    file.Commit();
}

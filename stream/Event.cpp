/*
 * Reads and writes an event's due time; the owner is not streamed.
 */
#include "stream/Event.h"

#include "stream/BlockReader.h"

Event::Event(BlockReader& reader) {
    dueTime_ = reader.ReadInt32();
}

void Event::Print(std::ostream& /*out*/) const {}

void Event::Write(std::ostream& out) const {
    blockio::WriteInt32(out, dueTime_);
}

/*
 * Passes executed events to the running list, which takes ownership; an event it does not take is
 * freed when RecordEvent returns.
 */
#include "frame/EventRecorder.h"

#include "stream/Event.h"
#include "stream/EventList.h"

EventRecorder::EventRecorder() = default;

EventRecorder::~EventRecorder() = default;

void EventRecorder::RecordEvent(std::unique_ptr<Event> event) {
    if (recorder_ && event->GetType() != Event::kUnrecordedType)
        recorder_->Append(std::move(event));
}

void EventRecorder::SetRecorder(std::unique_ptr<EventList> recorder) {
    recorder_ = std::move(recorder);
}

std::unique_ptr<EventList> EventRecorder::TakeRecorder() {
    // The move leaves the member null, so recording stops.
    return std::move(recorder_);
}

/*
 * One loop serves both queues; it pops afresh after every event, so an event posted meanwhile runs
 * this frame if already due.
 */
#include <memory>

#include "frame/DueEvents.h"

#include "frame/Game.h"
#include "stream/Event.h"
#include "stream/EventQueue.h"

int RunDueQueue(EventQueue& queue, int32_t now, EventRecorder* recording) {
    int count = 0;
    while (count < kMaxDueEventsPerFrame) {
        std::unique_ptr<Event> event = queue.PopDue(now);
        if (!event)
            break;
        event->Execute();
        ++count;
        // Ownership moves here, so this must follow Execute.
        if (recording != nullptr)
            recording->RecordEvent(std::move(event));
    }
    return count;
}

int RunDueRealTimeEvents(EventQueue& queue, int32_t now) {
    return RunDueQueue(queue, now, nullptr);
}

int RunDueGameTimeEvents(Game& game, int32_t now) {
    return RunDueQueue(game.GameTimeQueue(), now, &game.Recorder());
}

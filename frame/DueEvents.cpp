#include "frame/DueEvents.h"

#include "frame/Game.h"
#include "stream/Event.h"
#include "stream/EventQueue.h"

int RunDueRealTimeEvents(EventQueue& queue, int32_t now) {
    int count = 0;
    while (Event* event = queue.PopDue(now)) {
        event->Execute();
        delete event;
        ++count;
    }
    return count;
}

int RunDueGameTimeEvents(Game& game, int32_t now) {
    int count = 0;
    while (Event* event = game.GameTimeQueue().PopDue(now)) {
        event->Execute();
        game.RecordEvent(event);
        ++count;
    }
    return count;
}

/*
 * Drives the queues in two ways. The frame runners set the clock and leave the choice of events to
 * the frame's own functions, while the others pop due events themselves and leave the clock alone
 * unless they run an event.
 */
#include "tests/support/GameTimeRunner.h"

#include <algorithm>
#include <utility>

#include "frame/DueEvents.h"
#include "frame/Game.h"
#include "stream/Event.h"

namespace testsupport {

int RunGameTimeFrame(Game& game, int32_t now) {
    game.Clock().SetFrameTime(now);
    return RunDueGameTimeEvents(game, now);
}

int RunGameTimeUntil(Game& game, int32_t until) {
    int count = 0;
    // From frame time 10 until 12 the frames are 10, 11 and 12. A clock already past until is set
    // back for a single frame at until, which must stay below INT32_MAX for the loop to end.
    for (int32_t now = std::min(game.Clock().GetFrameTime(), until); now <= until; ++now)
        count += RunGameTimeFrame(game, now);
    return count;
}

int RunRealTimeUntil(Game& game, int32_t now) {
    return RunDueRealTimeEvents(game.RealTimeQueue(), now);
}

namespace {

template <class Queue>
std::vector<std::unique_ptr<Event>> TakeDueEvents(Queue& queue, int32_t until) {
    std::vector<std::unique_ptr<Event>> events;
    while (auto event = queue.PopDue(until))
        events.push_back(std::move(event));
    return events;
}

}  // namespace

std::vector<std::unique_ptr<Event>> TakeGameTimeEvents(Game& game, int32_t until) {
    return TakeDueEvents(game.GameTimeQueue(), until);
}

std::vector<std::unique_ptr<Event>> TakeRealTimeEvents(Game& game, int32_t until) {
    return TakeDueEvents(game.RealTimeQueue(), until);
}

int DrainGameTimeEvents(Game& game, int32_t until,
                        const std::function<bool(std::unique_ptr<Event>)>& handle) {
    int count = 0;
    while (auto event = game.GameTimeQueue().PopDue(until)) {
        // Counted before handle answers, so the event that stops the loop is included.
        ++count;
        if (!handle(std::move(event)))
            break;
    }
    return count;
}

void RunAtDueTime(Game& game, Event& event) {
    game.Clock().SetFrameTime(event.GetDueTime());
    event.Execute();
}

int RunEachGameTimeEvent(Game& game, int32_t until, const std::function<bool()>& goOn) {
    return DrainGameTimeEvents(game, until, [&](std::unique_ptr<Event> event) {
        RunAtDueTime(game, *event);
        // An empty goOn never stops the run.
        return !goOn || goOn();
    });
}

}  // namespace testsupport

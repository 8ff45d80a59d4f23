#pragma once
// Runs the Game's event queues the way the frame loop does, without a window or a frame loop:
// every frame sets the Game's frame time, then runs the events due before it through the same
// functions the frame loop calls.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Event;
class Game;

namespace testsupport {

// One frame at game time `now`: the frame time becomes `now`, then the game-time events due
// before it run. Returns how many ran.
int RunGameTimeFrame(Game& game, int32_t now);

// Frames every millisecond from the Game's frame time up to `until`: each game-time event runs
// in the first frame later than its due time, as with a frame loop at 1000 frames a second.
// The frame time ends at `until`. Returns how many events ran.
int RunGameTimeUntil(Game& game, int32_t until);

// The real-time events due before `now` (real-time ms). Returns how many ran.
int RunRealTimeUntil(Game& game, int32_t now);

// For tests that look at events one by one rather than at frames.

// Takes the game-time events due before `until` out of the queue, in due order and unrun; the
// caller owns them.
std::vector<std::unique_ptr<Event>> TakeGameTimeEvents(Game& game, int32_t until = INT32_MAX);

// The same for the real-time queue: its events due before `until`, in due order and unrun.
std::vector<std::unique_ptr<Event>> TakeRealTimeEvents(Game& game, int32_t until = INT32_MAX);

// Hands the game-time events due before `until` one at a time, in due order, to `handle`, which
// owns each and decides what becomes of it (run, kept or dropped); events that one posts come in
// their turn. False from `handle` stops. Returns how many were handed.
int DrainGameTimeEvents(Game& game, int32_t until,
                        const std::function<bool(std::unique_ptr<Event>)>& handle);

// Runs an event at its own due time: the frame time becomes its due time first.
void RunAtDueTime(Game& game, Event& event);

// Runs each game-time event due before `until` at its own due time, those they post included;
// after each, `goOn` (when given) says whether to go on. Returns how many ran.
int RunEachGameTimeEvent(Game& game, int32_t until, const std::function<bool()>& goOn = {});

}  // namespace testsupport

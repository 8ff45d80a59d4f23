#pragma once
// Runs the Game's event queues the way the frame loop does, without a window or a frame loop:
// every frame sets the Game's frame time, then runs the events due before it through the same
// functions the frame loop calls.
#include <cstdint>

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

}  // namespace testsupport

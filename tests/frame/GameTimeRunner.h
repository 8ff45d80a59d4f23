#pragma once
// Test helper: runs the game-time queue the way the frame loop does, without a frame loop.
#include <cstdint>

#include "frame/Game.h"
#include "stream/Event.h"

// Runs every game-time event due before `until`, in due order, each with the frame time at its
// own due time; the frame time ends at `until`.
inline void RunGameTimeUntil(Game& game, int32_t until) {
    while (Event* event = game.GameTimeQueue().PopDue(until)) {
        game.SetFrameTime(event->GetDueTime());
        event->Execute();
        delete event;
    }
    game.SetFrameTime(until);
}

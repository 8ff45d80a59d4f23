#pragma once
// Running the events that are due: the frame loop's step for each of the Game's two queues.
// An event is due in the first frame whose clock reading is strictly later than its due time;
// every event runs on the game thread, which owns it once popped.
#include <cstdint>

class EventQueue;
class EventRecorder;
class Game;

// The most events of one queue that one frame runs. Far more than any frame needs; past it the
// rest wait for the next frame, so that no chain of events keeps a frame from ending.
inline constexpr int kMaxDueEventsPerFrame = 20000;

// Executes the events of `queue` due before `now` in due order, at most kMaxDueEventsPerFrame.
// Each executed event goes to the recorder when `recording` is given (which frees it when
// no recording runs), else it is freed; an event whose Execute throws is freed all the same.
// Returns how many ran.
int RunDueQueue(EventQueue& queue, int32_t now, EventRecorder* recording);

// Executes and frees every event of the real-time queue due before `now` (in real-time ms).
// Returns how many ran.
int RunDueRealTimeEvents(EventQueue& queue, int32_t now);

// Executes every game-time event due before `now`, the frame's game time, in due order; events
// posted while they run are taken too when due. Each executed event goes to the recorder when
// one runs, else it is freed. The Game's frame time is the caller's (the frame's), the same
// for every event of the frame. Returns how many ran.
int RunDueGameTimeEvents(Game& game, int32_t now);

#pragma once
// What runs the events of a game: the real-time and game-time queues and the game-clock time
// of the current frame. Every event posted on one of the queues carries it as its owner. The
// Game implements it.
#include <cstdint>

class EventQueue;

class EventContext {
public:
    virtual ~EventContext() = default;

    virtual EventQueue& RealTimeQueue() = 0;
    virtual EventQueue& GameTimeQueue() = 0;
    // The game-clock time read at the start of the current frame.
    virtual int32_t GetFrameTime() const = 0;
};

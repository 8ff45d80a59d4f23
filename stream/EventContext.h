#pragma once
// What runs the events of a game: the real-time and game-time queues and the clocks (the
// game-clock time of the current frame, the window's game clock). Every event posted on one of the
// queues carries it as its owner. The Game implements it.
#include <cstdint>

#include "stream/FrameClock.h"

class EventQueue;

class EventContext {
public:
    virtual ~EventContext() = default;

    virtual EventQueue& RealTimeQueue() = 0;
    virtual EventQueue& GameTimeQueue() = 0;
    // The frame time and the window's game clock.
    virtual FrameClock& Clock() = 0;
};

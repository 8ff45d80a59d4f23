#pragma once
// The game clock: real milliseconds scaled by the TimeScale preference. The base (real time of
// the last rebase) and the value (game time at that base) change together under one lock, so
// that a reader on any thread never combines a new base with an old value.
#include <cstdint>
#include <functional>
#include <mutex>

class GameClock {
public:
    using TimeSource = std::function<uint32_t()>;
    using ScaleSource = std::function<double()>;

    // The time source gives real milliseconds (the window's is the process's monotonic clock).
    GameClock(ScaleSource scale, TimeSource now);

    // Game time now. The first reading starts the clock at 0; a reading more than 100 ms after
    // the base rebases the clock there.
    int32_t GetGameTime();
    // The game time that corresponds to a real time, without rebasing.
    int32_t GameTimeAt(uint32_t realTime);

    // -1 until the first reading.
    int32_t GetBase() const;

private:
    int32_t Scaled(uint32_t realTime) const;

    ScaleSource scale_;
    TimeSource now_;
    mutable std::mutex lock_;
    int32_t base_ = -1;
    int32_t value_ = 0;
};

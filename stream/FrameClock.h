#pragma once
// The clocks of a run that its events, drawing and AI link read: the game-clock time read at the
// start of the current frame, and the window's game clock, which runs on between frames. Before
// the window exists, what reads the window's clock gets the frame time (or 0 for the window's
// own reading).
//
// Threads: any thread reads it; the game thread sets the frame time, the main thread the
// window's clock, before the game thread starts and after it has ended.
#include <atomic>
#include <cstdint>

class GameClock;

class FrameClock {
public:
    // The game-clock time read at the start of the current frame.
    int32_t GetFrameTime() const { return frameTime_.load(); }
    void SetFrameTime(int32_t time) { frameTime_ = time; }

    // The window's game clock now; the frame time without a window.
    int32_t GameTimeNow();
    // The window's game clock at a real time (ms); the frame time without a window.
    int32_t GameTimeAt(uint32_t realTime);
    // The window's game clock now; 0 without a window.
    int32_t WindowGameTime();

    // The window's clock once the window exists; null again before the window goes.
    void SetWindowClock(GameClock* clock) { window_ = clock; }

private:
    std::atomic<int32_t> frameTime_{0};
    std::atomic<GameClock*> window_{nullptr};
};

/*
 * Reads the window's clock if one is set; each function loads the pointer once, so that the null
 * test and the call see the same clock.
 */
#include "stream/FrameClock.h"

#include "stream/GameClock.h"

int32_t FrameClock::GameTimeNow() {
    GameClock* window = window_.load();
    return window != nullptr ? window->GetGameTime() : GetFrameTime();
}

int32_t FrameClock::GameTimeAt(uint32_t realTime) {
    GameClock* window = window_.load();
    return window != nullptr ? window->GameTimeAt(realTime) : GetFrameTime();
}

int32_t FrameClock::WindowGameTime() {
    GameClock* window = window_.load();
    return window != nullptr ? window->GetGameTime() : 0;
}

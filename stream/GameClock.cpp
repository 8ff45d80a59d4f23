/*
 * Derives game time from a base and a value under one lock. Either reading function starts an
 * unstarted clock at 0, but only GetGameTime moves the base afterwards.
 */
#include "stream/GameClock.h"

GameClock::GameClock(ScaleSource scale, TimeSource now)
    : scale_(std::move(scale)), now_(std::move(now)) {}

// Called under the lock with a started clock.
int32_t GameClock::Scaled(uint32_t realTime) const {
    // Unsigned subtraction keeps the difference right when the millisecond counter wraps.
    const auto elapsed = static_cast<int32_t>(realTime - static_cast<uint32_t>(base_));
    const double scale = scale_ ? scale_() : 1.0;
    return static_cast<int32_t>(scale * elapsed + value_);
}

int32_t GameClock::GetGameTime() {
    const uint32_t now = now_();
    std::lock_guard<std::mutex> hold(lock_);
    if (base_ == -1) {
        base_ = static_cast<int32_t>(now);
        value_ = 0;
        return 0;
    }
    const int32_t t = Scaled(now);
    // At scale 0.5, base 1000 and value 0, a reading at 1200 returns 100 and sets base 1200, value
    // 100.
    if (static_cast<int32_t>(now - static_cast<uint32_t>(base_)) > 100) {
        base_ = static_cast<int32_t>(now);
        value_ = t;
    }
    return t;
}

int32_t GameClock::GameTimeAt(uint32_t realTime) {
    std::lock_guard<std::mutex> hold(lock_);
    if (base_ == -1) {
        base_ = static_cast<int32_t>(realTime);
        value_ = 0;
        return 0;
    }
    return Scaled(realTime);
}

int32_t GameClock::GetBase() const {
    std::lock_guard<std::mutex> hold(lock_);
    return base_;
}

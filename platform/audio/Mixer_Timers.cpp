// Timers on the output's clock: each fires every period of mixed audio, from Mix.
#include "platform/audio/Mixer.h"

#include <utility>

namespace platform {

// The index returned is the handle the other timer calls take. A null callback or a full table
// gives -1.
int Mixer::RegisterTimer(TimerCallback callback) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!callback)
        return -1;
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].allocated)
            continue;
        // SetTimerPeriod also writes to free slots, so the whole record is replaced before it is
        // handed out.
        timers_[i] = Timer{};
        timers_[i].allocated = true;
        timers_[i].callback = std::move(callback);
        return static_cast<int>(i);
    }
    return -1;
}

// RunTimers adds 1000000 to elapsed per mixed frame and fires at period * kRate, so no fraction is
// lost. At 22050 Hz a period of 10000 needs 220500000: 221 frames fire it and 500000 carries over.
void Mixer::SetTimerPeriod(int timer, uint64_t microseconds) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (timer < 0 || timer >= kMaxTimers)
        return;
    Timer& t = timers_[static_cast<size_t>(timer)];
    t.period = microseconds;
    t.elapsed = 0;
}

void Mixer::StartTimer(int timer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (timer >= 0 && timer < kMaxTimers && timers_[static_cast<size_t>(timer)].allocated)
        timers_[static_cast<size_t>(timer)].running = true;
}

void Mixer::StopTimer(int timer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (timer >= 0 && timer < kMaxTimers)
        timers_[static_cast<size_t>(timer)].running = false;
}

// A callback may release its own timer, as the recursive lock lets it in again.
void Mixer::ReleaseTimer(int timer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (timer >= 0 && timer < kMaxTimers)
        timers_[static_cast<size_t>(timer)] = Timer{};
}

}  // namespace platform

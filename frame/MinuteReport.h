#pragma once
// The long runs' view of the game (the soak, the stress benchmark): with ZEL_MINUTE_REPORT=1 the
// game thread writes on stderr, at the first frame of play and then once per minute of game
// time, the event pool's blocks in use and the frames of play drawn so far:
// "Quarrytide: game minute N: event pool blocks in use K, frames of play F".
#include <cstdint>
#include <cstdio>

class MinuteReport {
public:
    // Reads ZEL_MINUTE_REPORT; without it the report stays silent.
    MinuteReport();
    // For tests: enabled or not, written to `out`.
    MinuteReport(bool enabled, std::FILE* out) : enabled_(enabled), out_(out) {}

    // Called once per frame of play with the game time; the first call is minute 0.
    void AtFrameOfPlay(int32_t gameTime);

private:
    void Write(int32_t minute) const;

    bool enabled_;
    std::FILE* out_;
    int64_t frames_ = 0;
    int32_t startTime_ = 0;
    int32_t nextMinute_ = 0;
};

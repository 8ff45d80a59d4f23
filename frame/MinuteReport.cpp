/*
 * Counts frames of play and prints a progress line whenever game time, measured from the first
 * counted frame, reaches the next minute.
 */
#include "frame/MinuteReport.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "stream/EventPool.h"

namespace {

constexpr int32_t kMinuteMs = 60000;

bool EnabledByEnvironment() {
    const char* value = std::getenv("ZEL_MINUTE_REPORT");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

MinuteReport::MinuteReport() : MinuteReport(EnabledByEnvironment(), stderr) {}

void MinuteReport::AtFrameOfPlay(int32_t gameTime) {
    if (!enabled_)
        return;
    if (frames_++ == 0)
        startTime_ = gameTime;
    // One line per minute passed; a frame that spans several minutes writes each.
    bool wrote = false;
    // Minute 0 is due on the first frame, where the difference is 0. With nextMinute_ at 1, a
    // frame 125000 ms after the start writes minutes 1 and 2 and leaves 3 due.
    while (gameTime - startTime_ >= nextMinute_ * kMinuteMs) {
        Write(nextMinute_++);
        wrote = true;
    }
    if (wrote)
        std::fflush(out_);
}

void MinuteReport::Write(int32_t minute) const {
    std::fprintf(out_,
                 "Quarrytide: game minute %d: event pool blocks in use %zu, frames of play "
                 "%" PRId64 "\n",
                 minute, EventPool::InUse(), frames_);
}

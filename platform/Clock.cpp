/*
 * Serves a millisecond count from a replaceable source, or from steady_clock while none is set,
 * with one mutex guarding both use and replacement.
 */
#include "platform/Clock.h"

#include <chrono>
#include <mutex>

namespace platform {
namespace {

std::mutex g_sourceLock;
std::function<uint32_t()> g_source;

uint32_t MonotonicMs() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

}  // namespace

uint32_t NowMs() {
    // The lock is held while the source runs, so a source must not call back into this clock.
    std::lock_guard<std::mutex> hold(g_sourceLock);
    return g_source ? g_source() : MonotonicMs();
}

void SetClockSource(std::function<uint32_t()> source) {
    std::lock_guard<std::mutex> hold(g_sourceLock);
    g_source = std::move(source);
}

}  // namespace platform

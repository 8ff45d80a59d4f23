/*
 * Draws numbers from one process-wide state advanced by compare-and-swap, so concurrent callers
 * each take their own step.
 */
#include "core/GameRandom.h"

#include <atomic>

namespace {

constexpr uint32_t kInitialState = 1;
std::atomic<uint32_t> g_state{kInitialState};

uint32_t Step(uint32_t state) {
    return state * 214013u + 2531011u;
}

}  // namespace

int32_t GameRandom::Next() {
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next = Step(state);
    // A failed exchange reloads state, so next must be computed again from it.
    while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed)) {
        next = Step(state);
    }
    return static_cast<int32_t>((next >> 16) & kMax);
}

void GameRandom::Reset() {
    g_state.store(kInitialState, std::memory_order_relaxed);
}

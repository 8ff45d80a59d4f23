/*
 * Guards one flag with a mutex: Set raises it and wakes one waiter, and both waits finish in
 * ConsumeLocked, which clears it under the same lock.
 */
#include "core/WaitEvent.h"

void WaitEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_changed.notify_one();
}

void WaitEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool WaitEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

bool WaitEvent::ConsumeLocked() {
    const bool was = m_signalled;
    m_signalled = false;
    return was;
}

bool WaitEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [this] { return m_signalled; });
    return ConsumeLocked();
}

bool WaitEvent::WaitUnlessStopped(const std::atomic<bool>& stop) {
    std::unique_lock lock(m_mutex);
    while (!m_signalled && !stop.load()) {
        // Setting the stop flag does not notify m_changed, so the sleep is cut into short slices
        // to look at it again.
        m_changed.wait_for(lock, kStopPollInterval);
    }
    return ConsumeLocked();
}

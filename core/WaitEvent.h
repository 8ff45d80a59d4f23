#pragma once
// An auto-reset event: Set signals it, and one wait consumes the signal.
//
// Travels inside the node-deletion command: the AI thread waits on it while the game thread
// applies the queued nav-node deletions and then sets it. Shared ownership keeps the event alive
// for whichever side lets go of it last, so a waiter that gives up never leaves the other side
// setting a freed event.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class WaitEvent {
public:
    // How often a stop-aware wait looks at its stop flag.
    static constexpr std::chrono::milliseconds kStopPollInterval{10};

    explicit WaitEvent(bool signalled = false) : m_signalled(signalled) {}
    WaitEvent(const WaitEvent&) = delete;
    WaitEvent& operator=(const WaitEvent&) = delete;

    // Signals the event; it stays signalled until one wait consumes it.
    void Set();
    // Clears a signal that no wait has consumed yet.
    void Reset();
    bool IsSet() const;

    // Waits until signalled and consumes the signal; true when it was signalled, false on
    // time-out.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits until signalled (true) or until the stop flag is set (false). The signal wins when
    // both hold.
    bool WaitUnlessStopped(const std::atomic<bool>& stop);

private:
    bool ConsumeLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled;
};

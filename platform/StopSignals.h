#pragma once
// SIGTERM and SIGINT as a close request. Made on the main thread before any other thread starts,
// it blocks both signals in that thread, and so in every thread started afterwards, and takes
// them on a watcher thread of its own, which runs the handler for each one. A signal that
// comes before a handler is set runs the handler once it is set.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class StopSignals {
public:
    StopSignals();
    // Stops the watcher and restores the signal mask of the thread that made it.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Sets the handler; an empty one removes it. Once this returns, a removed handler no longer
    // runs.
    void SetHandler(std::function<void()> handler);

private:
    void Watch();

    std::mutex lock_;
    std::function<void()> handler_;
    bool pending_ = false;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace platform

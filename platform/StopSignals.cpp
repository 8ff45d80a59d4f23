/*
 * Takes SIGTERM and SIGINT through sigwait on one thread and turns them into ordinary calls of a
 * handler, free of the limits of a signal handler.
 */
#include "platform/StopSignals.h"

#include <pthread.h>
#include <signal.h>

namespace platform {
namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    const sigset_t set = StopSet();
    // The watcher inherits this mask, and sigwait needs its signals blocked, so this comes before
    // the thread starts.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Set before the signal is sent, so Watch returns instead of taking it for a close
        // request.
        stopping_ = true;
        handler_ = nullptr;
    }
    // The watcher waits in sigwait: a signal of its own set wakes it.
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void StopSignals::SetHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> hold(lock_);
    handler_ = std::move(handler);
    // However many signals came early, the flag gives one call.
    if (handler_ && pending_) {
        pending_ = false;
        handler_();
    }
}

void StopSignals::Watch() {
    const sigset_t set = StopSet();
    for (;;) {
        int received = 0;
        if (sigwait(&set, &received) != 0)
            continue;
        // The lock stays held through the handler, so the handler must not call SetHandler.
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_)
            return;
        if (handler_) {
            handler_();
        } else {
            pending_ = true;
        }
    }
}

}  // namespace platform

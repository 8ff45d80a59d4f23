// The auto-reset wait event of the node-deletion handshake.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/WaitEvent.h"

namespace {

using std::chrono::milliseconds;

TEST(WaitEventTest, OneWaitConsumesOneSignal) {
    WaitEvent event;
    EXPECT_FALSE(event.WaitFor(milliseconds(0)));
    event.Set();
    event.Set();  // signals do not add up
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.WaitFor(milliseconds(0)));
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(milliseconds(20)));

    event.Set();
    event.Reset();
    EXPECT_FALSE(event.WaitFor(milliseconds(0)));
}

TEST(WaitEventTest, SetFromAnotherThreadReleasesTheWaiter) {
    WaitEvent event;
    std::atomic<bool> stop{false};
    std::thread setter([&event] {
        std::this_thread::sleep_for(milliseconds(20));
        event.Set();
    });
    EXPECT_TRUE(event.WaitUnlessStopped(stop));
    setter.join();
    EXPECT_FALSE(event.IsSet());
}

TEST(WaitEventTest, StopFlagEndsTheWait) {
    WaitEvent event;
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(milliseconds(20));
        stop = true;
    });
    EXPECT_FALSE(event.WaitUnlessStopped(stop));
    stopper.join();

    // A signal that is already there wins over the stop flag.
    event.Set();
    EXPECT_TRUE(event.WaitUnlessStopped(stop));
}

}  // namespace

// No exit waits longer than Game::Stop's 15000 ms: a game thread that hangs is reported and the
// process ends with a failure status instead of waiting for it for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "frame/Game.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/ScopedEnv.h"

namespace {

// A window whose GL context never comes: the game thread that asks for it hangs.
class HangingWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    std::unique_ptr<platform::GLContext> CreateGLContext(std::string&) override {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
};

void RunWithAHungGameThread() {
    const testsupport::ScopedEnv env{{"ZEL_NO_DIALOGS", "1"}, {"ZEL_QUIT_AFTER_MS", "100"}};
    Game game;
    game.Threads().Init("none.lev",
                        [](const platform::WindowParams&, platform::WindowError&, std::string&) {
                            return std::make_unique<HangingWindow>(640, 480);
                        });
    game.Threads().Run();
    std::exit(0);  // not reached: the stop gives up on the hung thread
}

}  // namespace

TEST(ExitBound, AHungGameThreadEndsTheProcessWithAFailureAfterTheWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithAHungGameThread(), testing::ExitedWithCode(EXIT_FAILURE),
                "Quarrytide: The game did not stop within 15000 ms and is ended\\.");
}

#include "frame/GameWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "frame/Game.h"
#include "frame/KeyTable.h"
#include "frame/MousePointer.h"
#include "tests/support/FakeWindow.h"

namespace {

// A game whose window is a FakeWindow with the given client size.
struct WindowFixture {
    explicit WindowFixture(int clientWidth = 640, int clientHeight = 480, bool force640 = false,
                           bool mouseClip = false) {
        game.Prefs().SetFlag(kPrefForce640, force640);
        game.Prefs().SetFlag(kPrefMouseClip, mouseClip);
        window = std::make_unique<GameWindow>(&game);
        window->Create([&](const platform::WindowSpec& requested, platform::MessageHandler handler,
                           platform::WindowError&, std::string&) {
            windowSpec = requested;
            auto made = std::make_unique<FakeWindow>(std::move(handler), clientWidth, clientHeight);
            fake = made.get();
            made->Start();
            return made;
        });
    }

    int64_t Send(uint32_t id, uint64_t wParam = 0, int64_t lParam = 0) {
        return fake->Dispatch({id, wParam, lParam});
    }

    Game game;
    std::unique_ptr<GameWindow> window;
    FakeWindow* fake = nullptr;
    platform::WindowSpec windowSpec;
};

}  // namespace

TEST(GameWindow, CreatesTheTitledWindowAt50x50) {
    WindowFixture f;
    EXPECT_EQ(f.windowSpec.title, "Quarrytide");
    EXPECT_EQ(f.windowSpec.x, 50);
    EXPECT_EQ(f.windowSpec.y, 50);
    EXPECT_EQ(f.windowSpec.width, 640);
    EXPECT_EQ(f.windowSpec.height, 480);
    EXPECT_TRUE(f.windowSpec.resizable);
    EXPECT_TRUE(f.fake->moves.empty());
    ASSERT_NE(f.window->GetMousePointer(), nullptr);
}

TEST(GameWindow, Force640GrowsTheOuterSizeByTheFrame) {
    WindowFixture f(632, 453, /*force640=*/true);
    ASSERT_EQ(f.fake->moves.size(), 1u);
    const platform::Rect& move = f.fake->moves[0];
    EXPECT_EQ(move.left, 50);
    EXPECT_EQ(move.top, 50);
    EXPECT_EQ(move.right, 648) << "width";
    EXPECT_EQ(move.bottom, 507) << "height";
}

TEST(GameWindow, SizeBeforeTheRendererPostsNothing) {
    WindowFixture f;
    f.Send(platform::kMsgSize, 0, 800 | (600 << 16));
    EXPECT_TRUE(f.game.GameTimeQueue().Empty());
    EXPECT_EQ(f.fake->defaulted.back(), platform::kMsgSize);
}

TEST(GameWindow, MouseMovesBecomeFractionsWithYUp) {
    WindowFixture f;
    MousePointer& pointer = *f.window->GetMousePointer();
    pointer.SetMode(MousePointer::kHudCursor);
    f.Send(platform::kMsgMouseMove, 0, 160 | (120 << 16));
    EXPECT_FLOAT_EQ(pointer.GetX(), 0.25f);
    EXPECT_FLOAT_EQ(pointer.GetY(), 0.75f);
}

TEST(GameWindow, MouseMovesWithoutClientAreaAreIgnored) {
    WindowFixture f(0, 0);
    MousePointer& pointer = *f.window->GetMousePointer();
    pointer.SetMode(MousePointer::kHudCursor);
    f.Send(platform::kMsgMouseMove, 0, 10 | (10 << 16));
    EXPECT_FLOAT_EQ(pointer.GetX(), 0.5f);
    EXPECT_FLOAT_EQ(pointer.GetY(), 0.5f);
}

TEST(GameWindow, CursorClipFollowsActivationAndPower) {
    WindowFixture f(640, 480, false, /*mouseClip=*/true);
    const std::size_t start = f.fake->clips.size();
    f.Send(platform::kMsgActivateApp, 1);
    ASSERT_EQ(f.fake->clips.size(), start + 1);
    const platform::Rect clip = f.fake->clips.back();
    EXPECT_EQ(clip.left, 100);
    EXPECT_EQ(clip.top, 200);
    EXPECT_EQ(clip.right, 740);
    EXPECT_EQ(clip.bottom, 680);

    f.Send(platform::kMsgPowerBroadcast, 4);
    EXPECT_EQ(f.fake->clips.size(), start + 1) << "wParam 4 leaves the clip alone";
    f.Send(platform::kMsgPowerBroadcast, 0);
    EXPECT_EQ(f.fake->clips.back().left, -1) << "suspend query releases the cursor";
    f.Send(platform::kMsgActivateApp, 0);
    EXPECT_EQ(f.fake->clips.back().left, -1);
    f.Send(platform::kMsgPowerBroadcast, 7);
    EXPECT_EQ(f.fake->clips.back().left, 100);
}

TEST(GameWindow, NoClipWithoutTheMouseClipPreference) {
    WindowFixture f;
    f.Send(platform::kMsgActivateApp, 1);
    EXPECT_TRUE(f.fake->clips.empty());
}

TEST(GameWindow, CursorPositionIsAClientFractionWithYUp) {
    WindowFixture f;
    f.window->SetCursorPosition(0.5f, 0.25f);
    ASSERT_FALSE(f.fake->cursor.empty());
    EXPECT_EQ(f.fake->cursor.back().left, 100 + 320);
    EXPECT_EQ(f.fake->cursor.back().top, 200 + 360);
}

TEST(GameWindow, EscapeReachesTheKeyTableOnlyOnceAnInputIsSet) {
    WindowFixture f;
    const int64_t escapeDown = 1 | (KeyTable::kEscape << 16);
    f.Send(platform::kMsgKeyDown, 0, escapeDown);
    EXPECT_FALSE(f.fake->destroyed);
    f.Send(platform::kMsgKeyUp, 0, escapeDown);

    KeyTable keys;
    f.window->SetInput(&keys);
    // Extended and repeat bits above the scan code do not hide the key.
    f.Send(platform::kMsgKeyDown, 0, escapeDown | (1 << 24) | (1 << 30));
    EXPECT_TRUE(f.fake->destroyed);
    EXPECT_EQ(f.fake->GetMessage(0).id, platform::kMsgQuit) << "the destroy handler ends the pump";
    f.Send(platform::kMsgKeyUp, 0, escapeDown);
}

TEST(GameWindow, CloseCommandAndCloseRequestDestroyTheWindow) {
    WindowFixture a;
    a.Send(platform::kMsgCommand, platform::kCommandClose);
    EXPECT_TRUE(a.fake->destroyed);

    WindowFixture b;
    b.Send(platform::kMsgCommand, 1234);
    EXPECT_FALSE(b.fake->destroyed);
    b.Send(platform::kMsgClose);
    EXPECT_TRUE(b.fake->destroyed);
}

TEST(GameRun, AQuitFlagSetByAnotherThreadWakesTheMainThread) {
    setenv("ZEL_NO_DIALOGS", "1", 1);
    unsetenv("ZEL_QUIT_AFTER_MS");
    Game game;
    FakeWindow* fake = nullptr;
    ASSERT_TRUE(
        game.Init("none.lev", [&](const platform::WindowSpec&, platform::MessageHandler handler,
                                  platform::WindowError&, std::string&) {
            auto made = std::make_unique<FakeWindow>(std::move(handler), 640, 480);
            fake = made.get();
            made->Start();
            return made;
        }));
    // The error is set once the pump runs (a flag set before Run would be reset by it), and
    // preferably while it waits.
    std::thread aborter([&game, fake] {
        while (!fake->pumping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        game.SetFatalError("the AI gave up");
    });
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    game.Run();  // no window message ever arrives: only the wake-up ends the pump
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string output = testing::internal::GetCapturedStderr();
    aborter.join();
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(output.find("Quarrytide: the AI gave up"), std::string::npos) << output;
    EXPECT_NE(output.find("Unable to create GL context"), std::string::npos) << output;
    EXPECT_NE(output.find("Game Stats:"), std::string::npos) << output;
    EXPECT_EQ(game.GetQuitFlag(), kQuitRequested);
}

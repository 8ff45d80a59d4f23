/*
 * Checks how the game window reacts to system events and how the main loop ends, using a fake
 * system window that records what is asked of it. The window is made by a function passed to
 * Create or Init, which lets each test slip in the fake and keep a plain pointer to it. Most tests
 * hand events straight to the handler and then look at the recorded moves, cursor clips and the
 * destroyed flag. The GameRun tests run the real loop and end it from a second thread.
 */
#include "frame/GameWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/KeyTable.h"
#include "frame/MousePointer.h"
#include "platform/speech/NoSpeechEngine.h"
#include "sound/SpeechRecognizer.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/ScopedEnv.h"

namespace {

// A game whose window is a FakeWindow with the given client size.
struct WindowFixture {
    // The preferences are set before Create, since creation already acts on them: with Force640
    // the window is moved before the constructor returns.
    explicit WindowFixture(int clientWidth = 640, int clientHeight = 480, bool force640 = false,
                           bool mouseClip = false) {
        game.Prefs().SetFlag(kPrefForce640, force640);
        game.Prefs().SetFlag(kPrefMouseClip, mouseClip);
        window = std::make_unique<GameWindow>(&game);
        window->Create(
            [&](const platform::WindowParams& given, platform::WindowError&, std::string&) {
                params = given;
                auto made = std::make_unique<FakeWindow>(clientWidth, clientHeight);
                // Ownership passes to the game window with the return value. This pointer only
                // observes the fake and is valid as long as that window keeps it.
                fake = made.get();
                return made;
            });
    }

    void Send(const platform::WindowEvent& event) { window->HandleEvent(event); }

    // Declared before the window, which is given a pointer to the game, so that the game is
    // destroyed after it.
    Game game;
    std::unique_ptr<GameWindow> window;
    FakeWindow* fake = nullptr;
    platform::WindowParams params;
};

}  // namespace

TEST(GameWindow, CreatesTheTitledWindowAt50x50) {
    WindowFixture f;
    EXPECT_EQ(f.params.title, "Quarrytide");
    EXPECT_EQ(f.params.x, 50);
    EXPECT_EQ(f.params.y, 50);
    EXPECT_EQ(f.params.width, 640);
    EXPECT_EQ(f.params.height, 480);
    EXPECT_TRUE(f.params.resizable);
    EXPECT_TRUE(f.fake->moves.empty());
    ASSERT_NE(f.window->GetMousePointer(), nullptr);
}

// The kind of the error chooses the first sentence and the system's reason follows after a space.
// With an empty reason the message ends at the full stop, without a trailing space.
TEST(GameWindow, AWindowThatCannotBeMadeNamesTheSystemsReason) {
    struct Case {
        platform::WindowError kind;
        std::string reason;
        std::string expected;
    };
    const Case cases[] = {
        {platform::WindowError::kNoWindow, "No available video device",
         "Can't create window. No available video device"},
        {platform::WindowError::kNoPixelFormat, "Couldn't find matching GLX visual",
         "Unable to find valid pixel format. Couldn't find matching GLX visual"},
        {platform::WindowError::kNoWindow, "", "Can't create window."},
    };
    for (const Case& c : cases) {
        Game game;
        GameWindow window(&game);
        try {
            // The return type is spelled out because the body only returns nullptr, from which no
            // window pointer type could be deduced.
            window.Create([&](const platform::WindowParams&, platform::WindowError& kind,
                              std::string& error) -> std::unique_ptr<platform::Window> {
                kind = c.kind;
                error = c.reason;
                return nullptr;
            });
            ADD_FAILURE() << "no error for " << c.expected;
        } catch (const ZelError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

TEST(GameWindow, Force640GrowsTheOuterSizeByTheFrame) {
    WindowFixture f(632, 453, /*force640=*/true);
    // The client area came out at 632 x 453, which is 8 and 27 short of 640 x 480. The outer size
    // grows by just that: 640 + 8 = 648 and 480 + 27 = 507. The fake stores width and height in
    // right and bottom.
    ASSERT_EQ(f.fake->moves.size(), 1u);
    const platform::Rect& move = f.fake->moves[0];
    EXPECT_EQ(move.left, 50);
    EXPECT_EQ(move.top, 50);
    EXPECT_EQ(move.right, 648) << "width";
    EXPECT_EQ(move.bottom, 507) << "height";
}

TEST(GameWindow, ResizeBeforeTheRendererPostsNothing) {
    WindowFixture f(640, 480, false, /*mouseClip=*/true);
    // Creation may already have clipped the cursor, so the test compares with the count at this
    // point and not with zero.
    const std::size_t clips = f.fake->clips.size();
    f.Send(platform::Resize{800, 600});
    EXPECT_TRUE(f.game.GameTimeQueue().Empty());
    EXPECT_EQ(f.fake->clips.size(), clips) << "the cursor clip waits for the renderer too";
}

TEST(GameWindow, MouseMovesReachThePointer) {
    WindowFixture f;
    MousePointer& pointer = *f.window->GetMousePointer();
    // The position is checked in HUD cursor mode, where a move sets it directly to the given
    // fractions.
    pointer.SetMode(MousePointer::kHudCursor);
    f.Send(platform::MouseMove{0.25f, 0.75f});
    EXPECT_FLOAT_EQ(pointer.GetX(), 0.25f);
    EXPECT_FLOAT_EQ(pointer.GetY(), 0.75f);
}

TEST(GameWindow, CursorClipFollowsTheFocus) {
    WindowFixture f(640, 480, false, /*mouseClip=*/true);
    const std::size_t start = f.fake->clips.size();
    f.Send(platform::Focus{true});
    ASSERT_EQ(f.fake->clips.size(), start + 1);
    // The clip is in screen coordinates. The fake's client area starts at (100, 200), so 640 x 480
    // ends at (740, 680).
    const platform::Rect clip = f.fake->clips.back();
    EXPECT_EQ(clip.left, 100);
    EXPECT_EQ(clip.top, 200);
    EXPECT_EQ(clip.right, 740);
    EXPECT_EQ(clip.bottom, 680);

    f.Send(platform::Focus{false});
    ASSERT_EQ(f.fake->clips.size(), start + 2);
    // A left edge of -1 is how the fake records a released cursor.
    EXPECT_EQ(f.fake->clips.back().left, -1) << "losing the focus releases the cursor";
    f.Send(platform::Focus{true});
    EXPECT_EQ(f.fake->clips.back().left, 100);
}

TEST(GameWindow, NoClipWithoutTheMouseClipPreference) {
    WindowFixture f;
    f.Send(platform::Focus{true});
    EXPECT_TRUE(f.fake->clips.empty());
}

TEST(GameWindow, CursorPositionIsAClientFractionWithYUp) {
    WindowFixture f;
    // The height counts from the bottom, while the screen counts from the top: (1 - 0.25) x 480 =
    // 360 below the client's top edge at 200. Across, it is 0.5 x 640 = 320 from the left edge at
    // 100.
    f.window->SetCursorPosition(0.5f, 0.25f);
    ASSERT_FALSE(f.fake->cursor.empty());
    EXPECT_EQ(f.fake->cursor.back().left, 100 + 320);
    EXPECT_EQ(f.fake->cursor.back().top, 200 + 360);
}

TEST(GameWindow, EscapeReachesTheKeyTableOnlyOnceAnInputIsSet) {
    WindowFixture f;
    // No key table is attached yet, so the key has no effect and the window stays.
    f.Send(platform::KeyDown{KeyTable::kEscape});
    EXPECT_FALSE(f.fake->destroyed);
    f.Send(platform::KeyUp{KeyTable::kEscape});

    KeyTable keys;
    f.window->SetInput(&keys);
    // The extended flag above the scan code does not hide the key, nor does a repeat.
    f.Send(platform::KeyDown{KeyTable::kEscape | platform::kExtendedKey, /*repeat=*/true});
    EXPECT_TRUE(f.fake->destroyed);
    // Destroying the window queues a Quit event, which is what makes a running message loop stop.
    const std::optional<platform::WindowEvent> next = f.fake->WaitEvent(0);
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(std::holds_alternative<platform::Quit>(*next))
        << "the destroy handler ends the pump";
    f.Send(platform::KeyUp{KeyTable::kEscape});
}

TEST(GameWindow, CloseRequestDestroysTheWindowAndNothingElseDoes) {
    WindowFixture f;
    // These four events must be accepted without a recogniser, a renderer or an input in place,
    // and none of them may close the window.
    f.Send(platform::SpeechNotification{1234});
    f.Send(platform::Wake{});
    f.Send(platform::MouseWheel{-2});
    f.Send(platform::MouseButton{platform::MouseButtonId::kRight, true});
    EXPECT_FALSE(f.fake->destroyed);
    f.Send(platform::CloseRequest{});
    EXPECT_TRUE(f.fake->destroyed);
    const std::size_t clips = f.fake->clips.size();
    // A second request can arrive after the window is gone. Another clip entry would show that the
    // clean-up had run again.
    f.Send(platform::CloseRequest{});
    EXPECT_EQ(f.fake->clips.size(), clips) << "the destroy handling runs once";
}

TEST(GameRun, ACloseRequestPostedFromAnotherThreadEndsTheRun) {
    const testsupport::ScopedEnv env{{"ZEL_NO_DIALOGS", "1"}, {"ZEL_QUIT_AFTER_MS", nullptr}};
    Game game;
    FakeWindow* fake = nullptr;
    ASSERT_TRUE(game.Threads().Init(
        "none.lev", [&](const platform::WindowParams&, platform::WindowError&, std::string&) {
            auto made = std::make_unique<FakeWindow>(640, 480);
            fake = made.get();
            return made;
        }));
    std::thread closer([fake] {
        // Posting waits until the main thread is in its loop, so the test covers a request that
        // reaches a loop already running.
        while (!fake->pumping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fake->PostCloseRequest();
    });
    // The output of the run is captured only to keep it out of the test log; its text is not
    // checked here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(game.Threads().Run(), 0);
    testing::internal::GetCapturedStderr();
    // The thread is joined before the fake is examined, so it can no longer be using it.
    closer.join();
    EXPECT_TRUE(fake->destroyed);
    EXPECT_EQ(game.Threads().GetQuitFlag(), kQuitRequested);
}

TEST(GameRun, AQuitFlagSetByAnotherThreadWakesTheMainThread) {
    const testsupport::ScopedEnv env{{"ZEL_NO_DIALOGS", "1"}, {"ZEL_QUIT_AFTER_MS", nullptr}};
    Game game;
    FakeWindow* fake = nullptr;
    ASSERT_TRUE(game.Threads().Init(
        "none.lev", [&](const platform::WindowParams&, platform::WindowError&, std::string&) {
            auto made = std::make_unique<FakeWindow>(640, 480);
            fake = made.get();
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
    // The steady clock is not affected by changes of the system time. The limit of ten seconds is
    // far above a normal run and only has to tell a wake-up from a loop that never ends.
    const auto started = std::chrono::steady_clock::now();
    game.Threads().Run();  // no window event ever arrives: only the wake-up ends the pump
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string output = testing::internal::GetCapturedStderr();
    aborter.join();
    EXPECT_LT(took, std::chrono::seconds(10));
    // The error set by the other thread has to appear next to the one about the GL context, so
    // neither replaces the other, and the statistics are still printed at the end.
    EXPECT_NE(output.find("Quarrytide: the AI gave up"), std::string::npos) << output;
    EXPECT_NE(output.find("Unable to create GL context"), std::string::npos) << output;
    EXPECT_NE(output.find("Game Stats:"), std::string::npos) << output;
    EXPECT_EQ(game.Threads().GetQuitFlag(), kQuitRequested);
}

TEST(GameWindow, SpeechNotificationsBeforeTheRecogniserWaitForIt) {
    WindowFixture f;
    std::vector<std::string> lines;
    SpeechRecognizer::Host host;
    // The callback writes into lines by reference, so lines is declared before the recogniser and
    // outlives it.
    host.show = [&](const std::string& text) { lines.push_back(text); };
    SpeechRecognizer recognizer(std::move(host), std::make_unique<platform::NoSpeechEngine>());

    // The engine answers its connection before the game has registered the recogniser.
    f.Send(platform::SpeechNotification{5});
    EXPECT_TRUE(lines.empty());
    f.window->SetSpeechRecognizer(&recognizer);
    // Registering the recogniser does not handle the held message on the spot but puts it back in
    // the queue. The test takes it out and delivers it, as the message loop would.
    const std::optional<platform::WindowEvent> again = f.fake->WaitEvent(0);
    ASSERT_TRUE(again.has_value()) << "the held notification is posted again";
    ASSERT_TRUE(std::holds_alternative<platform::SpeechNotification>(*again));
    EXPECT_EQ(std::get<platform::SpeechNotification>(*again).message, 5);
    f.Send(*again);
    // The silent engine has no message of its own to hand over: the recogniser reports that.
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Error on SmReceiveMsg: rc=999: IBM VoiceType not installed"});
    // The recogniser is declared after the fixture and so is destroyed first. Detaching it keeps
    // the window from holding a pointer to a dead object in between.
    f.window->SetSpeechRecognizer(nullptr);
}

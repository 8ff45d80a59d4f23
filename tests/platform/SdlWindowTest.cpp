// The system window's pump: what SDL reports comes out as typed events, and what other threads
// post arrives on the main thread.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "platform/Window.h"
#include "tests/support/DisplayRequired.h"

namespace {

// Each test gets a hidden window of its own. Push puts a made-up SDL event into the emptied queue
// and Next returns what the window's pump makes of it, so a test compares one event going in with
// one coming out.
class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ZEL_REQUIRE_DISPLAY();
        platform::WindowParams params;
        params.title = "events";
        params.width = 320;
        params.height = 240;
        params.hidden = true;
        platform::WindowError kind = platform::WindowError::kNone;
        window_ = platform::CreateSystemWindow(params, kind, error_);
        // A failed assertion in SetUp keeps the test body from running, so the tests may use
        // window_ without checking it.
        ASSERT_TRUE(window_) << error_;
        ASSERT_TRUE(window_->GetClientRect(client_));
    }
    void TearDown() override {
        // The window has to go before the system beneath it is shut down.
        window_.reset();
        platform::ShutdownSystem();
    }

    // Drops what the display queued on its own, so that the next event is the pushed one.
    static void Push(SDL_Event event) {
        // Pumping first brings the display's waiting events into the queue, where the flush can
        // drop them; otherwise they could turn up after the flush and be taken for the pushed one.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative
        // number on an error. SDL copies the event, so the parameter may end with this call.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The pushed event as the pump delivers it; nothing when it gives none.
    std::optional<platform::WindowEvent> Next() { return window_->WaitEvent(1000); }

    // The builders start from a zeroed event and fill only what the pump is tested on. The window
    // id stays 0, so the pump has to accept events that name no window.
    static SDL_Event Key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = code;
        event.key.repeat = repeat;
        return event;
    }
    static SDL_Event Button(Uint32 type, Uint8 button) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        return event;
    }
    // For a size change the two data values are the width and the height; focus and close events
    // leave them at 0.
    static SDL_Event WindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

    std::unique_ptr<platform::Window> window_;
    std::string error_;
    // Read once in SetUp. Its right and bottom serve as the width and height of the area.
    platform::Rect client_;
};

}  // namespace

TEST_F(SdlWindowTest, KeysCarryTheirSet1ScanCodes) {
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    auto event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::KeyDown>(*event));
    EXPECT_EQ(std::get<platform::KeyDown>(*event).scanCode, 0x01);
    EXPECT_FALSE(std::get<platform::KeyDown>(*event).repeat);

    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1));
    event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::KeyDown>(*event));
    EXPECT_EQ(std::get<platform::KeyDown>(*event).scanCode, 0x39);
    EXPECT_TRUE(std::get<platform::KeyDown>(*event).repeat);

    Push(Key(SDL_KEYUP, SDL_SCANCODE_UP));
    event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::KeyUp>(*event));
    // The Up arrow shares code 0x48 with the 8 of the number pad; the extended flag is what tells
    // them apart.
    EXPECT_EQ(std::get<platform::KeyUp>(*event).scanCode, 0x48 | platform::kExtendedKey);

    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F13));
    EXPECT_FALSE(Next().has_value()) << "a key without a set-1 code gives nothing";
}

TEST_F(SdlWindowTest, PointerMovesAreFractionsOfTheClientArea) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Whole-number division: a client area of 320 by 240 gives the point (80, 60). The expected
    // values repeat that division, so they also hold for a size that isn't a multiple of 4.
    motion.motion.x = client_.right / 4;
    motion.motion.y = client_.bottom / 4;
    Push(motion);
    const auto event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::MouseMove>(*event));
    const auto& move = std::get<platform::MouseMove>(*event);
    EXPECT_FLOAT_EQ(move.x,
                    static_cast<float>(client_.right / 4) / static_cast<float>(client_.right));
    // SDL counts y downwards from the top, the event upwards from the bottom: 60 of 240 becomes 1
    // - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(
        move.y, 1.0f - static_cast<float>(client_.bottom / 4) / static_cast<float>(client_.bottom));
}

TEST_F(SdlWindowTest, ButtonsAndWheel) {
    struct Case {
        Uint32 type;
        Uint8 button;
        platform::MouseButtonId want;
        bool down;
    };
    const Case cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, platform::MouseButtonId::kLeft, true},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, platform::MouseButtonId::kLeft, false},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, platform::MouseButtonId::kMiddle, true},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, platform::MouseButtonId::kRight, true},
    };
    for (const Case& c : cases) {
        Push(Button(c.type, c.button));
        const auto event = Next();
        ASSERT_TRUE(event && std::holds_alternative<platform::MouseButton>(*event));
        EXPECT_EQ(std::get<platform::MouseButton>(*event).button, c.want);
        EXPECT_EQ(std::get<platform::MouseButton>(*event).down, c.down);
    }
    // The extra side buttons have no event of their own and must give nothing, not a wrong button.
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1));
    EXPECT_FALSE(Next().has_value());

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    Push(wheel);
    auto event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::MouseWheel>(*event));
    EXPECT_EQ(std::get<platform::MouseWheel>(*event).steps, 2);
    // The same y of 2 is sent again, now marked as flipped, so only the direction field can cause
    // the change of sign.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);
    event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::MouseWheel>(*event));
    EXPECT_EQ(std::get<platform::MouseWheel>(*event).steps, -2) << "natural scrolling is undone";
}

TEST_F(SdlWindowTest, WindowChangesAndCloseRequests) {
    // The event's numbers differ from the 320 by 240 the window was made with, which shows that
    // the size is taken from the event.
    Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300));
    auto event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::Resize>(*event));
    EXPECT_EQ(std::get<platform::Resize>(*event).width, 400);
    EXPECT_EQ(std::get<platform::Resize>(*event).height, 300);

    for (const bool gained : {true, false}) {
        Push(WindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST));
        event = Next();
        ASSERT_TRUE(event && std::holds_alternative<platform::Focus>(*event));
        EXPECT_EQ(std::get<platform::Focus>(*event).gained, gained);
    }

    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    event = Next();
    EXPECT_TRUE(event && std::holds_alternative<platform::CloseRequest>(*event));
    // SDL's quit for the whole application comes out just like closing the one window.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    event = Next();
    EXPECT_TRUE(event && std::holds_alternative<platform::CloseRequest>(*event));
}

TEST_F(SdlWindowTest, PostsFromOtherThreadsArriveInOrder) {
    // Emptied by hand, because the posts below don't go through Push.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::thread poster([this] {
        window_->Wake();
        // The value needs more than 32 bits, so a message cut to an int on its way would be
        // noticed.
        window_->PostSpeechNotification(0x7fff'0000'1234);
        window_->PostCloseRequest();
    });
    // Joining first means that all three posts are made before the first is read, so the order
    // checked is the order of posting.
    poster.join();
    auto event = Next();
    EXPECT_TRUE(event && std::holds_alternative<platform::Wake>(*event));
    event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::SpeechNotification>(*event));
    EXPECT_EQ(std::get<platform::SpeechNotification>(*event).message, 0x7fff'0000'1234);
    event = Next();
    EXPECT_TRUE(event && std::holds_alternative<platform::CloseRequest>(*event));

    window_->PostQuit(3);
    event = Next();
    ASSERT_TRUE(event && std::holds_alternative<platform::Quit>(*event));
    EXPECT_EQ(std::get<platform::Quit>(*event).exitCode, 3);
    window_->Destroy();
    // The Quit was already taken once and the window is destroyed, yet even a call that doesn't
    // wait must give it again.
    event = window_->WaitEvent(0);
    EXPECT_TRUE(event && std::holds_alternative<platform::Quit>(*event)) << "quit stays";
}

TEST_F(SdlWindowTest, DrawingStaysOffThePumpsDisplayConnection) {
    // The drawing thread's context talks to the display over a connection of its own: with the
    // pump's connection held, it is still made and swaps. (Sharing the connection, every reply
    // the driver waits for would wake the pump, and here the drawing would wait for the lock.)
    // The fixture's window is the only one; each test's window takes the next id.
    SDL_Window* window = nullptr;
    // The bound ends the search when there is no window; the null pointer then fails the assertion
    // on the window info.
    for (Uint32 id = 1; window == nullptr && id < 1000; ++id)
        window = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    // SDL needs the version filled in before the call, to know which layout of the struct the
    // caller was built with.
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE) << SDL_GetError();
    // The x11 member is valid only for this subsystem. Skipping here, before the lock and the
    // thread, leaves nothing to undo.
    if (info.subsystem != SDL_SYSWM_X11)
        GTEST_SKIP() << "not an X11 display";
    Display* pump = info.info.x11.display;
    std::string contextError;
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    bool drew = false;
    XLockDisplay(pump);
    std::thread drawer([&] {
        // The context lives only inside this if, so it is also destroyed on the drawing thread and
        // before done is set, all while the pump's connection is held.
        if (auto context = window_->CreateGLContext(contextError)) {
            for (int frame = 0; frame < 10; ++frame)
                context->SwapBuffers();
            drew = true;
        }
        // Setting done under the lock keeps the signal from falling between the waiter's test of
        // done and its going to sleep.
        std::lock_guard<std::mutex> hold(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    bool finished = false;
    {
        std::unique_lock<std::mutex> hold(doneLock);
        // The condition covers a drawing that ended before the wait began. After 60 seconds the
        // wait gives up with false, so a blocked drawing fails the test instead of hanging it.
        finished = doneSignal.wait_for(hold, std::chrono::seconds(60), [&] { return done; });
    }
    // Must come before the join: a drawing thread stuck on this lock could never end, and the join
    // would wait for good. The join in turn makes drew and contextError ready to be read.
    XUnlockDisplay(pump);
    drawer.join();
    EXPECT_TRUE(finished) << "the drawing waited for the pump's connection";
    EXPECT_TRUE(drew) << contextError;
}

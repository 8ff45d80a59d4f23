/*
 * Carries platform window events to the key table, mouse pointer, speech recogniser and game-time
 * queue, and holds the renderer and client size. The caller pumps WaitEvent and passes each event
 * to HandleEvent, which picks the handler by the event's type. A close request leads to Destroy,
 * which posts the quit that a later WaitEvent returns and so ends the pump. Main and game thread
 * share the renderer pointer, client size and input target as atomics, while the recogniser and
 * its held notes are changed under speechLock_.
 */
#include "frame/GameWindow.h"

#include <variant>

#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/GameStats.h"
#include "frame/KeyTable.h"
#include "frame/MousePointer.h"
#include "frame/ResizeEvent.h"
#include "platform/Clock.h"
#include "render/GLRenderer.h"
#include "sound/SpeechRecognizer.h"

using platform::Window;

namespace {

// One callable made of several lambdas, for std::visit.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Before C++20 an aggregate gets no deduction from its braces, so this guide is what lets the
// visit call list lambdas without naming their types.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

// The time scale is passed as a callable, so the preference can be read again when the clock asks.
// Without a game the scale is 1.0.
GameWindow::GameWindow(Game* game)
    : game_(game),
      clock_([game] { return game != nullptr ? game->Prefs().Double(kPrefTimeScale) : 1.0; },
             platform::NowMs) {}

// Defined here because the header only forward declares MousePointer, and its unique_ptr needs the
// complete type to delete it.
GameWindow::~GameWindow() = default;

void GameWindow::Create(const WindowFactory& factory) {
    platform::WindowParams params;
    params.title = kTitle;
    params.x = 50;
    params.y = 50;
    params.width = 640;
    params.height = 480;
    params.resizable = true;
    if (game_ != nullptr) {
        params.colourBits = game_->Prefs().Flag(kPref24bpp) ? 24 : 32;
        params.depthBits = game_->Prefs().Flag(kPref32bz) ? 32 : 16;
    }
    platform::WindowError kind = platform::WindowError::kNone;
    std::string error;
    window_ =
        factory ? factory(params, kind, error) : platform::CreateSystemWindow(params, kind, error);
    if (!window_) {
        // The system's reason follows the game's own text, so a player can tell a missing
        // display from a missing GL driver.
        std::string text = kind == platform::WindowError::kNoPixelFormat
                               ? "Unable to find valid pixel format."
                               : "Can't create window.";
        if (!error.empty())
            text += " " + error;
        throw ZelError(text);
    }
    // Runs after window_ is set. Without a game no mouse pointer is made and the client size is
    // still 0 x 0.
    if (game_ != nullptr)
        OnCreate(*window_);
}

void GameWindow::Destroy() {
    if (window_ == nullptr || destroyed_)
        return;
    // Set before the teardown, so a close request and the run's time limit can both call this and
    // only the first acts.
    destroyed_ = true;
    if (game_ != nullptr)
        OnDestroy(*window_);
    // The platform object is kept after this call, since WaitEvent still has to go through it to
    // fetch the posted quit.
    window_->Destroy();
}

std::optional<platform::WindowEvent> GameWindow::WaitEvent(int timeoutMs) {
    if (window_ == nullptr)
        return platform::Quit{};
    return window_->WaitEvent(timeoutMs);
}

void GameWindow::HandleEvent(const platform::WindowEvent& event) {
    if (window_ == nullptr)
        return;
    Window& window = *window_;
    // OnResize uses game_ unchecked, so this branch has to come before the visit.
    if (game_ == nullptr) {
        if (std::holds_alternative<platform::CloseRequest>(event))
            OnCloseRequest();
        return;
    }
    // There is no catch-all lambda: a new event type in the variant does not compile until it is
    // given a handler here.
    std::visit(Overloaded{
                   [&](const platform::KeyDown& key) { OnKeyDown(key); },
                   [&](const platform::KeyUp& key) { OnKeyUp(key); },
                   [&](const platform::MouseMove& move) { OnMouseMove(move); },
                   [&](const platform::MouseButton& button) { OnMouseButton(button); },
                   [&](const platform::Resize& size) { OnResize(window, size); },
                   [&](const platform::Focus& focus) { OnFocus(window, focus); },
                   [&](const platform::CloseRequest&) { OnCloseRequest(); },
                   // Nothing is bound to the wheel. A wake-up only makes the pump look at the
                   // quit flag. Quit is the pump's own end.
                   [](const platform::MouseWheel&) {},
                   [](const platform::Wake&) {},
                   [&](const platform::SpeechNotification& note) { OnSpeechNotification(note); },
                   [](const platform::Quit&) {},
               },
               event);
}

void GameWindow::SetSpeechRecognizer(SpeechRecognizer* recognizer) {
    std::lock_guard<std::mutex> hold(speechLock_);
    speechRecognizer_ = recognizer;
    if (recognizer != nullptr && window_ != nullptr) {
        // Held notes go back through the window's queue in arrival order rather than straight to
        // the recogniser, because OnSpeechNotification takes speechLock_, which is held here and
        // is not recursive.
        for (const int64_t message : heldSpeechNotes_)
            window_->PostSpeechNotification(message);
    }
    heldSpeechNotes_.clear();
}

void GameWindow::OnSpeechNotification(const platform::SpeechNotification& note) {
    std::lock_guard<std::mutex> hold(speechLock_);
    if (SpeechRecognizer* recognizer = speechRecognizer_) {
        // Runs with speechLock_ held, so the recogniser must not call SetSpeechRecognizer or
        // WithSpeechRecognizer from inside this call.
        recognizer->OnEngineMessage(note.message);
    } else if (heldSpeechNotes_.size() < kMaxHeldSpeechNotes) {
        // At most 16 notes wait; a seventeenth is dropped.
        heldSpeechNotes_.push_back(note.message);
    }
}

void GameWindow::WakeMainThread() {
    if (window_ != nullptr)
        window_->Wake();
}

bool GameWindow::CreateRenderer() {
    if (window_ == nullptr)
        return true;
    std::string error;
    std::unique_ptr<platform::GLContext> context = window_->CreateGLContext(error);
    if (!context)
        throw ZelError("Unable to create GL context: " + error);
    // A local owner holds the renderer until it is published, so an exception from the sizing
    // below still frees it.
    auto renderer = std::make_unique<GLRenderer>(game_, std::move(context),
                                                 gl_ != nullptr ? *gl_ : GLApi::System());
    platform::Rect client;
    if (window_->GetClientRect(client)) {
        clientWidth_ = client.right;
        clientHeight_ = client.bottom;
        renderer->Resize(client.right, client.bottom);
        // Published only after Resize: OnResize on the main thread tests this pointer and must not
        // find a renderer that has no size yet.
        renderer_ = renderer.release();
        ClipCursorToClient();
    } else {
        renderer_ = renderer.release();
    }
    renderer_.load()->SetFrameTime(GetGameTime());
    return false;
}

void GameWindow::DestroyRenderer() {
    // The pointer is swapped out before the delete, so GetRenderer already answers null and a
    // second call deletes nothing.
    delete renderer_.exchange(nullptr);
}

void GameWindow::SetMousePointer(std::unique_ptr<MousePointer> pointer) {
    mousePointer_ = std::move(pointer);
}

platform::Rect GameWindow::GetClientRect() const {
    return {0, 0, clientWidth_, clientHeight_};
}

bool GameWindow::RefreshClientRect(Window& window) {
    platform::Rect client;
    if (!window.GetClientRect(client))
        return false;
    clientWidth_ = client.right - client.left;
    clientHeight_ = client.bottom - client.top;
    return true;
}

void GameWindow::ClipCursorToClient() {
    if (game_ == nullptr || window_ == nullptr || !game_->Prefs().Flag(kPrefMouseClip))
        return;
    int left = 0;
    int top = 0;
    if (!window_->ClientToScreen(left, top))
        return;
    // With the client origin at screen (50, 80) and a 640 x 480 client area, the cursor is kept
    // within (50, 80) to (690, 560).
    platform::Rect screen{left, top, left + clientWidth_, top + clientHeight_};
    window_->ClipCursor(&screen);
}

void GameWindow::SetCursorPosition(float x, float y) {
    if (window_ == nullptr)
        return;
    int px = static_cast<int>(x * static_cast<float>(clientWidth_));
    // Pixel rows count downwards, so y is flipped: (0.5, 0.25) in a 640 x 480 area becomes pixel
    // (320, 360).
    int py = static_cast<int>((1.0f - y) * static_cast<float>(clientHeight_));
    if (!window_->ClientToScreen(px, py))
        return;
    window_->SetCursorPos(px, py);
}

void GameWindow::OnCreate(Window& window) {
    platform::Rect client;
    if (game_->Prefs().Flag(kPrefForce640) && window.GetClientRect(client) &&
        (client.right != 640 || client.bottom != 480)) {
        // The outer size grows by what the frame takes, so that the client area is 640 x 480.
        window.MoveWindow(50, 50, 1280 - client.right, 960 - client.bottom);
    }
    RefreshClientRect(window);
    mousePointer_ = std::make_unique<MousePointer>(this, game_->Prefs().Flag(kPrefMouseLook));
    game_->Stats().SetStartTime(platform::NowMs());
}

void GameWindow::OnDestroy(Window& window) {
    game_->Threads().Stop();
    window.ClipCursor(nullptr);
    window.PostQuit(0);
}

void GameWindow::OnResize(Window& window, const platform::Resize& size) {
    RefreshClientRect(window);
    // Before the renderer exists storing the size is enough, as CreateRenderer reads the client
    // rectangle itself. Afterwards the change is queued, because the renderer belongs to the game
    // thread.
    if (GetRenderer() == nullptr)
        return;
    game_->GameTimeQueue().Post(GetGameTime(), MakeEvent<ResizeEvent>(size.width, size.height));
    ClipCursorToClient();
}

void GameWindow::OnKeyDown(const platform::KeyDown& key) {
    // Loaded once, so the test and the call use the same table even if SetInput changes it
    // meanwhile.
    if (KeyTable* input = input_.load())
        input->KeyDown(key.scanCode, this);
}

void GameWindow::OnKeyUp(const platform::KeyUp& key) {
    if (KeyTable* input = input_.load())
        input->KeyUp(key.scanCode, this);
}

void GameWindow::OnMouseMove(const platform::MouseMove& move) {
    if (mousePointer_)
        mousePointer_->OnMove(move.x, move.y);
}

void GameWindow::OnMouseButton(const platform::MouseButton& button) {
    if (mousePointer_ && button.down && button.button == platform::MouseButtonId::kLeft)
        mousePointer_->Click();
}

void GameWindow::OnFocus(Window& window, const platform::Focus& focus) {
    if (focus.gained) {
        ClipCursorToClient();
    } else {
        window.ClipCursor(nullptr);
    }
}

void GameWindow::OnCloseRequest() {
    Destroy();
}

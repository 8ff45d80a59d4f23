#pragma once
// The game program's single window and the keeper of the game clock. The window's events arrive
// on the main thread, each kind at its own handler; keys reach the key table and the pointer's
// moves and clicks the mouse pointer. The renderer is made and destroyed by the game thread
// through this window.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "stream/GameClock.h"

class GLApi;
class Game;
class KeyTable;
class MousePointer;
class Renderer;
class SpeechRecognizer;
class ViewCamera;

class GameWindow {
public:
    static constexpr const char* kTitle = "Quarrytide";

    // Makes the window's platform counterpart; the default makes the SDL window.
    using WindowFactory = std::function<std::unique_ptr<platform::Window>(
        const platform::WindowParams& params, platform::WindowError& kind, std::string& error)>;

    explicit GameWindow(Game* game);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Creates and shows the window (main thread), then runs the create handling. Throws
    // ZelError "Can't create window." or, when only the GL pixel format is missing, "Unable to
    // find valid pixel format.", each followed by the reason the system gave.
    void Create(const WindowFactory& factory = {});
    // Main thread, once: stops the game, ends the event pump and takes the window off the screen.
    void Destroy();

    // Main-thread event pump: the next event (see platform::Window::WaitEvent); Quit when there
    // is no window.
    std::optional<platform::WindowEvent> WaitEvent(int timeoutMs);
    // Main thread: runs the event's handler. Without a game only a close request does anything.
    void HandleEvent(const platform::WindowEvent& event);
    // Any thread: makes the main thread's WaitEvent return.
    void WakeMainThread();

    // Game thread: makes the GLRenderer, sizes it to the client area and clips the cursor.
    // True when no renderer could be made. Construction errors propagate.
    bool CreateRenderer();
    void DestroyRenderer();
    // The GL the renderer will call, set before the game thread starts; the system's by default
    // (a benchmark keeps the calls of a frame through it).
    void SetGL(GLApi& gl) { gl_ = &gl; }
    Renderer* GetRenderer() const { return renderer_.load(); }

    Game* GetGame() const { return game_; }
    void SetInput(KeyTable* input) { input_ = input; }
    void SetCamera(ViewCamera* camera) { camera_ = camera; }
    ViewCamera* GetCamera() const { return camera_; }
    // Registers the target of speech notifications and the push-to-talk key, or none. Taken
    // under the lock of their dispatch: once none is set, no notification is inside the old one.
    // Notifications that came before a recogniser was registered (the engine answers its
    // connection while the recogniser still loads its grammar) are posted again to it.
    void SetSpeechRecognizer(SpeechRecognizer* recognizer);
    // Runs action on the registered recogniser, under the lock of the dispatch; nothing when
    // none is registered.
    template <typename Action>
    void WithSpeechRecognizer(Action&& action) {
        std::lock_guard<std::mutex> hold(speechLock_);
        if (SpeechRecognizer* recognizer = speechRecognizer_)
            action(*recognizer);
    }
    MousePointer* GetMousePointer() const { return mousePointer_.get(); }
    // Replaces the mouse pointer (tests and the input layer).
    void SetMousePointer(std::unique_ptr<MousePointer> pointer);
    platform::Window* GetPlatformWindow() const { return window_.get(); }

    // With the MouseClip preference, keeps the cursor inside the client area.
    void ClipCursorToClient();
    // x, y in 0..1 of the client area, y up.
    void SetCursorPosition(float x, float y);
    // The last client rectangle seen.
    platform::Rect GetClientRect() const;

    // The game clock, readable from every thread.
    int32_t GetGameTime() { return clock_.GetGameTime(); }
    int32_t GameTimeAt(uint32_t realTime) { return clock_.GameTimeAt(realTime); }
    GameClock& Clock() { return clock_; }

private:
    void OnCreate(platform::Window& window);
    void OnDestroy(platform::Window& window);
    void OnResize(platform::Window& window, const platform::Resize& size);
    void OnKeyDown(const platform::KeyDown& key);
    void OnKeyUp(const platform::KeyUp& key);
    void OnMouseMove(const platform::MouseMove& move);
    void OnMouseButton(const platform::MouseButton& button);
    void OnFocus(platform::Window& window, const platform::Focus& focus);
    void OnCloseRequest();
    void OnSpeechNotification(const platform::SpeechNotification& note);

    static constexpr size_t kMaxHeldSpeechNotes = 16;

    bool RefreshClientRect(platform::Window& window);

    Game* game_;
    std::unique_ptr<platform::Window> window_;
    bool destroyed_ = false;  // main thread
    std::atomic<Renderer*> renderer_{nullptr};
    GLApi* gl_ = nullptr;  // the system's when null
    std::atomic<KeyTable*> input_{nullptr};
    std::atomic<ViewCamera*> camera_{nullptr};
    std::mutex speechLock_;
    std::vector<int64_t> heldSpeechNotes_;  // arrived while no recogniser was registered
    std::atomic<SpeechRecognizer*> speechRecognizer_{nullptr};
    std::unique_ptr<MousePointer> mousePointer_;
    std::atomic<int> clientWidth_{0};
    std::atomic<int> clientHeight_{0};
    GameClock clock_;
};

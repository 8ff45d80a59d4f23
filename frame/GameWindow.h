#pragma once
// The game program's single window and the keeper of the game clock. Window messages arrive on
// the main thread and go through a table from message number to handler; keyboard and mouse
// messages reach the key table and the mouse pointer. The renderer is made and destroyed by the
// game thread through this window.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "frame/GameClock.h"
#include "platform/Window.h"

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
        const platform::WindowSpec& windowSpec, platform::MessageHandler handler,
        platform::WindowError& kind, std::string& error)>;

    explicit GameWindow(Game* game);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Creates and shows the window (main thread). Throws ZelError "Can't create window." or,
    // when only the GL pixel format is missing, "Unable to find valid pixel format.".
    void Create(const WindowFactory& factory = {});
    // Destroys the window: the destroy handler stops the game and ends the message pump.
    void Destroy();

    // The window procedure: the table's handler, or the default handling.
    int64_t WndProc(platform::Window& window, const platform::WindowMessage& message);

    // Main-thread message pump.
    platform::WindowMessage GetMessage(int timeoutMs);
    void DispatchMessage(const platform::WindowMessage& message);
    // Any thread: makes the main thread's GetMessage return.
    void WakeMainThread();
    // Any thread: posts a command (40001 closes the window, 64180 speech notifications).
    void PostCommand(uint32_t command, int64_t lParam = 0);

    // Game thread: makes the GLRenderer, sizes it to the client area and clips the cursor.
    // True when no renderer could be made. Construction errors propagate.
    bool CreateRenderer();
    void DestroyRenderer();
    Renderer* GetRenderer() const { return renderer_.load(); }

    Game* GetGame() const { return game_; }
    void SetInput(KeyTable* input) { input_ = input; }
    void SetCamera(ViewCamera* camera) { camera_ = camera; }
    ViewCamera* GetCamera() const { return camera_; }
    void SetSpeechRecognizer(SpeechRecognizer* recognizer) { speechRecognizer_ = recognizer; }
    MousePointer* GetMousePointer() const { return mousePointer_.get(); }
    // Replaces the mouse pointer (tests and the input layer).
    void SetMousePointer(std::unique_ptr<MousePointer> pointer);
    platform::Window* GetPlatformWindow() const { return window_; }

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
    using Handler = int64_t (GameWindow::*)(platform::Window&, const platform::WindowMessage&);

    int64_t OnCreate(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnDestroy(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnSize(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnPaint(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnQueryNewPalette(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnPaletteChanged(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnCommand(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnKeyDown(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnKeyUp(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnMouseMove(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnLButtonDown(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnPowerBroadcast(platform::Window& window, const platform::WindowMessage& message);
    int64_t OnActivateApp(platform::Window& window, const platform::WindowMessage& message);

    bool RefreshClientRect(platform::Window& window);

    Game* game_;
    std::map<uint32_t, Handler> table_;
    std::unique_ptr<platform::Window> ownedWindow_;
    platform::Window* window_ = nullptr;  // set from the create message on
    std::atomic<Renderer*> renderer_{nullptr};
    std::atomic<KeyTable*> input_{nullptr};
    std::atomic<ViewCamera*> camera_{nullptr};
    std::atomic<SpeechRecognizer*> speechRecognizer_{nullptr};
    std::unique_ptr<MousePointer> mousePointer_;
    std::atomic<int> clientWidth_{0};
    std::atomic<int> clientHeight_{0};
    GameClock clock_;
};

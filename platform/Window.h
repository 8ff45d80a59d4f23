#pragma once
// The game's top-level window and the main thread's event pump, over SDL2.
//
// The pump delivers typed events (WindowEvent.h): keys with their PC set-1 scan codes, pointer
// moves as fractions of the client area, sizes, focus, close requests, wake-ups and speech
// notifications. Other threads reach the pump through Wake, PostCloseRequest and
// PostSpeechNotification.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/WindowEvent.h"

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowParams {
    std::string title;
    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
    bool resizable = true;
    bool hidden = false;
    int colourBits = 32;  // 24 or 32
    int depthBits = 16;   // 16 or 32
};

// An OpenGL compatibility context, current on the thread that made it.
class GLContext {
public:
    virtual ~GLContext() = default;
    virtual void SwapBuffers() = 0;
};

class Window {
public:
    virtual ~Window() = default;

    // The client rectangle (left = top = 0, right = width, bottom = height).
    virtual bool GetClientRect(Rect& out) const = 0;
    // Client point to screen coordinates.
    virtual bool ClientToScreen(int& x, int& y) const = 0;
    // Moves the window and sets its outer size.
    virtual void MoveWindow(int x, int y, int width, int height) = 0;
    // Keeps the cursor inside the screen rectangle; null releases it. Any thread; applied on
    // the main thread.
    virtual void ClipCursor(const Rect* screenRect) = 0;
    // Puts the cursor at a screen point. Any thread; applied on the main thread.
    virtual void SetCursorPos(int screenX, int screenY) = 0;
    // Takes the window off the screen and releases the cursor; the pump runs on until PostQuit.
    virtual void Destroy() = 0;

    // Main-thread pump: the next event; nothing when timeoutMs passed (a negative timeout waits
    // without limit) or only the layer's own work arrived. Quit from PostQuit on.
    virtual std::optional<WindowEvent> WaitEvent(int timeoutMs) = 0;
    // The pump delivers Quit from now on.
    virtual void PostQuit(int exitCode) = 0;
    // Any thread: the pump delivers Wake.
    virtual void Wake() = 0;
    // Any thread: the pump delivers CloseRequest.
    virtual void PostCloseRequest() = 0;
    // Any thread: the pump delivers a SpeechNotification with the message.
    virtual void PostSpeechNotification(int64_t message) = 0;

    // Makes a GL context current on the calling thread; null (and the reason) on failure.
    virtual std::unique_ptr<GLContext> CreateGLContext(std::string& error) = 0;
};

enum class WindowError {
    kNone,
    kNoPixelFormat,  // a window exists but not with the requested GL format
    kNoWindow,
};

// Creates and shows the window on the calling (main) thread, which then runs its pump. Null on
// failure, with the kind and the reason.
std::unique_ptr<Window> CreateSystemWindow(const WindowParams& params, WindowError& kind,
                                           std::string& error);

// Ends the system's window and input services at the end of the program.
void ShutdownSystem();

// PC set-1 scan code of an SDL scancode, with kExtendedKey set for extended keys; 0 when unknown.
uint16_t ScanCodeFromSdl(int sdlScancode);

}  // namespace platform

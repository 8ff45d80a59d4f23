#pragma once
// The game's top-level window and the main thread's message pump, over SDL2.
//
// The window speaks in window messages numbered as the game's message table expects: keys carry
// Ends the system's window and input services at the end of the program.
void ShutdownSystem();

// PC set-1 scan codes in bits 16..23 of lParam (bit 24 marks extended keys, bit 30 a repeat),
// mouse moves the client pixel in lParam (x low word, y high word), sizes the client size in
// lParam (width low word, height high word). A close request arrives as kMsgClose, whose default
// handling destroys the window; kMsgCommand carries posted commands (40001 close, 64180 speech).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum WindowMessageId : uint32_t {
    kMsgNull = 0x0000,  // nothing: a wake-up, or a wait that timed out
    kMsgCreate = 0x0001,
    kMsgDestroy = 0x0002,
    kMsgSize = 0x0005,
    kMsgPaint = 0x000F,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,
    kMsgActivateApp = 0x001C,
    kMsgKeyDown = 0x0100,
    kMsgKeyUp = 0x0101,
    kMsgSysKeyDown = 0x0104,
    kMsgSysKeyUp = 0x0105,
    kMsgCommand = 0x0111,
    kMsgMouseMove = 0x0200,
    kMsgLButtonDown = 0x0201,
    kMsgPowerBroadcast = 0x0218,
    kMsgQueryNewPalette = 0x030F,
    kMsgPaletteChanged = 0x0311,
};

// Commands posted to the window as kMsgCommand.
enum WindowCommand : uint32_t {
    kCommandClose = 40001,
    kCommandSpeech = 64180,
};

struct WindowMessage {
    uint32_t id = kMsgNull;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowSpec {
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

class Window;

// Handles one window message of the window on the main thread; returns the message result.
using MessageHandler = std::function<int64_t(Window& window, const WindowMessage& message)>;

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
    // Delivers kMsgDestroy to the handler once and takes the window off the screen.
    virtual void Destroy() = 0;

    // Main-thread pump: the next message, or kMsgNull when timeoutMs passed (a negative timeout
    // waits without limit) or the pump was woken. kMsgQuit after PostQuit.
    virtual WindowMessage GetMessage(int timeoutMs) = 0;
    // Hands a message to the handler.
    virtual int64_t Dispatch(const WindowMessage& message) = 0;
    // What a message not handled by the game does: kMsgClose destroys the window.
    virtual int64_t DefaultProc(const WindowMessage& message) = 0;
    // The pump returns kMsgQuit from now on.
    virtual void PostQuit(int exitCode) = 0;
    // Any thread: makes the pump return kMsgNull.
    virtual void Wake() = 0;
    // Any thread: queues kMsgCommand with the command in wParam.
    virtual void PostCommand(uint32_t command, int64_t lParam) = 0;

    // Makes a GL context current on the calling thread; null (and the reason) on failure.
    virtual std::unique_ptr<GLContext> CreateGLContext(std::string& error) = 0;
};

enum class WindowError {
    kNone,
    kNoPixelFormat,  // a window exists but not with the requested GL format
    kNoWindow,
};

// Creates the window on the calling (main) thread; the handler gets kMsgCreate before this
// returns. Null on failure, with the kind and the reason.
std::unique_ptr<Window> CreateSystemWindow(const WindowSpec& windowSpec, MessageHandler handler,
                                           WindowError& kind, std::string& error);

// Ends the system's window and input services at the end of the program.
void ShutdownSystem();

// PC set-1 scan code of an SDL scancode, with 0x100 set for extended keys; 0 when unknown.
uint32_t ScanCodeFromSdl(int sdlScancode);

}  // namespace platform

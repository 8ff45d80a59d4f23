#pragma once
// What the game window's event pump delivers to the main thread: one small record per kind of
// event, held in the WindowEvent variant.
#include <cstdint>
#include <optional>
#include <variant>

namespace platform {

// Marks an extended key (E0-prefixed: arrows, right Ctrl, keypad Enter, ...) in a scan code.
constexpr uint16_t kExtendedKey = 0x100;

// A key went down. scanCode: PC set-1 scan code, kExtendedKey set for extended keys. repeat is
// set for the auto-repeats of a held key.
struct KeyDown {
    uint16_t scanCode = 0;
    bool repeat = false;
};

struct KeyUp {
    uint16_t scanCode = 0;
};

// The pointer moved; x and y in 0..1 of the client area, y up.
struct MouseMove {
    float x = 0.0f;
    float y = 0.0f;
};

enum class MouseButtonId : uint8_t { kLeft, kMiddle, kRight };

struct MouseButton {
    MouseButtonId button = MouseButtonId::kLeft;
    bool down = true;
};

// Wheel notches: positive away from the user.
struct MouseWheel {
    int steps = 0;
};

// The client area's new size in pixels.
struct Resize {
    int width = 0;
    int height = 0;
};

// The window gained or lost the keyboard focus.
struct Focus {
    bool gained = false;
};

// The user or the program asks the window to close.
struct CloseRequest {};

// Window::Wake was called: the main thread has something to look at.
struct Wake {};

// The speech engine has a notification; message identifies it to the engine.
struct SpeechNotification {
    int64_t message = 0;
};

// Window::PostQuit was called: the pump ends.
struct Quit {
    int exitCode = 0;
};

using WindowEvent = std::variant<KeyDown, KeyUp, MouseMove, MouseButton, MouseWheel, Resize, Focus,
                                 CloseRequest, Wake, SpeechNotification, Quit>;

// A pointer at client pixel (x, y) as a move in fractions of the client area with y up; nothing
// when the client area is empty (a minimised window has nothing to measure against).
std::optional<MouseMove> MouseMoveInClient(int x, int y, int clientWidth, int clientHeight);

}  // namespace platform

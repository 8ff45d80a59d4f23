#pragma once
// Keys to handlers: a multimap from PC set-1 scan code to the handlers bound to it, called in
// binding order, and the state of every key. The plain table binds only Escape, which closes
// the game window.
#include <cstdint>
#include <map>

class GameWindow;

// key code: the key message's bits 16..31 (scan code in the low byte); pressed: 1 down, 0 up.
using KeyHandler = void (*)(int32_t keyCode, GameWindow* window, bool pressed);

class KeyTable {
public:
    static constexpr int kMaxScanCode = 93;
    static constexpr int kEscape = 1;

    KeyTable();
    virtual ~KeyTable() = default;
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;

    void Bind(int scanCode, KeyHandler handler);
    // Main thread, from the window's key messages.
    virtual void KeyDown(int32_t keyCode, GameWindow* window);
    virtual void KeyUp(int32_t keyCode, GameWindow* window);

protected:
    std::multimap<int, KeyHandler> handlers_;
};

// Whether a key is held (false above scan code 93).
bool IsKeyDown(int scanCode);

#pragma once
// Keys to handlers: a multimap from PC set-1 scan code to the handlers bound to it, called in
// binding order, the state of every key, and typed-command mode. The plain table binds Escape,
// which closes the game window, and the two-key sequence that switches typed mode on: the
// grave key, then Enter. In typed mode every press appends its character to the typed text and
// runs the typed command whose word equals the whole text.
//
// The key state, the typed text and the typed-mode flag are process-wide and touched only by
// the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class GameWindow;

// key code: the key's PC set-1 scan code, with platform::kExtendedKey set for extended keys (only
// the low byte selects the key); pressed: 1 down, 0 up.
using KeyHandler = std::function<void(int32_t keyCode, GameWindow* window, bool pressed)>;

class KeyTable {
public:
    static constexpr int kMaxScanCode = 93;
    static constexpr int kMaxTypedLength = 64;
    static constexpr int kEscape = 1;
    // The sequence that switches typed mode on: this key arms it, the second one completes it.
    static constexpr int kTypedModeFirstKey = 41;   // grave / tilde
    static constexpr int kTypedModeSecondKey = 28;  // Enter

    KeyTable();
    virtual ~KeyTable() = default;
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;

    // A code above 93 may be bound but never fires.
    void Bind(int scanCode, KeyHandler handler);
    // Registers the handler of a typed word; it runs with (key code, window, true).
    void BindTypedCommand(const std::string& word, KeyHandler handler);

    // Main thread, from the window's key events.
    virtual void KeyDown(int32_t keyCode, GameWindow* window);
    virtual void KeyUp(int32_t keyCode, GameWindow* window);

protected:
    void CallHandlers(int scanCode, int32_t keyCode, GameWindow* window, bool pressed);
    void AppendTyped(int scanCode, int32_t keyCode, GameWindow* window);

    std::multimap<int, KeyHandler> handlers_;
    std::map<std::string, KeyHandler> typedCommands_;
};

// Whether a key is held (false above scan code 93).
bool IsKeyDown(int scanCode);
// The typed text so far, and typed mode.
const char* GetTypedText();
void ClearTypedText();
void SetTypedMode(bool on);
bool IsTypedMode();
// The character a key gives in typed mode, or 0 for none.
char TypedCharacter(int scanCode);
// Releases every key, leaves typed mode and clears the typed text (a new run, and tests).
void ResetKeyState();

#pragma once
// Keys to handlers: a multimap from PC set-1 scan code to the handlers bound to it, called in
// binding order, the state of every key, and typed-command mode. The plain table binds Escape,
// which closes the game window, and the two-key sequence that switches typed mode on: the
// grave key, then Enter. In typed mode every press appends its character to the typed text and
// runs the typed command whose word equals the whole text.
//
// The key state, the typed text and the typed-mode flag are the table's own and touched only by
// the main thread.
#include <array>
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

    // Whether a key is held (false above scan code 93).
    bool IsKeyDown(int scanCode) const;
    // The typed text so far, and typed mode.
    const char* GetTypedText() const { return typedText_.data(); }
    void ClearTypedText();
    void SetTypedMode(bool on) { typedMode_ = on; }
    bool IsTypedMode() const { return typedMode_; }

protected:
    void CallHandlers(int scanCode, int32_t keyCode, GameWindow* window, bool pressed);
    void AppendTyped(int scanCode, int32_t keyCode, GameWindow* window);

    std::multimap<int, KeyHandler> handlers_;
    std::map<std::string, KeyHandler> typedCommands_;

private:
    // Presses only: the first key of the typed-mode sequence arms it, the second completes it
    // while armed.
    void TypedModeSequenceKey(int32_t keyCode, bool pressed);

    std::array<bool, kMaxScanCode + 1> keyDown_{};
    std::array<char, kMaxTypedLength + 1> typedText_{};
    int typedLength_ = 0;
    bool typedMode_ = false;
    bool sequenceArmed_ = false;
};

// The character a key gives in typed mode, or 0 for none.
char TypedCharacter(int scanCode);

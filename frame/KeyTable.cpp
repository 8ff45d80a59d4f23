/*
 * Turns raw key events into calls: a key going down or up runs the handlers bound to its scan
 * code, and the keys held are tracked so that auto-repeat does not call them again. Pressing two
 * set keys in turn starts typed mode, in which key presses also build up a text that runs a
 * command as soon as it equals a registered word.
 */
#include "frame/KeyTable.h"

#include <array>

#include "frame/GameWindow.h"

namespace {

// Scan code to typed character; 0 gives none.
constexpr std::array<char, KeyTable::kMaxScanCode + 1> MakeCharacterTable() {
    std::array<char, KeyTable::kMaxScanCode + 1> table{};
    const char* digits = "1234567890-+";
    // Entries left unfilled stay 0, which means no character. Here scan code 2 gives '1', 11 gives
    // '0' and 13 gives '+'.
    for (int i = 0; i < 12; ++i)
        table[2 + i] = digits[i];
    table[15] = '\t';
    const char* top = "QWERTYUIOP{}";
    for (int i = 0; i < 12; ++i)
        table[16 + i] = top[i];
    table[28] = '\n';
    const char* home = "ASDFGHJKL;\"'";
    for (int i = 0; i < 12; ++i)
        table[30 + i] = home[i];
    table[43] = '\\';
    const char* bottom = "ZXCVBNM,.?";
    for (int i = 0; i < 10; ++i)
        table[44 + i] = bottom[i];
    table[55] = '*';
    table[57] = ' ';
    table[58] = ')';
    table[78] = '+';
    return table;
}
constexpr std::array<char, KeyTable::kMaxScanCode + 1> kTypedCharacters = MakeCharacterTable();

void CloseWindowKey(int32_t /*keyCode*/, GameWindow* window, bool /*pressed*/) {
    if (window != nullptr)
        window->Destroy();
}

}  // namespace

char TypedCharacter(int scanCode) {
    if (scanCode < 0 || scanCode > KeyTable::kMaxScanCode)
        return 0;
    return kTypedCharacters[scanCode];
}

KeyTable::KeyTable() {
    Bind(kEscape, CloseWindowKey);
    // The table owns its handlers, so they never outlive it.
    const auto sequenceKey = [this](int32_t keyCode, GameWindow*, bool pressed) {
        TypedModeSequenceKey(keyCode, pressed);
    };
    Bind(kTypedModeFirstKey, sequenceKey);
    Bind(kTypedModeSecondKey, sequenceKey);
}

bool KeyTable::IsKeyDown(int scanCode) const {
    return scanCode >= 0 && scanCode <= kMaxScanCode && keyDown_[scanCode];
}

void KeyTable::ClearTypedText() {
    typedLength_ = 0;
    typedText_[0] = '\0';
}

void KeyTable::TypedModeSequenceKey(int32_t keyCode, bool pressed) {
    if (!pressed)
        return;
    const int scan = keyCode & 0xff;
    if (scan == kTypedModeFirstKey) {
        // Other keys pressed in between do not disarm the sequence, as they are not bound to this
        // method.
        sequenceArmed_ = true;
    } else if (scan == kTypedModeSecondKey && sequenceArmed_) {
        sequenceArmed_ = false;
        ClearTypedText();
        SetTypedMode(true);
    }
}

void KeyTable::Bind(int scanCode, KeyHandler handler) {
    // Adds to the handlers of the scan code and replaces none, unlike a typed command, where the
    // last handler for a word wins.
    handlers_.emplace(scanCode, std::move(handler));
}

void KeyTable::BindTypedCommand(const std::string& word, KeyHandler handler) {
    typedCommands_[word] = std::move(handler);
}

void KeyTable::KeyDown(int32_t keyCode, GameWindow* window) {
    const int scan = keyCode & 0xff;
    if (scan > kMaxScanCode)
        return;
    const bool repeat = keyDown_[scan];
    keyDown_[scan] = true;
    // Comes before the handlers, so the key that switches typed mode on is not itself added to the
    // text. Repeats are typed, although they do not reach the handlers.
    if (typedMode_)
        AppendTyped(scan, keyCode, window);
    if (!repeat)
        CallHandlers(scan, keyCode, window, true);
}

void KeyTable::KeyUp(int32_t keyCode, GameWindow* window) {
    const int scan = keyCode & 0xff;
    if (scan > kMaxScanCode)
        return;
    keyDown_[scan] = false;
    CallHandlers(scan, keyCode, window, false);
}

void KeyTable::CallHandlers(int scanCode, int32_t keyCode, GameWindow* window, bool pressed) {
    auto [first, last] = handlers_.equal_range(scanCode);
    for (auto it = first; it != last; ++it)
        it->second(keyCode, window, pressed);
}

void KeyTable::AppendTyped(int scanCode, int32_t keyCode, GameWindow* window) {
    const char typed = TypedCharacter(scanCode);
    // Once the text is full, further keys are dropped and no command can run until it is cleared.
    if (typedLength_ >= kMaxTypedLength || typed == 0)
        return;
    typedText_[typedLength_++] = typed;
    typedText_[typedLength_] = '\0';
    // The whole text must match: for "RR" the first R finds nothing and the second runs the
    // command.
    auto command = typedCommands_.find(typedText_.data());
    if (command != typedCommands_.end())
        command->second(keyCode, window, true);
}

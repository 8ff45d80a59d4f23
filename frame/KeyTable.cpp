#include "frame/KeyTable.h"

#include <array>

#include "frame/GameWindow.h"

namespace {

// Process-wide, touched only by the main thread.
std::array<bool, KeyTable::kMaxScanCode + 1> g_keyDown{};
std::array<char, KeyTable::kMaxTypedLength + 1> g_typedText{};
int g_typedLength = 0;
bool g_typedMode = false;
bool g_sequenceArmed = false;

// Scan code to typed character; 0 gives none.
constexpr std::array<char, KeyTable::kMaxScanCode + 1> MakeCharacterTable() {
    std::array<char, KeyTable::kMaxScanCode + 1> table{};
    const char* digits = "1234567890-+";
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

// Presses only: the first key arms the sequence, the second completes it while armed.
void TypedModeSequenceKey(int32_t keyCode, GameWindow* /*window*/, bool pressed) {
    if (!pressed)
        return;
    const int scan = keyCode & 0xff;
    if (scan == KeyTable::kTypedModeFirstKey) {
        g_sequenceArmed = true;
    } else if (scan == KeyTable::kTypedModeSecondKey && g_sequenceArmed) {
        g_sequenceArmed = false;
        ClearTypedText();
        SetTypedMode(true);
    }
}

}  // namespace

bool IsKeyDown(int scanCode) {
    return scanCode >= 0 && scanCode <= KeyTable::kMaxScanCode && g_keyDown[scanCode];
}

const char* GetTypedText() {
    return g_typedText.data();
}

void ClearTypedText() {
    g_typedLength = 0;
    g_typedText[0] = '\0';
}

void SetTypedMode(bool on) {
    g_typedMode = on;
}

bool IsTypedMode() {
    return g_typedMode;
}

char TypedCharacter(int scanCode) {
    if (scanCode < 0 || scanCode > KeyTable::kMaxScanCode)
        return 0;
    return kTypedCharacters[scanCode];
}

void ResetKeyState() {
    g_keyDown.fill(false);
    ClearTypedText();
    g_typedMode = false;
    g_sequenceArmed = false;
}

KeyTable::KeyTable() {
    Bind(kEscape, CloseWindowKey);
    Bind(kTypedModeFirstKey, TypedModeSequenceKey);
    Bind(kTypedModeSecondKey, TypedModeSequenceKey);
}

void KeyTable::Bind(int scanCode, KeyHandler handler) {
    handlers_.emplace(scanCode, std::move(handler));
}

void KeyTable::BindTypedCommand(const std::string& word, KeyHandler handler) {
    typedCommands_[word] = std::move(handler);
}

void KeyTable::KeyDown(int32_t keyCode, GameWindow* window) {
    const int scan = keyCode & 0xff;
    if (scan > kMaxScanCode)
        return;
    const bool repeat = g_keyDown[scan];
    g_keyDown[scan] = true;
    if (g_typedMode)
        AppendTyped(scan, keyCode, window);
    if (!repeat)
        CallHandlers(scan, keyCode, window, true);
}

void KeyTable::KeyUp(int32_t keyCode, GameWindow* window) {
    const int scan = keyCode & 0xff;
    if (scan > kMaxScanCode)
        return;
    g_keyDown[scan] = false;
    CallHandlers(scan, keyCode, window, false);
}

void KeyTable::CallHandlers(int scanCode, int32_t keyCode, GameWindow* window, bool pressed) {
    auto [first, last] = handlers_.equal_range(scanCode);
    for (auto it = first; it != last; ++it)
        it->second(keyCode, window, pressed);
}

void KeyTable::AppendTyped(int scanCode, int32_t keyCode, GameWindow* window) {
    const char typed = TypedCharacter(scanCode);
    if (g_typedLength >= kMaxTypedLength || typed == 0)
        return;
    g_typedText[g_typedLength++] = typed;
    g_typedText[g_typedLength] = '\0';
    auto command = typedCommands_.find(g_typedText.data());
    if (command != typedCommands_.end())
        command->second(keyCode, window, true);
}

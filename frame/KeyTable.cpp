#include "frame/KeyTable.h"

#include <array>

#include "frame/GameWindow.h"

namespace {

// Touched only by the main thread.
std::array<bool, KeyTable::kMaxScanCode + 1> g_keyDown{};

void CloseWindowKey(int32_t /*keyCode*/, GameWindow* window, bool /*pressed*/) {
    if (window != nullptr)
        window->Destroy();
}

}  // namespace

bool IsKeyDown(int scanCode) {
    return scanCode >= 0 && scanCode <= KeyTable::kMaxScanCode && g_keyDown[scanCode];
}

KeyTable::KeyTable() {
    Bind(kEscape, CloseWindowKey);
}

void KeyTable::Bind(int scanCode, KeyHandler handler) {
    handlers_.emplace(scanCode, handler);
}

void KeyTable::KeyDown(int32_t keyCode, GameWindow* window) {
    const int scan = keyCode & 0xff;
    if (scan > kMaxScanCode)
        return;
    const bool repeat = g_keyDown[scan];
    g_keyDown[scan] = true;
    if (repeat)
        return;
    auto [first, last] = handlers_.equal_range(scan);
    for (auto it = first; it != last; ++it)
        it->second(keyCode, window, true);
}

void KeyTable::KeyUp(int32_t keyCode, GameWindow* window) {
    const int scan = keyCode & 0xff;
    if (scan > kMaxScanCode)
        return;
    g_keyDown[scan] = false;
    auto [first, last] = handlers_.equal_range(scan);
    for (auto it = first; it != last; ++it)
        it->second(keyCode, window, false);
}

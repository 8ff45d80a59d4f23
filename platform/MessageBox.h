#pragma once
// Modal message boxes with an OK button. With ZEL_NO_DIALOGS=1 (or when no dialog can be
// shown) the text goes to standard error as "<caption>: <text>" and the call returns at once.
#include <string>

namespace platform {

void ShowMessageBox(const std::string& caption, const std::string& text);

// With ZEL_NO_DIALOGS=1, prints a line of the HUD's messages to standard error as
// "<caption>: <text>", as message boxes are, so that runs without a display show them too.
// Otherwise nothing.
void EchoHudMessage(const std::string& caption, const std::string& text);

}  // namespace platform

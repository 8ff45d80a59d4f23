#pragma once
// Modal message boxes with an OK button. With ZEL_NO_DIALOGS=1 (or when no dialog can be
// shown) the text goes to standard error as "<caption>: <text>" and the call returns at once.
#include <string>

namespace platform {

void ShowMessageBox(const std::string& caption, const std::string& text);

}  // namespace platform

#pragma once
// Shows an error of the launcher: a message box, or with ZEL_NO_DIALOGS=1 the line
// "Quarrytide: <text>" on standard error.
#include <string>

class QWidget;

namespace ErrorBox {

void Show(QWidget* parent, const std::string& message);

}  // namespace ErrorBox

/*
 * Reads ZEL_NO_DIALOGS at each call, and only the exact value "1" selects standard error;
 * otherwise the modal box holds the caller until it is dismissed.
 */
#include "launcher/front/ErrorBox.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ErrorBox {

void Show(QWidget* parent, const std::string& message) {
    const char* quiet = std::getenv("ZEL_NO_DIALOGS");
    if (quiet && std::strcmp(quiet, "1") == 0) {
        std::fprintf(stderr, "Quarrytide: %s\n", message.c_str());
        return;
    }
    QMessageBox::critical(parent, "Quarrytide launcher", QString::fromStdString(message));
}

}  // namespace ErrorBox

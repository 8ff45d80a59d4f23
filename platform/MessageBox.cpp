/*
 * Shows text in an SDL dialog, or writes it to standard error when ZEL_NO_DIALOGS is exactly "1"
 * or SDL reports a failure; the HUD echo prints only with dialogs disabled.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

bool DialogsDisabled() {
    const char* value = std::getenv("ZEL_NO_DIALOGS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void PrintLine(const std::string& caption, const std::string& text) {
    // Shared by both public functions, so that a line and its flush from one thread finish before
    // another's begin.
    static std::mutex outputLock;
    std::lock_guard<std::mutex> hold(outputLock);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace

void ShowMessageBox(const std::string& caption, const std::string& text) {
    if (!DialogsDisabled() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(),
                                                       text.c_str(), nullptr) == 0) {
        return;
    }
    PrintLine(caption, text);
}

void EchoHudMessage(const std::string& caption, const std::string& text) {
    if (DialogsDisabled())
        PrintLine(caption, text);
}

}  // namespace platform

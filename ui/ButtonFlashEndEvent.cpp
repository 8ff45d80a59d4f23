/*
 * Locking the weak pointer keeps the flag alive during the write.
 */
#include "ui/ButtonFlashEndEvent.h"

void ButtonFlashEndEvent::Execute() {
    if (const std::shared_ptr<bool> flash = flash_.lock())
        *flash = false;
}

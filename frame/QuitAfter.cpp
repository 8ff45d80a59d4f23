/*
 * Reads a count from the environment.
 */
#include "frame/QuitAfter.h"

#include <cstdlib>

int QuitAfterFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return -1;
    char* end = nullptr;
    const long count = std::strtol(value, &end, 10);
    // Text left after the digits rejects the value: "500ms" stops at the m.
    if (*end != '\0' || count < 0 || count > 0x7fffffffL)
        return -1;
    return static_cast<int>(count);
}

#pragma once
// For tests that draw on a display: without one (DISPLAY unset) the test skips on a
// developer's machine and fails under CI=true, where the test command provides a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

inline bool InContinuousIntegration() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace testsupport

// Returns from the test body when there is no display: a failure under CI=true, else a skip.
#define ZEL_REQUIRE_DISPLAY()                                                          \
    do {                                                                               \
        if (!testsupport::HasDisplay()) {                                              \
            if (testsupport::InContinuousIntegration())                                \
                GTEST_FAIL() << "no display (DISPLAY is unset) and CI=true: the test " \
                                "command starts one";                                  \
            GTEST_SKIP() << "no display";                                              \
        }                                                                              \
    } while (false)

/*
 * Checks that a count read from an environment variable is plain digits within int range, and that
 * anything else, from unset to overflowing, gives -1.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/QuitAfter.h"
#include "tests/support/ScopedEnv.h"

TEST(QuitAfter, ReadsACountOrGivesMinusOne) {
    const struct {
        const char* value;  // null: not set
        int expected;
    } cases[] = {
        {nullptr, -1},
        {"", -1},
        {"0", 0},
        {"25", 25},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"-1", -1},
        {"12 frames", -1},
        {"frames", -1},
    };
    testsupport::ScopedEnv env{{"ZEL_TEST_QUIT_AFTER", nullptr}};
    for (const auto& c : cases) {
        env.Set("ZEL_TEST_QUIT_AFTER", c.value);
        // Streaming a null char pointer is undefined, so the unset row gets its own label.
        EXPECT_EQ(QuitAfterFromEnv("ZEL_TEST_QUIT_AFTER"), c.expected)
            << (c.value != nullptr ? c.value : "(not set)");
    }
}

#include "core/ZelError.h"

#include <gtest/gtest.h>

TEST(ZelError, CarriesItsMessage) {
    try {
        throw ZelError("Unknown block ID.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unknown block ID.");
    }
}

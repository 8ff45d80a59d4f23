// The shared test guards put back what they changed, so that no test leaks its environment or
// folders into the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/InFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedTempDir.h"

namespace {

// Makes an unset variable distinguishable from an empty one, and avoids building a string from a
// null pointer.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
}

TEST(ScopedGuards, EnvironmentComesBackAsItWasSetOrUnset) {
    setenv("ZEL_GUARD_SET", "before", 1);
    unsetenv("ZEL_GUARD_UNSET");
    {
        // A null value removes the variable for the life of the guard.
        testsupport::ScopedEnv env{{"ZEL_GUARD_SET", nullptr}, {"ZEL_GUARD_UNSET", "1"}};
        EXPECT_EQ(Env("ZEL_GUARD_SET"), "(unset)");
        EXPECT_EQ(Env("ZEL_GUARD_UNSET"), "1");
        // Second changes to both names: the guard must go back to the state before its
        // construction, not to the value it set first.
        env.Set("ZEL_GUARD_SET", "again");
        env.Set("ZEL_GUARD_UNSET", "2");
        EXPECT_EQ(Env("ZEL_GUARD_SET"), "again");
    }
    EXPECT_EQ(Env("ZEL_GUARD_SET"), "before");
    EXPECT_EQ(Env("ZEL_GUARD_UNSET"), "(unset)");
    // This variable was set by the test itself, so no guard removes it.
    unsetenv("ZEL_GUARD_SET");
}

TEST(ScopedGuards, TemporaryFoldersAreDistinctAndGoWithTheirContent) {
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::path first;
    {
        const testsupport::ScopedTempDir a("guard");
        // The same label twice must still give two folders.
        const testsupport::ScopedTempDir b("guard");
        EXPECT_NE(a.Path(), b.Path());
        first = a.Path();
        std::filesystem::create_directories(a / "sub");
        // Declared last and so destroyed first: the working directory is restored before the
        // folder it stood in is deleted.
        const testsupport::InFolder in(a / "sub");
        // The temporary folder may be reached through a symbolic link, while current_path reports
        // the resolved path.
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(a / "sub"));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(std::filesystem::current_path(), start);
}

}  // namespace

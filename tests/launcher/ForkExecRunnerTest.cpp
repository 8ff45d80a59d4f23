/*
 * Runs real scripts through the runner and compares what they saw with what was passed. The result
 * file is read right after RunAndWait, so that call must not return before the program has ended.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/core/ForkExecRunner.h"
#include "tests/launcher/LauncherFolder.h"

namespace {

// A program in a folder whose path holds blanks and is longer than 255 characters records its
// working folder, its arguments and one variable of its environment.
TEST(ForkExecRunnerTest, RunsWithAnArgumentVectorInItsOwnFolder) {
    LauncherFolder folder;
    const std::string deep = "a folder with blanks/" + std::string(240, 'x');
    // The first redirect empties seen.txt, so each run leaves only its own three lines. An absent
    // variable is written as unset.
    folder.Write(deep + "/run.exe",
                 "#!/bin/sh\npwd > seen.txt\necho \"$#:$1\" >> seen.txt\n"
                 "echo \"${ZEL_WINDOW_MAXIMIZED:-unset}\" >> seen.txt\n");
    const std::string program = folder.PathOf(deep + "/run.exe");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_GT(program.size(), 255u);

    ForkExecRunner runner;
    EXPECT_TRUE(RunAndWait(runner, program, {}, false));
    EXPECT_EQ(folder.Read(deep + "/seen.txt"), folder.PathOf(deep) + "\n0:\nunset\n");
    // The count stays 1 although the text holds blanks and a semicolon, so no shell has split it.
    // The final true sets the variable to 1.
    EXPECT_TRUE(RunAndWait(runner, program, {"one arg; rm -rf x"}, true));
    EXPECT_EQ(folder.Read(deep + "/seen.txt"), folder.PathOf(deep) + "\n1:one arg; rm -rf x\n1\n");
}

TEST(ForkExecRunnerTest, AProgramThatCannotStartReportsFalse) {
    LauncherFolder folder;
    ForkExecRunner runner;
    EXPECT_FALSE(RunAndWait(runner, folder.PathOf("missing.exe"), {}, false));
    folder.Write("plain.exe", "not executable");
    EXPECT_FALSE(RunAndWait(runner, folder.PathOf("plain.exe"), {}, false));
}

}  // namespace

/*
 * Makes a fresh temporary folder the process's working directory, and on destruction goes back to
 * the previous one before deleting it.
 */
#include "tests/support/ScopedWorkDir.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace testsupport {

ScopedWorkDir::ScopedWorkDir(const std::string& tag) {
    previous_ = std::filesystem::current_path().string();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zel-world-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path_ = dir.string();
    std::filesystem::current_path(dir);
}

ScopedWorkDir::~ScopedWorkDir() {
    std::filesystem::current_path(previous_);
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport

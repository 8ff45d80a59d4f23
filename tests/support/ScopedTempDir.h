#pragma once
// A temporary folder for one test or suite: made fresh and empty, removed with everything in it
// afterwards. The working directory stays where it is (ScopedWorkDir moves into one).
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScopedTempDir {
public:
    // The folder's name holds the tag, the process id and a count, so that neither parallel test
    // programs nor two folders of one program ever share one.
    explicit ScopedTempDir(const std::string& tag) {
        static std::atomic<int> made{0};
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() /
            ("zel-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path_ = dir.string();
    }
    ~ScopedTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const {
        return std::filesystem::path(path_) / name;
    }

private:
    std::string path_;
};

}  // namespace testsupport

#pragma once
// Works in an existing folder for the life of the object (the game opens its files from the
// working directory); the previous working directory comes back afterwards.
#include <filesystem>

namespace testsupport {

class InFolder {
public:
    explicit InFolder(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace testsupport

#pragma once
// What several fuzz targets share: an input that holds several files, a working folder of the
// process, and a check that stops the run at a broken promise.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fuzzinput {

// Parts of one input are separated by this line.
inline constexpr std::string_view kSeparator = "\n%%%%\n";

inline void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The input cut at the first `count` - 1 separators; parts it lacks are empty.
inline std::vector<std::string> SplitParts(const uint8_t* data, std::size_t size,
                                           std::size_t count) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < count && start <= text.size()) {
        const std::size_t end = text.find(kSeparator, start);
        if (end == std::string_view::npos) {
            break;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + kSeparator.size();
    }
    parts.emplace_back(start <= text.size() ? text.substr(start) : std::string_view());
    parts.resize(count);
    return parts;
}

// Writes the file whole in one call, with no stream buffer to allocate on every input.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(file >= 0);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        Check(count > 0);
        written += static_cast<std::size_t>(count);
    }
    ::close(file);
}

// A folder of this process under the temporary folder, made the working directory on the first
// call and removed when the process ends; `tag` names the target.
inline const std::filesystem::path& EnterWorkDir(const std::string& tag) {
    struct WorkDir {
        explicit WorkDir(std::filesystem::path folder) : path(std::move(folder)) {
            std::filesystem::create_directories(path);
            std::filesystem::current_path(path);
        }
        ~WorkDir() {
            std::error_code ignored;
            std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
            std::filesystem::remove_all(path, ignored);
        }
        WorkDir(const WorkDir&) = delete;
        WorkDir& operator=(const WorkDir&) = delete;

        std::filesystem::path path;
    };
    static const WorkDir dir(std::filesystem::temp_directory_path() /
                             ("zel_fuzz_" + tag + "-" + std::to_string(::getpid())));
    return dir.path;
}

}  // namespace fuzzinput

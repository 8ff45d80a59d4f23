/*
 * Replaces a file in one step, so that a reader finds the old content or the whole new one. The
 * bytes go to a temporary file in the target's own folder, since a rename can't cross file
 * systems, and are flushed and closed before the rename gives them the final name. The helpers
 * report failure through errno, which Write turns into a ZelError after removing the temporary
 * file.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/ZelError.h"

namespace AtomicFile {
namespace {

std::string Cause(int error) {
    return std::strerror(error);
}

[[noreturn]] void Fail(const std::string& path, int error) {
    throw ZelError("Can't write file: " + path + " (" + Cause(error) + ")");
}

// A bare name such as "a.txt" has an empty parent, which stands for the current folder.
std::filesystem::path FolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The new file beside the final one: hidden, named after it and this process, made exclusively
// so that nothing already there (a link above all) is ever opened.
int CreateBeside(const std::string& path, std::string& tempPath) {
    const std::filesystem::path target(path);
    const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (FolderOf(path) / (stem + "." + std::to_string(attempt) + ".tmp")).string();
        const int fd =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another attempt; other errors go straight to the
        // caller, with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part: if 4 of 10 bytes go out, the next turn starts at the fifth.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            // A write of zero bytes sets no errno, yet the caller reports one.
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool InsideWorkingDirectory(const std::string& path) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::canonical(".", error);
    if (error)
        return false;
    const std::filesystem::path folder = std::filesystem::canonical(FolderOf(path), error);
    if (error)
        return false;
    // The final component must name a file of this folder, not step out of it.
    const std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.empty() || name == "." || name == "..")
        return false;
    auto b = base.begin();
    auto f = folder.begin();
    // Whole components are compared, so /run/ab does not count as inside /run/a, as it would with
    // a plain string prefix.
    for (; b != base.end(); ++b, ++f) {
        if (f == folder.end() || *b != *f)
            return false;
    }
    return true;
}

void Write(const std::string& path, std::string_view bytes, Where where) {
    if (where == Where::InsideWorkingDirectory && !InsideWorkingDirectory(path))
        throw ZelError("Can't open file for output: " + path + " (outside the run folder)");
    std::string tempPath;
    const int fd = CreateBeside(path, tempPath);
    if (fd < 0)
        throw ZelError("Can't open file for output: " + path + " (" + Cause(errno) + ")");
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may overwrite errno; a later close error doesn't
    // replace the first cause.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        Fail(path, error);
    }
}

}  // namespace AtomicFile

/*
 * Reads, replaces and deletes regular files, and reports failures as ZelError with a readable
 * reason. Replacing has two stages: PendingFile::Of or CopyOf finds the real target with
 * WriteTarget and fills a temporary file beside it, then Commit renames that over the target.
 * Until Commit the target is untouched, and a PendingFile destroyed before it deletes its
 * temporary file, so a caller can prepare several files before replacing the first. Write does the
 * replacing in one call through AtomicFile.
 */
#include "launcher/core/FolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/AtomicFile.h"
#include "core/ZelError.h"

namespace fs = std::filesystem;

namespace FolderFiles {

namespace {

// A system error in words of our own.
std::string Reason(int error) {
    switch (error) {
        case ENOENT:
            return "it does not exist";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        case EROFS:
            return "the disk is read-only";
        case EISDIR:
            return "it is a folder";
        case ENOTDIR:
            return "a part of its path is not a folder";
        case ELOOP:
            return "its links lead round in a circle";
        case ENAMETOOLONG:
            return "its name is too long";
        case EIO:
            return "the disk reported an error";
        default:
            return "system error " + std::to_string(error);
    }
}

// Empty for a regular file, which OddKind passes on as its answer for nothing odd.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISREG(mode) ? "" : "not a file";
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // Not copyable, because two owners would close the same number twice, and the second close
    // could hit a descriptor opened in between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Opens a regular file for reading without blocking on a FIFO; its size comes back in 'stat'.
int OpenRegular(const std::string& path, struct stat& info) {
    // O_NONBLOCK makes no difference to reading a regular file. O_NOCTTY keeps a terminal opened
    // by mistake from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw ZelError("Cannot open file " + path +
                       (errno == ENOENT ? std::string() : ": " + Reason(errno)));
    }
    // The check is made on the open descriptor, not the path, so it concerns the very file that
    // will be read. A folder opens for reading without error and is caught here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string kind = KindOf(info.st_mode);
        close(fd);
        throw ZelError("Cannot read " + path + ": it is " + kind + ", not a file");
    }
    return fd;
}

// write may take fewer bytes than offered: if it takes 60 of 100, the next round offers the other
// 40. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool Inside(const fs::path& folder, const fs::path& path) {
    // The closing slash keeps a sibling with a longer name out: /opt/zel2/a.ini does not begin
    // with /opt/zel/. The comparison is of plain text, so both paths must already be free of links
    // and dots.
    const std::string base = folder.string() + "/";
    return path.string().compare(0, base.size(), base) == 0;
}

// A new temporary file beside the target, open for writing.
int MakeTemporary(const std::string& target, std::string& temporary) {
    const fs::path path(target);
    // The same folder means the same file system, which rename needs to replace the target in one
    // step.
    temporary = (path.parent_path() / ("." + path.filename().string() + ".new-XXXXXX")).string();
    // mkostemp writes the name it chose over the X's in 'temporary'.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // The caller's string is a PendingFile's temporary_; left filled, it would make Discard
        // delete a file that was never created.
        temporary.clear();
        throw ZelError("Cannot write " + target + ": " + Reason(error));
    }
    return fd;
}

// Ends the temporary file with the given permissions; false with errno set on failure.
bool Finish(int fd, mode_t mode) {
    // mkostemp creates the file readable by its owner only, so the mode is set here, unaffected by
    // the umask. fsync puts the contents on disk before the rename can give them the target's
    // name.
    return fchmod(fd, mode) == 0 && fsync(fd) == 0;
}

}  // namespace

std::string OddKind(const std::string& path) {
    struct stat info {};
    // stat follows links and lstat does not: when only lstat succeeds, a link is there but its end
    // cannot be reached. When both fail the answer is empty, as for a regular file.
    if (stat(path.c_str(), &info) != 0) {
        struct stat link {};
        return lstat(path.c_str(), &link) == 0 ? "a link that leads nowhere" : "";
    }
    return KindOf(info.st_mode);
}

std::string ReadRegular(const std::string& path, std::uintmax_t limit) {
    struct stat info {};
    const Descriptor fd(OpenRegular(path, info));
    // Refuses a large file before reading any of it. A file of exactly 'limit' bytes is accepted.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        throw ZelError("Cannot read " + path + ": it is larger than " + std::to_string(limit) +
                       " bytes");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ZelError("Cannot read " + path + ": " + Reason(errno));
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(got));
        // Checked again because the file may grow while it is read, or report a smaller size than
        // it delivers.
        if (bytes.size() > limit) {
            throw ZelError("Cannot read " + path + ": it is larger than " + std::to_string(limit) +
                           " bytes");
        }
    }
}

// Follows links by hand to the file they end at, so that a later rename replaces that file and
// leaves the link in place. Each hop must stay below the folder of the given path: from
// /games/zel/a.ini a link to saves/a.ini is accepted, one to ../b.ini is refused.
std::string WriteTarget(const std::string& path) {
    std::error_code error;
    const fs::path given(path);
    // Links in the folder's own path are resolved here and allowed; only those at the file name
    // are checked hop by hop.
    const fs::path folder = fs::weakly_canonical(fs::absolute(given).parent_path(), error);
    fs::path current = folder / given.filename();
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            // Nothing there yet is a valid target, also at the end of a link: the file will be
            // created where the link points.
            if (errno == ENOENT) {
                return current.string();
            }
            throw ZelError("Cannot write " + path + ": " + Reason(errno));
        }
        if (S_ISREG(info.st_mode)) {
            return current.string();
        }
        if (!S_ISLNK(info.st_mode)) {
            throw ZelError("Cannot write " + path + ": it is " + KindOf(info.st_mode) +
                           ", not a file");
        }
        const fs::path to = fs::read_symlink(current, error);
        if (error) {
            throw ZelError("Cannot write " + path + ": its link cannot be read");
        }
        // A relative link counts from the folder that holds the link, not from the working
        // directory.
        const fs::path next = to.is_absolute() ? to : current.parent_path() / to;
        const fs::path nextFolder = fs::weakly_canonical(next.parent_path(), error);
        current = nextFolder / next.filename();
        // Only the folder part was resolved, so a last name of ".." would pass Inside as text
        // while leading out.
        if (error || !Inside(folder, current) || next.filename().empty() ||
            next.filename() == "." || next.filename() == "..") {
            throw ZelError("Cannot write " + path + ": it is a link that leads out of " +
                           folder.string() + " (to " + to.string() +
                           "); the launcher writes no file outside its folder");
        }
    }
    // Reached after 40 hops, which is how links in a circle end.
    throw ZelError("Cannot write " + path + ": " + Reason(ELOOP));
}

// A filled temporary_ means ownership of the file on disk. exchange surely empties the other's,
// which a plain move does not promise, so only one destructor deletes the file.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : temporary_(std::exchange(other.temporary_, {})), target_(std::move(other.target_)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is given up uncommitted before the other's is taken over.
        Discard();
        temporary_ = std::exchange(other.temporary_, {});
        target_ = std::move(other.target_);
    }
    return *this;
}

PendingFile::~PendingFile() {
    Discard();
}

void PendingFile::Discard() noexcept {
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

// Does nothing when no temporary file is held, so a second call is harmless.
void PendingFile::Commit() {
    if (temporary_.empty()) {
        return;
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        // Saved first, because the unlink in Discard may change errno.
        const int error = errno;
        Discard();
        throw ZelError("Cannot write " + target_ + ": " + Reason(error));
    }
    temporary_.clear();
}

// If anything throws after the temporary file is made, the destructor of 'file' deletes it.
PendingFile PendingFile::Of(const std::string& path, const std::string& bytes) {
    PendingFile file;
    file.target_ = WriteTarget(path);
    struct stat info {};
    // An existing target keeps its permissions: the mask drops the file type, so 0100600 becomes
    // 0600. A new file gets 0644.
    const mode_t mode =
        stat(file.target_.c_str(), &info) == 0 ? (info.st_mode & 07777) : mode_t{0644};
    const Descriptor fd(MakeTemporary(file.target_, file.temporary_));
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size()) || !Finish(fd.Get(), mode)) {
        throw ZelError("Cannot write " + path + ": " + Reason(errno));
    }
    return file;
}

// Opens the source first, so a missing one throws before a temporary file exists. The copy takes
// the source's permissions, where Of keeps those of the target.
PendingFile PendingFile::CopyOf(const std::string& source, const std::string& destination) {
    struct stat info {};
    const Descriptor in(OpenRegular(source, info));
    PendingFile file;
    file.target_ = WriteTarget(destination);
    const Descriptor out(MakeTemporary(file.target_, file.temporary_));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw ZelError("Cannot read " + source + ": " + Reason(errno));
        }
        if (got == 0) {
            break;
        }
        if (!WriteAll(out.Get(), buffer, static_cast<size_t>(got))) {
            throw ZelError("Cannot write " + destination + ": " + Reason(errno));
        }
    }
    if (!Finish(out.Get(), info.st_mode & 07777)) {
        throw ZelError("Cannot write " + destination + ": " + Reason(errno));
    }
    return file;
}

void Write(const std::string& path, const std::string& bytes) {
    // Resolved first, so AtomicFile is given the file a link ends at, and a link out of the folder
    // is refused.
    AtomicFile::Write(WriteTarget(path), bytes);
}

// A file already gone counts as deleted. For a link, lstat and unlink both act on the link itself,
// so the file it points to stays.
void Remove(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throw ZelError("Cannot delete " + path + ": " + Reason(errno));
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        throw ZelError("Cannot delete " + path + ": it is " + KindOf(info.st_mode) +
                       ", not a file");
    }
    if (unlink(path.c_str()) != 0) {
        throw ZelError("Cannot delete " + path + ": " + Reason(errno));
    }
}

}  // namespace FolderFiles

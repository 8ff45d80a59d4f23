#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/DataFileName.h"

namespace platform {

namespace {

// Closes the descriptor when the read ends, by any road.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Opened without waiting: a FIFO opened for reading would otherwise wait for a writer; it is
// refused as no regular file once it is open.
int OpenForReading(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

FileBytes::FileBytes(const std::string& name, std::uintmax_t maxBytes) {
    // A file of exactly the name opens as it is; only a name that names nothing is looked up
    // without letter case.
    const std::string exact = DataFileName::WithSlashes(name);
    int fd = OpenForReading(exact);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const std::string resolved = DataFileName::ForInput(name);
        if (resolved != exact)
            fd = OpenForReading(resolved);
    }
    if (fd < 0)
        throw ZelError("Can't open file for input: " + name);
    const Descriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw ZelError("Can't open file for input: " + name);
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    const std::string problem = InputFile::Problem(S_ISREG(status.st_mode), size, maxBytes);
    if (!problem.empty())
        throw ZelError("Can't open file for input: " + name + " (" + problem + ")");
    // The bytes the file had when it was opened; one that shrinks since ends where it ends.
    data_ = std::make_unique_for_overwrite<unsigned char[]>(size > 0 ? size : 1);
    while (size_ < size) {
        const ssize_t got = ::read(fd, data_.get() + size_, size - size_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileReadError("Can't read file: " + name);
        if (got == 0)
            break;
        size_ += static_cast<std::size_t>(got);
    }
}

}  // namespace platform

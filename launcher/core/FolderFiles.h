#pragma once
// Reading and writing the files of the run folder without trusting what stands there: only
// regular files are read, each within a size bound and without waiting on a FIFO; a file is
// written beside its final name and renamed over it, so that nothing is ever half-written; a
// symbolic link is written through only while it leads to a file inside the folder of the name.
// Every failure is a ZelError that names the file in words of our own.
#include <cstdint>
#include <string>

namespace FolderFiles {

// The bound of a text file that the launcher reads whole.
inline constexpr std::uintmax_t kTextLimit = 16u << 20;

// What stands at the path, in words ("a folder", "a FIFO", ...); empty for a regular file or
// nothing at all.
std::string OddKind(const std::string& path);

// The whole of a regular file. Throws ZelError naming the file when it is missing ("Cannot open
// file <path>"), not a regular file, larger than 'limit' bytes, or cannot be read.
std::string ReadRegular(const std::string& path, std::uintmax_t limit = kTextLimit);

// The file a write of 'path' changes: 'path' itself, or the file its symbolic links lead to
// inside the folder of 'path'. Throws ZelError naming the file when a link leads out of that
// folder, or when a folder, a FIFO or a device stands there.
std::string WriteTarget(const std::string& path);

// A new content for a file, already written in full beside the file's target; Commit renames it
// over the target. A pending file that is dropped without Commit leaves no trace.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // The file that Commit replaces or makes.
    const std::string& Target() const { return target_; }
    void Commit();

    // The bytes as the new content of 'path'.
    static PendingFile Of(const std::string& path, const std::string& bytes);
    // A copy of the regular file 'source' as the new content of 'destination', with the
    // permissions of the source.
    static PendingFile CopyOf(const std::string& source, const std::string& destination);

private:
    void Discard() noexcept;

    std::string temporary_;
    std::string target_;
};

// The bytes as the whole new content of the file a write of 'path' changes (WriteTarget),
// written by the atomic file writer.
void Write(const std::string& path, const std::string& bytes);

// Removes the file at the path when one is there; a folder or other odd entry is an error.
void Remove(const std::string& path);

}  // namespace FolderFiles

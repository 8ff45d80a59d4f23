#pragma once
// Writes a file whole or not at all. The bytes go to a new file beside the final name, which is
// flushed to the disk and then renamed over the final name: a reader sees the old file or the new
// one, never a part. On any failure the old file stays as it was, the new one is removed, and a
// ZelError names the file and the cause ("No space left on device"). Renaming replaces a link
// that stands at the final name; it never writes through it to the link's target.
#include <string>
#include <string_view>

namespace AtomicFile {

enum class Where {
    Anywhere,
    // The file's folder, every link followed, must be the working directory or lie inside it: a
    // name with "..", an absolute name or a folder that is a link leading out is refused.
    InsideWorkingDirectory,
};

// Writes bytes to path, a file system path taken as it stands.
void Write(const std::string& path, std::string_view bytes, Where where = Where::Anywhere);

// True when the folder of path, every link followed, is the working directory or lies inside it.
// False too when the folder does not exist.
bool InsideWorkingDirectory(const std::string& path);

}  // namespace AtomicFile

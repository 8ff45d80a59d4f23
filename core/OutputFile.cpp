#include "core/OutputFile.h"

#include <filesystem>
#include <system_error>

#include "core/DataFileName.h"
#include "core/ZelError.h"

OutputFile::OutputFile(const char* name, std::ios_base::openmode mode, AtomicFile::Where where)
    : OutputFile(std::string(name ? name : ""), mode, where) {}

OutputFile::OutputFile(const std::string& name, std::ios_base::openmode mode,
                       AtomicFile::Where where)
    : std::ostream(nullptr),
      buffer_(std::ios_base::out | (mode & std::ios_base::binary)),
      path_(DataFileName::ForOutput(name)),
      where_(where) {
    rdbuf(&buffer_);
    // What would keep the file from being made is found now, before anything is written: a
    // missing folder, a folder in place of the file, a folder outside the run folder.
    std::error_code error;
    const std::filesystem::path path(path_);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (path_.empty() || !std::filesystem::is_directory(folder, error) ||
        std::filesystem::is_directory(path, error)) {
        throw ZelError("Can't open file for output: " + name);
    }
    if (where == AtomicFile::Where::InsideWorkingDirectory &&
        !AtomicFile::InsideWorkingDirectory(path_)) {
        throw ZelError("Can't open file for output: " + name + " (outside the run folder)");
    }
    exceptions(std::ios_base::failbit | std::ios_base::badbit);
}

OutputFile::~OutputFile() = default;

void OutputFile::Commit() {
    flush();
    AtomicFile::Write(path_, buffer_.view(), where_);
}

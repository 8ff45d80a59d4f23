#include "core/InputFile.h"

#include <filesystem>
#include <system_error>

#include "core/DataFileName.h"
#include "core/ZelError.h"

InputFile::InputFile(const char* name, std::ios_base::openmode mode)
    : InputFile(std::string(name ? name : ""), mode) {}

InputFile::InputFile(const std::string& name, std::ios_base::openmode mode) {
    std::string path = DataFileName::ForInput(name);
    open(path, mode | std::ios_base::in);
    // A directory opens as a stream on Linux but reads nothing: it is no file to read.
    std::error_code error;
    if (fail() || std::filesystem::is_directory(path, error)) {
        throw ZelError("Can't open file for input: " + name);
    }
    exceptions(std::ios_base::failbit | std::ios_base::badbit);
}

InputFile::~InputFile() = default;

#include "core/InputFile.h"

#include <filesystem>
#include <system_error>

#include "core/DataFileName.h"
#include "core/ZelError.h"

namespace {

// InputFile::Problem, for a path whose status is known.
std::string ProblemOf(const std::string& path, const std::filesystem::file_status& status,
                      std::uintmax_t maxBytes) {
    if (!std::filesystem::exists(status))
        return "";
    if (!std::filesystem::is_regular_file(status))
        return InputFile::Problem(false, 0, maxBytes);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return "";
    return InputFile::Problem(true, size, maxBytes);
}

}  // namespace

InputFile::InputFile(const char* name, std::ios_base::openmode mode, std::uintmax_t maxBytes)
    : InputFile(std::string(name ? name : ""), mode, maxBytes) {}

InputFile::InputFile(const std::string& name, std::ios_base::openmode mode,
                     std::uintmax_t maxBytes) {
    // A file of exactly the name opens as it is, as the look-up would take it; only a name that
    // names nothing is looked up without letter case.
    std::string path = DataFileName::WithSlashes(name);
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        path = DataFileName::ForInput(name);
        status = std::filesystem::status(path, error);
    }
    // Checked before opening: opening a FIFO waits for a writer.
    const std::string problem = ProblemOf(path, status, maxBytes);
    if (!problem.empty())
        throw ZelError("Can't open file for input: " + name + " (" + problem + ")");
    open(path, mode | std::ios_base::in);
    if (fail())
        throw ZelError("Can't open file for input: " + name);
    exceptions(std::ios_base::failbit | std::ios_base::badbit);
}

InputFile::~InputFile() = default;

std::string InputFile::Problem(const std::string& path, std::uintmax_t maxBytes) {
    std::error_code error;
    return ProblemOf(path, std::filesystem::status(path, error), maxBytes);
}

std::string InputFile::Problem(bool regular, std::uintmax_t size, std::uintmax_t maxBytes) {
    if (!regular)
        return "not a regular file";
    if (size > maxBytes) {
        return std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
               " such a file may have";
    }
    return "";
}

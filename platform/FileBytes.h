#pragma once
// A data file read whole into memory with the fewest calls to the system: open, one status of
// the open file, the read and the close. The name is a data file name (core/DataFileName.h) and
// the file must be as InputFile requires: a regular file of at most the given size; the errors
// are InputFile's ("Can't open file for input: " and the name, with the cause where one is known).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/InputFile.h"
#include "core/ZelError.h"

namespace platform {

// A file that opened but whose read failed.
class FileReadError : public ZelError {
public:
    using ZelError::ZelError;
};

class FileBytes {
public:
    // Reads the named file whole; throws ZelError when it cannot be opened, FileReadError when
    // its read fails.
    explicit FileBytes(const std::string& name, std::uintmax_t maxBytes = InputFile::kMaxDataBytes);

    std::span<const unsigned char> Bytes() const { return {data_.get(), size_}; }
    std::string_view Text() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }

private:
    std::unique_ptr<unsigned char[]> data_;  // not zeroed before the read
    std::size_t size_ = 0;
};

}  // namespace platform

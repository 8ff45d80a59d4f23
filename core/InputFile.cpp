#include "core/InputFile.h"

#include "core/DataFileName.h"
#include "core/ZelError.h"

InputFile::InputFile(const char* name, std::ios_base::openmode mode)
    : InputFile(std::string(name ? name : ""), mode) {}

InputFile::InputFile(const std::string& name, std::ios_base::openmode mode) {
    // A file of exactly the name opens as it is, as the look-up would take it; only a name that
    // does not open is looked up without letter case.
    open(DataFileName::WithSlashes(name), mode | std::ios_base::in);
    if (fail()) {
        open(DataFileName::ForInput(name), mode | std::ios_base::in);
    }
    // A directory opens as a stream on Linux but fails its first read: it is no file to read.
    // An empty file only reaches its end, which is cleared again.
    if (fail() || (peek() == traits_type::eof() && bad())) {
        throw ZelError("Can't open file for input: " + name);
    }
    clear();
    exceptions(std::ios_base::failbit | std::ios_base::badbit);
}

InputFile::~InputFile() = default;

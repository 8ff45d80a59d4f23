#pragma once
// A check of a shared library file before the loader maps it: its ELF header, program headers and
// section headers must fit within the file, as must every segment the loader maps. The loader
// does not check this itself: a truncated library maps pages past the end of the file, and the
// first touch of one kills the process with SIGBUS.
#include <cstdint>
#include <istream>
#include <string>

namespace platform {

// Why the bytes of `in` (a file of `size` bytes) are no shared library of this machine that the
// loader can map whole; empty when they are.
std::string ElfImageProblem(std::istream& in, std::uint64_t size);

// The same for the file at path; also "not a regular file" and a file that cannot be read.
std::string ElfFileProblem(const std::string& path);

}  // namespace platform

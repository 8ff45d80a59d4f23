#pragma once
// Raw reads that report a short read by their count instead of through the stream's exception
// mask: an InputFile throws the library's own failure on any short read, and callers turn a
// short count into an error of their own that names the file.
#include <cstddef>
#include <istream>

namespace streambytes {

// Reads up to n bytes into buffer through the stream's buffer; the number of bytes read. A
// stream already failed, or without a buffer, reads nothing.
std::size_t Read(std::istream& in, void* buffer, std::size_t n);

}  // namespace streambytes

/*
 * Going to the buffer directly leaves the stream's state as it was, so after a short read only the
 * count tells.
 */
#include "core/StreamBytes.h"

#include <streambuf>

namespace streambytes {

std::size_t Read(std::istream& in, void* buffer, std::size_t n) {
    std::streambuf* source = in.rdbuf();
    if (source == nullptr || !in.good() || n == 0)
        return 0;
    const std::streamsize got =
        source->sgetn(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace streambytes

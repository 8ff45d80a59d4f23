#pragma once
// An input file stream that is never unopened: construction throws ZelError when the file cannot
// be opened. The name is a data file name (see DataFileName.h): matched without regard to letter
// case, '\' allowed as separator. Only a regular file of at most the given size opens: a folder,
// FIFO or device (which could block the reader or never end) or a file beyond the bound is an
// error naming the file and the cause. Once open, a failed read throws std::ios_base::failure;
// reaching the end of the file by itself throws nothing.
#include <cstdint>
#include <fstream>
#include <string>

class InputFile : public std::ifstream {
public:
    // The bound of a binary data file (rooms, textures, sounds, recordings, nav files).
    static constexpr std::uintmax_t kMaxDataBytes = std::uintmax_t{512} << 20;
    // The bound of a text data file read whole (ini files, missions, responses, HUD screens).
    static constexpr std::uintmax_t kMaxTextBytes = std::uintmax_t{16} << 20;

    InputFile(const char* name, std::ios_base::openmode mode = std::ios_base::binary,
              std::uintmax_t maxBytes = kMaxDataBytes);
    InputFile(const std::string& name, std::ios_base::openmode mode = std::ios_base::binary,
              std::uintmax_t maxBytes = kMaxDataBytes);
    ~InputFile() override;

    // Why the file at path (a file system path) may not be read as a data file of at most
    // maxBytes: "not a regular file" or its size beyond the bound. Empty when it may, and when
    // nothing is there (opening it then fails as usual). Readers that open files by other means
    // ask this first.
    static std::string Problem(const std::string& path, std::uintmax_t maxBytes = kMaxDataBytes);
    // The same for a file whose type and size are known: regular or not, and its size.
    static std::string Problem(bool regular, std::uintmax_t size,
                               std::uintmax_t maxBytes = kMaxDataBytes);
};

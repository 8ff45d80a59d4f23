#pragma once
// An input file stream that is never unopened: construction throws ZelError when the file cannot
// be opened. The name is a data file name (see DataFileName.h): matched without regard to letter
// case, '\' allowed as separator. Once open, a failed read throws std::ios_base::failure; reaching
// the end of the file by itself throws nothing.
#include <fstream>
#include <string>

class InputFile : public std::ifstream {
public:
    InputFile(const char* name, std::ios_base::openmode mode = std::ios_base::binary);
    InputFile(const std::string& name, std::ios_base::openmode mode = std::ios_base::binary);
    ~InputFile() override;
};

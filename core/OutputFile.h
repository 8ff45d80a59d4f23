#pragma once
// An output file stream that is never unopened: construction throws ZelError when the file cannot
// be opened. The name is a data file name (see DataFileName.h); a file that does not exist yet is
// created under its given last component in the existing directory matched without letter case.
// Once open, a failed write throws std::ios_base::failure.
#include <fstream>
#include <string>

class OutputFile : public std::ofstream {
public:
    OutputFile(const char* name, std::ios_base::openmode mode = std::ios_base::binary);
    OutputFile(const std::string& name, std::ios_base::openmode mode = std::ios_base::binary);
    ~OutputFile() override;
};

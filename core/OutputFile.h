#pragma once
// An output file stream whose file appears whole or not at all. The bytes gather in memory and
// Commit writes them beside the final name and renames them over it (see AtomicFile.h); an
// OutputFile destroyed without Commit leaves the old file as it was. The name is a data file name
// (see DataFileName.h); a file that does not exist yet is created under its given last component
// in the existing directory matched without letter case. Construction throws ZelError when the
// directory is missing or, for a file of the run folder, lies outside it.
#include <ios>
#include <ostream>
#include <sstream>
#include <string>

#include "core/AtomicFile.h"

class OutputFile : public std::ostream {
public:
    OutputFile(const char* name, std::ios_base::openmode mode = std::ios_base::binary,
               AtomicFile::Where where = AtomicFile::Where::Anywhere);
    OutputFile(const std::string& name, std::ios_base::openmode mode = std::ios_base::binary,
               AtomicFile::Where where = AtomicFile::Where::Anywhere);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the file; throws ZelError naming it and the cause, the old file kept.
    void Commit();

private:
    std::stringbuf buffer_;
    std::string path_;
    AtomicFile::Where where_;
};

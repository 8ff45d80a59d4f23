#include "core/OutputFile.h"

#include "core/DataFileName.h"
#include "core/ZelError.h"

OutputFile::OutputFile(const char* name, std::ios_base::openmode mode)
    : OutputFile(std::string(name ? name : ""), mode) {}

OutputFile::OutputFile(const std::string& name, std::ios_base::openmode mode) {
    open(DataFileName::ForOutput(name), mode | std::ios_base::out);
    if (fail()) {
        throw ZelError("Can't open file for output: " + name);
    }
    exceptions(std::ios_base::failbit | std::ios_base::badbit);
}

OutputFile::~OutputFile() = default;

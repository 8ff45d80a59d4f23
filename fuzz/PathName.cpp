// Fuzzes path names: the input up to the first line feed is the path, the rest the argument of
// the setters. Checks that the parts stay parts of the path and that setters touch only their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PathName.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool IsPlainName(const std::string& text) {
    return text.find_first_of("\\/:.") == std::string::npos;
}

void CheckParts(const PathName& path) {
    std::string fileName = path.GetFileName();
    std::string directory = path.GetDirectory();
    Check(path.size() >= fileName.size() &&
          path.compare(path.size() - fileName.size(), fileName.size(), fileName) == 0);
    Check(path.compare(0, directory.size(), directory) == 0);
    Check(fileName.compare(0, path.GetBaseName().size(), path.GetBaseName()) == 0);
    std::string extension = path.GetExtension();
    Check(path.size() >= extension.size() &&
          path.compare(path.size() - extension.size(), extension.size(), extension) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    PathName path(input.substr(0, split));
    std::string argument = split == std::string::npos ? std::string() : input.substr(split + 1);

    CheckParts(path);

    PathName named = path;
    named.SetName(argument);
    CheckParts(named);

    PathName extended = path;
    extended.SetExtension(argument);
    CheckParts(extended);

    PathName moved = path;
    moved.SetDirectory(argument);
    CheckParts(moved);
    if (IsPlainName(path.GetFileName()) && argument.find_first_of("\\/") == std::string::npos) {
        Check(moved.GetFileName() == path.GetFileName());
    }

    if (IsPlainName(argument)) {
        Check(named.GetDirectory() == path.GetDirectory());
        Check(extended.GetDirectory() == path.GetDirectory());
        Check(extended.GetExtension() == argument);
    }
    return 0;
}

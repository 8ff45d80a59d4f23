#pragma once
// A file path held as a string, with get and set of its directory, base name and extension.
// Separators are '\', '/' and the drive's ':'; the last separator is the last '\', or when there
// is none the last '/', or when there is neither the last ':'. A path whose only separator is its
// first character has that separator (the root) as its directory.
#include <string>

class PathName : public std::string {
public:
    using std::string::string;
    PathName() = default;
    PathName(const std::string& path) : std::string(path) {}
    PathName(std::string&& path) : std::string(std::move(path)) {}

    // Replaces the base name: the file name up to its last '.' (all of it when it has none).
    void SetName(const std::string& name);
    // Replaces the file name's extension, or appends "." and the extension when it has none.
    void SetExtension(const std::string& extension);
    // Puts the directory (a '\' appended unless it ends in '\' or '/') in front of the file name,
    // replacing any directory part the path has.
    void SetDirectory(const std::string& directory);
    // SetDirectory with the process's current working directory.
    void SetDirectoryToCwd();

    // The text after the last separator; the whole path when there is none.
    std::string GetFileName() const;
    // The text after the last '.' of the whole path; empty when there is none.
    std::string GetExtension() const;
    // The file name cut before its last '.'; empty when the file name has no '.'.
    std::string GetBaseName() const;
    // The text before the last separator (a drive stays part of it); empty when there is none.
    std::string GetDirectory() const;

private:
    // Index of the last separator, or npos.
    size_type LastSeparator() const;
    // Index where the file name starts.
    size_type FileNameStart() const;
};

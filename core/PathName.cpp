#include "core/PathName.h"

#include <filesystem>
#include <system_error>

PathName::size_type PathName::LastSeparator() const {
    for (char separator : {'\\', '/', ':'}) {
        size_type at = rfind(separator);
        if (at != npos) {
            return at;
        }
    }
    return npos;
}

PathName::size_type PathName::FileNameStart() const {
    size_type separator = LastSeparator();
    return separator == npos ? 0 : separator + 1;
}

void PathName::SetName(const std::string& name) {
    size_type start = FileNameStart();
    size_type dot = rfind('.');
    // A '.' in front of the file name belongs to a directory: the file name has no extension.
    size_type end = (dot == npos || dot < start) ? size() : dot;
    replace(start, end - start, name);
}

void PathName::SetExtension(const std::string& extension) {
    size_type dot = rfind('.');
    // Only a '.' inside the file name starts an extension that may be replaced; one in a
    // directory name would otherwise take the file name with it.
    if (dot == npos || dot < FileNameStart()) {
        append(".").append(extension);
    } else {
        replace(dot + 1, npos, extension);
    }
}

void PathName::SetDirectory(const std::string& directory) {
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') {
        prefix += '\\';
    }
    replace(0, FileNameStart(), prefix);
}

void PathName::SetDirectoryToCwd() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    SetDirectory(error ? std::string(".") : cwd.string());
}

std::string PathName::GetFileName() const {
    return substr(FileNameStart());
}

std::string PathName::GetExtension() const {
    size_type dot = rfind('.');
    return dot == npos ? std::string() : substr(dot + 1);
}

std::string PathName::GetBaseName() const {
    std::string fileName = GetFileName();
    size_type dot = fileName.rfind('.');
    return dot == npos ? std::string() : fileName.substr(0, dot);
}

std::string PathName::GetDirectory() const {
    size_type separator = LastSeparator();
    if (separator == npos) {
        return std::string();
    }
    // A leading separator alone is the root: it is the directory part.
    return separator == 0 ? substr(0, 1) : substr(0, separator);
}

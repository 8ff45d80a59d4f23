#include "launcher/core/LineFile.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/ZelError.h"

LineFile LineFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ZelError("Cannot open file " + path);
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw ZelError("Cannot read file " + path);
    }
    LineFile file;
    const size_t firstEnd = text.find('\n');
    file.lineEnd_ = (firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r')
                        ? "\r\n"
                        : "\n";
    file.endsWithLineEnd_ = text.empty() || text.back() == '\n';
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        file.lines.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

void LineFile::Save(const std::string& path) const {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endsWithLineEnd_) {
            text += lineEnd_;
        }
    }
    // Opening for writing truncates the existing file itself rather than replacing it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw ZelError("Cannot open file " + path + " for writing");
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
        throw ZelError("Cannot write file " + path);
    }
}

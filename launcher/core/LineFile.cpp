#include "launcher/core/LineFile.h"

#include <fstream>
#include <iterator>

#include "core/ZelError.h"

LineFile LineFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ZelError("Cannot open file " + path);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw ZelError("Cannot read file " + path);
    }
    return Parse(text);
}

LineFile LineFile::Parse(std::string_view text) {
    LineFile file;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        size_t contentEnd = end;
        if (newline != std::string_view::npos) {
            contentEnd = newline > start && text[newline - 1] == '\r' ? newline - 1 : newline;
        }
        file.lines.emplace_back(text.substr(start, contentEnd - start));
        file.ends_.emplace_back(text.substr(contentEnd, end - contentEnd));
        start = end;
    }
    if (!file.ends_.empty() && file.ends_.front() == "\n") {
        file.defaultEnd_ = "\n";
    }
    return file;
}

std::string LineFile::Text() const {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        text += i < ends_.size() ? ends_[i] : defaultEnd_;
    }
    return text;
}

void LineFile::Save(const std::string& path) const {
    const std::string text = Text();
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

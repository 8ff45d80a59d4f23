/*
 * Splits a text into lines and their line ends, held in two lists with matching positions, and
 * joins them again, so that a load and save without changes gives the same bytes.
 */
#include "launcher/core/LineFile.h"

#include "launcher/core/FolderFiles.h"

LineFile LineFile::Load(const std::string& path) {
    return Parse(FolderFiles::ReadRegular(path));
}

// For example "a\r\nb" gives the lines "a" and "b" with the ends "\r\n" and "". An empty text
// gives no lines.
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
    // Only a first line ending in a bare LF changes the default, so an empty file or a single line
    // without an end keeps CRLF.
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
    FolderFiles::Write(path, Text());
}

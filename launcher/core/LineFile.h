#pragma once
// A text file as a list of lines that is saved with the line ends it was read with (CRLF or LF,
// and a last line with or without its end). Saving rewrites the file it was read from in place,
// so a symbolic link keeps pointing at the rewritten file.
#include <string>
#include <vector>

class LineFile {
public:
    // Reads the file; throws ZelError "Cannot open file <path>" when it cannot be read.
    static LineFile Load(const std::string& path);

    // Rewrites the file at 'path' (truncating it in place); throws ZelError naming the path when
    // it cannot be written.
    void Save(const std::string& path) const;

    std::vector<std::string> lines;

private:
    std::string lineEnd_ = "\r\n";
    bool endsWithLineEnd_ = true;
};

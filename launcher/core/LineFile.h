#pragma once
// A text file as a list of lines that is saved with the line end each line was read with (CRLF or
// LF, and a last line with or without one), so that lines nobody changed keep their bytes.
// Files are read and written through FolderFiles: a link inside the folder keeps pointing at the
// rewritten file.
#include <string>
#include <string_view>
#include <vector>

class LineFile {
public:
    // Reads the file; throws ZelError naming the path when it is not a regular file that can be
    // read.
    static LineFile Load(const std::string& path);

    // Writes the file beside 'path' and renames it over; throws ZelError naming the path when it
    // cannot be written.
    void Save(const std::string& path) const;

    // The lines of a file's text, and the text of the lines with the line ends read.
    static LineFile Parse(std::string_view text);
    std::string Text() const;

    // The lines without their ends; they may be replaced, and lines added get the end of the
    // file's first line.
    std::vector<std::string> lines;

private:
    std::vector<std::string> ends_;
    std::string defaultEnd_ = "\r\n";
};

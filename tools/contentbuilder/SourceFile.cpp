/*
 * Turns the text of a content source into lists of words with checked access. Split cuts the text
 * line by line and stamps each result with the source's name and the line's number. The accessors
 * of a line then fetch their words through Word, so a line that is too short, a malformed number
 * or a surplus word ends in Fail, which throws with that stamp.
 */
#include "tools/contentbuilder/SourceFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

SourceError::SourceError(const std::string& file, int line, const std::string& what)
    : ZelError(file + ":" + std::to_string(line) + ": " + what) {}

void SourceLine::Fail(const std::string& what) const {
    throw SourceError(file, number, what);
}

// The message quotes the first word, so the line must hold at least one, as those kept by Split
// do. The reference points into words and is good only while that list stays unchanged.
const std::string& SourceLine::Word(std::size_t index, const char* expected) const {
    if (index >= words.size()) {
        Fail(std::string("'") + words[0] + "' needs " + expected);
    }
    return words[index];
}

float SourceLine::Number(std::size_t index, const char* expected) const {
    const std::string& word = Word(index, expected);
    float value = 0.0f;
    const char* end = word.data() + word.size();
    const auto [rest, error] = std::from_chars(word.data(), end, value);
    // The whole word must be used up: "1.5x" stops at the x and fails. from_chars also accepts
    // "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || rest != end || !std::isfinite(value)) {
        Fail(std::string("'") + word + "' is not a number (" + expected + ")");
    }
    return value;
}

int SourceLine::Integer(std::size_t index, const char* expected) const {
    const std::string& word = Word(index, expected);
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [rest, error] = std::from_chars(word.data(), end, value);
    // "2.5" parses as 2 and fails on the rest; a value too large for an int sets error.
    if (error != std::errc() || rest != end) {
        Fail(std::string("'") + word + "' is not a whole number (" + expected + ")");
    }
    return value;
}

void SourceLine::ExpectKeyword(std::size_t index, const char* keyword, const char* expected) const {
    const std::string& word = Word(index, expected != nullptr ? expected : keyword);
    if (word != keyword) {
        Fail(std::string("expected '") + keyword + "' but found '" + word + "'");
    }
}

void SourceLine::ExpectAtMost(std::size_t count) const {
    if (words.size() > count) {
        Fail("unexpected '" + words[count] + "' after '" + words[0] + "'");
    }
}

std::string SourceFile::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ZelError("Can't open file for input: " + path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<SourceLine> SourceFile::Read(const std::string& path) {
    return Split(ReadBytes(path), path);
}

std::vector<SourceLine> SourceFile::Split(const std::string& text, const std::string& name) {
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        SourceLine line{name, number, {}};
        std::size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            // A carriage return counts as a blank, so Windows line ends leave the words unchanged.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                // Blanks and '#' between the quotes are kept, and "" gives an empty word that
                // still counts.
                const std::size_t close = raw.find('"', i + 1);
                if (close == std::string::npos) {
                    line.Fail("a quoted word has no closing '\"'");
                }
                line.words.push_back(raw.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                // A bare word also ends at '#' or at a quote, even with no blank between: a"b c"
                // gives the words a and b c.
                const std::size_t end = raw.find_first_of(" \t\r#\"", i);
                const std::size_t stop = end == std::string::npos ? raw.size() : end;
                line.words.push_back(raw.substr(i, stop - i));
                i = stop;
            }
        }
        // Lines without words are dropped, but number has counted them, so errors still point at
        // the right line.
        if (!line.words.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

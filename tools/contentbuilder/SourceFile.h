#pragma once
// Text sources of the content: lines of blank-separated words, '#' starting a comment, and
// "double quotes" around a word that holds blanks. Every error found in a source names its
// file and line.
#include <string>
#include <vector>

#include "core/ZelError.h"

// An error in a content source: "<file>:<line>: <what>".
class SourceError : public ZelError {
public:
    SourceError(const std::string& file, int line, const std::string& what);
};

// One line that holds words, with where it came from.
struct SourceLine {
    std::string file;
    int number = 0;
    std::vector<std::string> words;

    [[noreturn]] void Fail(const std::string& what) const;
    // The word at `index`, or a failure naming what was expected there.
    const std::string& Word(std::size_t index, const char* expected) const;
    // The word at `index` read as a number; anything else fails naming what was expected.
    float Number(std::size_t index, const char* expected) const;
    int Integer(std::size_t index, const char* expected) const;
    // Fails unless the word at `index` is `keyword`; a missing word fails naming `expected`
    // (the keyword itself when none is given).
    void ExpectKeyword(std::size_t index, const char* keyword,
                       const char* expected = nullptr) const;
    // Fails when the line has more than `count` words.
    void ExpectAtMost(std::size_t count) const;
};

class SourceFile {
public:
    // The file's bytes; a file that cannot be read is a ZelError naming it.
    static std::string ReadBytes(const std::string& path);
    // Reads and splits the file; a file that cannot be read is a ZelError naming it.
    static std::vector<SourceLine> Read(const std::string& path);
    // Splits text as if it were the file `name`.
    static std::vector<SourceLine> Split(const std::string& text, const std::string& name);
};

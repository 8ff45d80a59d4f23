/*
 * Finds, reads and replaces key lines in a list of text lines. Two kinds of search live side by
 * side. ValueIn and ReplaceValue, and through them ReadIniValue and WriteIniValue, match the
 * section as an exact-case line prefix and the key in exact case. FindSectionLine and FindKeyLine
 * ignore letter case and need the whole trimmed section line to match. Changing one kind does not
 * change the other.
 */
#include "launcher/core/IniHelpers.h"

#include <clocale>

#include "core/DataFileName.h"
#include "launcher/core/LineFile.h"

namespace IniHelpers {

namespace {

// Taken from the current C locale at each call, with '.' when the locale names none.
char DecimalSeparator() {
    const std::lconv* conventions = std::localeconv();
    return conventions && conventions->decimal_point && conventions->decimal_point[0]
               ? conventions->decimal_point[0]
               : '.';
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The key line of 'key' (exact letter case) from 'start' on, up to the next section line when
// 'inSection', or -1.
int FindKeyExact(std::string_view key, int start, bool inSection, const Lines& lines) {
    for (int i = start; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        if (inSection && IsSectionLine(line)) {
            return -1;
        }
        // A line such as "=5" has an empty key, so the test for an empty key keeps it from
        // matching. With inSection false the search runs on past section lines.
        if (!key.empty() && line.find('=') != std::string::npos && KeyOf(line) == key) {
            return i;
        }
    }
    return -1;
}

// The first line (all of them for an empty section) that the key is looked for in, or -1.
int KeySearchStart(std::string_view section, const Lines& lines) {
    if (section.empty()) {
        return 0;
    }
    const int s = FindLineStarting(section, lines);
    // For a section on the last line this is lines.size(), and the key search then ends at once
    // with -1.
    return s >= 0 ? s + 1 : -1;
}

}  // namespace

int FindLineStarting(std::string_view text, const Lines& lines) {
    return FindLineStartingFrom(0, text, lines);
}

int FindLineStartingFrom(int start, std::string_view text, const Lines& lines) {
    if (text.empty()) {
        return -1;
    }
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(lines.size()); ++i) {
        if (lines[static_cast<size_t>(i)].starts_with(text)) {
            return i;
        }
    }
    return -1;
}

std::string TextAfterDelimiter(std::string_view text, std::string_view delimiters) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsNotDelimiter(text[i], delimiters)) {
            // When the delimiter is the last character, i + 1 equals the size and substr gives an
            // empty text rather than throwing.
            return std::string(text.substr(i + 1));
        }
    }
    return {};
}

bool IsNotDelimiter(char c, std::string_view delimiters) {
    // The decimal separator never counts as a delimiter, even when it is in the set. Where it is
    // '.', "1.5;2" with the set ".;" is cut at the semicolon and gives "2".
    return c == DecimalSeparator() || delimiters.find(c) == std::string_view::npos;
}

bool IsSectionLine(std::string_view line) {
    // The closing bracket is not checked, so "[a=1" is a section line too and ends a key search.
    return Trim(line).starts_with('[');
}

// The result is a view into the line and lives only as long as its text. " Room = 5" gives "Room".
std::string_view KeyOf(std::string_view line) {
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
}

std::string_view Trim(std::string_view text) {
    // '\r' is included, so a line ending left over from a CRLF file does not spoil a comparison.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

int FindSectionLine(std::string_view section, int start, const Lines& lines) {
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(lines.size()); ++i) {
        // "  [levelview] " matches "[LevelView]", but a line with more text after the bracket does
        // not.
        if (EqualNoCase(Trim(lines[static_cast<size_t>(i)]), section)) {
            return i;
        }
    }
    return -1;
}

int FindKeyLine(std::string_view key, int start, const Lines& lines) {
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        // The start must lie after the section's own line, or the search stops there with -1.
        if (IsSectionLine(line)) {
            return -1;
        }
        if (line.find('=') != std::string::npos && EqualNoCase(KeyOf(line), key)) {
            return i;
        }
    }
    return -1;
}

std::string ValueIn(const Lines& lines, std::string_view key, std::string_view section) {
    const int start = KeySearchStart(section, lines);
    if (start < 0) {
        return {};
    }
    const int k = FindKeyExact(key, start, !section.empty(), lines);
    if (k < 0) {
        return {};
    }
    // Only the first "=" splits the line, so "a=b=c" gives "b=c".
    return std::string(Trim(TextAfterDelimiter(lines[static_cast<size_t>(k)], "=")));
}

bool ReplaceValue(Lines& lines, std::string_view section, std::string_view key,
                  std::string_view value) {
    if (section.empty()) {
        return false;
    }
    const int s = FindLineStarting(section, lines);
    if (s < 0) {
        return false;
    }
    const int k = FindKeyExact(key, s + 1, true, lines);
    if (k < 0) {
        return false;
    }
    // The line is built anew, so blanks around the old key and anything after the old value are
    // lost.
    lines[static_cast<size_t>(k)] = std::string(key) + "=" + std::string(value);
    return true;
}

std::string ReadIniValue(const std::string& file, std::string_view key, std::string_view section) {
    return ValueIn(LineFile::Load(DataFileName::ForInput(file)).lines, key, section);
}

void WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) {
    const std::string path = DataFileName::ForInput(file);
    LineFile ini = LineFile::Load(path);
    // The file is saved only when a line was replaced; otherwise it is not written at all.
    if (ReplaceValue(ini.lines, section, key, value)) {
        ini.Save(path);
    }
}

}  // namespace IniHelpers

#pragma once
// The launcher's line-based ini functions. A section line is the section name in square
// brackets; a key line is the key, "=" and the value. A key matches only as a whole (the text
// before "=", blanks trimmed) and is looked for only up to the next section line.
#include <string>
#include <string_view>
#include <vector>

namespace IniHelpers {

using Lines = std::vector<std::string>;

// The first line that begins with the text (letter case exact), or -1; an empty text matches
// no line.
int FindLineStarting(std::string_view text, const Lines& lines);
// As FindLineStarting, from the start index on.
int FindLineStartingFrom(int start, std::string_view text, const Lines& lines);
// The part of the text after its first character in the set (the decimal separator passed
// over); empty when it has none.
std::string TextAfterDelimiter(std::string_view text, std::string_view delimiters);
bool IsNotDelimiter(char c, std::string_view delimiters);

// True for a section line ("[...]" after leading blanks).
bool IsSectionLine(std::string_view line);
// The key of a key line: the text before its first "=", blanks trimmed; empty for other lines.
std::string_view KeyOf(std::string_view line);
std::string_view Trim(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// The first line at or after the start whose trimmed text equals the section text without
// regard to letter case, or -1.
int FindSectionLine(std::string_view section, int start, const Lines& lines);
// The first key line at or after the start whose key equals 'key' without regard to letter case,
// before the next section line; -1 when there is none.
int FindKeyLine(std::string_view key, int start, const Lines& lines);

// The trimmed value of the key in the section of the lines (all lines when the section is
// empty), or empty.
std::string ValueIn(const Lines& lines, std::string_view key, std::string_view section);
// Replaces the key's line in the section by key=value; false (lines unchanged) when the section
// is empty or missing or has no such key.
bool ReplaceValue(Lines& lines, std::string_view section, std::string_view key,
                  std::string_view value);

// The trimmed value of the key in the section (all lines when the section is empty), or empty.
// Throws ZelError "Cannot open file <path>" when the file cannot be read.
std::string ReadIniValue(const std::string& file, std::string_view key, std::string_view section);
// Replaces the key's line in the section by key=value and rewrites the file in place; a missing
// section or key changes nothing. Throws ZelError naming the file when it cannot be read or
// written.
void WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace IniHelpers

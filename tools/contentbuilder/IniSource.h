#pragma once
// An ini file of the content read the way the game's reader sees it, with the line of every
// section header and key, so that the checks of a file can name the line at fault.
//
// A header is a line that begins with '[', a key line one whose first column starts the key
// and whose '=' follows it; the value loses its leading and trailing blanks. Blank lines are
// allowed; any other line is an error, and so is a value longer than the game reads.
#include <memory>
#include <string>
#include <vector>

class fwini;

struct IniKey {
    std::string name;
    std::string value;
    int line = 0;
};

struct IniSection {
    std::string name;
    int line = 0;
    std::vector<IniKey> keys;

    // The first key of that name (letter case ignored, as the game reads keys), or null.
    const IniKey* Find(const std::string& key) const;
};

class IniSource {
public:
    // Throws SourceError for a line that is neither a header, a key nor blank.
    IniSource(const std::string& text, std::string file);

    // The game's reader over the text, once every section of it can be found (see
    // CheckEverySectionReachable).
    static std::unique_ptr<fwini> CheckedReader(const std::string& text, const std::string& file);

    const std::string& File() const { return file_; }
    const std::vector<IniSection>& Sections() const { return sections_; }
    // The section the game finds for a name: the first header that begins with it, letter case
    // ignored. Null when there is none.
    const IniSection* Lookup(const std::string& name) const;

    // Throws SourceError at a header that is never read because it begins the name of an
    // earlier header (or repeats it): the game finds the earlier one first.
    void CheckEverySectionReachable() const;

    [[noreturn]] void Fail(int line, const std::string& what) const;

private:
    std::string file_;
    std::vector<IniSection> sections_;
};

// Whether `prefix` begins `text`, letter case ignored.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

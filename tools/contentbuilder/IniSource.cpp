/*
 * Parses ini text into sections and keys that remember their line numbers, and refuses what the
 * game's reader would cut short or not reach. The constructor does the parsing and throws at the
 * first malformed line, so an object that exists is well formed. Section lookup copies the game's
 * rule, a match on the start of the name without regard to case, while keys must match in full.
 * The check for unreachable sections follows from that rule and is a separate call.
 */
#include "tools/contentbuilder/IniSource.h"

#include <cctype>
#include <sstream>
#include <utility>

#include "core/fwini.h"
#include "tools/contentbuilder/SourceFile.h"

namespace {

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// With equal lengths, a match on the start is a match of the whole.
bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

}  // namespace

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// When a key is repeated in a section, the first one counts.
const IniKey* IniSection::Find(const std::string& key) const {
    for (const IniKey& candidate : keys) {
        if (SameNoCase(candidate.name, key)) {
            return &candidate;
        }
    }
    return nullptr;
}

IniSource::IniSource(const std::string& text, std::string file) : file_(std::move(file)) {
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines are counted too, so the numbers in errors match the file.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (Trim(line).empty()) {
            continue;
        }
        // The name is kept exactly as it stands between the brackets, and what follows "]" is
        // ignored. A "]" at position 1 means an empty name.
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string::npos || close == 1) {
                Fail(number, "a section header is '[' NAME ']'");
            }
            sections_.push_back({line.substr(1, close - 1), number, {}});
            continue;
        }
        // Splits at the first "=", so a value may hold more of them: "A=B=C" gives the key A with
        // the value "B=C".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0 || line[0] == ' ' || line[0] == '\t') {
            Fail(number, "expected a section header or KEY=VALUE in the first column");
        }
        if (sections_.empty()) {
            Fail(number, "a key before the first section header");
        }
        IniKey key{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), number};
        if (key.value.size() > static_cast<std::size_t>(fwini::kMaxStringValue)) {
            Fail(number, "[" + sections_.back().name + "] " + key.name + " is " +
                             std::to_string(key.value.size()) +
                             " characters long; the game reads at most " +
                             std::to_string(fwini::kMaxStringValue) + " of a value");
        }
        sections_.back().keys.push_back(std::move(key));
    }
}

// The first section in file order wins, even if a later one matches exactly: with [Door2] before
// [Door], looking up "Door" returns [Door2].
const IniSection* IniSource::Lookup(const std::string& name) const {
    for (const IniSection& section : sections_) {
        if (StartsWithNoCase(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

std::unique_ptr<fwini> IniSource::CheckedReader(const std::string& text, const std::string& file) {
    // The temporary parse throws on bad form or a hidden section before the game's own reader is
    // built from the same text.
    IniSource(text, file).CheckEverySectionReachable();
    std::istringstream in(text);
    return std::make_unique<fwini>(in);
}

void IniSource::CheckEverySectionReachable() const {
    for (std::size_t j = 0; j < sections_.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            // Order matters: [Door2] before [Door] fails, as a search for "Door" stops at [Door2].
            // [Door] before [Door2] passes, since "Door" does not start with "Door2". Two equal
            // names fail as well.
            if (StartsWithNoCase(sections_[i].name, sections_[j].name)) {
                Fail(sections_[j].line, "section [" + sections_[j].name +
                                            "] is never read: the game finds [" +
                                            sections_[i].name + "] on line " +
                                            std::to_string(sections_[i].line) + " first");
            }
        }
    }
}

void IniSource::Fail(int line, const std::string& what) const {
    throw SourceError(file_, line, what);
}

#pragma once
// Pronunciations of the grammar's tokens from the model's pronouncing dictionary. A token is
// one or more words joined by "_" ("hit_the_dirt"); its pronunciation is its words' spoken one
// after the other. A word the dictionary lacks is spelled: the names of its letters and digits.
#include <map>
#include <set>
#include <string>

namespace platform {

class PronouncingDictionary {
public:
    // Reads the entries of words (lower case) from a dictionary file ("word PH PH ..." lines;
    // the first pronunciation of a word is kept, also over a later file's); false when the
    // file cannot be read.
    bool Load(const std::string& path, const std::set<std::string>& words);

    // The phones of a token, blank-separated; empty when a word has nothing to pronounce.
    std::string Pronounce(const std::string& token) const;

    // The words of the tokens, lower case, as Load wants them.
    static std::set<std::string> WordsOf(const std::set<std::string>& tokens);

private:
    std::string PronounceWord(const std::string& lowerWord) const;

    std::map<std::string, std::string> phones_;  // lower-case word -> its first pronunciation
};

}  // namespace platform

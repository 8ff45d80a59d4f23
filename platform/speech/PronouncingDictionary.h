#pragma once
// Pronunciations of the grammar's tokens from the model's pronouncing dictionary. A token is
// one or more words joined by "_" ("hit_the_dirt"); its pronunciation is its words' spoken one
// after the other. A word may have several pronunciations ("word", "word(2)", ...): a token's
// pronunciations are every way of saying its words, up to kMostWays.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

class PronouncingDictionary {
public:
    // A token is said in at most this many ways: a phrase of many words with alternates would
    // otherwise multiply them.
    static constexpr size_t kMostWays = 8;

    // Reads the entries of words (lower case) from a dictionary file ("word PH PH ..." lines,
    // alternates as "word(2) PH ..."); a pronunciation already known is not added again, and
    // those of earlier files come first. False when the file cannot be read.
    bool Load(const std::string& path, const std::set<std::string>& words);

    // The phones of a token, blank-separated, its words said the first way; empty when a word
    // has nothing to pronounce.
    std::string Pronounce(const std::string& token) const;

    // Every way of saying a token (the first as Pronounce says it), at most kMostWays; empty
    // when a word has nothing to pronounce.
    std::vector<std::string> Pronunciations(const std::string& token) const;

    // The words of the tokens, lower case, as Load wants them.
    static std::set<std::string> WordsOf(const std::set<std::string>& tokens);

private:
    // lower-case word -> its pronunciations, the first one first
    std::map<std::string, std::vector<std::string>> phones_;
};

}  // namespace platform

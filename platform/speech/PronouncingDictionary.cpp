/*
 * Turns tokens into strings of phones in two stages. Load streams a dictionary file and keeps just
 * the entries whose word is in a wanted set; the lookups then join the kept phones word by word.
 * WordsOf builds that set with the same splitting and lower-casing the lookups use, so the keys
 * agree. Load can run for several files, each adding to the same map.
 */
#include "platform/speech/PronouncingDictionary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Empty pieces are dropped: "_Hit__the" gives "hit" and "the", and a token of underscores alone
// gives no words.
std::vector<std::string> WordsOfToken(const std::string& token) {
    std::vector<std::string> words;
    std::istringstream parts(token);
    for (std::string word; std::getline(parts, word, '_');)
        if (!word.empty())
            words.push_back(Lower(word));
    return words;
}

// "word(2)" is an alternate of "word".
std::string BaseWord(const std::string& entry) {
    const size_t open = entry.find('(');
    // An entry starting with "(" stays whole, since cutting there would leave an empty word.
    if (open == std::string::npos || open == 0 || entry.back() != ')')
        return entry;
    return entry.substr(0, open);
}

// The phones of a line's rest, single blanks between them.
std::string Phones(const std::string& rest) {
    std::istringstream parts(rest);
    std::string phones;
    for (std::string phone; parts >> phone;)
        phones += (phones.empty() ? "" : " ") + phone;
    return phones;
}

}  // namespace

std::set<std::string> PronouncingDictionary::WordsOf(const std::set<std::string>& tokens) {
    std::set<std::string> words;
    for (const std::string& token : tokens)
        for (std::string& word : WordsOfToken(token))
            words.insert(std::move(word));
    return words;
}

bool PronouncingDictionary::Load(const std::string& path, const std::set<std::string>& words) {
    std::ifstream file(path);
    if (!file)
        return false;
    for (std::string line; std::getline(file, line);) {
        const size_t blank = line.find_first_of(" \t");
        // Passes over empty lines, lines without a blank and lines that begin with one.
        if (blank == std::string::npos || blank == 0)
            continue;
        const std::string word = BaseWord(line.substr(0, blank));
        if (words.count(word) == 0)
            continue;
        const std::string phones = Phones(line.substr(blank + 1));
        // This makes a map entry even when the line has no phones, so lookups must also check for
        // an empty list.
        std::vector<std::string>& ways = phones_[word];
        if (!phones.empty() && std::find(ways.begin(), ways.end(), phones) == ways.end())
            ways.push_back(phones);
    }
    return true;
}

std::string PronouncingDictionary::Pronounce(const std::string& token) const {
    const std::vector<std::string> ways = Pronunciations(token);
    return ways.empty() ? std::string() : ways.front();
}

std::vector<std::string> PronouncingDictionary::Pronunciations(const std::string& token) const {
    std::vector<std::string> ways;
    for (const std::string& word : WordsOfToken(token)) {
        const auto found = phones_.find(word);
        if (found == phones_.end() || found->second.empty())
            return {};
        // Still empty means this is the first word, because a word without pronunciations has
        // already returned.
        if (ways.empty()) {
            ways = found->second;
            ways.resize(std::min(ways.size(), kMostWays));
            continue;
        }
        // Each way so far followed by each way of this word, the first ways first.
        std::vector<std::string> longer;
        // Ways A, B followed by X, Y give A X, B X, A Y, B Y. The front stays the first way of
        // every word, which Pronounce relies on.
        for (const std::string& said : found->second)
            for (const std::string& before : ways)
                if (longer.size() < kMostWays)
                    longer.push_back(before + " " + said);
        ways = std::move(longer);
    }
    return ways;
}

}  // namespace platform

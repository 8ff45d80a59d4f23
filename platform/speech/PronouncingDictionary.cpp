#include "platform/speech/PronouncingDictionary.h"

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

std::set<std::string> Split(const std::string& token) {
    std::set<std::string> words;
    std::istringstream parts(token);
    for (std::string word; std::getline(parts, word, '_');)
        if (!word.empty())
            words.insert(Lower(word));
    return words;
}

}  // namespace

std::set<std::string> PronouncingDictionary::WordsOf(const std::set<std::string>& tokens) {
    std::set<std::string> words;
    for (const std::string& token : tokens)
        words.merge(Split(token));
    return words;
}

bool PronouncingDictionary::Load(const std::string& path, const std::set<std::string>& words) {
    std::ifstream file(path);
    if (!file)
        return false;
    // Each line is "word PH PH ..."; variants follow as "word(2) ...", and only the first is kept.
    for (std::string line; std::getline(file, line);) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0)
            continue;
        const std::string word = line.substr(0, blank);
        if (words.count(word) != 0 && phones_.count(word) == 0)
            phones_.emplace(word, line.substr(blank + 1));
    }
    return true;
}

std::string PronouncingDictionary::PronounceWord(const std::string& lowerWord) const {
    const auto found = phones_.find(lowerWord);
    return found != phones_.end() ? found->second : std::string();
}

std::string PronouncingDictionary::Pronounce(const std::string& token) const {
    std::string phones;
    std::istringstream parts(token);
    for (std::string word; std::getline(parts, word, '_');) {
        if (word.empty())
            continue;
        const std::string said = PronounceWord(Lower(word));
        if (said.empty())
            return {};
        phones += (phones.empty() ? "" : " ") + said;
    }
    return phones;
}

}  // namespace platform

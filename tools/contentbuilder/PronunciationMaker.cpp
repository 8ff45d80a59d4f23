#include "tools/contentbuilder/PronunciationMaker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <sstream>
#include <vector>

#include "core/ZelError.h"
#include "platform/speech/PronouncingDictionary.h"

extern char** environ;

namespace PronunciationMaker {
namespace {

// espeak-ng's US English phoneme names and the recogniser's phones for each.
const std::map<std::string, std::string>& PhoneTable() {
    static const std::map<std::string, std::string> table = {
        // Consonants.
        {"p", "P"},
        {"b", "B"},
        {"t", "T"},
        {"d", "D"},
        {"t#", "T"},
        {"d#", "D"},
        {"k", "K"},
        {"g", "G"},
        {"x", "K"},
        {"f", "F"},
        {"v", "V"},
        {"T", "TH"},
        {"D", "DH"},
        {"s", "S"},
        {"z", "Z"},
        {"z#", "Z"},
        {"S", "SH"},
        {"Z", "ZH"},
        {"h", "HH"},
        {"tS", "CH"},
        {"dZ", "JH"},
        {"m", "M"},
        {"n", "N"},
        {"N", "NG"},
        {"l", "L"},
        {"r", "R"},
        {"w", "W"},
        {"j", "Y"},
        {"m-", "M"},
        {"n-", "N"},
        {"l-", "L"},
        {"r-", "R"},
        {"?", ""},
        // Vowels.
        {"a", "AE"},
        {"aa", "AE"},
        {"a#", "AH"},
        {"a2", "AH"},
        {"A", "AA"},
        {"A:", "AA"},
        {"A@", "AA R"},
        {"0", "AA"},
        {"0#", "AA"},
        {"O", "AO"},
        {"O:", "AO"},
        {"O@", "AO R"},
        {"o@", "AO R"},
        {"OI", "OY"},
        {"o", "OW"},
        {"oU", "OW"},
        {"oU#", "OW"},
        {"U", "UH"},
        {"U@", "UH R"},
        {"u", "UW"},
        {"u:", "UW"},
        {"V", "AH"},
        {"VR", "AH R"},
        {"@", "AH"},
        {"@2", "AH"},
        {"@5", "AH"},
        {"@L", "AH L"},
        {"3", "ER"},
        {"3:", "ER"},
        {"E", "EH"},
        {"E2", "EH"},
        {"E#", "EH"},
        {"e@", "EH R"},
        {"eI", "EY"},
        {"I", "IH"},
        {"I2", "IH"},
        {"I#", "IH"},
        {"IR", "IH R"},
        {"i", "IY"},
        {"i:", "IY"},
        {"i@", "IY R"},
        {"i@3", "IY R"},
        {"aI", "AY"},
        {"aI@", "AY ER"},
        {"aI3", "AY ER"},
        {"aU", "AW"},
        {"aU@", "AW ER"},
    };
    return table;
}

bool IsStressMark(char c) {
    return c == '\'' || c == ',' || c == '%' || c == '=';
}

// Writes text to a child's input and reads all of its output.
std::string Converse(const std::vector<std::string>& command, const std::string& text) {
    int input[2];
    int output[2];
    if (::pipe(input) != 0)
        throw ZelError("Can't run " + command[0] + ": no pipe.");
    if (::pipe(output) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        throw ZelError("Can't run " + command[0] + ": no pipe.");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, command[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(input[1]);
        ::close(output[0]);
        throw ZelError("Can't run " + command[0] + " to pronounce the grammar's words.");
    }
    // A word is far smaller than a pipe's buffer: writing it all first can't block.
    const ssize_t written = ::write(input[1], text.data(), text.size());
    ::close(input[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (written != static_cast<ssize_t>(text.size()) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw ZelError(command[0] + " failed to say \"" + text + "\".");
    return said;
}

}  // namespace

std::string PhonesOf(const std::string& espeakPhonemes) {
    std::string phones;
    std::string name;
    const auto add = [&] {
        if (name.empty())
            return;
        const auto found = PhoneTable().find(name);
        if (found == PhoneTable().end())
            throw ZelError("The espeak-ng phoneme \"" + name + "\" of \"" + espeakPhonemes +
                           "\" has no phones of the recogniser.");
        if (!found->second.empty())
            phones += (phones.empty() ? "" : " ") + found->second;
        name.clear();
    };
    for (const char c : espeakPhonemes) {
        if (c == '_' || std::isspace(static_cast<unsigned char>(c)))
            add();
        else if (!IsStressMark(c))
            name += c;
    }
    add();
    return phones;
}

std::string EspeakPhonemes(const std::string& word) {
    std::string said = Converse({"espeak-ng", "-q", "-x", "--sep=_", "-v", "en-us"}, word + "\n");
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back())))
        said.pop_back();
    const size_t first = said.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        throw ZelError("espeak-ng says nothing for \"" + word + "\".");
    return said.substr(first);
}

std::string Pronunciations(const std::set<std::string>& words,
                           const platform::PronouncingDictionary& known) {
    std::ostringstream lines;
    for (const std::string& word : words)
        if (known.Pronounce(word).empty())
            lines << word << ' ' << PhonesOf(EspeakPhonemes(word)) << '\n';
    return lines.str();
}

}  // namespace PronunciationMaker

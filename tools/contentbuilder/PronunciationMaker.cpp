/*
 * Turns words into dictionary lines of recogniser phones by running espeak-ng as a child process.
 * Pronunciations asks for the phonemes of the whole word list once per accent, PhonesOf translates
 * each answer through the phone tables, and readings the known dictionary lacks become output
 * lines. Words and answers are matched by position alone, so one output line per word is the rule
 * the whole chain rests on. Failures of the child, unknown phonemes and mismatched line counts
 * throw ZelError.
 */
#include "tools/contentbuilder/PronunciationMaker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

#include "core/ZelError.h"
#include "platform/speech/PronouncingDictionary.h"

// POSIX leaves it to the program to declare this; it hands the child the parent's environment.
extern char** environ;

namespace PronunciationMaker {
namespace {

// espeak-ng's US English phoneme names and the recogniser's phones for each.
const std::map<std::string, std::string>& PhoneTable() {
    // Letter case matters in the keys: "t" is T but "T" is TH. A value may hold two phones, as "AA
    // R", or none, for a phoneme that adds nothing to the result. A phoneme missing here makes
    // PhonesOf throw.
    static const std::map<std::string, std::string> table = {
        // Consonants.
        {"p", "P"},
        {"b", "B"},
        {"t", "T"},
        {"d", "D"},
        {"t#", "T"},
        {"t2", "T"},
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
        {";", ""},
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
        {"i@", "IY AH"},
        {"i@3", "IY R"},
        {"aI", "AY"},
        {"aI@", "AY ER"},
        {"aI3", "AY ER"},
        {"aU", "AW"},
        {"aU@", "AW ER"},
    };
    return table;
}

// What a British speaker says for espeak-ng's phonemes where it differs from the US reading:
// no "r" after a vowel unless a vowel follows, the rounded vowel of "lot", and the open vowel of
// "trap", nearer the recogniser's AA than its AE.
const std::map<std::string, std::string>& BritishTable() {
    // Holds just the differences; a phoneme not listed here falls back to PhoneTable.
    static const std::map<std::string, std::string> table = {
        {"a", "AA"},  {"0", "AO"},  {"3", "AH"},      {"A@", "AA"},     {"O@", "AO"},
        {"o@", "AO"}, {"e@", "EH"}, {"i@", "IY AH"},  {"i@3", "IY AH"}, {"U@", "UH AH"},
        {"IR", "IH"}, {"VR", "AH"}, {"aI@", "AY AH"}, {"aI3", "AY AH"}, {"aU@", "AW AH"},
    };
    return table;
}

const char* VoiceOf(Accent accent) {
    return accent == Accent::British ? "en-gb" : "en-us";
}

// These marks are dropped from phoneme names, so "'A@" is looked up as "A@".
bool IsStressMark(char c) {
    return c == '\'' || c == ',' || c == '%' || c == '=';
}

// Writes text to a child's input and reads all of its output.
std::string Converse(const std::vector<std::string>& command, const std::string& text) {
    // In each pair, index 0 is the end to read from and index 1 the end to write to.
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
    // The child must not keep the writing end of its own input, or it would never see that input
    // end.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<char*> argv;
    // posix_spawnp wants non-const pointers. They point into the strings of command, which
    // outlives the call.
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The program is searched for on PATH, and a failure comes back as the return value, not
    // through errno.
    const int spawned =
        posix_spawnp(&child, command[0].c_str(), &actions, nullptr, argv.data(), environ);
    // The parent also gives up its copies of the child's ends: while output[1] stayed open here,
    // the read loop below would never reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(input[1]);
        ::close(output[0]);
        throw ZelError("Can't run " + command[0] + " to pronounce the grammar's words.");
    }
    // The words are far smaller than a pipe's buffer: writing them all first can't block.
    const ssize_t written = ::write(input[1], text.data(), text.size());
    ::close(input[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    ::close(output[0]);
    // Waiting comes after the output is drained, since a child blocked on a full pipe would never
    // exit. It also keeps the child from staying behind as a zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A short write, death by a signal and a non-zero exit code all count as failure. That
    // includes code 127, which a child may return when the program couldn't be started after the
    // spawn itself succeeded.
    if (written != static_cast<ssize_t>(text.size()) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw ZelError(command[0] + " failed to say \"" + text + "\".");
    return said;
}

}  // namespace

// Splits the text at "_" and white space and translates each name in turn. For example "k_'A@"
// gives "K AA R" for the American accent; the British table turns "A@" into "AA", giving "K AA".
std::string PhonesOf(const std::string& espeakPhonemes, Accent accent) {
    std::string phones;
    std::string name;
    // Ends the current phoneme. An empty name does nothing, so doubled or trailing separators are
    // harmless.
    const auto add = [&] {
        if (name.empty())
            return;
        const std::string* said = nullptr;
        if (accent == Accent::British) {
            const auto british = BritishTable().find(name);
            if (british != BritishTable().end())
                said = &british->second;
        }
        if (said == nullptr) {
            const auto found = PhoneTable().find(name);
            if (found == PhoneTable().end())
                throw ZelError("The espeak-ng phoneme \"" + name + "\" of \"" + espeakPhonemes +
                               "\" has no phones of the recogniser.");
            said = &found->second;
        }
        // An "r" after the r-coloured vowel is the vowel's own ("armory": ER IY, not ER R IY).
        const bool afterEr = phones.size() >= 2 && phones.compare(phones.size() - 2, 2, "ER") == 0;
        // Lets said point at an empty string, so a dropped "r" takes the same path as a silent
        // phoneme. In a British reading "3" gives AH, not ER, so an "r" after it is kept.
        static const std::string kNothing;
        if (*said == "R" && afterEr)
            said = &kNothing;
        if (!said->empty())
            phones += (phones.empty() ? "" : " ") + *said;
        name.clear();
    };
    for (const char c : espeakPhonemes) {
        // The cast is needed because isspace is undefined for negative char values.
        if (c == '_' || std::isspace(static_cast<unsigned char>(c)))
            add();
        else if (!IsStressMark(c))
            name += c;
    }
    // No separator follows the last phoneme, so it is added here.
    add();
    return phones;
}

std::vector<std::string> EspeakPhonemes(const std::vector<std::string>& words, Accent accent) {
    // One word a line, and espeak-ng writes one line for each.
    std::string text;
    for (const std::string& word : words) {
        // An empty word or one holding a line break would upset the pairing of words with output
        // lines.
        if (word.empty() || word.find_first_of("\r\n") != std::string::npos)
            throw ZelError("\"" + word + "\" is no word espeak-ng can say on a line of its own.");
        text += word + "\n";
    }
    const std::string said =
        Converse({"espeak-ng", "-q", "-x", "--sep=_", "-v", VoiceOf(accent)}, text);
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        // Trims each line; lines of nothing but spaces and tabs are skipped and so don't count as
        // answers.
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos)
            lines.push_back(line.substr(first, last - first + 1));
    }
    // With a different count, words would be paired with the phonemes of their neighbours.
    if (lines.size() != words.size())
        throw ZelError("espeak-ng said " + std::to_string(lines.size()) + " lines for " +
                       std::to_string(words.size()) + " words.");
    return lines;
}

std::string EspeakPhonemes(const std::string& word) {
    // front() has an element to return, because the count check has ensured exactly one line for
    // the one word.
    return EspeakPhonemes(std::vector<std::string>{word}, Accent::American).front();
}

std::string Pronunciations(const std::set<std::string>& words,
                           const platform::PronouncingDictionary& known) {
    // Gives the words an index, which readings shares: readings[a][i] is word i in accent a.
    const std::vector<std::string> list(words.begin(), words.end());
    std::vector<std::vector<std::string>> readings;  // per accent, per word
    for (const Accent accent : {Accent::American, Accent::British})
        readings.push_back(EspeakPhonemes(list, accent));
    std::ostringstream lines;
    for (size_t i = 0; i < list.size(); ++i) {
        // The dictionary's ways first; then each accent's reading that is not among them.
        std::vector<std::string> ways = known.Pronunciations(list[i]);
        // Ways from this index on are new, and they are the ones written out.
        const size_t first = ways.size();
        // Must list the accents in the same order as the loop that filled readings.
        const Accent accents[] = {Accent::American, Accent::British};
        for (size_t a = 0; a < readings.size(); ++a) {
            std::string phones = PhonesOf(readings[a][i], accents[a]);
            if (!phones.empty() && std::find(ways.begin(), ways.end(), phones) == ways.end())
                ways.push_back(std::move(phones));
        }
        // Numbering goes on from the dictionary's ways. With one known way and two new readings
        // the lines are marked (2) and (3); with none known, the first line has the bare word and
        // the second is marked (2).
        for (size_t way = first; way < ways.size(); ++way)
            lines << list[i] << (way == 0 ? "" : "(" + std::to_string(way + 1) + ")") << ' '
                  << ways[way] << '\n';
    }
    return lines.str();
}

}  // namespace PronunciationMaker

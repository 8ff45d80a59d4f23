/*
 * Compiles grammar source in two passes. The first sorts the lines into phrase tokens by group, a
 * list of rules and the one public line, so phrases may stand anywhere in the source. The second
 * writes the JSGF text, groups first, then the rules in source order, where a rule may use just
 * groups and rules already written. Rules and the public line are remembered as pointers into the
 * source vector, so later faults can still name their line. A fault throws, so no partial grammar
 * is returned.
 */
#include "tools/contentbuilder/GrammarCompiler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// Upper case is refused here, unlike in phrase words. The cast to unsigned char is needed because
// the cctype functions are undefined for negative values.
bool IsName(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) ||
               std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
}

bool IsWord(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '\'' || c == '-';
    });
}

// The phrase as one token: its words joined by "_".
std::string PhraseWords(const SourceLine& line, const std::string& phrase) {
    // Cuts at single blanks: "hit the dirt" gives "hit", "the", "dirt" and so "hit_the_dirt". A
    // leading, trailing or doubled blank yields an empty word, which IsWord refuses.
    std::string joined;
    size_t start = 0;
    for (;;) {
        const size_t blank = phrase.find(' ', start);
        // At the last word blank is npos; the count is then huge and substr stops at the end of
        // the phrase.
        const std::string word = phrase.substr(start, blank - start);
        if (!IsWord(word))
            line.Fail("the phrase \"" + phrase +
                      "\" has a word the grammar can't hold (letters, digits, ' and - only)");
        joined += (joined.empty() ? "" : "_") + word;
        if (blank == std::string::npos)
            return joined;
        start = blank + 1;
    }
}

// A rule line kept for the second pass. The line pointer refers to the caller's vector, and the
// expansion holds the words after "=".
struct Rule {
    const SourceLine* line = nullptr;
    std::vector<std::string> expansion;
};

// Checks an expansion and writes it in JSGF: names become <name>.
std::string Expand(const SourceLine& line, const std::vector<std::string>& items,
                   const std::map<std::string, std::vector<std::string>>& annotations,
                   const std::set<std::string>& rulesBefore) {
    std::string out;
    std::vector<char> open;  // brackets not yet closed
    bool afterItem = false;  // an item (or a closed group) just ended: + * | ) ] may follow
    for (const std::string& item : items) {
        if (item == "|") {
            if (!afterItem)
                line.Fail("a choice '|' without something before it");
            afterItem = false;
        } else if (item == "(" || item == "[") {
            open.push_back(item[0]);
            afterItem = false;
        } else if (item == ")" || item == "]") {
            // Brackets must close in reverse order of opening: in "( a [ b )" the last open one is
            // "[", so ")" fails.
            const char wanted = item == ")" ? '(' : '[';
            if (open.empty() || open.back() != wanted)
                line.Fail("'" + item + "' closes no '" + std::string(1, wanted) + "'");
            if (!afterItem)
                line.Fail("an empty group before '" + item + "'");
            open.pop_back();
        } else if (item == "+" || item == "*") {
            // The flag stays true after a repeat mark, so "|" or a closing bracket may follow it.
            if (!afterItem)
                line.Fail("'" + item + "' repeats nothing");
        } else if (annotations.count(item) != 0 || rulesBefore.count(item) != 0) {
            // Names get angle brackets here and skip the plain append at the end of the loop,
            // which is for the symbols.
            out += (out.empty() ? "" : " ") + ("<" + item + ">");
            afterItem = true;
            continue;
        } else if (IsName(item)) {
            // A well-formed name that is unknown gets its own message, since it is likely misspelt
            // or defined further down.
            line.Fail("'" + item + "' is neither an annotation with phrases nor an earlier rule");
        } else {
            line.Fail("'" + item + "' is not a name or one of | ( ) [ ] + *");
        }
        out += (out.empty() ? "" : " ") + item;
    }
    if (!open.empty())
        line.Fail("'" + std::string(1, open.back()) + "' is not closed");
    // Catches an expansion that ends in "|", as in "a |".
    if (!afterItem)
        line.Fail("the expansion ends without something to match");
    return out;
}

}  // namespace

std::string GrammarCompiler::Compile(const std::vector<SourceLine>& source,
                                     const std::string& name) {
    // Phrases first, by annotation (or the group named after "as") in the order they appear;
    // rules in their order.
    std::map<std::string, std::vector<std::string>> annotations;
    // The map sorts by name, so this list keeps the order of first appearance for the output.
    std::vector<std::string> annotationOrder;
    std::vector<std::pair<std::string, Rule>> rules;
    const SourceLine* publicLine = nullptr;
    for (const SourceLine& line : source) {
        const std::string& keyword = line.Word(0, "phrase, rule or public");
        if (keyword == "phrase") {
            line.ExpectAtMost(5);
            const std::string& annotation = line.Word(1, "an annotation");
            if (!IsName(annotation))
                line.Fail("'" + annotation + "' is not an annotation name");
            // The token carries the annotation even when a group is named: "find cover" with
            // moveto_command as cover_move becomes find_cover:moveto_command, listed under
            // <cover_move>.
            const std::string token =
                PhraseWords(line, line.Word(2, "a phrase")) + ":" + annotation;
            std::string group = annotation;
            if (line.words.size() > 3) {
                line.ExpectKeyword(3, "as", "'as' and a group name after the phrase");
                group = line.Word(4, "a group name after 'as'");
                if (!IsName(group))
                    line.Fail("'" + group + "' is not a group name");
            }
            auto [at, added] = annotations.try_emplace(group);
            if (added)
                annotationOrder.push_back(group);
            // The same phrase twice in one group is kept once. Under another annotation it makes a
            // different token, so both stay.
            if (std::find(at->second.begin(), at->second.end(), token) == at->second.end())
                at->second.push_back(token);
        } else if (keyword == "rule") {
            const std::string& rule = line.Word(1, "a rule name");
            if (!IsName(rule))
                line.Fail("'" + rule + "' is not a rule name");
            if (line.Word(2, "'='") != "=")
                line.Fail("'=' expected after the rule name");
            // The word itself is not used; the call checks that something follows "=".
            line.Word(3, "what the rule is made of");
            rules.push_back({rule, Rule{&line, {line.words.begin() + 3, line.words.end()}}});
        } else if (keyword == "public") {
            line.ExpectAtMost(2);
            line.Word(1, "the name of the rule of a whole order");
            if (publicLine != nullptr)
                line.Fail("a second public rule (the first is on line " +
                          std::to_string(publicLine->number) + ")");
            publicLine = &line;
        } else {
            line.Fail("'" + keyword + "': a line is a phrase, a rule or public");
        }
    }
    if (publicLine == nullptr)
        throw SourceError(source.empty() ? name : source.front().file, 0,
                          "the grammar has no public rule");

    std::string jsgf = "#JSGF V1.0;\ngrammar " + name + ";\n\n";
    for (const std::string& annotation : annotationOrder) {
        jsgf += "<" + annotation + "> =";
        const std::vector<std::string>& tokens = annotations.at(annotation);
        for (size_t i = 0; i < tokens.size(); ++i)
            jsgf += (i == 0 ? " " : "\n    | ") + tokens[i];
        jsgf += ";\n";
    }
    jsgf += "\n";
    std::set<std::string> rulesBefore;
    for (const auto& [rule, body] : rules) {
        // Groups and rules share one set of <names>, so a clash would define the same name twice.
        if (annotations.count(rule) != 0)
            body.line->Fail("the rule '" + rule + "' has the name of an annotation");
        if (rulesBefore.count(rule) != 0)
            body.line->Fail("the rule '" + rule + "' is defined twice");
        const std::string expansion = Expand(*body.line, body.expansion, annotations, rulesBefore);
        // Added after its own expansion is checked, so a rule can't refer to itself and the
        // grammar can't recurse.
        rulesBefore.insert(rule);
        const bool isPublic = publicLine->words[1] == rule;
        jsgf += std::string(isPublic ? "public " : "") + "<" + rule + "> = " + expansion + ";\n";
    }
    // Checked last, because the public line may stand before the rule it names.
    if (rulesBefore.count(publicLine->words[1]) == 0)
        publicLine->Fail("'" + publicLine->words[1] + "' is not a rule");
    return jsgf;
}

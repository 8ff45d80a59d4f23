#pragma once
// Splits a comma list into tokens and turns tokens into integers; every list-valued key of the
// AI's ini files goes through it. Tokens are plain strings held by value.
#include <list>
#include <string>
#include <vector>

class TokenSplitter {
public:
    // Longest token; a longer run loses the character that follows its 50th.
    static constexpr size_t kMaxToken = 50;

    // Appends the tokens of a comma list, empty ones included; an empty text adds nothing.
    // Blanks are part of the tokens.
    static void Split(const std::string& text, std::list<std::string>& tokens);
    // The first count tokens converted like atoi, the rest of the array 0. The converted tokens
    // are removed from the front of the list; the ones beyond count stay.
    static std::vector<int> ToInts(std::list<std::string>& tokens, int count);
};

/*
 * Cuts comma lists into strings and turns the leading ones into integers, so a caller passes the
 * list filled by Split on to ToInts.
 */
#include "ai/frame/TokenSplitter.h"

#include <cstdlib>

void TokenSplitter::Split(const std::string& text, std::list<std::string>& tokens) {
    if (text.empty()) {
        return;
    }
    std::string token;
    for (const char c : text) {
        // Tested before the length, so a comma right after a 50-character token ends it normally
        // and loses nothing.
        if (c == ',') {
            tokens.push_back(std::move(token));
            token.clear();
        } else if (token.size() == kMaxToken) {
            // A full token ends at the next character, which is dropped.
            tokens.push_back(std::move(token));
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    // Pushed even when empty: "a," gives "a" and "".
    tokens.push_back(std::move(token));
}

std::vector<int> TokenSplitter::ToInts(std::list<std::string>& tokens, int count) {
    std::vector<int> values(count > 0 ? static_cast<size_t>(count) : 0, 0);
    size_t stored = 0;
    while (stored < values.size() && !tokens.empty()) {
        // Text without a leading number gives 0.
        values[stored++] = std::atoi(tokens.front().c_str());
        tokens.pop_front();
    }
    return values;
}

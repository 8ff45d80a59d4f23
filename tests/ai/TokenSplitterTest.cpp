/*
 * Pins how text is cut at commas into tokens and how leading tokens become ints, including empty,
 * overlong and non-numeric tokens.
 */
#include "ai/frame/TokenSplitter.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text) {
    std::list<std::string> tokens;
    TokenSplitter::Split(text, tokens);
    return {tokens.begin(), tokens.end()};
}

TEST(TokenSplitter, SplitsAtCommasKeepingEmptyTokensAndBlanks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split(""), V{});
    EXPECT_EQ(Split(","), (V{"", ""}));
    EXPECT_EQ(Split("a,,b"), (V{"a", "", "b"}));
    EXPECT_EQ(Split(",a"), (V{"", "a"}));
    EXPECT_EQ(Split("a,"), (V{"a", ""}));
    EXPECT_EQ(Split("one, two"), (V{"one", " two"}));
}

TEST(TokenSplitter, LongTokensAreCutAtFifty) {
    const std::string fifty(50, 'a');
    EXPECT_EQ(Split(fifty + ",b"), (std::vector<std::string>{fifty, "b"}));
    // The 51st character ends the token and is dropped.
    EXPECT_EQ(Split(fifty + "X").front(), fifty);
    // 60 characters: the a's fill the first token, the X is dropped, and the nine c's form a
    // second token without any comma.
    const std::string sixty = fifty + "X" + std::string(9, 'c');
    EXPECT_EQ(Split(sixty), (std::vector<std::string>{fifty, std::string(9, 'c')}));
}

TEST(TokenSplitter, ToIntsConvertsTheFirstTokens) {
    // ToInts removes what it converts: three of four tokens go, x reads as 0, and 7 stays. A short
    // list is padded with zeros.
    std::list<std::string> tokens{"10", "x", "-4", "7"};
    EXPECT_EQ(TokenSplitter::ToInts(tokens, 3), (std::vector<int>{10, 0, -4}));
    EXPECT_EQ(tokens, std::list<std::string>{"7"});

    std::list<std::string> single{" 5abc"};
    EXPECT_EQ(TokenSplitter::ToInts(single, 3), (std::vector<int>{5, 0, 0}));
    std::list<std::string> none{"1"};
    EXPECT_TRUE(TokenSplitter::ToInts(none, 0).empty());
    EXPECT_EQ(none.size(), 1u);
}

}  // namespace

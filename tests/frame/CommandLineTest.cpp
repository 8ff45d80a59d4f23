/*
 * Checks how a raw command line becomes a level name: a leading quote is dropped along with the
 * last character, and an empty result gives default.lev.
 */
#include "frame/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, LevelFileNames) {
    const struct {
        const char* line;
        std::string name;
    } cases[] = {
        {"", "default.lev"},
        {"mission3.lev", "mission3.lev"},
        {"\"C:\\levels\\my level.lev\"", "C:\\levels\\my level.lev"},
        {"\"unclosed.lev", "unclosed.le"},
        {"two words.lev", "two words.lev"},
        {"\"", "default.lev"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelFileNameFromCommandLine(c.line), c.name) << c.line;
    // Names longer than 255 characters are cut.
    EXPECT_EQ(LevelFileNameFromCommandLine(std::string(300, 'a')).size(), 255u);
}

#include "frame/MinuteReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

namespace {

// What the report wrote to a temporary file over frames of play at the given game times.
std::string Report(bool enabled, std::initializer_list<int32_t> times) {
    std::FILE* out = std::tmpfile();
    MinuteReport report(enabled, out);
    for (int32_t t : times)
        report.AtFrameOfPlay(t);
    std::rewind(out);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr)
        text += buffer;
    std::fclose(out);
    return text;
}

}  // namespace

TEST(MinuteReport, WritesALinePerGameMinuteOfPlayFromTheFirstFrame) {
    // Play starts at game time 5000: minutes count from there, and a frame that spans two
    // minutes writes both.
    std::istringstream lines(Report(true, {5000, 30000, 64999, 65000, 70000, 190000}));
    const std::pair<int, int> expected[] = {{0, 1}, {1, 4}, {2, 6}, {3, 6}};
    std::string line;
    for (auto [minute, frames] : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << "no line for minute " << minute;
        const std::string head =
            "Quarrytide: game minute " + std::to_string(minute) + ": event pool blocks in use ";
        const std::string tail = ", frames of play " + std::to_string(frames);
        EXPECT_EQ(line.rfind(head, 0), 0u) << line;
        EXPECT_TRUE(line.size() > tail.size() &&
                    line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << "one line per minute: " << line;
}

TEST(MinuteReport, IsSilentUnlessAsked) {
    EXPECT_EQ(Report(false, {0, 60000, 120000}), "");
}

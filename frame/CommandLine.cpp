/*
 * Turns the command line into a file name by unquoting, defaulting and cutting, in that order.
 */
#include "frame/CommandLine.h"

namespace {

constexpr std::size_t kMaxLevelName = 255;

}  // namespace

std::string LevelFileNameFromCommandLine(const std::string& commandLine) {
    std::string name = commandLine;
    if (!name.empty() && name.front() == '"') {
        // A lone quote leaves nothing, hence the default name.
        name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    }
    if (name.empty())
        return "default.lev";
    return name.substr(0, kMaxLevelName);
}

#pragma once
// The level file name of the game's command line.
#include <string>

// The whole command line is the name; when it begins with a double quote its first and last
// characters are taken off. Empty: "default.lev". The name is cut to 255 characters.
std::string LevelFileNameFromCommandLine(const std::string& commandLine);

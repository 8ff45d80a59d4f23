#pragma once
// The text of an error that a reader of a file lets out, made to name that file.
#include <string>

// The text led by the name of the file it came from, unless it names that file already.
std::string NamingFile(const std::string& fileName, const std::string& text);

/*
 * Prefixes an error text with its file name, once across repeated calls.
 */
#include "core/FileErrorText.h"

std::string NamingFile(const std::string& fileName, const std::string& text) {
    if (fileName.empty() || text.find(fileName) != std::string::npos)
        return text;
    return fileName + ": " + text;
}

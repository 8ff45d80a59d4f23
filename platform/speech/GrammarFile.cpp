/*
 * Judges a path by its file status and size alone, without opening it, and finds a grammar's
 * pronunciations by swapping the extension.
 */
#include "platform/speech/GrammarFile.h"

#include <filesystem>

namespace platform {

std::string GrammarFileProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // status follows links, so a dangling one ends here too.
    if (!fs::exists(status))
        return "there is no such file";
    if (!fs::is_regular_file(status))
        return "it is not a regular file";
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return "its size can't be read";
    // A file of exactly 4194304 bytes passes; the shift turns that into 4.
    if (size > kMaxGrammarFileBytes)
        return "it is larger than " + std::to_string(kMaxGrammarFileBytes >> 20) + " MiB";
    return {};
}

std::string PronunciationsOf(const std::string& grammarPath) {
    return std::filesystem::path(grammarPath).replace_extension(".dict").string();
}

}  // namespace platform

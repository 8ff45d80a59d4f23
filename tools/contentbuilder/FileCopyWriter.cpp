/*
 * Copies each regular file under the data folder's files/ into the run folder, keeping its
 * relative path, so files/a/b.ini becomes a/b.ini.
 */
#include "tools/contentbuilder/FileCopyWriter.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/ZelError.h"
#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;

void FileCopyWriter::Write(const fs::path& data, RunFolder& out) {
    const fs::path root = data / "files";
    if (!fs::is_directory(root)) {
        throw ZelError("The data folder has no files/ folder: " + root.string());
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting makes the order of writes repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // This tests the opening: an empty file sets the fail bit on bytes, not on in, and is
        // still copied.
        if (!in) {
            throw ZelError("Can't open file for input: " + file.string());
        }
        out.WriteFile(fs::relative(file, root).generic_string(), bytes.str(), file.string());
    }
}

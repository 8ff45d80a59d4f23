/*
 * Gives tests a launcher folder they arrange and inspect by names relative to its root. Write,
 * Read and Has resolve a name through PathOf, and Snapshot flattens the whole tree into a map, so
 * two states of the folder compare with ==.
 */
#include "tests/launcher/LauncherFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

std::string LauncherFolder::PathOf(std::string_view name) const {
    return (fs::path(Path()) / name).string();
}

void LauncherFolder::Write(std::string_view name, std::string_view text) const {
    const fs::path path = PathOf(name);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string LauncherFolder::Read(std::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) {
        // A folder of this name also gives text, not an exception; an empty file gives an empty
        // string, so absence stays distinguishable.
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool LauncherFolder::Has(std::string_view name) const {
    return fs::exists(PathOf(name));
}

std::map<std::string, std::string> LauncherFolder::Snapshot() const {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(Path());
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), Path()).string();
        // symlink_status describes the link itself; following it would record a linked file as a
        // plain copy of its target's bytes.
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "link to " + fs::read_symlink(it->path()).string();
        } else if (fs::is_regular_file(status)) {
            entries[name] = Read(name);
        } else if (fs::is_directory(status)) {
            entries[name] = "folder";
        } else {
            // A FIFO ends here unopened, since opening one for reading would wait for a writer.
            entries[name] = "other";
        }
    }
    return entries;
}

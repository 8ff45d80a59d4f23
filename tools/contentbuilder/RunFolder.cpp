/*
 * Collects the files of a build in a staging folder beside the target and swaps it in by renaming.
 * Every write or copy first claims its lower-case name in one table, which is how clashes are
 * found. Commit comes last: it moves the staging folder away, so nothing can be written after it.
 * Without it, the destructor deletes what was staged.
 */
#include "tools/contentbuilder/RunFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "core/ZelError.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Shares the target's parent folder, so that a rename normally stays within one file system, and
// carries the process id to keep two builds apart: out/game gives out/game.new-412 in process 412.
fs::path Sibling(const fs::path& target, const char* tag) {
    fs::path name = target.filename();
    name += std::string(".") + tag + "-" + std::to_string(::getpid());
    return target.parent_path() / name;
}

}  // namespace

RunFolder::RunFolder(fs::path target) : target_(std::move(target)) {
    // A path ending in a slash has an empty file name; left so, the staging folder would be placed
    // inside the target.
    if (target_.filename().empty()) {
        target_ = target_.parent_path();
    }
    staging_ = Sibling(target_, "new");
    std::error_code error;
    fs::remove_all(staging_, error);
    fs::create_directories(staging_, error);
    if (error) {
        throw ZelError("Can't make the folder " + staging_.string() + ": " + error.message());
    }
}

RunFolder::~RunFolder() {
    if (!committed_) {
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
    }
}

void RunFolder::CheckName(const std::string& name) {
    const fs::path path(name);
    bool bad = name.empty() || path.is_absolute() || name.find('\\') != std::string::npos;
    for (const fs::path& part : path) {
        bad = bad || part == ".." || part == ".";
    }
    if (bad) {
        throw ZelError("The file name '" + name + "' does not name a file inside the run folder");
    }
}

bool RunFolder::Has(const std::string& name) const {
    return written_.count(Lower(name)) != 0;
}

void RunFolder::WriteFile(const std::string& name, std::string_view bytes,
                          const std::string& origin) {
    CheckName(name);
    const auto [it, fresh] = written_.emplace(Lower(name), Written{std::string(bytes), origin});
    if (!fresh) {
        // Copied files keep no bytes here, so they can't be compared. Without the test of copied,
        // an empty file would seem equal to any copied one.
        if (!it->second.copied && it->second.bytes == bytes) {
            return;
        }
        throw ZelError("The file " + name + " is made twice with different contents: by " +
                       it->second.origin + " and by " + origin);
    }
    const fs::path path = staging_ / name;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so that a full disk shows in the stream's state before it is
    // tested.
    out.close();
    if (error || !out) {
        throw ZelError("Can't write the file " + path.string());
    }
}

void RunFolder::CopyFile(const fs::path& source, const std::string& name) {
    CheckName(name);
    if (!written_.emplace(Lower(name), Written{{}, source.string(), true}).second) {
        throw ZelError("The file " + name + " is installed twice");
    }
    std::error_code error;
    fs::copy_file(source, staging_ / name, fs::copy_options::overwrite_existing, error);
    if (error) {
        throw ZelError("Can't copy " + source.string() +
                       " into the run folder: " + error.message());
    }
}

void RunFolder::Commit() {
    const fs::path old = Sibling(target_, "old");
    std::error_code error;
    fs::remove_all(old, error);
    const bool hadTarget = fs::exists(target_);
    if (hadTarget) {
        // A folder can't be renamed onto one that has files in it, so the old one steps aside
        // first, and moves back if the second rename fails.
        fs::rename(target_, old, error);
        if (error) {
            throw ZelError("Can't move the old run folder " + target_.string() +
                           " aside: " + error.message());
        }
    }
    fs::rename(staging_, target_, error);
    if (error) {
        if (hadTarget) {
            std::error_code ignored;
            fs::rename(old, target_, ignored);
        }
        throw ZelError("Can't put the run folder in place at " + target_.string() + ": " +
                       error.message());
    }
    // Set before the clean-up, whose failure is ignored: the new folder is in place by then.
    committed_ = true;
    fs::remove_all(old, error);
}

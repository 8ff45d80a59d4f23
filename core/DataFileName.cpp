/*
 * Finds the on-disk spelling of a data file name where the file system tells letter case apart.
 * ForInput and ForOutput both run Resolve, which returns an exact match at once and otherwise
 * walks the components from the left, looking each one up in the directory resolved so far. The
 * disk is read anew on each call and nothing is created, so a result holds only while the
 * directories stay unchanged.
 */
#include "core/DataFileName.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folds only a to z, whatever the locale; other bytes, such as those of UTF-8 accented letters,
// must match exactly.
char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

bool Exists(const std::string& path) {
    // With the error code a failed query counts as absent instead of throwing.
    std::error_code error;
    return fs::exists(fs::path(path), error);
}

// Empty parts are dropped, so "/a//b/" gives a and b; Resolve puts the outer slashes back.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

// The name of the entry of 'directory' equal to 'component' without letter case; the smallest
// such name when there are several, so that the choice does not depend on the listing order.
std::optional<std::string> FindEntryNoCase(const std::string& directory,
                                           const std::string& component) {
    std::error_code error;
    // A directory that cannot be opened sets the error, which skips the loop and reports no match.
    fs::directory_iterator entries(directory.empty() ? fs::path(".") : fs::path(directory), error);
    std::optional<std::string> found;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::string entryName = entries->path().filename().string();
        if (EqualNoCase(entryName, component) && (!found || entryName < *found)) {
            found = std::move(entryName);
        }
    }
    return found;
}

std::string Join(const std::string& directory, const std::string& component) {
    // A slash after an empty directory would turn a relative name into an absolute one.
    if (directory.empty()) {
        return component;
    }
    return directory.back() == '/' ? directory + component : directory + '/' + component;
}

// Resolves the name component by component; a last component that matches nothing is kept as
// given when 'lastMayBeNew', else the unresolved name is returned.
std::string Resolve(std::string_view name, bool lastMayBeNew) {
    std::string path = DataFileName::WithSlashes(name);
    if (path.empty() || Exists(path)) {
        return path;
    }
    std::vector<std::string> components = SplitComponents(path);
    std::string resolved = path.front() == '/' ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        std::string candidate = Join(resolved, component);
        // Directory listings leave out . and .., so these pass through without a lookup.
        if (component != "." && component != ".." && !Exists(candidate)) {
            std::optional<std::string> entry = FindEntryNoCase(resolved, component);
            if (entry) {
                candidate = Join(resolved, *entry);
            } else if (!(lastMayBeNew && i + 1 == components.size())) {
                // Any other miss gives up the walk, so a half-resolved path is never returned.
                return path;
            }
        }
        resolved = std::move(candidate);
    }
    if (path.back() == '/' && !resolved.empty() && resolved.back() != '/') {
        resolved += '/';
    }
    return resolved;
}

}  // namespace

namespace DataFileName {

std::string WithSlashes(std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

std::string ForInput(std::string_view name) {
    return Resolve(name, false);
}

std::string ForOutput(std::string_view name) {
    return Resolve(name, true);
}

}  // namespace DataFileName

#pragma once
// A temporary launcher folder for one test, removed with everything in it afterwards.
#include <map>
#include <string>
#include <string_view>

#include "tests/support/ScopedTempDir.h"

class LauncherFolder {
public:
    const std::string& Path() const { return dir_.Path(); }
    std::string PathOf(std::string_view name) const;
    void Write(std::string_view name, std::string_view text) const;
    std::string Read(std::string_view name) const;
    bool Has(std::string_view name) const;
    // Every entry under the folder by its relative name: a file's bytes, a link's target, or the
    // kind of any other entry.
    std::map<std::string, std::string> Snapshot() const;

private:
    testsupport::ScopedTempDir dir_{"launcher-test"};
};

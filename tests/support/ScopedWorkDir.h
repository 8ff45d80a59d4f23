#pragma once
// A temporary folder for one test: made fresh and empty, the working directory for the
// object's life, removed with everything in it afterwards.
#include <string>

#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"

namespace testsupport {

class ScopedWorkDir {
public:
    explicit ScopedWorkDir(const std::string& tag) : dir_("world-" + tag), in_(dir_.Path()) {}

    const std::string& Path() const { return dir_.Path(); }

private:
    ScopedTempDir dir_;
    InFolder in_;
};

}  // namespace testsupport

#pragma once
// A temporary folder for one test: made fresh and empty, the working directory for the
// object's life, removed with everything in it afterwards.
#include <string>

namespace testsupport {

class ScopedWorkDir {
public:
    // The folder's name holds the tag and the process id, so parallel test programs never share
    // one.
    explicit ScopedWorkDir(const std::string& tag);
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

}  // namespace testsupport

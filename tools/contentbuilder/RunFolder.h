#pragma once
// The run folder being written. Everything goes to a fresh temporary folder beside the target;
// Commit puts it in the target's place in one rename, so that a failed build leaves the previous
// run folder as it was and never a half-written one.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class RunFolder {
public:
    explicit RunFolder(std::filesystem::path target);
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    // Removes the temporary folder unless it was committed.
    ~RunFolder();

    // Writes a file at a relative path (subfolders are made). The game matches file names
    // without letter case, so two writes whose names differ only in case are one file: writing
    // the same bytes again is allowed (levels may share a room file), different bytes are a
    // ZelError naming both origins.
    void WriteFile(const std::string& name, std::string_view bytes, const std::string& origin);
    // Copies a file in (an executable keeps its permission bits).
    void CopyFile(const std::filesystem::path& source, const std::string& name);
    bool Has(const std::string& name) const;

    // Replaces the target folder with what was written.
    void Commit();

    const std::filesystem::path& Staging() const { return staging_; }

private:
    // Only plain relative names below the folder are written.
    static void CheckName(const std::string& name);

    struct Written {
        std::string bytes;  // empty for copied files
        std::string origin;
        bool copied = false;
    };

    std::filesystem::path target_;
    std::filesystem::path staging_;
    std::map<std::string, Written> written_;  // by lower-case name
    bool committed_ = false;
};

#pragma once
// The files that the launcher shares with the game in the launcher's folder (the game's working
// folder): the game program copied from "run.e_", the roster of the chosen mission, the staged
// level files, the start weapon, the briefing screen and the view screen of the weapon, and their
// state they had before the launcher changed them. Every name is matched through the data-file
// name resolver; every change is noted in the staging record first and written through
// FolderFiles, so that close, or the next start after a crash, puts the folder back byte for byte.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/FolderFiles.h"
#include "launcher/core/StagingRecord.h"

class GameFiles {
public:
    // 'randomUnit' draws a number uniform in [0, 1) for the walker model of the briefing; by
    // default a generator seeded from the clock at every draw.
    explicit GameFiles(std::string folder, std::function<double()> randomUnit = {});
    ~GameFiles();

    // The record of the changes; without StagingRecord::Begin nothing is noted and close puts
    // nothing back.
    StagingRecord& Record() const { return *record_; }

    const std::string& Folder() const { return folder_; }
    // The path of a file of the folder, matched without letter case when it exists.
    std::string PathOf(std::string_view name) const;
    bool Exists(std::string_view name) const;

    // Copies one file of the folder over another, keeping the source's permissions; a missing
    // source leaves the destination as it was. Throws ZelError naming the file on failure.
    void CopyOver(std::string_view source, std::string_view destination) const;

    // "run.e_" over "run.exe" when "run.e_" exists; an entry "run.e_" that is no file is an error.
    void PrepareGameProgram() const;
    // The roster of a chosen mission over "roster1.ini".
    void CopyRosterFor(int mission) const;
    // The mission's ".lev", ".lob" and ".rai" files over the default ones; a missing mission file
    // leaves the default file of that extension in place.
    void StageLevelFiles(std::string_view levelBase) const;

    // Editors of one key line in one section; the file is saved also when nothing was replaced.
    // Throw ZelError "Cannot open file <path>" when the file is missing, or naming the file when
    // it is no regular file or cannot be written.
    void SetStartWeapon(std::string_view file, int weapon) const;
    void SetLevelViewRoom(std::string_view file, int mission) const;
    void SetWalkerViewRoom(std::string_view file, int mission) const;
    void SetStartText(std::string_view file, int mission) const;
    // "NoView.hud", "RearView.hud" (weapons 6, 7) or "TargetView.hud" (weapon 3) over
    // "UnitView.hud".
    void StageUnitView(int weapon) const;

    // Everything RUN writes before the game starts. Every new content is made in full first; a
    // failure of any of them (a missing or odd file, a full disk) leaves the folder as it was.
    void StageMission(int mission, int weapon) const;
    // Puts back every file the launcher changed and removes every file it made (the record).
    // The errors of the files that could not be put back come back in order.
    std::vector<std::string> CleanUpGameFiles() const;

    static constexpr std::string_view LongStartText =
        "Text= WARNING!: Please, do not press arrow keys now. After press START do not move and "
        "wait for squad initialization";
    static constexpr std::string_view ShortStartText =
        "Text=  WARNING!: Please, do not press arrow keys now.";

private:
    // Something other than nothing stands at the name (a file, a folder, a FIFO...).
    bool Present(std::string_view name) const;
    std::string Read(std::string_view file) const;
    static std::string WithKeyLine(const std::string& text, std::string_view section,
                                   std::string_view key, const std::string& newLine);
    std::string WithStartWeapon(const std::string& text, int weapon) const;
    std::string WithLevelViewRoom(const std::string& text, int mission) const;
    std::string WithWalkerViewRoom(const std::string& text, int mission) const;
    std::string WithStartText(const std::string& text, int mission) const;
    // The copies of a mission's level files that exist over the default ones.
    void AddLevelCopies(std::string_view levelBase,
                        std::vector<FolderFiles::PendingFile>& files) const;
    FolderFiles::PendingFile Copy(std::string_view source, std::string_view destination) const;
    // Notes every target in the record, then renames every file over its target.
    void Commit(std::vector<FolderFiles::PendingFile>& files) const;

    std::string folder_;
    std::function<double()> randomUnit_;
    std::unique_ptr<StagingRecord> record_;
};

#pragma once
// The files that the launcher shares with the game in the launcher's folder (the game's working
// folder): the game program copied from "run.e_", the roster of the chosen mission, the staged
// level files, the start weapon, the briefing screen and the view screen of the weapon, and their
// neutral state at close. Every name is matched through the data-file name resolver.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class GameFiles {
public:
    // 'randomUnit' draws a number uniform in [0, 1) for the walker model of the briefing; by
    // default a generator seeded from the clock at every draw.
    explicit GameFiles(std::string folder, std::function<double()> randomUnit = {});

    const std::string& Folder() const { return folder_; }
    // The path of a file of the folder, matched without letter case when it exists.
    std::string PathOf(std::string_view name) const;
    bool Exists(std::string_view name) const;

    // Copies one file of the folder over another, keeping the source's permissions; a missing
    // source leaves the destination as it was. Throws ZelError naming both files on failure.
    void CopyOver(std::string_view source, std::string_view destination) const;

    // "run.e_" over "run.exe" when "run.e_" exists.
    void PrepareGameProgram() const;
    // The roster of a chosen mission over "roster1.ini".
    void CopyRosterFor(int mission) const;
    // The mission's ".lev", ".lob" and ".rai" files over the default ones; a missing mission file
    // leaves the default file of that extension in place.
    void StageLevelFiles(std::string_view levelBase) const;

    // Editors of one key line in one section; the file is saved also when nothing was replaced.
    // Throw ZelError "Cannot open file <path>" when the file cannot be read.
    void SetStartWeapon(std::string_view file, int weapon) const;
    void SetLevelViewRoom(std::string_view file, int mission) const;
    void SetWalkerViewRoom(std::string_view file, int mission) const;
    void SetStartText(std::string_view file, int mission) const;
    // "NoView.hud", "RearView.hud" (weapons 6, 7) or "TargetView.hud" (weapon 3) over
    // "UnitView.hud".
    void StageUnitView(int weapon) const;

    // Everything RUN writes before the game starts, in order.
    void StageMission(int mission, int weapon) const;
    // Puts the shared files back into their neutral state. Every step runs; the errors of the
    // steps that failed come back in order.
    std::vector<std::string> CleanUpGameFiles() const;

    static constexpr std::string_view LongStartText =
        "Text= WARNING!: Please, do not press arrow keys now. After press START do not move and "
        "wait for squad initialization";
    static constexpr std::string_view ShortStartText =
        "Text=  WARNING!: Please, do not press arrow keys now.";

private:
    void ReplaceKeyLine(std::string_view file, std::string_view section, std::string_view key,
                        const std::string& newLine) const;
    void Delete(std::string_view name) const;

    std::string folder_;
    std::function<double()> randomUnit_;
};

/*
 * Stages the run folder for a mission and edits single key lines of its files. Content travels as
 * text or as a PendingFile: Read loads a file, the With functions return changed text, and Commit
 * notes the targets in the record and then renames. The Set editors do this for one file, while
 * StageMission gathers all its files before one Commit. CleanUpGameFiles relies on those notes, so
 * a change made without a Note could not be undone.
 */
#include "launcher/core/GameFiles.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "core/DataFileName.h"
#include "core/ZelError.h"
#include "launcher/core/Drawing.h"
#include "launcher/core/IniHelpers.h"
#include "launcher/core/LauncherTables.h"
#include "launcher/core/LineFile.h"

namespace fs = std::filesystem;

namespace {

// Builds a new generator at each call, so no state is kept between draws. The result lies in [0,
// 1).
double ClockSeededUnit() {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

}  // namespace

GameFiles::GameFiles(std::string folder, std::function<double()> randomUnit)
    : folder_(std::move(folder)),
      randomUnit_(std::move(randomUnit)),
      record_(std::make_unique<StagingRecord>(folder_)) {
    // An empty std::function would throw when called, so the default is put in here and
    // WithWalkerViewRoom can draw without a check.
    if (!randomUnit_) {
        randomUnit_ = ClockSeededUnit;
    }
}

GameFiles::~GameFiles() = default;

std::string GameFiles::PathOf(std::string_view name) const {
    return DataFileName::ForOutput((fs::path(folder_) / fs::path(name)).string());
}

// Follows symbolic links and answers false on an error, so a folder, a FIFO or a dangling link
// does not count.
bool GameFiles::Exists(std::string_view name) const {
    std::error_code error;
    return fs::is_regular_file(PathOf(name), error);
}

bool GameFiles::Present(std::string_view name) const {
    std::error_code error;
    // The link itself is examined, so a dangling link is present. A status that cannot be read
    // also differs from not_found and counts as present, which lets the later copy report the
    // trouble instead of skipping the file silently.
    return fs::symlink_status(PathOf(name), error).type() != fs::file_type::not_found;
}

std::string GameFiles::Read(std::string_view file) const {
    return FolderFiles::ReadRegular(PathOf(file));
}

FolderFiles::PendingFile GameFiles::Copy(std::string_view source,
                                         std::string_view destination) const {
    return FolderFiles::PendingFile::CopyOf(PathOf(source), PathOf(destination));
}

void GameFiles::Commit(std::vector<FolderFiles::PendingFile>& files) const {
    // Two passes: all targets are noted before the first rename, so a Note that throws leaves
    // every target untouched. If a later rename throws, the files already replaced are in the
    // record and can still be put back.
    for (const FolderFiles::PendingFile& file : files) {
        record_->Note(file.Target());
    }
    for (FolderFiles::PendingFile& file : files) {
        file.Commit();
    }
}

void GameFiles::CopyOver(std::string_view source, std::string_view destination) const {
    if (!Present(source)) {
        return;
    }
    std::vector<FolderFiles::PendingFile> files;
    files.push_back(Copy(source, destination));
    Commit(files);
}

void GameFiles::PrepareGameProgram() const {
    CopyOver("run.e_", "run.exe");
}

void GameFiles::CopyRosterFor(int mission) const {
    // Missions up to 8 take "roster0.ini" and later ones "roster.ini". Mission 11 prefers
    // "roster3.ini" but falls back to "roster.ini" when that is absent.
    std::string_view roster = mission > 8 ? "roster.ini" : "roster0.ini";
    if (mission == 11 && Present("roster3.ini")) {
        roster = "roster3.ini";
    }
    CopyOver(roster, "roster1.ini");
}

// Only appends pending copies and changes no target, so the caller decides when to Commit. A level
// base "m1" with only "m1.lev" and "m1.rai" present adds copies for "default.lev" and
// "default.rai".
void GameFiles::AddLevelCopies(std::string_view levelBase,
                               std::vector<FolderFiles::PendingFile>& files) const {
    const std::string base(levelBase);
    for (std::string_view extension : {".lev", ".lob", ".rai"}) {
        if (Present(base + std::string(extension))) {
            files.push_back(
                Copy(base + std::string(extension), "default" + std::string(extension)));
        }
    }
}

void GameFiles::StageLevelFiles(std::string_view levelBase) const {
    std::vector<FolderFiles::PendingFile> files;
    AddLevelCopies(levelBase, files);
    Commit(files);
}

// Swaps the whole key line for newLine, which must therefore contain the key and "=" itself.
// Section and key are matched without letter case, and the key search starts after the section
// line because FindKeyLine stops at any section line. When either is missing, the lines go back
// unreplaced.
std::string GameFiles::WithKeyLine(const std::string& text, std::string_view section,
                                   std::string_view key, const std::string& newLine) {
    LineFile lines = LineFile::Parse(text);
    const int s = IniHelpers::FindSectionLine(section, 0, lines.lines);
    if (s >= 0) {
        const int k = IniHelpers::FindKeyLine(key, s + 1, lines.lines);
        if (k >= 0) {
            lines.lines[static_cast<size_t>(k)] = newLine;
        }
    }
    return lines.Text();
}

std::string GameFiles::WithStartWeapon(const std::string& text, int weapon) const {
    const auto& weapons = LauncherTables::WeaponTable();
    // A weapon outside the table makes at() throw std::out_of_range, which is not a ZelError. A
    // negative number becomes a huge index and ends the same way.
    return WithKeyLine(text, "[Weapons]", "1",
                       "1=" + weapons.at(static_cast<size_t>(weapon)).WeaponFile);
}

std::string GameFiles::WithLevelViewRoom(const std::string& text, int mission) const {
    const auto& missions = LauncherTables::MissionTable();
    return WithKeyLine(text, "[LevelView]", "Room",
                       "Room=" + missions.at(static_cast<size_t>(mission)).OutsideRoom);
}

std::string GameFiles::WithWalkerViewRoom(const std::string& text, int mission) const {
    // Mission 11 skips the draw and uses the entry at index WalkerModelCount.
    int model = LauncherTables::WalkerModelCount;
    if (mission != 11) {
        // A draw of 0.5 gives 0.5 * 21 + 1 = 11.5 before Nearest makes it an int. Results below 1,
        // or at or above WalkerModelCount, become 1, so index 0 is not used.
        model = Drawing::Nearest(randomUnit_() * 21 + 1);
        if (model >= LauncherTables::WalkerModelCount || model < 1) {
            model = 1;
        }
    }
    return WithKeyLine(text, "[WalkerView]", "Room",
                       "Room=" + LauncherTables::WalkerModels()[static_cast<size_t>(model)]);
}

std::string GameFiles::WithStartText(const std::string& text, int mission) const {
    // Missions 1 to 7 get the long text and 9 to 12 the short one. Mission 8 and numbers outside 1
    // to 12 keep the text they have.
    if ((mission >= 1 && mission <= 7) || (mission >= 9 && mission <= 12)) {
        return WithKeyLine(text, "[StartText]", "Text",
                           std::string(mission <= 7 ? LongStartText : ShortStartText));
    }
    return text;
}

namespace {

// One edited file of the folder, noted and written.
void WriteEdited(const GameFiles& files, const std::string& path, const std::string& text) {
    FolderFiles::PendingFile file = FolderFiles::PendingFile::Of(path, text);
    // The note has to come before the rename, while the old file still stands at the target. If
    // Note throws, the pending file is dropped and the target stays as it was.
    files.Record().Note(file.Target());
    file.Commit();
}

}  // namespace

void GameFiles::SetStartWeapon(std::string_view file, int weapon) const {
    WriteEdited(*this, PathOf(file), WithStartWeapon(Read(file), weapon));
}

void GameFiles::SetLevelViewRoom(std::string_view file, int mission) const {
    WriteEdited(*this, PathOf(file), WithLevelViewRoom(Read(file), mission));
}

void GameFiles::SetWalkerViewRoom(std::string_view file, int mission) const {
    WriteEdited(*this, PathOf(file), WithWalkerViewRoom(Read(file), mission));
}

void GameFiles::SetStartText(std::string_view file, int mission) const {
    WriteEdited(*this, PathOf(file), WithStartText(Read(file), mission));
}

namespace {

// The view screen that weapon brings, as RUN copies it over "UnitView.hud".
std::string_view UnitViewOf(int weapon) {
    if (weapon == 6 || weapon == 7) {
        return "RearView.hud";
    }
    return weapon == 3 ? "TargetView.hud" : "NoView.hud";
}

}  // namespace

void GameFiles::StageUnitView(int weapon) const {
    // A weapon whose own view file is absent gets "NoView.hud"; if that is absent too, CopyOver
    // leaves "UnitView.hud" alone.
    CopyOver(Present(UnitViewOf(weapon)) ? UnitViewOf(weapon) : "NoView.hud", "UnitView.hud");
}

void GameFiles::StageMission(int mission, int weapon) const {
    const auto& missions = LauncherTables::MissionTable();
    // Everything up to Commit only builds pending files. The two Read calls throw when their file
    // is missing, and the vector then discards what was already prepared.
    std::vector<FolderFiles::PendingFile> files;
    AddLevelCopies(missions.at(static_cast<size_t>(mission)).LevelBase, files);
    files.push_back(FolderFiles::PendingFile::Of(
        PathOf("SampleVXANCO.rof"), WithStartWeapon(Read("SampleVXANCO.rof"), weapon)));
    // The three briefing edits are chained on one text and make one pending file. Separate pending
    // files would each start from the old content, and the last rename would lose the other edits.
    std::string briefing = Read("BriefStart1.hud");
    briefing = WithLevelViewRoom(briefing, mission);
    briefing = WithWalkerViewRoom(briefing, mission);
    briefing = WithStartText(briefing, mission);
    files.push_back(FolderFiles::PendingFile::Of(PathOf("BriefStart1.hud"), briefing));
    const std::string_view view = Present(UnitViewOf(weapon)) ? UnitViewOf(weapon) : "NoView.hud";
    if (Present(view)) {
        files.push_back(Copy(view, "UnitView.hud"));
    }
    Commit(files);
}

std::vector<std::string> GameFiles::CleanUpGameFiles() const {
    return record_->PutBack();
}

#include "launcher/core/GameFiles.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/DataFileName.h"
#include "core/ZelError.h"
#include "launcher/core/Drawing.h"
#include "launcher/core/IniHelpers.h"
#include "launcher/core/LauncherTables.h"
#include "launcher/core/LineFile.h"

namespace fs = std::filesystem;

namespace {

double ClockSeededUnit() {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

}  // namespace

GameFiles::GameFiles(std::string folder, std::function<double()> randomUnit)
    : folder_(std::move(folder)), randomUnit_(std::move(randomUnit)) {
    if (!randomUnit_) {
        randomUnit_ = ClockSeededUnit;
    }
}

std::string GameFiles::PathOf(std::string_view name) const {
    return DataFileName::ForOutput((fs::path(folder_) / fs::path(name)).string());
}

bool GameFiles::Exists(std::string_view name) const {
    std::error_code error;
    return fs::is_regular_file(PathOf(name), error);
}

void GameFiles::CopyOver(std::string_view source, std::string_view destination) const {
    if (!Exists(source)) {
        return;
    }
    std::error_code error;
    fs::copy_file(PathOf(source), PathOf(destination), fs::copy_options::overwrite_existing, error);
    if (error) {
        throw ZelError("Cannot copy " + PathOf(source) + " to " + PathOf(destination) + ": " +
                       error.message());
    }
}

void GameFiles::Delete(std::string_view name) const {
    if (!Exists(name)) {
        return;
    }
    std::error_code error;
    fs::remove(PathOf(name), error);
    if (error) {
        throw ZelError("Cannot delete " + PathOf(name) + ": " + error.message());
    }
}

void GameFiles::PrepareGameProgram() const {
    CopyOver("run.e_", "run.exe");
}

void GameFiles::CopyRosterFor(int mission) const {
    CopyOver(mission > 8 ? "roster.ini" : "roster0.ini", "roster1.ini");
    if (mission == 11) {
        CopyOver("roster3.ini", "roster1.ini");
    }
}

void GameFiles::StageLevelFiles(std::string_view levelBase) const {
    static constexpr std::string_view kExtensions[] = {".lev", ".lob", ".rai"};
    const std::string base(levelBase);
    for (std::string_view extension : kExtensions) {
        if (Exists(base + std::string(extension))) {
            Delete("default" + std::string(extension));
        }
    }
    for (std::string_view extension : kExtensions) {
        CopyOver(base + std::string(extension), "default" + std::string(extension));
    }
}

void GameFiles::ReplaceKeyLine(std::string_view file, std::string_view section,
                               std::string_view key, const std::string& newLine) const {
    const std::string path = PathOf(file);
    LineFile lines = LineFile::Load(path);
    const int s = IniHelpers::FindSectionLine(section, 0, lines.lines);
    if (s >= 0) {
        const int k = IniHelpers::FindKeyLine(key, s + 1, lines.lines);
        if (k >= 0) {
            lines.lines[static_cast<size_t>(k)] = newLine;
        }
    }
    lines.Save(path);
}

void GameFiles::SetStartWeapon(std::string_view file, int weapon) const {
    const auto& weapons = LauncherTables::WeaponTable();
    ReplaceKeyLine(file, "[Weapons]", "1",
                   "1=" + weapons.at(static_cast<size_t>(weapon)).WeaponFile);
}

void GameFiles::SetLevelViewRoom(std::string_view file, int mission) const {
    const auto& missions = LauncherTables::MissionTable();
    ReplaceKeyLine(file, "[LevelView]", "Room",
                   "Room=" + missions.at(static_cast<size_t>(mission)).OutsideRoom);
}

void GameFiles::SetWalkerViewRoom(std::string_view file, int mission) const {
    int model = LauncherTables::WalkerModelCount;
    if (mission != 11) {
        model = Drawing::Nearest(randomUnit_() * 21 + 1);
        if (model >= LauncherTables::WalkerModelCount || model < 1) {
            model = 1;
        }
    }
    ReplaceKeyLine(file, "[WalkerView]", "Room",
                   "Room=" + LauncherTables::WalkerModels()[static_cast<size_t>(model)]);
}

void GameFiles::SetStartText(std::string_view file, int mission) const {
    const std::string path = PathOf(file);
    if ((mission >= 1 && mission <= 7) || (mission >= 9 && mission <= 12)) {
        ReplaceKeyLine(file, "[StartText]", "Text",
                       std::string(mission <= 7 ? LongStartText : ShortStartText));
    } else {
        LineFile::Load(path).Save(path);
    }
}

void GameFiles::StageUnitView(int weapon) const {
    CopyOver("NoView.hud", "UnitView.hud");
    if (weapon == 6 || weapon == 7) {
        CopyOver("RearView.hud", "UnitView.hud");
    }
    if (weapon == 3) {
        CopyOver("TargetView.hud", "UnitView.hud");
    }
}

void GameFiles::StageMission(int mission, int weapon) const {
    const auto& missions = LauncherTables::MissionTable();
    StageLevelFiles(missions.at(static_cast<size_t>(mission)).LevelBase);
    SetStartWeapon("SampleVXANCO.rof", weapon);
    SetLevelViewRoom("BriefStart1.hud", mission);
    SetWalkerViewRoom("BriefStart1.hud", mission);
    SetStartText("BriefStart1.hud", mission);
    StageUnitView(weapon);
}

std::vector<std::string> GameFiles::CleanUpGameFiles() const {
    std::vector<std::string> errors;
    const auto step = [&errors](const auto& action) {
        try {
            action();
        } catch (const ZelError& error) {
            errors.push_back(error.Message());
        }
    };
    // The game program is removed only when the launcher made it from "run.e_"; an install that
    // ships "run.exe" alone keeps it.
    if (Exists("run.e_")) {
        step([this] { Delete("run.exe"); });
    }
    for (std::string_view name : {"default.lev", "default.lob", "default.rai", "default.hud"}) {
        step([this, name] { Delete(name); });
    }
    step([this] { SetStartWeapon("SampleVXANCO.rof", 1); });
    step([this] { CopyOver("roster0.ini", "roster1.ini"); });
    step([this] { CopyOver("NoView.hud", "UnitView.hud"); });
    return errors;
}

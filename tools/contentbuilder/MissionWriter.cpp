/*
 * Parses the level descriptions into a map by base name, loads the rosters and object keys, then
 * checks each mission against its level before its text goes to the run folder. A mission and its
 * level are paired by file stem and base name, in both directions. The first fault ends the run
 * with an exception, so missions written earlier may already be in the folder.
 */
#include "tools/contentbuilder/MissionWriter.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "core/ZelError.h"
#include "core/fwini.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/MissionChecker.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"

namespace fs = std::filesystem;

namespace {

// A folder that doesn't exist gives an empty list. The extension includes its dot and is compared
// exactly, letter case included.
std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == extension) {
                files.push_back(entry.path());
            }
        }
    }
    // Directory order is unspecified; sorting fixes which file is handled, and so which fault is
    // reported, first.
    std::sort(files.begin(), files.end());
    return files;
}

// An ini file of data/files/ as the game reads it, once every section of it can be found.
std::unique_ptr<fwini> ReadIni(const fs::path& path) {
    return IniSource::CheckedReader(SourceFile::ReadBytes(path.string()), path.string());
}

}  // namespace

void MissionWriter::Write(const fs::path& data, RunFolder& out) {
    std::map<std::string, LevelPlan> levels;  // by base name
    for (const fs::path& source : FilesWithExtension(data / "levels", ".level")) {
        const std::string file = source.string();
        LevelPlan level = LevelParser::Parse(SourceFile::Read(file), file);
        const std::string base = level.base;
        // The key is a copy because the move may empty the level's own base.
        levels.emplace(base, std::move(level));
    }

    std::vector<std::unique_ptr<fwini>> rosters;
    MissionWorld world;
    for (const char* name : {"Roster1.ini", "Roster2.ini"}) {
        if (fs::exists(data / "files" / name)) {
            rosters.push_back(ReadIni(data / "files" / name));
            // The pointer is to the fwini itself, so it stays valid when the vector of owners
            // grows.
            world.rosters.push_back(rosters.back().get());
        }
    }
    const std::unique_ptr<fwini> objects = ReadIni(data / "files" / "Objects.ini");
    world.objects = objects.get();
    // The AI's own files are read the same way.
    for (const char* name : {"AI.rsp", "AI.ini"}) {
        // The reader is dropped at once: the call is made for its check.
        ReadIni(data / "files" / name);
    }

    const std::vector<fs::path> missions = FilesWithExtension(data / "missions", ".RAI");
    for (const fs::path& source : missions) {
        const std::string file = source.string();
        const std::string base = source.stem().string();
        const auto level = levels.find(base);
        if (level == levels.end()) {
            throw SourceError(file, 1, "no level description has the base name '" + base + "'");
        }
        const std::string text = SourceFile::ReadBytes(source.string());
        world.level = &level->second;
        MissionChecker::Check(IniSource(text, file), world);
        out.WriteFile(base + ".RAI", text, file);
        if (level->second.isDefault) {
            out.WriteFile("default.RAI", text, file);
        }
    }
    // The loop above catches a mission without a level; this one catches a level without a
    // mission.
    for (const auto& [base, level] : levels) {
        if (!fs::exists(data / "missions" / (base + ".RAI"))) {
            throw SourceError(level.place.file, level.place.line,
                              "level " + base + " has no mission file missions/" + base + ".RAI");
        }
    }
}

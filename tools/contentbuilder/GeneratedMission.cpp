/*
 * Builds the pieces of a mission made in memory: a level compiled from source text, ini text for
 * its soldiers, and a check of the finished mission text. The LevelPlan that WriteLevel returns is
 * what Check later needs, so the level is written first. Nothing is kept between calls.
 */
#include "tools/contentbuilder/GeneratedMission.h"

#include <memory>
#include <sstream>

#include "core/fwini.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/LevelWriter.h"
#include "tools/contentbuilder/MissionChecker.h"
#include "tools/contentbuilder/SourceFile.h"

LevelPlan GeneratedMission::WriteLevel(const std::string& source, const std::string& base,
                                       const TextureCatalogue& catalogue, RunFolder& out) {
    // The label takes the place of a file path, as the source is not on disk: base "Test" gives
    // "Test.level (generated)".
    const std::string levelName = base + ".level (generated)";
    LevelPlan level = LevelParser::Parse(SourceFile::Split(source, levelName), levelName);
    LevelWriter(catalogue).WritePlan(level, levelName, out);
    return level;
}

void GeneratedMission::WriteSection(std::ostream& text, const Soldier& s) {
    text << "\n[" << s.name << "]\nCALLSIGN=" << s.name << "\nNICKNAME=" << s.name
         << "\nCONTROL=" << s.control << "\nZELOBJECT=" << s.object << "\nCLASSID=" << s.classId
         << "\nTEAMID=" << s.team << "\nSQUADID=" << s.squad << "\nSQUADNAME=" << s.squadName
         << "\nTARGETID=" << s.targetId << "\nGOALID=" << s.goal << "\nROOM=" << s.room
         << "\nLOCATION=" << s.x << "," << s.y << ",0\n";
}

std::string GeneratedMission::Roster(const std::vector<Soldier>& soldiers) {
    std::ostringstream text;
    const char* between = "";
    for (const Soldier& s : soldiers) {
        // Just the name, accuracy and type differ between soldiers; the other ratings are the same
        // fixed numbers in each entry.
        text << between << "[" << s.name << "]\n"
             << "Accuracy=" << s.accuracy << "\nShields=50\nHealth=100\nMorale=70\nSpeed=55\n"
             << "Observation=70\nStamina=60\nExperience=30\nLeadership=50\nRiskTaking=50\n"
             << "Dependability=70\nType=" << s.description << "\n";
        // Empty before the first entry, a newline afterwards, so the roster neither starts nor
        // ends with a blank line.
        between = "\n";
    }
    return text.str();
}

void GeneratedMission::Check(const std::string& mission, const std::string& base,
                             const LevelPlan& level, const std::vector<const fwini*>& rosters,
                             const std::filesystem::path& data) {
    // The world below holds plain pointers to this reader, the level and the rosters, so all of
    // them must live until the check returns.
    const std::unique_ptr<fwini> objects = IniSource::CheckedReader(
        SourceFile::ReadBytes((data / "files" / "Objects.ini").string()), "Objects.ini");
    MissionWorld world;
    world.level = &level;
    world.rosters = rosters;
    world.objects = objects.get();
    MissionChecker::Check(IniSource(mission, base + ".RAI (generated)"), world);
}

#include "tools/contentbuilder/TestMissionWriter.h"

#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "core/ZelError.h"
#include "core/fwini.h"
#include "tools/contentbuilder/GeneratedMission.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"

namespace fs = std::filesystem;

namespace {

// The player's room (north): y 0..30, the other side's (south): y -30..0, both x -15..15; the
// doorway spans x -5..5 at y 0. The player's character faces -y, as every soldier is placed:
// its view holds its two mates a little ahead and the other side beyond the doorway, and every
// soldier is in sight of every soldier of the other side. Each stands on a node of its room's
// nav net (the lattice of 7 units), so that the AI moves none and no two onto the same one.
// name, control, ZELOBJECT, roster Type, class, team, squad, squad name, target id, goal, room,
// x, y, accuracy
const GeneratedMission::Soldier kTestSoldiers[] = {
    {"Alpha", 0, "TROOPER", "Trooper.rof", 1, 50, 1, "Blue", 301, 0, 1, 0, 28, 70},
    {"Bravo", 1, "TROOPER", "Trooper.rof", 0, 50, 1, "Blue", 302, 1, 1, -7, 14, 65},
    {"Charlie", 1, "TROOPER", "Trooper.rof", 0, 50, 1, "Blue", 303, 1, 1, 7, 14, 60},
    {"Xray", 1, "RAIDER", "Raider.rof", 0, 100, 2, "Red", 401, 2, 2, 0, -14, 55},
    {"Yankee", 1, "RAIDER", "Raider.rof", 0, 100, 2, "Red", 402, 2, 2, 0, -21, 55},
};

}  // namespace

std::string TestMissionWriter::LevelSource() {
    // Grey and neutral surfaces only, so that blue and red on a picture are the uniforms.
    return "# The test mission: two rooms joined by a wide doorway.\n"
           "level Skirmish\n"
           "id 90\n"
           "start north\n"
           "walls PANEL_GREY\n"
           "floor TILE_GREY\n"
           "ceiling CEILING\n"
           "trim CONCRETE\n"
           "blocks CONCRETE\n"
           "\n"
           "room north\n"
           "  box -15 0 0 15 30 12\n"
           "  sound hum.wav range 30\n"
           "  ambient 0.35 0.35 0.35\n"
           "  light 0 15 10 0.9 0.9 0.9 range 10 60\n"
           "  camera 0 28 facing 0 -1\n"
           "\n"
           "room south\n"
           "  box -15 -30 0 15 0 12\n"
           "  sound hum.wav range 30\n"
           "  ambient 0.35 0.35 0.35\n"
           "  light 0 -15 10 0.9 0.9 0.9 range 10 60\n"
           "  camera 0 -28 facing 0 1\n"
           "\n"
           "door north south width 10\n";
}

std::string TestMissionWriter::MissionSource() {
    std::ostringstream text;
    text << "[Speech]\nACKNOWLEDGEMENTS=T\n\n"
         << "[CurrentMission]\nTHISMISSION=Mission\nSEED=7\nDEFAULTCOVERME=F\nOUTSIDEROOM=1\n"
         << "LOCATIONS=NorthRoom,SouthRoom\nTEAMS=Blue,Red\n\n"
         << "[Mission]\nBlue=Team50\nRed=Team100\n\n"
         << "[NorthRoom]\nNAME=north\nROOM=1\nLOCATION=0,15,0\n\n"
         << "[SouthRoom]\nNAME=south\nROOM=2\nLOCATION=0,-15,0\n\n"
         << "[Team50]\nTYPE=1\nTEAMID=50\nMISSIONOBJECTIVES=TakeSouth\n"
         // Charlie, a squad mate of the player, is created first: one of the player's own men.
         << "STARTNPCS=Charlie,Alpha,Bravo\n\n"
         << "[Team100]\nTYPE=1\nTEAMID=100\nMISSIONOBJECTIVES=TakeNorth\nSTARTNPCS=Xray,Yankee\n\n"
         // Each side attacks the other's room: both advance through the doorway and fire.
         << "[TakeSouth]\nTYPE=214\nOBJECTIVEID=1\nGOALID=1\nROOM=2\n\n"
         << "[TakeNorth]\nTYPE=214\nOBJECTIVEID=2\nGOALID=2\nROOM=1\n";
    for (const GeneratedMission::Soldier& s : kTestSoldiers) {
        GeneratedMission::WriteSection(text, s);
    }
    return text.str();
}

std::string TestMissionWriter::RosterSource() {
    return GeneratedMission::Roster({std::begin(kTestSoldiers), std::end(kTestSoldiers)});
}

std::string TestMissionWriter::UnattendedPreferences(const std::string& preferences) {
    struct Setting {
        const char* key;
        const char* value;
        bool found;
    };
    Setting settings[] = {
        {"TimeScale", "4.0", false},  // four game seconds to the second
        {"ViewAlways", "0", false},   // the AI makes the player's character
        {"StartGameHUD", "", false},  // no start screen: play begins once the level is in
        {"BriefingHUD", "", false},   //
        {"Enable", "0", false},       // no sound
    };
    std::istringstream in(preferences);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        for (Setting& setting : settings) {
            const std::string key = std::string(setting.key) + "=";
            if (line.rfind(key, 0) == 0) {
                line = key + setting.value;
                setting.found = true;
            }
        }
        out << line << "\n";
    }
    for (const Setting& setting : settings) {
        if (!setting.found) {
            throw ZelError(std::string("Preferences.ini has no key ") + setting.key +
                           " to set for unattended runs");
        }
    }
    return out.str();
}

void TestMissionWriter::Write(const fs::path& data, RunFolder& out) {
    const std::string origin = "the test mission";
    const LevelPlan level = GeneratedMission::WriteLevel(LevelSource(), kBase, catalogue_, out);

    // The mission is checked against its level, the rosters the game searches (the shipped
    // roster first) and "Objects.ini", as the shipped missions are.
    const std::string roster = RosterSource();
    std::vector<const fwini*> rosters;
    std::unique_ptr<fwini> shipped;
    if (fs::exists(data / "files" / "Roster1.ini")) {
        shipped = IniSource::CheckedReader(
            SourceFile::ReadBytes((data / "files" / "Roster1.ini").string()), "Roster1.ini");
        rosters.push_back(shipped.get());
    }
    const std::unique_ptr<fwini> own = IniSource::CheckedReader(roster, "Roster2.ini (generated)");
    rosters.push_back(own.get());
    const std::string mission = MissionSource();
    GeneratedMission::Check(mission, kBase, level, rosters, data);

    out.WriteFile(std::string(kBase) + ".RAI", mission, origin);
    out.WriteFile("Roster2.ini", roster, origin);
    out.WriteFile(
        kPreferences,
        UnattendedPreferences(SourceFile::ReadBytes((data / "files" / "Preferences.ini").string())),
        origin);
}

#include "tools/contentbuilder/StressMissionWriter.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "core/ZelError.h"
#include "core/fwini.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/LevelWriter.h"
#include "tools/contentbuilder/MissionChecker.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TestMissionWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRooms = StressMissionWriter::kColumns * StressMissionWriter::kRows;
constexpr int kSoldiers = kRooms * StressMissionWriter::kPerRoom;
constexpr int kTeamSize = StressMissionWriter::kTeamSize;
constexpr int kTeamsPerSide = kSoldiers / 2 / kTeamSize;
static_assert(kTeamsPerSide * kTeamSize * 2 == kSoldiers, "the teams share the soldiers evenly");
// The player's side fills the first half of the rooms (numbered from 1, row by row).
constexpr int kBlueRooms = kRooms / 2;
// Each side's objective: the middle room of the other side's nearest row.
constexpr int kBlueObjectiveRoom = kBlueRooms + StressMissionWriter::kColumns / 2 + 1;
constexpr int kRedObjectiveRoom = kBlueRooms - StressMissionWriter::kColumns / 2;

struct Soldier {
    std::string name;
    bool blue = false;
    int room = 0;  // from 1
    int squad = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// Soldier i stands in room i / 25 + 1 on a five-by-five grid 8 units apart, clear of the walls.
Soldier SoldierAt(int i) {
    Soldier s;
    const int roomIndex = i / StressMissionWriter::kPerRoom;
    const int place = i % StressMissionWriter::kPerRoom;
    s.blue = roomIndex < kBlueRooms;
    const int sideIndex = s.blue ? i : i - kBlueRooms * StressMissionWriter::kPerRoom;
    s.name = (s.blue ? "Blue" : "Red") + std::to_string(sideIndex + 1);
    s.room = roomIndex + 1;
    s.squad = sideIndex / StressMissionWriter::kSquadSize + 1;
    const float left = static_cast<float>(roomIndex % StressMissionWriter::kColumns) *
                       StressMissionWriter::kRoomSide;
    const float bottom = static_cast<float>(roomIndex / StressMissionWriter::kColumns) *
                         StressMissionWriter::kRoomSide;
    s.x = left + 9.0f + 8.0f * static_cast<float>(place % 5);
    s.y = bottom + 9.0f + 8.0f * static_cast<float>(place / 5);
    return s;
}

char TeamLetter(int team) {
    return static_cast<char>('A' + team);
}

// The team keys of [CurrentMission] TEAMS, the two sides' teams taken in turn.
std::string TeamKeys() {
    std::string keys;
    for (int t = 0; t < kTeamsPerSide; ++t) {
        for (const char* side : {"Blue", "Red"}) {
            keys += (keys.empty() ? "" : ",") + std::string(side) + TeamLetter(t);
        }
    }
    return keys;
}

std::string RoomName(int column, int row) {
    return "r" + std::to_string(row * StressMissionWriter::kColumns + column + 1);
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ZelError("Can't open file for input: " + path.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::unique_ptr<fwini> ParseIni(const std::string& text, const std::string& file) {
    IniSource(text, file).CheckEverySectionReachable();
    std::istringstream in(text);
    return std::make_unique<fwini>(in);
}

}  // namespace

std::string StressMissionWriter::LevelSource() {
    std::ostringstream text;
    text << "# The stress mission: twenty rooms in a grid, each joined to its neighbours.\n"
         << "level " << kBase << "\nid 91\nstart r1\n"
         << "walls PANEL_GREY\nfloor TILE_GREY\nceiling CEILING\ntrim CONCRETE\nblocks CONCRETE\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float x0 = static_cast<float>(column) * kRoomSide;
            const float y0 = static_cast<float>(row) * kRoomSide;
            const float cx = x0 + kRoomSide / 2;
            const float cy = y0 + kRoomSide / 2;
            text << "\nroom " << RoomName(column, row) << "\n"
                 << "  box " << x0 << " " << y0 << " 0 " << x0 + kRoomSide << " " << y0 + kRoomSide
                 << " 12\n"
                 << "  ambient 0.35 0.35 0.35\n"
                 << "  light " << cx << " " << cy << " 10 0.9 0.9 0.9 range 10 60\n"
                 << "  camera " << cx << " " << y0 + 2 << " facing 0 1\n";
        }
    }
    text << "\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (column + 1 < kColumns) {
                text << "door " << RoomName(column, row) << " " << RoomName(column + 1, row)
                     << " width 10\n";
            }
            if (row + 1 < kRows) {
                text << "door " << RoomName(column, row) << " " << RoomName(column, row + 1)
                     << " width 10\n";
            }
        }
    }
    return text.str();
}

std::string StressMissionWriter::MissionSource() {
    std::ostringstream text;
    text << "[Speech]\nACKNOWLEDGEMENTS=F\n\n"
         << "[CurrentMission]\nTHISMISSION=Mission\nSEED=7\nDEFAULTCOVERME=F\nOUTSIDEROOM=1\n"
         << "LOCATIONS=BlueTarget,RedTarget\nTEAMS=" << TeamKeys() << "\n\n[Mission]\n";
    for (int t = 0; t < kTeamsPerSide; ++t) {
        for (const char* side : {"Blue", "Red"}) {
            text << side << TeamLetter(t) << "=Team" << side << TeamLetter(t) << "\n";
        }
    }
    text << "\n"
         << "[BlueTarget]\nNAME="
         << RoomName((kBlueObjectiveRoom - 1) % kColumns, (kBlueObjectiveRoom - 1) / kColumns)
         << "\nROOM=" << kBlueObjectiveRoom
         << "\nLOCATION=" << SoldierAt((kBlueObjectiveRoom - 1) * kPerRoom + kPerRoom / 2).x << ","
         << SoldierAt((kBlueObjectiveRoom - 1) * kPerRoom + kPerRoom / 2).y << ",0\n\n"
         << "[RedTarget]\nNAME="
         << RoomName((kRedObjectiveRoom - 1) % kColumns, (kRedObjectiveRoom - 1) / kColumns)
         << "\nROOM=" << kRedObjectiveRoom
         << "\nLOCATION=" << SoldierAt((kRedObjectiveRoom - 1) * kPerRoom + kPerRoom / 2).x << ","
         << SoldierAt((kRedObjectiveRoom - 1) * kPerRoom + kPerRoom / 2).y << ",0\n";
    // Each side is split over teams of fifty: the game reads at most 511 characters of a
    // value, and one list of a side's 250 names is longer. The first team of a side carries
    // the side's objective; every soldier's GOALID ties it to that objective.
    for (int t = 0; t < kTeamsPerSide; ++t) {
        for (const bool blue : {true, false}) {
            const char* side = blue ? "Blue" : "Red";
            text << "\n[Team" << side << TeamLetter(t) << "]\nTYPE=1\nTEAMID=" << (blue ? 50 : 100)
                 << "\n";
            if (t == 0) {
                text << "MISSIONOBJECTIVES=" << (blue ? "TakeRed" : "TakeBlue") << "\n";
            }
            text << "STARTNPCS=";
            const int first = (blue ? 0 : kSoldiers / 2) + t * kTeamSize;
            for (int i = first; i < first + kTeamSize; ++i) {
                text << (i > first ? "," : "") << SoldierAt(i).name;
            }
            text << "\n";
        }
    }
    text << "\n"
         << "[TakeRed]\nTYPE=214\nOBJECTIVEID=1\nGOALID=1\nROOM=" << kBlueObjectiveRoom << "\n\n"
         << "[TakeBlue]\nTYPE=214\nOBJECTIVEID=2\nGOALID=2\nROOM=" << kRedObjectiveRoom << "\n";
    for (int i = 0; i < kSoldiers; ++i) {
        const Soldier s = SoldierAt(i);
        const bool player = i == 0;
        text << "\n[" << s.name << "]\nCALLSIGN=" << s.name << "\nNICKNAME=" << s.name
             << "\nCONTROL=" << (player ? 0 : 1)
             << "\nZELOBJECT=" << (s.blue ? "TROOPER" : "RAIDER")
             << "\nCLASSID=" << (player ? 1 : 0) << "\nTEAMID=" << (s.blue ? 50 : 100)
             << "\nSQUADID=" << s.squad << "\nSQUADNAME=" << (s.blue ? "Blue" : "Red") << s.squad
             << "\nTARGETID=" << 1001 + i << "\nGOALID="
             << (player   ? 0
                 : s.blue ? 1
                          : 2)
             << "\nROOM=" << s.room << "\nLOCATION=" << s.x << "," << s.y << ",0\n";
    }
    return text.str();
}

std::string StressMissionWriter::RosterSource() {
    std::ostringstream text;
    for (int i = 0; i < kSoldiers; ++i) {
        const Soldier s = SoldierAt(i);
        text << (i > 0 ? "\n" : "") << "[" << s.name << "]\n"
             << "Accuracy=" << 50 + i % 30 << "\nShields=50\nHealth=100\nMorale=70\nSpeed=55\n"
             << "Observation=70\nStamina=60\nExperience=30\nLeadership=50\nRiskTaking=50\n"
             << "Dependability=70\nType=" << (s.blue ? "Trooper.rof" : "Raider.rof") << "\n";
    }
    return text.str();
}

std::string StressMissionWriter::StressPreferences(const std::string& unattended) {
    const std::string from = "\nTimeScale=";
    const size_t at = unattended.find(from);
    if (at == std::string::npos) {
        throw ZelError("the unattended preferences have no TimeScale to set for the stress run");
    }
    const size_t end = unattended.find('\n', at + 1);
    return unattended.substr(0, at) + from + "1.0" +
           (end == std::string::npos ? "\n" : unattended.substr(end));
}

void StressMissionWriter::Write(const fs::path& data, RunFolder& out) {
    const std::string origin = "the stress mission";
    const std::string levelName = std::string(kBase) + ".level (generated)";
    const LevelPlan level =
        LevelParser::Parse(SourceFile::Split(LevelSource(), levelName), levelName);
    LevelWriter(catalogue_).WritePlan(level, levelName, out);

    const std::string roster = RosterSource();
    MissionWorld world;
    world.level = &level;
    const std::unique_ptr<fwini> own = ParseIni(roster, "stress Roster2.ini (generated)");
    world.rosters.push_back(own.get());
    const std::unique_ptr<fwini> objects =
        ParseIni(ReadBytes(data / "files" / "Objects.ini"), "Objects.ini");
    world.objects = objects.get();
    const std::string mission = MissionSource();
    MissionChecker::Check(IniSource(mission, std::string(kBase) + ".RAI (generated)"), world);

    out.WriteFile(std::string(kBase) + ".RAI", mission, origin);
    out.WriteFile(kRoster, roster, origin);
    out.WriteFile(kPreferences,
                  StressPreferences(TestMissionWriter::UnattendedPreferences(
                      ReadBytes(data / "files" / "Preferences.ini"))),
                  origin);
}

/*
 * Generates a large battle of two sides as text: a grid level, a mission, a roster and adapted
 * preferences. SoldierAt is the common source: it works out a soldier's name, place, team and goal
 * from the index alone, and mission and roster both call it, so they agree without shared state.
 * The room numbers, row by row from 1, tie level, soldiers and objectives together in the same
 * way. Write makes the level first, because the mission is checked against its plan and the roster
 * before the mission files go to the run folder.
 */
#include "tools/contentbuilder/StressMissionWriter.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "core/ZelError.h"
#include "core/fwini.h"
#include "nav/NavNet.h"
#include "tools/contentbuilder/GeneratedMission.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TestMissionWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRooms = StressMissionWriter::kColumns * StressMissionWriter::kRows;
constexpr int kSoldiers = kRooms * StressMissionWriter::kPerRoom;
constexpr int kTeamSize = StressMissionWriter::kTeamSize;
// The divisions drop remainders, which the assertion below catches: 500 soldiers in teams of 50
// give 5 teams a side, and 5 * 50 * 2 is 500 again.
constexpr int kTeamsPerSide = kSoldiers / 2 / kTeamSize;
static_assert(kTeamsPerSide * kTeamSize * 2 == kSoldiers, "the teams share the soldiers evenly");
// The player's side fills the first half of the rooms (numbered from 1, row by row).
constexpr int kBlueRooms = kRooms / 2;
// Each side's objective: the middle room of the other side's nearest row.
constexpr int kBlueObjectiveRoom = kBlueRooms + StressMissionWriter::kColumns / 2 + 1;
// With five columns and ten blue rooms this is room 8, the middle of 6 to 10, and the constant
// above is 13, the middle of 11 to 15. An exact middle needs an odd number of columns and a blue
// half made of whole rows.
constexpr int kRedObjectiveRoom = kBlueRooms - StressMissionWriter::kColumns / 2;

// The rooms' nav nets are lattices of nodes at the multiples of the nodes' spacing.
constexpr float kNodeSpacing = NavNet::kMinSpacing;

// The first lattice line at least 5 units inside a room's wall at `wall`.
float FirstNodeInside(float wall) {
    // Rounds up, so the gap to the wall never falls below 5: with a spacing of 4 and a wall at 60,
    // 65 / 4 = 16.25 becomes 17 and the node lies at 68.
    return std::ceil((wall + 5.0f) / kNodeSpacing) * kNodeSpacing;
}

// Soldier i stands in room i / 25 + 1 on a five-by-five block of its room's nav nodes, clear of
// the walls. Soldier 0 is the player's character; every other soldier's goal is its side's
// objective.
GeneratedMission::Soldier SoldierAt(int i) {
    GeneratedMission::Soldier s;
    const int roomIndex = i / StressMissionWriter::kPerRoom;
    const int place = i % StressMissionWriter::kPerRoom;
    const bool blue = roomIndex < kBlueRooms;
    // Counts from 0 within the side, so names and squads start again for red: with ten blue rooms
    // of 25, soldier 250 gets 0 here and becomes Red1 in room 11.
    const int sideIndex = blue ? i : i - kBlueRooms * StressMissionWriter::kPerRoom;
    s.name = (blue ? "Blue" : "Red") + std::to_string(sideIndex + 1);
    s.control = i == 0 ? 0 : 1;
    s.object = blue ? "TROOPER" : "RAIDER";
    s.description = blue ? "Trooper.rof" : "Raider.rof";
    s.classId = i == 0 ? 1 : 0;
    s.team = blue ? 50 : 100;
    s.room = roomIndex + 1;
    s.squad = sideIndex / StressMissionWriter::kSquadSize + 1;
    s.squadName = (blue ? "Blue" : "Red") + std::to_string(s.squad);
    // Numbered across both sides, so no two soldiers share an id.
    s.targetId = 1001 + i;
    // 1 and 2 are the GOALID values of [TakeRed] and [TakeBlue] in MissionSource and must change
    // together with them.
    s.goal = i == 0 ? 0 : (blue ? 1 : 2);
    // Runs from 50 to 79 and repeats every 30 soldiers.
    s.accuracy = 50 + i % 30;
    const float left = static_cast<float>(roomIndex % StressMissionWriter::kColumns) *
                       StressMissionWriter::kRoomSide;
    const float bottom = static_cast<float>(roomIndex / StressMissionWriter::kColumns) *
                         StressMissionWriter::kRoomSide;
    // Places fill the block along x first: place 7 stands two spacings right of the first node and
    // one spacing up.
    s.x = FirstNodeInside(left) + kNodeSpacing * static_cast<float>(place % 5);
    s.y = FirstNodeInside(bottom) + kNodeSpacing * static_cast<float>(place / 5);
    return s;
}

char TeamLetter(int team) {
    // Gives letters for at most 26 teams a side.
    return static_cast<char>('A' + team);
}

// The team keys of [CurrentMission] TEAMS, the two sides' teams taken in turn.
std::string TeamKeys() {
    std::string keys;
    for (int t = 0; t < kTeamsPerSide; ++t) {
        for (const char* side : {"Blue", "Red"}) {
            // The result reads BlueA,RedA,BlueB,RedB and so on; MissionSource must spell the keys
            // of [Mission] the same way.
            keys += (keys.empty() ? "" : ",") + std::string(side) + TeamLetter(t);
        }
    }
    return keys;
}

std::string RoomName(int column, int row) {
    // The number equals the room field of SoldierAt: with five columns, column 2 of row 2 is r13.
    return "r" + std::to_string(row * StressMissionWriter::kColumns + column + 1);
}

}  // namespace

std::string StressMissionWriter::LevelSource() {
    std::ostringstream text;
    text << "# The stress mission: twenty rooms in a grid, each joined to its neighbours.\n"
         << "level " << kBase << "\nid 91\nstart r1\n"
         << "walls PANEL_GREY\nfloor TILE_GREY\nceiling CEILING\ntrim CONCRETE\nblocks CONCRETE\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // A box ends at the coordinate where the next one begins, so neighbouring rooms share
            // a wall plane for their door.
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
    // The doors follow all the rooms, so both names of a door are already declared. Each room is
    // joined only to the next column and the next row, which gives each pair one door: five
    // columns by four rows make 16 + 15 = 31.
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
    // Each key of TEAMS gets an entry here that names its section, such as TeamBlueA, which the
    // team loop further down writes.
    for (int t = 0; t < kTeamsPerSide; ++t) {
        for (const char* side : {"Blue", "Red"}) {
            text << side << TeamLetter(t) << "=Team" << side << TeamLetter(t) << "\n";
        }
    }
    // The objective's spot is borrowed from the soldier in the middle of that room's block: with
    // 25 to a room, place 12 is the third column of the third row, so the spot lies on a nav node.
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
            // A team is a run of consecutive indexes: with teams of 50, red's second team starts
            // at 250 + 50 = 300, which is Red51.
            const int first = (blue ? 0 : kSoldiers / 2) + t * kTeamSize;
            for (int i = first; i < first + kTeamSize; ++i) {
                // The player's squad mate Blue2 is created before the player's character: the
                // first character created is one of the player's own men.
                int listed = i;
                // Only the first two entries change places: offset 0 lists first + 1 and offset 1
                // lists first, so the list begins Blue2,Blue1,Blue3.
                if (blue && t == 0 && i - first < 2) {
                    listed = first + 1 - (i - first);
                }
                // Fifty names of seven characters, such as Blue201, and 49 commas make 399
                // characters, within the limit of a value.
                text << (i > first ? "," : "") << SoldierAt(listed).name;
            }
            text << "\n";
        }
    }
    // kBlueObjectiveRoom is the room blue heads for, on red's half, so it belongs to TakeRed; the
    // other constant belongs to TakeBlue.
    text << "\n"
         << "[TakeRed]\nTYPE=214\nOBJECTIVEID=1\nGOALID=1\nROOM=" << kBlueObjectiveRoom << "\n\n"
         << "[TakeBlue]\nTYPE=214\nOBJECTIVEID=2\nGOALID=2\nROOM=" << kRedObjectiveRoom << "\n";
    // Writes a section for each name in the STARTNPCS lists, in plain index order without the swap
    // above.
    for (int i = 0; i < kSoldiers; ++i) {
        GeneratedMission::WriteSection(text, SoldierAt(i));
    }
    return text.str();
}

std::string StressMissionWriter::RosterSource() {
    std::vector<GeneratedMission::Soldier> soldiers;
    soldiers.reserve(kSoldiers);
    for (int i = 0; i < kSoldiers; ++i) {
        soldiers.push_back(SoldierAt(i));
    }
    return GeneratedMission::Roster(soldiers);
}

std::string StressMissionWriter::StressPreferences(const std::string& unattended) {
    // The leading line break ties the match to the start of a line, so a key that merely ends in
    // TimeScale is passed over. It also means that the key needs a line before it.
    const std::string from = "\nTimeScale=";
    const size_t at = unattended.find(from);
    if (at == std::string::npos) {
        throw ZelError("the unattended preferences have no TimeScale to set for the stress run");
    }
    // Starts past the break that at points to, which would otherwise be found again. Only the
    // value changes: TimeScale=8 becomes TimeScale=1.0 and the lines around it stay.
    const size_t end = unattended.find('\n', at + 1);
    return unattended.substr(0, at) + from + "1.0" +
           (end == std::string::npos ? "\n" : unattended.substr(end));
}

void StressMissionWriter::Write(const fs::path& data, RunFolder& out) {
    const std::string origin = "the stress mission";
    const LevelPlan level = GeneratedMission::WriteLevel(LevelSource(), kBase, catalogue_, out);

    const std::string roster = RosterSource();
    // Check gets only a bare pointer to this reader, so own must stay alive until that call
    // returns.
    const std::unique_ptr<fwini> own =
        IniSource::CheckedReader(roster, "stress Roster2.ini (generated)");
    const std::string mission = MissionSource();
    GeneratedMission::Check(mission, kBase, level, {own.get()}, data);

    out.WriteFile(std::string(kBase) + ".RAI", mission, origin);
    out.WriteFile(kRoster, roster, origin);
    // The shipped preferences go through UnattendedPreferences first, and StressPreferences throws
    // if no TimeScale line comes out of it.
    out.WriteFile(kPreferences,
                  StressPreferences(TestMissionWriter::UnattendedPreferences(
                      SourceFile::ReadBytes((data / "files" / "Preferences.ini").string()))),
                  origin);
}

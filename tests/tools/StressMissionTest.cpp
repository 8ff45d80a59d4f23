// The generated stress mission: 500 soldiers, 25 in each of 20 rooms, one of them the player's
// character; it passes the checks of the shipped missions and runs at real time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/fwini.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/StressMissionWriter.h"
#include "tools/contentbuilder/TextureCatalogue.h"

namespace fs = std::filesystem;

// Follows the mission's own chain of names: TEAMS lists keys of [Mission], each key gives the name
// of a team's section, and that section's STARTNPCS lists the sections of its soldiers. Counting
// along this chain leaves out soldiers that no team lists.
TEST(StressMission, FiveHundredSoldiersTwentyFiveToARoomInTwentyRooms) {
    std::istringstream in(StressMissionWriter::MissionSource());
    fwini mission(in);
    // Read the way the AI reads it: a list cut at the value limit is an error, not fewer NPCs.
    mission.RejectLongValues("Stress.RAI");
    std::map<int, int> perRoom;
    std::map<int, int> perTeam;
    std::set<std::string> names;
    int players = 0;
    std::string teams;
    mission.GetString("CurrentMission", "TEAMS", teams, "");
    std::istringstream teamKeys(teams);
    for (std::string key; std::getline(teamKeys, key, ',');) {
        std::string team;
        std::string list;
        mission.GetString("Mission", key, team, "");
        ASSERT_NO_THROW(mission.GetString(team, "STARTNPCS", list, ""));
        std::istringstream listed(list);
        for (std::string name; std::getline(listed, name, ',');) {
            EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
            // The defaults differ on purpose: if TEAMID were missing from both sections, 0 would
            // be compared with -1 and the check would fail.
            EXPECT_EQ(mission.GetInt(name, "TEAMID", 0), mission.GetInt(team, "TEAMID", -1));
            ++perRoom[mission.GetInt(name, "ROOM", 0)];
            ++perTeam[mission.GetInt(name, "TEAMID", 0)];
            // CONTROL 0 marks the player's character. The default of -1 keeps a soldier without
            // the key from being counted as one.
            players += mission.GetInt(name, "CONTROL", -1) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(perRoom.size(), 20u);
    // Twenty different rooms, all within 1 to 20, means that none is left out; with 25 in each
    // that makes 500.
    for (const auto& [room, count] : perRoom) {
        EXPECT_TRUE(room >= 1 && room <= 20) << room;
        EXPECT_EQ(count, 25) << "room " << room;
    }
    // A team that never occurred reads as 0 here, so its absence fails the check too.
    EXPECT_EQ(perTeam[50], 250);
    EXPECT_EQ(perTeam[100], 250);
    EXPECT_EQ(players, 1);
}

TEST(StressMission, IsWrittenCheckedWithItsOwnRosterAndRealTimePreferences) {
    const fs::path data = fs::path(ZEL_SOURCE_DIR) / "data";
    const testsupport::ScopedTempDir temp("stressmission");
    const fs::path root = temp.Path();
    TextureCatalogue textures;
    textures.Parse(SourceFile::Read((data / "textures.txt").string()));
    {
        // The block ends the folder's life after the commit and before the files are looked for.
        RunFolder folder(root);
        ASSERT_NO_THROW(StressMissionWriter(textures).Write(data, folder));
        folder.Commit();
    }
    EXPECT_TRUE(fs::exists(root / "Stress.lev"));
    EXPECT_TRUE(fs::exists(root / "Stress.RAI"));
    EXPECT_TRUE(fs::exists(root / StressMissionWriter::kRoster));
    EXPECT_FALSE(fs::exists(root / "Roster2.ini")) << "the test mission's roster stays its own";
    std::ifstream prefs(root / StressMissionWriter::kPreferences);
    const fwini preferences(prefs);
    std::string scale;
    preferences.GetString("Physics", "TimeScale", scale, "");
    EXPECT_EQ(scale, "1.0");

    // This text has no TimeScale to set, and that must raise an error instead of giving back
    // preferences that lack the setting.
    EXPECT_ANY_THROW(StressMissionWriter::StressPreferences("[Preferences]\nSpeed=1\n"));
}

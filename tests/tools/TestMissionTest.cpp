// The generated test mission: a level of two rooms in sight of each other through one doorway,
// its mission file with both teams, and preferences for runs that nobody watches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/ZelError.h"
#include "core/fwini.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/Preferences.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TestMissionWriter.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "world/DrawableList.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(ZEL_SOURCE_DIR) / "data";

// Reads in binary mode so that line ends reach the comparison of preferences unchanged.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using testsupport::InFolder;

// The mission is written once for the whole suite and shared by its tests, which only read it.
// Run() may be called only between set-up and tear-down, as root_ is null outside them.
class TestMission : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<testsupport::ScopedTempDir>("testmission");
        TextureCatalogue textures;
        textures.Parse(SourceFile::Read((kData / "textures.txt").string()));
        RunFolder folder(*root_ / "run");
        TestMissionWriter(textures).Write(kData, folder);
        // The tests open the files under Run(), so the commit has to happen before the first of
        // them starts.
        folder.Commit();
    }
    static void TearDownTestSuite() { root_.reset(); }
    static fs::path Run() { return *root_ / "run"; }

private:
    inline static std::unique_ptr<testsupport::ScopedTempDir> root_;
};

struct Start {
    std::string name;
    int team = 0;
    int control = 0;
    int room = 0;
    Vertex3 at;
};

// Collects the soldiers in the order the teams list them, Team50 first. A team without a list adds
// none, so callers check the counts themselves. CONTROL falls back to -1, which is neither the
// player's 0 nor Bravo's 1.
std::vector<Start> StartsOf(const fwini& mission) {
    std::vector<Start> starts;
    for (const char* team : {"Team50", "Team100"}) {
        std::string list;
        mission.GetString(team, "STARTNPCS", list, "");
        std::istringstream names(list);
        std::string name;
        while (std::getline(names, name, ',')) {
            Start start;
            start.name = name;
            start.team = mission.GetInt(name, "TEAMID", 0);
            start.control = mission.GetInt(name, "CONTROL", -1);
            start.room = mission.GetInt(name, "ROOM", 0);
            std::string where;
            mission.GetString(name, "LOCATION", where, "");
            char comma = 0;
            // The char takes up each separator: "1.5,-2,0" gives x 1.5, y -2 and z 0.
            std::istringstream(where) >> start.at.x >> comma >> start.at.y >> comma >> start.at.z;
            starts.push_back(start);
        }
    }
    return starts;
}

TEST_F(TestMission, TwoTeamsOfThreeAndTwoWithThePlayersCharacterAndBravo) {
    std::ifstream in(Run() / "Skirmish.RAI", std::ios::binary);
    ASSERT_TRUE(in);
    const fwini mission(in);
    const std::vector<Start> starts = StartsOf(mission);
    int blue = 0, red = 0, players = 0;
    bool bravo = false;
    for (const Start& s : starts) {
        blue += s.team == 50 ? 1 : 0;
        red += s.team == 100 ? 1 : 0;
        players += s.control == 0 ? 1 : 0;
        bravo = bravo || (s.name == "Bravo" && s.team == 50 && s.control == 1);
        // Each team has a room to itself, so in the sight test every line between opponents runs
        // from one room into the other.
        EXPECT_EQ(s.room, s.team == 50 ? 1 : 2) << s.name;
    }
    EXPECT_EQ(blue, 3);
    EXPECT_EQ(red, 2);
    EXPECT_EQ(players, 1);
    EXPECT_TRUE(bravo);
    // Every soldier has its roster entry, which the game reads by call sign.
    std::ifstream rosterFile(Run() / "Roster2.ini", std::ios::binary);
    const fwini roster(rosterFile);
    for (const Start& s : starts) {
        // The default of 0 makes a missing entry fail in the same way as an accuracy of zero.
        EXPECT_NE(roster.GetInt(s.name, "Accuracy", 0), 0) << s.name;
    }
}

TEST_F(TestMission, EachSideSeesTheOtherThroughTheDoorway) {
    InFolder in(Run());
    std::ifstream levelFile("Skirmish.lev", std::ios::binary);
    ASSERT_TRUE(levelFile);
    const Level level(levelFile, nullptr, "Skirmish.lev");
    // Rooms are numbered from 1, so the two rooms are 1 and 2.
    ASSERT_EQ(level.GetRoomCount(), 2);
    EXPECT_EQ(level.GetStartRoomIndex(), 1);
    ASSERT_EQ(level.GetRoom(1)->GetLinkCount(), 1) << "one doorway";
    ASSERT_EQ(level.GetRoom(2)->GetLinkCount(), 1);

    std::ifstream missionFile("Skirmish.RAI", std::ios::binary);
    const fwini mission(missionFile);
    const std::vector<Start> starts = StartsOf(mission);
    // Counted so that the loops cannot pass by finding nobody. Each pair is taken in both
    // directions: 3 blue times 2 red, twice, makes 12.
    int pairs = 0;
    for (const Start& viewer : starts) {
        for (const Start& target : starts) {
            if (viewer.team == target.team) {
                continue;
            }
            // The game's sight test: the eye half a soldier up, against the viewer's room.
            const Vertex3 eye = viewer.at + Vertex3(0.0f, 0.0f, 3.0f);
            const Vertex3 point = target.at + Vertex3(0.0f, 0.0f, 3.0f);
            // Only the walls of the viewer's room are tested in this pass. The same pair with the
            // roles swapped tests the line against the other room.
            const Drawable* walls = level.GetRoom(viewer.room)->GetZelRoom()->GetObjectList();
            Vertex3 hit;
            const Drawable* what = nullptr;
            int triangle = 0;
            // No hit between the two points means a clear view; hit, what and triangle are only
            // there to receive the details.
            EXPECT_FALSE(walls->NearestSegmentHit(0, eye, point, &hit, &what, &triangle))
                << viewer.name << " sees " << target.name;
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 12);
    // The wall beside the doorway does block the view.
    Vertex3 hit;
    const Drawable* what = nullptr;
    int triangle = 0;
    // The counter-check for the loop above: if the walls could never be hit, every soldier would
    // seem to see every other. The segment runs along x = 10 from y = 10 to y = -10, three units
    // up like the eyes.
    EXPECT_TRUE(level.GetRoom(1)->GetZelRoom()->GetObjectList()->NearestSegmentHit(
        0, Vertex3(10.0f, 10.0f, 3.0f), Vertex3(10.0f, -10.0f, 3.0f), &hit, &what, &triangle));
}

TEST_F(TestMission, UnattendedPreferencesChangeOnlyWhatAnUnwatchedRunNeeds) {
    Preferences prefs;
    ASSERT_TRUE(prefs.Load((Run() / TestMissionWriter::kPreferences).string()));
    EXPECT_DOUBLE_EQ(prefs.Double(kPrefTimeScale), 4.0);
    EXPECT_FALSE(prefs.Flag(kPrefViewAlways));
    EXPECT_FALSE(prefs.Flag(kPrefEnable));
    EXPECT_TRUE(prefs.startGameHud.empty());
    EXPECT_EQ(prefs.dll, "Tacmind.dll");

    // Every other line is the shipped file's.
    std::istringstream shipped(ReadText(kData / "files" / "Preferences.ini"));
    std::istringstream written(ReadText(Run() / TestMissionWriter::kPreferences));
    std::string a, b;
    int differing = 0;
    // Lines are compared by position and the loop stops at the end of the shorter text, so surplus
    // lines at the end go uncounted. A line inserted early would shift the ones after it and soon
    // exceed the limit.
    while (std::getline(shipped, a) && std::getline(written, b)) {
        differing += a != b ? 1 : 0;
    }
    // Five is the number of settings checked above, each allowed one changed line.
    EXPECT_LE(differing, 5);
}

// TimeScale is present in the text and ViewAlways is not, so the error has to name the key that is
// really missing. FAIL covers the case where nothing is thrown, which would otherwise pass
// unnoticed.
TEST(TestMissionPreferences, AMissingKeyIsNamed) {
    try {
        TestMissionWriter::UnattendedPreferences("[Physics]\nTimeScale=1.0\n");
        FAIL() << "no error";
    } catch (const ZelError& error) {
        EXPECT_NE(std::string(error.what()).find("ViewAlways"), std::string::npos) << error.what();
    }
}

}  // namespace

// Mission AI files: the builder refuses each trap of the file with its file and line, and every
// shipped mission holds together with its level, the rosters and the AI's own files as the game
// and the AI read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "actors/DoorState.h"
#include "actors/Roster.h"
#include "actors/TroopDesc.h"
#include "core/CharacterState.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/NavParameters.h"
#include "render/Preferences.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/ContentBuilder.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/MissionChecker.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/StressMissionWriter.h"
#include "tools/contentbuilder/TestMissionWriter.h"
#include "world/AnimationCode.h"
#include "world/Portal.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

// Points at the source tree. Tests that need a changed or built copy work in a temporary folder,
// so nothing here writes to it.
const fs::path kDataFolder = fs::path(ZEL_SOURCE_DIR) / "data";

// Binary mode keeps line ends as stored, so two files can be compared byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream ends with this function, so the returned fwini must have read all it needs in its
// constructor.
std::unique_ptr<fwini> IniOf(const std::string& text) {
    std::istringstream in(text);
    return std::make_unique<fwini>(in);
}

// Builds the over-long list of the trap cases: ",Ann" 127 times is 508 characters, which with the
// 7 of "Bob,Ann" makes the 515 named in the expected message.
std::string RepeatedText(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

int LineOf(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos
               ? 0
               : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// --- The traps ---------------------------------------------------------------------------------

const char* const kLevel = R"(level M
start a
walls W
floor F
ceiling C
trim X
room a
  box 0 0 0 20 20 12
  crate 14 14 18 18 3
room b
  box 20 0 0 40 20 12
  object Crate.rof 30 10 target 7
door a b
)";

// The trap cases replace the first match of a text in here, and two expected messages name lines
// of it ([Team50] on 12, OBJECTIVEID=1 on 26), so added or moved lines can break them. Bob stands
// before Ann in STARTNPCS because Ann has CONTROL=0, and the first character created must be an
// AI-controlled squad mate of hers.
const char* const kMission = R"([Speech]
ACKNOWLEDGEMENTS=T

[CurrentMission]
THISMISSION=Mission
TEAMS=Blue,Red

[Mission]
Blue=Team50
Red=Team100

[Team50]
TYPE=1
TEAMID=50
MISSIONOBJECTIVES=Destroy
STARTNPCS=Bob,Ann

[Team100]
TYPE=1
TEAMID=100
MISSIONOBJECTIVES=Defend
REINFORCEMENTS=Cid

[Destroy]
TYPE=209
OBJECTIVEID=1
GOALID=1
ROOM=2
TARGETS=1
TARGETIDS=7

[Defend]
TYPE=201
OBJECTIVEID=2
GOALID=2
ROOM=2,1
PATROLPTS=1
ROUTE=25,5,0

[Ann]
CALLSIGN=Ann
CONTROL=0
TEAMID=50
ZELOBJECT=TROOPER
ROOM=1
LOCATION=5,5,0

[Bob]
CALLSIGN=Bob
CONTROL=1
TEAMID=50
ZELOBJECT=TROOPER
ROOM=1
LOCATION=8,5,0
TARGETID=11

[Cid]
CALLSIGN=Cid
CONTROL=1
TEAMID=100
ZELOBJECT=TROOPER
ROOM=2
LOCATION=35,15,0
ETA=30
)";

// Holds a small world of one level, one roster and one object list, against which altered mission
// texts are checked. GoogleTest makes a fresh fixture for each test, so a test cannot disturb the
// next one's world.
class MissionTraps : public ::testing::Test {
protected:
    void SetUp() override {
        // The rooms are numbered from 1 in the order of the level text: a is room 1 and b is room
        // 2, as the ROOM values of the mission and the expected "(1..2)" take for granted.
        level_ = LevelParser::Parse(SourceFile::Split(kLevel, "m.level"), "m.level");
        // One section for each CALLSIGN of the good mission. The case that renames Bob to Bobby
        // works because no section has that name.
        roster_ = IniOf("[Ann]\nAccuracy=60\n[Bob]\nAccuracy=50\n[Cid]\nAccuracy=40\n");
        objects_ = IniOf("[Objects]\nTROOPER=Trooper.rof\n");
        world_.level = &level_;
        world_.rosters = {roster_.get()};
        world_.objects = objects_.get();
    }

    // The error the checker gives for the text; empty when it passes.
    std::string ErrorOf(const std::string& text) const {
        try {
            // The source is built inside the try too, so a syntax error thrown while the text is
            // being read is reported like one from the checker. The file name is only a label for
            // messages; no such file is opened.
            MissionChecker::Check(IniSource(text, "bad.RAI"), world_);
        } catch (const SourceError& error) {
            return error.what();
        }
        return std::string();
    }

    LevelPlan level_;
    std::unique_ptr<fwini> roster_;
    std::unique_ptr<fwini> objects_;
    // Keeps bare pointers to the three members above, which therefore have to outlive it; being
    // declared last, it is destroyed first.
    MissionWorld world_;
};

// The baseline for the traps: only because the unchanged text passes can an error in a trap case
// be put down to the change.
TEST_F(MissionTraps, AGoodMissionPasses) {
    EXPECT_EQ(ErrorOf(kMission), "");
}

// Each case makes one change to the good mission, finds the expected line in the changed text and
// compares both the place and the wording of the error.
TEST_F(MissionTraps, EachTrapIsRefusedAtItsLine) {
    const std::string good = kMission;
    const struct {
        // Only the first occurrence is replaced, so the text must be long enough to pick its
        // section: "TYPE=1" alone would hit [Team50], while "TYPE=1\nTEAMID=100" reaches
        // [Team100].
        const char* from;
        // A std::string, unlike its neighbour, because one case puts its text together at run
        // time.
        std::string to;
        const char* lineOf;  // text (after the change) on the line the error names
        // Part of the message that follows the file and line.
        std::string error;
    } cases[] = {
        // A header that begins an earlier one is never found: the earlier one is.
        {"[Cid]", "[Team]", "[Team]\n",
         "section [Team] is never read: the game finds [Team50] on line 12 first"},
        {"[Bob]", "[ann]", "[ann]", "section [ann] is never read: the game finds [Ann]"},
        // Lists are split at ',' alone.
        {"TEAMS=Blue,Red", "TEAMS=Blue, Red", "TEAMS=", "blank beside the entry ' Red'"},
        {"STARTNPCS=Bob,Ann", "STARTNPCS=Bob ,Ann", "STARTNPCS=", "blank beside the entry 'Bob '"},
        {"STARTNPCS=Bob,Ann", "STARTNPCS=Bob,Ann,", "STARTNPCS=", "STARTNPCS has an empty entry"},
        {"ROOM=2,1", "ROOM=2,,1", "ROOM=2,,1", "ROOM has an empty entry"},
        // The last team decides whether the mission gets goals at all.
        {"TYPE=1\nTEAMID=100", "TYPE=0\nTEAMID=100",
         "TEAMS=", "the last team 'Red' has TYPE 0, which leaves the mission without goals"},
        {"TYPE=1\nTEAMID=100", "TEAMID=100", "[Team100]", "[Team100] has no TYPE"},
        {"Red=Team100", "Red=", "[Mission]", "gives no section for team 'Red'"},
        // Keys whose default silently changes the NPC.
        {"CONTROL=1\nTEAMID=50", "TEAMID=50", "[Bob]", "[Bob] has no CONTROL"},
        {"TEAMID=100\nZELOBJECT", "ZELOBJECT", "[Cid]", "[Cid] has no TEAMID"},
        {"TEAMID=50\nMISSIONOBJECTIVES", "MISSIONOBJECTIVES", "[Team50]", "[Team50] has no TEAMID"},
        {"TEAMID=100\nZELOBJECT", "TEAMID=50\nZELOBJECT", "TEAMID=50\nZELOBJECT=TROOPER\nROOM=2",
         "TEAMID 50 differs from its team's 100"},
        {"CONTROL=1", "CONTROL=0", "[CurrentMission]", "2 characters with CONTROL=0"},
        {"CONTROL=1", "CONTROL=2", "CONTROL=2", "CONTROL 2 lies outside 0..1"},
        // Objectives.
        {"OBJECTIVEID=2", "OBJECTIVEID=1", "OBJECTIVEID=1\nGOALID=2",
         "OBJECTIVEID 1 is already used on line 26"},
        {"GOALID=2", "GOALID=70000", "GOALID=70000", "GOALID 70000 lies outside 0..65535"},
        {"TARGETS=1", "TARGETS=20", "TARGETS=20", "TARGETS 20 lies outside 0..19"},
        {"TARGETS=1", "TARGETS=2", "TARGETS=2", "TARGETS 2 but TARGETIDS lists 1"},
        {"TARGETIDS=7", "TARGETIDS=9", "TARGETIDS=9",
         "target id 9 is neither an object of the level nor an NPC's TARGETID"},
        {"PATROLPTS=1", "PATROLPTS=7", "PATROLPTS=7", "PATROLPTS 7 lies outside 0..6"},
        {"ROUTE=25,5,0", "ROUTE=25,5", "PATROLPTS=", "PATROLPTS 1 needs ROUTE"},
        {"TYPE=209", "TYPE=300", "TYPE=300", "TYPE 300 is no goal kind"},
        {"MISSIONOBJECTIVES=Defend", "MISSIONOBJECTIVES=Guard", "MISSIONOBJECTIVES=Guard",
         "no section [Guard]"},
        // The level, the rosters and Objects.ini.
        {"ROOM=2,1", "ROOM=2,3", "ROOM=2,3", "room 3 is not a room of level M (1..2)"},
        {"LOCATION=8,5,0", "LOCATION=8,5,2", "LOCATION=8,5,2",
         "the start point is not on the floor of room 'a'"},
        {"LOCATION=8,5,0", "LOCATION=16,16,0", "LOCATION=16,16,0",
         "the start point lies in a pillar or crate of room 'a'"},
        {"LOCATION=35,15,0", "LOCATION=5,5,0", "LOCATION=5,5,0\nETA",
         "the start point lies outside room 'b'"},
        {"LOCATION=8,5,0", "LOCATION=8,5", "[Bob]", "[Bob] needs LOCATION x,y,z"},
        {"LOCATION=8,5,0", "LOCATION=0,0,0", "LOCATION=0,0,0",
         "the start point 0,0,0 means no start place to the AI"},
        // Within the AI's node search of the origin: it lands on the node there.
        {"LOCATION=8,5,0", "LOCATION=-1,-1,0", "LOCATION=-1,-1,0",
         "the start point -1,-1,0 lands on the nav node at 0,0,0"},
        {"LOCATION=8,5,0", "LOCATION=2,2,0", "LOCATION=2,2,0",
         "the start point 2,2,0 lands on the nav node at 0,0,0"},
        {"CALLSIGN=Bob", "CALLSIGN=Bobby", "CALLSIGN=Bobby",
         "call sign 'Bobby' has no roster section"},
        {"ZELOBJECT=TROOPER\nROOM=2", "ZELOBJECT=TANK\nROOM=2", "ZELOBJECT=TANK",
         "ZELOBJECT 'TANK' is not a key of Objects.ini"},
        {"TARGETID=11", "TARGETID=7", "TARGETID=7", "TARGETID 7 is already taken"},
        {"ETA=30", "ETA=40000", "ETA=40000", "ETA 40000 lies outside 0..32767"},
        {"ETA=30", "ETA=soon", "ETA=soon", "ETA is not a whole number: 'soon'"},
        // The game reads 511 characters of a value: a longer list would lose its last names.
        {"STARTNPCS=Bob,Ann", "STARTNPCS=Bob,Ann" + RepeatedText(",Ann", 127), "STARTNPCS=",
         "[Team50] STARTNPCS is 515 characters long; the game reads at most 511 of a value"},
        // Voice orders to the player's own men reach the first character created: an
        // AI-controlled squad mate of the player, not the player, one of another squad or one
        // who enters later.
        {"STARTNPCS=Bob,Ann", "STARTNPCS=Ann,Bob", "[Ann]",
         "[Ann] is the first NPC the mission creates, but not an AI-controlled squad mate"},
        {"TARGETID=11", "TARGETID=11\nSQUADID=2", "[Bob]",
         "squad mate of the player's character [Ann]"},
        {"TARGETID=11", "TARGETID=11\nETA=5", "[Ann]",
         "[Ann] is the first NPC the mission creates"},
        // The reader's own syntax: keys start in the first column.
        {"ACKNOWLEDGEMENTS=T", " ACKNOWLEDGEMENTS=T", " ACKNOWLEDGEMENTS",
         "expected a section header or KEY=VALUE in the first column"},
    };
    for (const auto& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // A text no longer found in the mission stops the test here, before replace would throw on
        // the missing position.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // Counted in the changed text, since a change can add or remove lines. For CONTROL=2 the
        // marker has 49 line ends before it, which gives "bad.RAI:50: ".
        const std::string place = "bad.RAI:" + std::to_string(LineOf(text, c.lineOf)) + ": ";
        const std::string error = ErrorOf(text);
        // A mission that was wrongly accepted gives an empty error, which cannot equal the place,
        // so this also catches a trap that is no longer refused.
        EXPECT_EQ(error.substr(0, place.size()), place) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Runs the whole builder, not just the checker, to show that rosters are examined during a build
// and that a fault in one stops it.
TEST(MissionFiles, ARosterSectionHiddenByAnEarlierOneStopsTheBuild) {
    const testsupport::ScopedTempDir temp("roster");
    const fs::path root = temp.Path();
    // The roster is about to be changed, so the build works on a copy and the source tree stays as
    // it is.
    fs::copy(kDataFolder, root / "data", fs::copy_options::recursive);
    // "[Hawkeye]" ahead of "[Hawk]": the game would read Hawkeye's values for Hawk.
    const std::string roster = ReadFileText(root / "data" / "files" / "Roster1.ini");
    // Opening the file for writing empties it, so its text has to be read beforehand. The unnamed
    // stream closes at the end of this statement, and the builder then finds the complete file.
    std::ofstream(root / "data" / "files" / "Roster1.ini", std::ios::binary)
        << "[Hawkeye]\nAccuracy=10\n\n"
        << roster;
    try {
        ContentBuilder::Build({root / "data", root / "run", {}});
        ADD_FAILURE() << "the build passed";
    } catch (const SourceError& error) {
        const std::string what = error.what();
        // Three lines were put in front of the roster (header, key, blank), so a section that
        // stood on line n now stands on n + 3.
        EXPECT_NE(what.find("Roster1.ini:" + std::to_string(3 + LineOf(roster, "[Hawk]")) +
                            ": section [Hawk] is never read: the game finds [Hawkeye] on line 1"),
                  std::string::npos)
            << what;
    }
    // A refused build must not leave even an empty run folder behind.
    EXPECT_FALSE(fs::exists(root / "run"));
}

// --- The shipped missions ------------------------------------------------------------------------

// An NPC or objective of a shipped mission file, as the AI reads its keys.
struct MissionFile {
    std::string base;
    // Owns the sections that the two lists below point into. Because it lives on the heap, moving
    // a MissionFile, as a growing vector does, leaves those pointers valid.
    std::unique_ptr<IniSource> source;
    std::vector<const IniSection*> npcs;        // sections with a CALLSIGN
    std::vector<const IniSection*> objectives;  // sections with an OBJECTIVEID
};

// A missing key and a key with an empty value both come back as an empty string; callers that must
// tell them apart need Find.
std::string Key(const IniSection& section, const char* key) {
    const IniKey* found = section.Find(key);
    return found != nullptr ? found->value : std::string();
}

// Turns "25,5,0" into 25, 5 and 0. An empty list gives no numbers, while an entry that does not
// start with a number makes std::stoi throw and so fails the test.
std::vector<int> Numbers(const std::string& list) {
    std::vector<int> numbers;
    std::istringstream in(list);
    for (std::string token; std::getline(in, token, ',');) {
        numbers.push_back(std::stoi(token));
    }
    return numbers;
}

// The content is built once for the whole suite, and the tests share the run folder and the parsed
// missions. They must treat both as read-only, or the result of one test would depend on those
// before it.
class ShippedMissions : public ::testing::Test {
protected:
    // The mission file of a level in the built run folder.
    static MissionFile ReadMission(const std::string& base) {
        MissionFile mission;
        mission.base = base;
        // Uses the full path because SetUpTestSuite calls this before any fixture object exists,
        // when the working folder has not been switched yet.
        const fs::path file = *root_ / (mission.base + ".RAI");
        mission.source = std::make_unique<IniSource>(ReadFileText(file), file.string());
        for (const IniSection& section : mission.source->Sections()) {
            if (section.Find("CALLSIGN") != nullptr) {
                // The loop variable is a reference, so this is the address of the section inside
                // the source and not of a copy that ends with the loop.
                mission.npcs.push_back(&section);
            }
            if (section.Find("OBJECTIVEID") != nullptr) {
                mission.objectives.push_back(&section);
            }
        }
        return mission;
    }

    // The order matters: the folder first, then the build into it, then the missions, which are
    // read from the built files.
    static void SetUpTestSuite() {
        root_ = std::make_unique<testsupport::ScopedTempDir>("missions");
        ContentBuilder::Build({kDataFolder, root_->Path(), {}});
        missions_ = new std::vector<MissionFile>();
        // The level folder decides which missions are tested: the name of each entry without its
        // extension is the mission's name. Directory order is not specified, so no test may rely
        // on the order of missions_.
        for (const auto& entry : fs::directory_iterator(kDataFolder / "levels")) {
            missions_->push_back(ReadMission(entry.path().stem().string()));
        }
    }
    // Runs after the last test of the suite, when no fixture object is left that holds on to the
    // folder.
    static void TearDownTestSuite() {
        root_.reset();
        delete missions_;
    }

    // Takes a name relative to the run folder, so it works only while a fixture object exists. The
    // level gets no Game; the door test, which needs one, builds its own Level.
    static std::unique_ptr<Level> LoadLevel(const std::string& base) {
        std::ifstream in(base + ".lev", std::ios::binary);
        EXPECT_TRUE(in) << base;
        return std::make_unique<Level>(in, nullptr, base + ".lev");
    }

    inline static std::unique_ptr<testsupport::ScopedTempDir> root_;
    static std::vector<MissionFile>* missions_;

private:
    // Makes the run folder the current one for the length of a test, which is why the tests open
    // files such as "Roster1.ini" by bare name. It is built with the fixture, after SetUpTestSuite
    // has filled root_.
    testsupport::InFolder inRoot_{root_->Path()};
};

std::vector<MissionFile>* ShippedMissions::missions_ = nullptr;

TEST_F(ShippedMissions, EveryLevelHasAMissionThatPassesTheChecks) {
    // The number of entries in the level folder; adding or removing a level means changing it.
    ASSERT_EQ(missions_->size(), 12u);
    const std::unique_ptr<fwini> roster = IniOf(ReadFileText("Roster1.ini"));
    const std::unique_ptr<fwini> objects = IniOf(ReadFileText("Objects.ini"));
    for (const MissionFile& mission : *missions_) {
        SCOPED_TRACE(mission.base);
        // The checker works on a LevelPlan, so the level's source text is parsed again here
        // instead of loading the built .lev file.
        const std::string source = (kDataFolder / "levels" / (mission.base + ".level")).string();
        const LevelPlan level = LevelParser::Parse(SourceFile::Read(source), source);
        MissionWorld world;
        world.level = &level;
        world.rosters = {roster.get()};
        world.objects = objects.get();
        EXPECT_NO_THROW(MissionChecker::Check(*mission.source, world));
        // The default level's mission must also be present as default.RAI, with identical content.
        if (level.isDefault) {
            EXPECT_EQ(ReadFileText("default.RAI"), ReadFileText(mission.base + ".RAI"));
        }
        // Both sides play: the player's squad and a few reinforcements on each side.
        std::map<std::string, int> perTeam;
        int players = 0;
        int reinforcements = 0;
        for (const IniSection* npc : mission.npcs) {
            // An NPC without a TEAMID would be counted under the empty name and so show up as a
            // third team below.
            ++perTeam[Key(*npc, "TEAMID")];
            players += Key(*npc, "CONTROL") == "0";
            // The leading zero covers a missing ETA: "" becomes "0", and "30" becomes "030", which
            // std::stoi reads in base ten as 30.
            reinforcements += std::stoi("0" + Key(*npc, "ETA")) > 0;
        }
        EXPECT_GE(perTeam["50"], 3);
        EXPECT_GE(perTeam["100"], 3);
        // Comes after the two lookups, which would insert 50 or 100 if they were missing, so a
        // size of 2 means there is no other team.
        EXPECT_EQ(perTeam.size(), 2u);
        EXPECT_EQ(players, 1);
        EXPECT_GE(reinforcements, 2);
    }
}

TEST_F(ShippedMissions, EveryCallSignIsARosterSoldierOfItsSide) {
    Game game;
    std::string objectType;
    const std::unique_ptr<fwini> objects = IniOf(ReadFileText("Objects.ini"));
    for (const MissionFile& mission : *missions_) {
        for (const IniSection* npc : mission.npcs) {
            const std::string callSign = Key(*npc, "CALLSIGN");
            SCOPED_TRACE(mission.base + " " + callSign);
            CharacterState state;
            ASSERT_TRUE(ReadRosterEntry(callSign, state));
            // The roster's model is the one Objects.ini names for the mission's object key.
            objects->GetString("Objects", Key(*npc, "ZELOBJECT"), objectType, "Unknown");
            // The fallback "Unknown" makes a missing object key fail here, as it would not match
            // the roster's model file.
            EXPECT_EQ(objectType, state.GetModelFile());
            const auto* troop =
                dynamic_cast<TroopDesc*>(game.Assets().GetDescription(state.GetModelFile()));
            // Null also when the description is of another kind than a TroopDesc, since the cast
            // then gives null.
            ASSERT_NE(troop, nullptr);
            // The figure is a single room, numbered from 1, so comparing room 1 settles its whole
            // look: an NPC of team 50 must have the model of Soldier50.zel.
            ASSERT_EQ(troop->GetRoomCount(), 1);
            // Each side wears its own uniform.
            EXPECT_EQ(troop->GetRoom(1).model,
                      game.Assets().LoadRoomFile("Soldier" + Key(*npc, "TEAMID") + ".zel"));
        }
    }
}

TEST_F(ShippedMissions, ObjectivesNameRoomsAndTargetsOfTheirLevel) {
    for (const MissionFile& mission : *missions_) {
        SCOPED_TRACE(mission.base);
        const std::unique_ptr<Level> level = LoadLevel(mission.base);
        // Collects the target ids of the objects placed in the level. Unlike the checker, which
        // also takes an NPC's TARGETID, this test accepts only objects as targets of a shipped
        // objective.
        std::set<int> targets;
        std::ifstream lobFile(mission.base + ".LOB", std::ios::binary);
        const fwini lob(lobFile);
        for (int r = 1; r <= level->GetRoomCount(); ++r) {
            const std::string room = "Room" + std::to_string(r);
            // Objects are numbered from 1, and a room without an ObjCount counts as having none.
            for (int i = 1; i <= lob.GetInt(room, "ObjCount", 0); ++i) {
                targets.insert(lob.GetInt(room, "TargetID" + std::to_string(i), 0));
            }
        }
        int withTargets = 0;
        for (const IniSection* objective : mission.objectives) {
            for (int room : Numbers(Key(*objective, "ROOM"))) {
                EXPECT_GE(room, 1);
                EXPECT_LE(room, level->GetRoomCount());
            }
            const std::string ids = Key(*objective, "TARGETIDS");
            for (int id : ids.empty() ? std::vector<int>{} : Numbers(ids)) {
                EXPECT_EQ(targets.count(id), 1u) << id;
            }
            withTargets += !ids.empty();
        }
        // Across a mission's objectives exactly one may list targets; the others must leave
        // TARGETIDS out or empty.
        EXPECT_EQ(withTargets, 1);
    }
}

TEST_F(ShippedMissions, EveryStartPointLiesOnAFloorOfItsRoom) {
    for (const MissionFile& mission : *missions_) {
        const std::unique_ptr<Level> level = LoadLevel(mission.base);
        for (const IniSection* npc : mission.npcs) {
            SCOPED_TRACE(mission.base + " " + npc->name);
            Room* room = level->GetRoom(std::stoi(Key(*npc, "ROOM")));
            ASSERT_NE(room, nullptr);
            ZelRoom& geometry = *room->GetZelRoom();
            // The floor polygons have to be built before heights are asked for. The slope limit is
            // the default of the nav parameters, so floor means the same here as it does there.
            geometry.BuildFloorPolygons(NavParameters{}.floorCos);
            const std::vector<int> at = Numbers(Key(*npc, "LOCATION"));
            ASSERT_EQ(at.size(), 3u);
            const Vertex3 point(static_cast<float>(at[0]), static_cast<float>(at[1]),
                                static_cast<float>(at[2]));
            float heights[RoomFloors::kHeightBufferSize] = {};
            // Asks from one unit above the start point, while the comparison further down uses the
            // point's own height.
            geometry.GetFloorHeights(point + Vertex3(0, 0, 1), heights);
            // The first entry of the buffer is the number of heights found and the heights follow
            // it, which is why the search starts at heights + 1.
            const int count = static_cast<int>(heights[0]);
            ASSERT_GE(count, 1);
            // Several surfaces can lie at the same x and y, so it is enough that one of them
            // matches the start height to within a thousandth.
            EXPECT_TRUE(std::any_of(heights + 1, heights + 1 + count,
                                    [&](float h) { return std::fabs(h - point.z) < 1e-3f; }));
        }
    }
}

// The AI moves a start point onto the nearest node of its room's net within a box of 5 units
// around it; without one it would make a node of its own there, and a node at the origin means
// no start place. Every soldier of the shipped missions, the test mission and the stress mission
// starts on a node of the net.
TEST_F(ShippedMissions, EveryNpcStartsOnANavNodeOfItsRoomAwayFromTheOrigin) {
    Preferences prefs;
    prefs.Load();
    std::vector<MissionFile> generated;
    // The test and stress missions have no entry in the level folder, so missions_ lacks them;
    // their files are read from the same run folder.
    generated.push_back(ReadMission(TestMissionWriter::kBase));
    generated.push_back(ReadMission(StressMissionWriter::kBase));
    std::vector<const MissionFile*> all;
    for (const MissionFile& mission : *missions_) {
        all.push_back(&mission);
    }
    // Addresses are taken only now that both missions are in the vector, since a later push_back
    // could move them.
    for (const MissionFile& mission : generated) {
        all.push_back(&mission);
    }
    for (const MissionFile* each : all) {
        const MissionFile& mission = *each;
        const std::unique_ptr<Level> level = LoadLevel(mission.base);
        std::recursive_mutex navLock;
        // Has to run before the rooms are asked for their nodes. The nets are built anew for each
        // mission's level, with the loaded preferences.
        BuildLevelNavNets(*level, prefs, navLock);
        for (const IniSection* npc : mission.npcs) {
            SCOPED_TRACE(mission.base + " " + npc->name);
            Room* room = level->GetRoom(std::stoi(Key(*npc, "ROOM")));
            ASSERT_NE(room, nullptr);
            const std::vector<int> at = Numbers(Key(*npc, "LOCATION"));
            ASSERT_EQ(at.size(), 3u);
            const Vertex3 point(static_cast<float>(at[0]), static_cast<float>(at[1]),
                                static_cast<float>(at[2]));
            const NavNode* nearest = nullptr;
            float best = 0.0f;
            for (const NavNode* node : room->GetNavNet().Nodes()) {
                const Vertex3 d = node->GetPosition() - point;
                // A box of 5 units means 2.5 to either side, tested axis by axis: a node 2 away in
                // both x and y still counts, though it is more than 2.5 away in a straight line.
                if (std::fabs(d.x) > 2.5f || std::fabs(d.y) > 2.5f || std::fabs(d.z) > 2.5f) {
                    continue;
                }
                const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
                // The first node in the box is taken whatever best holds, and later ones only when
                // strictly nearer. Squared distances are enough for this comparison and save the
                // root.
                if (nearest == nullptr || distance < best) {
                    nearest = node;
                    best = distance;
                }
            }
            ASSERT_NE(nearest, nullptr) << "no nav node near " << Key(*npc, "LOCATION");
            const Vertex3& node = nearest->GetPosition();
            // Being near some node is not enough: if the nearest is the one at 0,0,0, the soldier
            // would land there and count as having no start place.
            EXPECT_FALSE(node.x == 0.0f && node.y == 0.0f && node.z == 0.0f);
        }
    }
}

// Finds the single door of each level and tries its leaves with short segments through the
// doorway, closed and open, from both sides.
TEST_F(ShippedMissions, ADoorClosesTheWayIntoTheObjectiveRoom) {
    // Declared outside the loop so that it outlives the levels that are given a pointer to it.
    Game game;
    for (const MissionFile& mission : *missions_) {
        SCOPED_TRACE(mission.base);
        std::ifstream in(mission.base + ".lev", std::ios::binary);
        Level level(in, &game, mission.base + ".lev");
        std::vector<const PortalLink*> sides;
        for (int r = 1; r <= level.GetRoomCount(); ++r) {
            const Room* room = level.GetRoom(r);
            for (int k = 1; k <= room->GetLinkCount(); ++k) {
                const PortalLink* link = room->GetLink(k);
                // A link may be null or have no door, so both are tested before it counts as a
                // side of a doorway.
                if (link != nullptr && link->GetDoor() != nullptr) {
                    sides.push_back(link);
                }
            }
        }
        // One door, shared by the two sides of its doorway.
        ASSERT_EQ(sides.size(), 2u);
        EXPECT_EQ(sides[0]->GetDoor(), sides[1]->GetDoor());
        // Both rooms hold a link to the same door, and exactly one of them must see it flipped.
        EXPECT_NE(sides[0]->GetDoorFlip(), sides[1]->GetDoorFlip());
        DoorState& door = dynamic_cast<DoorState&>(*sides[0]->GetDoor());
        ASSERT_EQ(door.GetState(), DoorState::kClosed);
        // A second door with the same description stands in for the opened state, so the level's
        // own door stays closed for the other side's checks.
        DoorState open(door.GetDescription(), DoorState::kOpen, 2);
        for (const PortalLink* side : sides) {
            const Matrix& portal = side->GetPortal()->GetMatrix();
            const Vertex3 centre = portal.GetTranslation();
            const Vertex3 normal = portal.GetZAxis();
            const Vertex3 up(0, 0, 1);
            // Perpendicular to both the doorway's normal and the vertical, so it runs sideways
            // across the opening.
            const Vertex3 along = normal.Cross(up);
            const Matrix pose = door.GetPose(*side->GetPortal(), side->GetDoorFlip());
            const auto blocks = [&](const DoorState& state, const Vertex3& at) {
                Vertex3 point;
                // The segment runs from one normal's length in front of the point to the same
                // distance behind it, so it passes straight through the doorway and hits only what
                // stands in it.
                return state.SegmentHit(0, at + normal, at - normal, pose, &point, nullptr);
            };
            // Closed, the leaves fill the doorway and no more; open, they leave it free.
            EXPECT_TRUE(blocks(door, centre + up * 1.0f));
            EXPECT_TRUE(blocks(door, centre - up * 3.5f + along * 2.2f));
            EXPECT_TRUE(blocks(door, centre + up * 3.5f - along * 2.2f));
            // With the two checks above, this pins the leaf's edge: sideways between 2.2 and 2.8
            // from the centre, and downwards, by the next check, between 3.5 and 4.3.
            EXPECT_FALSE(blocks(door, centre + along * 2.8f));
            EXPECT_FALSE(blocks(door, centre - up * 4.3f));
            EXPECT_FALSE(blocks(open, centre + up * 1.0f));
            EXPECT_FALSE(blocks(open, centre - up * 3.5f));
        }
    }
}

TEST_F(ShippedMissions, ResponsesAndAISettingsAreComplete) {
    const std::unique_ptr<fwini> rsp = IniOf(ReadFileText("AI.rsp"));
    std::string text;
    rsp->GetString("Speakers", "SPEAKERLIST", text, "");
    // Compared as a whole, so the order of the speakers and the lack of blanks after the comma
    // count as well.
    EXPECT_EQ(text, "S001,S003");
    for (int id : {1, 3}) {
        const std::string section = id == 1 ? "S001" : "S003";
        EXPECT_EQ(rsp->GetInt(section, "SPEAKERID", 0), id);
        rsp->GetString(section, "SPEAKERSTRING", text, "");
        EXPECT_FALSE(text.empty());
    }
    std::set<int> ids;
    for (const char* list :
         {"HUHRESPONSES", "AFFIMATIVES", "HPCEXCUSEME", "HPCOVERWATCH", "HPCANNOUNCEMENTS"}) {
        rsp->GetString("CannedResponses", list, text, "");
        // The stream keeps its own copy of the list, so text can be used again for the spoken
        // response inside the loop.
        std::istringstream in(text);
        for (std::string section; std::getline(in, section, ',');) {
            SCOPED_TRACE(section);
            // Sections are "R" and three digits, so that no id is found under a longer one.
            ASSERT_EQ(section.size(), 4u);
            // Drops the "R" and reads the digits in base ten, so R020 must carry RESPONSEID 20.
            const int id = std::stoi(section.substr(1));
            EXPECT_EQ(rsp->GetInt(section, "RESPONSEID", 0), id);
            std::string sound;
            rsp->GetString(section, "SOUNDRESPONSE", sound, "");
            EXPECT_FALSE(sound.empty());
            rsp->GetString(section, "SPOKENRESPONSE", text, "");
            EXPECT_FALSE(text.empty());
            // A set, so a response named in more than one list counts once.
            ids.insert(id);
        }
    }
    const std::set<int> wanted = {1,   20,  21,  50,  51,  52,  53,  100, 101, 102,
                                  110, 111, 112, 113, 114, 120, 121, 122, 123, 124};
    // Compares the full sets, so an extra response fails just as a missing one does.
    EXPECT_EQ(ids, wanted);

    const std::unique_ptr<fwini> ai = IniOf(ReadFileText("AI.ini"));
    // The fallback of -1 differs from the wanted values, so a missing key fails instead of passing
    // unnoticed.
    EXPECT_EQ(ai->GetInt("Morale", "BERSERKTHRESHHOLD", -1), 5);
    EXPECT_EQ(ai->GetInt("Morale", "PANICTHRESHHOLD", -1), 85);
    EXPECT_EQ(ai->GetInt("General", "ALLOWOVERWATCH", -1), 1);
}

// Goes through the combinations of posture, health, firing stance and move mode, and lets
// CharacterState work out the code, so the model is held to the codes the game itself would ask
// for.
TEST_F(ShippedMissions, SoldiersHaveAnAnimationForEveryStateTheyCanBeIn) {
    Game game;
    const auto* troop = dynamic_cast<TroopDesc*>(game.Assets().GetDescription("Trooper.rof"));
    ASSERT_NE(troop, nullptr);
    // Every code the character's own rule gives, standing, kneeling or prone.
    for (int posture : {CharacterState::kStand, CharacterState::kKneel, CharacterState::kProne}) {
        for (int health = CharacterState::kOk; health <= CharacterState::kDying; ++health) {
            for (int stance : {CharacterState::kNormal, CharacterState::kFiring}) {
                for (int mode = 1; mode <= CharacterState::kStopped; ++mode) {
                    // A new state for each combination, so nothing is carried over from the one
                    // before.
                    CharacterState state;
                    state.SetPosture(posture, 0);
                    state.SetHealthCode(health);
                    state.SetFiringStance(stance);
                    state.SetMoveMode(mode, 0);
                    // Works out the code from the values just set, so it has to come after all the
                    // setters.
                    state.UpdateAnimCode(0);
                    EXPECT_NE(troop->FindAnim(state.GetAnimCode()), nullptr)
                        << std::hex << state.GetAnimCode();
                }
            }
        }
    }
    // Standing the figure is as tall as its description says; prone it lies low; dying takes
    // a while and walking cycles.
    const BBox standing = troop->GetAnimBox(TroopAnimCode("SHNS"));
    // The height is the extent of the box, so anything from 5.9 to 6.5 passes; the next check puts
    // the feet at zero, close enough for the figure to stand on the floor.
    EXPECT_NEAR(standing.max.z - standing.min.z, 6.2f, 0.3f);
    EXPECT_NEAR(standing.min.z, 0.0f, 0.05f);
    const BBox prone = troop->GetAnimBox(TroopAnimCode("PHNS"));
    EXPECT_LT(prone.max.z, 1.6f);
    EXPECT_GE(troop->GetAnimLength(TroopAnimCode("SYXX")), 500);
    EXPECT_GE(troop->GetAnimLength(TroopAnimCode("SHNN")), 500);
    const BBox kneeling = troop->GetAnimBox(TroopAnimCode("KHNS"));
    // Kneeling has to take at least one unit off the standing height, so the two postures cannot
    // share one animation unnoticed.
    EXPECT_LT(kneeling.max.z, standing.max.z - 1.0f);
}

}  // namespace

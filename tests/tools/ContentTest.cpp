// The content builder: the run folder it writes from data/ reads back through the game's own
// readers, and bad descriptions stop it with their file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/Matrix.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/Image.h"
#include "render/NavParameters.h"
#include "render/Preferences.h"
#include "render/TgaFile.h"
#include "stream/BlockReader.h"
#include "tests/support/InFolder.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/ContentBuilder.h"
#include "tools/contentbuilder/LevelLayout.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/SourceFile.h"
#include "ui/HudBindings.h"
#include "ui/HudContext.h"
#include "ui/HudElement.h"
#include "ui/HudScreenCache.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/Portal.h"
#include "world/RoomFloors.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(ZEL_SOURCE_DIR) / "data";

// Reads in binary mode, so line ends stay as they are in the file and two files can be compared
// byte for byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using testsupport::InFolder;

// The name is relative, so the caller must already be in the run folder. A missing file is
// recorded as a failure but does not stop here; the level is still constructed from the stream.
std::unique_ptr<Level> LoadLevel(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::make_unique<Level>(in, nullptr, name);
}

// The launcher's missions: level base and the outside room its briefing shows.
const std::pair<const char*, const char*> kMissions[] = {
    {"TR1", "VXA toutside.ZEL"},
    {"TR2", "training-out.ZEL"},
    {"TR6", "VXA toutside.ZEL"},
    {"L1", "Com-outside.zel"},
    {"L2", "A-outside.ZEL"},
    {"L3", "bwe-outside.ZEL"},
    {"L5", "fpp-outside.ZEL"},
    {"L6", "CS-outside.zel"},
    {"L7", "UNTraining-outside.ZEL"},
    {"L8", "MS-Outside.zel"},
    {"Vietnam", "Vietnam-Outside.ZEL"},
    {"FPP_main", "fpp-main1.zel"},
};

// Builds the run folder once for the whole suite, because a build is shared by tests that just
// read it. A test enters it through InFolder or takes paths from Run(); one that changed a file
// there would affect the tests after it.
class RunFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<testsupport::ScopedTempDir>("content-run");
        // The target is a subfolder of the temporary folder that does not exist yet, so the
        // builder has to create it. The empty third member asks for no extra files;
        // AFailedBuildLeavesThePreviousRunFolderAlone shows it in use.
        ContentBuilder::Build({kData, *root_ / "run", {}});
    }
    static void TearDownTestSuite() { root_.reset(); }
    static fs::path Run() { return *root_ / "run"; }

private:
    // Static because the test framework makes a new fixture object for each test.
    // TearDownTestSuite resets it, which deletes the folder when the suite ends and not at program
    // exit.
    inline static std::unique_ptr<testsupport::ScopedTempDir> root_;
};

// Loads the twelve missions through the game's level reader, then reads the object file beside
// each one as an ini file and gathers the target ids over all rooms.
TEST_F(RunFolderTest, EveryMissionLevelLoadsWithItsOutsideRoom) {
    InFolder in(Run());
    for (const auto& [base, outside] : kMissions) {
        SCOPED_TRACE(base);
        const std::unique_ptr<Level> level = LoadLevel(std::string(base) + ".lev");
        EXPECT_GE(level->GetRoomCount(), 3);
        EXPECT_LE(level->GetRoomCount(), 8);
        ASSERT_NE(level->GetStartRoom(), nullptr);
        EXPECT_EQ(level->Templates().count(outside), 1u);
        // The object file the level loader opens beside it names every room; the mission's
        // two target crates stand in one of them.
        std::ifstream objects(std::string(base) + ".LOB", std::ios::binary);
        ASSERT_TRUE(objects);
        const fwini ini(objects);
        // A multiset keeps repeats, so ids 7, 7, 8 fail the comparison with 7, 8 where a plain set
        // would let them pass.
        std::multiset<int> targets;
        for (int r = 1; r <= level->GetRoomCount(); ++r) {
            const std::string room = "Room" + std::to_string(r);
            // The default of -1 tells a room with no entry, which fails, from a room that states
            // it has 0 objects, which is fine.
            const int count = ini.GetInt(room, "ObjCount", -1);
            ASSERT_GE(count, 0);
            for (int i = 1; i <= count; ++i) {
                std::string type;
                ini.GetString(room, "Type" + std::to_string(i), type, "");
                EXPECT_EQ(type, "Crate.rof");
                // A crate without a target id adds 0 to the set, so a third, untargeted crate also
                // breaks the comparison below.
                targets.insert(ini.GetInt(room, "TargetID" + std::to_string(i), 0));
            }
        }
        EXPECT_EQ(targets, (std::multiset<int>{7, 8}));
    }
    // default.lev is one of the twelve.
    const std::string text = ReadText("default.lev");
    // Both files must match the same mission: a default.lev equal to one level with a default.LOB
    // taken from another does not pass.
    EXPECT_TRUE(std::any_of(std::begin(kMissions), std::end(kMissions), [&](const auto& m) {
        return ReadText(std::string(m.first) + ".lev") == text &&
               ReadText(std::string(m.first) + ".LOB") == ReadText("default.LOB");
    }));
}

// Walks the links of each room and checks a doorway from both of its sides, since the far link is
// visited again when the loop reaches the other room.
TEST_F(RunFolderTest, PortalsPairUpAndMeetFaceToFace) {
    InFolder in(Run());
    for (const auto& [base, outside] : kMissions) {
        SCOPED_TRACE(base);
        const std::unique_ptr<Level> level = LoadLevel(std::string(base) + ".lev");
        int links = 0;
        for (int r = 1; r <= level->GetRoomCount(); ++r) {
            Room* room = level->GetRoom(r);
            // A portal that found no partner would show up here as a difference in the counts, or
            // below as a missing link.
            EXPECT_EQ(room->GetLinkCount(), room->GetZelRoom()->GetPortalCount());
            for (int k = 1; k <= room->GetLinkCount(); ++k) {
                PortalLink* link = room->GetLink(k);
                ASSERT_NE(link, nullptr) << "room " << r << " portal " << k;
                ASSERT_NE(link->GetPortal(), nullptr);
                ASSERT_NE(link->GetFarLink(), nullptr);
                // Pairing must be mutual: going across and back has to end at the very same link
                // object.
                EXPECT_EQ(link->GetFarLink()->GetFarLink(), link);
                // One shared frame: passing through changes no coordinate.
                const Matrix here = link->GetPortal()->GetMatrix();
                const Matrix there = link->GetFarLink()->GetPortal()->GetMatrix();
                EXPECT_LT(here.GetTranslation().Distance(there.GetTranslation()), 1e-3f);
                // Normals that face each other cancel: (1, 0, 0) plus (-1, 0, 0) has length 0.
                EXPECT_LT((here.GetZAxis() + there.GetZAxis()).Length(), 1e-3f);
                // Rooms are laid out in common coordinates, so the link's transform must be the
                // identity; a sample point with three different coordinates also exposes swapped
                // axes.
                EXPECT_LT(link->GetTransform().TransformPoint(Vertex3(1, 2, 3)).Distance({1, 2, 3}),
                          1e-3f);
                // The portal's normal points into its room: the room's middle is in front.
                const BBox& box = *room->GetZelRoom()->GetBounds();
                const Vertex3 middle = (box.min + box.max) * 0.5f;
                // For a room from x 0 to 20 with a portal in its wall at x 20 and normal (-1, 0,
                // 0), the middle lies at -10 from the portal, and -10 * -1 = 10 is positive. A
                // normal pointing outwards would give -10.
                EXPECT_GT((middle - here.GetTranslation()).Dot(here.GetZAxis()), 0.0f);
                // Floor to stand on just inside the opening, where the nav net puts its node.
                ZelRoom* geometry = room->GetZelRoom();
                // Floor heights are looked up in the floor polygons, so these must exist first.
                // The check builds them at the room's first portal and reuses them for its others.
                if (!geometry->HasFloorPolygons()) {
                    geometry->BuildFloorPolygons(NavParameters{}.floorCos);
                }
                // Steps 1.5 units along the inward normal, which leaves the wall plane and lands
                // inside the room.
                const Vertex3 inside = here.GetTranslation() + here.GetZAxis() * 1.5f;
                float heights[RoomFloors::kHeightBufferSize] = {};
                geometry->GetFloorHeights(inside, heights);
                // The first entry is read as the number of heights found and the second as a
                // height, which must be the bottom of the room's box.
                EXPECT_TRUE(heights[0] >= 1.0f && std::fabs(heights[1] - box.min.z) < 1e-3f)
                    << "room " << r << " portal " << k;
                ++links;
            }
        }
        // Joining n rooms takes at least n - 1 doorways, and each is counted from both sides: 4
        // rooms need 3 doorways, so 6 links. More doorways, which make loops, are allowed.
        EXPECT_GE(links, 2 * (level->GetRoomCount() - 1));
    }
}

// Checks the room files themselves, through the templates of the levels, for lights, textures,
// anchors, and a camera that stands above floor.
TEST_F(RunFolderTest, RoomsAreLitTexturedWithWalkableFloorsUnderTheirCameras) {
    InFolder in(Run());
    std::set<std::string> seen;
    for (const auto& [base, outside] : kMissions) {
        const std::unique_ptr<Level> level = LoadLevel(std::string(base) + ".lev");
        for (const auto& [name, room] : level->Templates()) {
            // A room file used by two levels is checked the first time its name comes up; insert
            // reports a repeat through its second member.
            if (!seen.insert(name).second) {
                continue;
            }
            SCOPED_TRACE(name);
            EXPECT_GE(room->GetLightList()->Size(), 2);
            EXPECT_GE(room->GetTextureList()->Count(), 4);
            EXPECT_GE(room->GetAnchorList()->Size(), 1);
            EXPECT_NE(room->FindAnchor(1), nullptr);
            const BBox& bounds = *room->GetBounds();
            for (int i = 0; i < room->GetAnchorList()->Size(); ++i) {
                // Objects placed at an anchor stand on the floor, upright, facing along -y.
                const auto* anchor = static_cast<const ZelAnchor*>(room->GetAnchorList()->Child(i));
                const Matrix& frame = anchor->GetMatrix();
                EXPECT_NEAR(frame.GetTranslation().z, bounds.min.z, 1e-3f);
                EXPECT_NEAR(frame.GetZAxis().z, 1.0f, 1e-3f);
                // With the z axis upright, a y axis with no height part shows that the frame is
                // level and not tilted.
                EXPECT_NEAR(frame.GetYAxis().z, 0.0f, 1e-3f);
                // The anchor lies on the bottom face of the box, where rounding could put it just
                // outside, so a point one unit higher is tested.
                EXPECT_TRUE(bounds.Contains(frame.GetTranslation() + Vertex3(0, 0, 1)));
            }
            // Must come before GetFloorHeights, which the camera check below relies on.
            room->BuildFloorPolygons(NavParameters{}.floorCos);
            ASSERT_TRUE(room->HasFloorPolygons());
            const Vertex3 camera = room->GetCamera()->GetMatrix().GetTranslation();
            const BBox& box = *room->GetBounds();
            // Compares x and y alone; the camera's height is checked against the floor found
            // beneath it.
            EXPECT_TRUE(camera.x > box.min.x && camera.x < box.max.x && camera.y > box.min.y &&
                        camera.y < box.max.y);
            float heights[RoomFloors::kHeightBufferSize] = {};
            room->GetFloorHeights(camera, heights);
            ASSERT_GE(heights[0], 1.0f);
            EXPECT_NEAR(heights[1], box.min.z, 1e-3f);
            // The camera stands 4 units above the floor: with the floor at 0 its z must be 4.
            EXPECT_NEAR(camera.z - heights[1], 4.0f, 1e-3f);
        }
    }
    EXPECT_EQ(seen.size(), 60u);  // 61 rooms, one room file shared
}

// Gathers the texture names of all missions into a set, so that a texture used by many rooms is
// loaded once, and measures each one's colours.
TEST_F(RunFolderTest, TexturesLoadThroughTheGameAndAreNotOneColour) {
    InFolder in(Run());
    std::set<std::string> names;
    for (const auto& [base, outside] : kMissions) {
        const std::unique_ptr<Level> level = LoadLevel(std::string(base) + ".lev");
        for (const auto& [file, room] : level->Templates()) {
            for (const std::string& name : room->GetTextureList()->Names()) {
                names.insert(name);
            }
        }
    }
    ASSERT_GE(names.size(), 10u);
    std::set<int> meanColours;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::unique_ptr<Image> image = LoadTga(name, false);
        ASSERT_NE(image, nullptr);
        // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32
        // and fails.
        EXPECT_EQ(image->Width() & (image->Width() - 1), 0);
        std::set<int> colours;
        long sum[3] = {0, 0, 0};
        for (int y = 0; y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                const int p = image->Pixels().GetPixel(x, y);
                colours.insert(p);
                for (int c = 0; c < 3; ++c) {
                    // Takes the packed pixel apart again, one byte for each of the three colour
                    // channels, to sum them separately.
                    sum[c] += (p >> (8 * c)) & 0xff;
                }
            }
        }
        EXPECT_GT(colours.size(), 8u);
        const long n = image->Width() * image->Height();
        // Reduces the average colour to 16 steps a channel, so that near-equal averages count as
        // one. Channel means of 200, 100 and 50 become 12, 6 and 3, packed as 12 + 6 * 16 + 3 *
        // 256 = 876.
        meanColours.insert(
            static_cast<int>(sum[0] / n / 16 | (sum[1] / n / 16) << 4 | (sum[2] / n / 16) << 8));
    }
    // Walls, floors and frames tell apart: the textures differ in their average colour.
    EXPECT_GE(meanColours.size(), names.size() * 2 / 3);
}

// Compares levels by the footprints of their rooms in room order. Heights are left out, so two
// levels that differ just in ceiling height would count as the same layout and fail.
TEST_F(RunFolderTest, LevelsDifferInLayout) {
    InFolder in(Run());
    std::set<std::string> layouts;
    for (const auto& [base, outside] : kMissions) {
        const std::unique_ptr<Level> level = LoadLevel(std::string(base) + ".lev");
        std::ostringstream signature;
        for (int r = 1; r <= level->GetRoomCount(); ++r) {
            const BBox& box = *level->GetRoom(r)->GetZelRoom()->GetBounds();
            signature << box.min.x << "," << box.min.y << "," << box.max.x << "," << box.max.y
                      << ";";
        }
        layouts.insert(signature.str());
    }
    // The set drops repeated signatures, so its size reaches the number of missions only if no two
    // are equal.
    EXPECT_EQ(layouts.size(), std::size(kMissions));
}

// First asks the raw ini file for the keys by name, then loads the same file through Preferences
// and checks the values that the game's start depends on.
TEST_F(RunFolderTest, PreferencesGiveEveryKeyWithDesktopValues) {
    const std::string path = (Run() / "Preferences.ini").string();
    std::ifstream file(path, std::ios::binary);
    const fwini ini(file);
    const std::pair<const char*, std::vector<const char*>> sections[] = {
        {"AI", {"DLL", "SpeechGrammar"}},
        {"Misc",
         {"LoadingHUD", "StatsHUD", "BriefingHUD", "StartGameHUD", "GameListHUD", "ViewAlways",
          "LowMoraleMul", "HighMoraleMul"}},
        {"Graphics",
         {"MipMap",        "Linear",        "Shadows",    "24bpp",       "32bz",
          "ShadowMaps",    "Lightmaps",     "ShowNodes",  "CreateNodes", "NoLights",
          "SkipNoTexture", "SoftwareXForm", "ShowFloors", "BBoxCull",    "CreateTopLinks",
          "Display2D",     "DisplayTalk",   "Force640",   "Fog",         "BBoxCutoff",
          "MessageTime",   "Aspect",        "Near",       "Far",         "Focal",
          "FogClose",      "FogFar"}},
        {"Portals",
         {"Culling", "Bounding", "Clipping", "ZBuffer", "Overlap", "ClipFlip", "RoomDepth"}},
        {"Nodes", {"HexNodeGrid", "AdjPortalNodes", "EdgeNodes", "FloorAngle", "NodeSpacing"}},
        {"Sounds",
         {"Enable", "UseWaveOut", "Talking", "SampledSpeech", "CDTrack", "MaxSounds", "TalkSpeed"}},
        {"Physics", {"Collision", "NoDamage", "Gravity", "TimeScale", "Drag"}},
        {"Mouse", {"MouseLook", "MouseClip", "MouseSpeed"}},
    };
    int keys = 0;
    for (const auto& [section, names] : sections) {
        for (const char* key : names) {
            std::string value;
            // The default is a text no real value has, so a missing key is told apart from one
            // that is present but empty; the game list HUD, for one, is meant to be empty.
            ini.GetString(section, key, value, "<absent>");
            EXPECT_NE(value, "<absent>") << section << " " << key;
            ++keys;
        }
    }
    // Guards the table above: a key dropped from it by accident would otherwise go unnoticed.
    // Adding a preference means changing this number too.
    EXPECT_EQ(keys, 64);

    Preferences prefs;
    ASSERT_TRUE(prefs.Load(path));
    EXPECT_EQ(prefs.dll, "Tacmind.dll");
    EXPECT_DOUBLE_EQ(prefs.Double(kPrefTimeScale), 1.0);
    EXPECT_GE(prefs.Int(kPrefRoomDepth), 2);  // rooms behind portals are drawn
    EXPECT_TRUE(prefs.Flag(kPrefDisplay2D));  // the HUD screens, the player's eyes in a window
    EXPECT_TRUE(prefs.gameListHud.empty());   // the level starts without a menu
    EXPECT_EQ(prefs.loadingHud, "Loading.hud");
    EXPECT_EQ(prefs.statsHud, "Stats.hud");
    EXPECT_EQ(prefs.startGameHud, "BriefStart1.hud");
    EXPECT_FALSE(prefs.Flag(kPrefViewAlways));  // the AI makes the player's character
    EXPECT_GT(prefs.Double(kPrefFocal), 0.0);
    EXPECT_GT(prefs.Double(kPrefFar), prefs.Double(kPrefNear));
}

// Compares the shipped key assignments with a fixed table, so a changed default must be changed
// here as well. A missing action reads as -1, which matches no code in the table.
TEST_F(RunFolderTest, GameKeysGiveEveryActionItsDefault) {
    std::ifstream file(Run() / "GameKeys.ini", std::ios::binary);
    const fwini ini(file);
    const std::pair<const char*, int> actions[] = {
        {"PushToTalk", 57},    {"Trigger", 29},  {"Display2D", 15},  {"Forward", 72},
        {"Backward", 80},      {"TurnLeft", 75}, {"TurnRight", 77},  {"StrafeLeft", 79},
        {"StrafeRight", 81},   {"TimePlus", 78}, {"TimeMinus", 74},  {"LiftWeapon", 13},
        {"DropWeapon", 12},    {"NextMode", 27}, {"PrevMode", 26},   {"Reload", 43},
        {"LookUp", 30},        {"LookDown", 32}, {"EditNode", 49},   {"RallyTroop", 19},
        {"ToggleStance", 31},  {"Jump", 44},     {"ScreenShot", 62}, {"Location", 64},
        {"NextMouseMode", 66}, {"NextView", 67}, {"HurtMe", 68},     {"StartRecord", 87},
        {"EndRecord", 88},
    };
    for (const auto& [action, code] : actions) {
        EXPECT_EQ(ini.GetInt("Assign", action, -1), code) << action;
    }
}

// --- Bad descriptions --------------------------------------------------------------------------

std::string ErrorOf(const std::string& text) {
    try {
        const LevelPlan level =
            LevelParser::Parse(SourceFile::Split(text, "bad.level"), "bad.level");
        // Called for its errors alone: rules between rooms, such as shared walls, need the whole
        // level, which exists once parsing is done.
        LevelLayout::Resolve(level);
    } catch (const SourceError& error) {
        return error.what();
    }
    return "no error";
}

// Two rooms of 20 by 20 by 12 that meet in the plane x = 20, with one door between them: a small
// level that satisfies both stages.
const char* const kGood =
    "level T\nstart a\nwalls W\nfloor F\nceiling C\ntrim X\n"
    "room a\n  box 0 0 0 20 20 12\n"
    "room b\n  box 20 0 0 40 20 12\n"
    "door a b\n";

// Every room file of every level ships a nav file that a load with the shipped preferences
// reads as fresh, and whose net stands on the room's floors.
TEST_F(RunFolderTest, EveryRoomFileHasAFreshNavFile) {
    InFolder in(Run());
    Preferences prefs;
    prefs.Load("Preferences.ini");
    int rooms = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        // default.lev repeats one of the missions, so reading it would check the same rooms twice.
        if (entry.path().extension() != ".lev" || entry.path().filename() == "default.lev")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream file(name, std::ios::binary);
        Level level(file, nullptr, name);
        for (int r = 1; r <= level.GetRoomCount(); ++r) {
            ZelRoom& geometry = *level.GetRoom(r)->GetZelRoom();
            SCOPED_TRACE(geometry.GetFileName());
            NavNet net(level.GetRoom(r), &geometry);
            // The stamp is computed from the room's geometry and the preferences, so the shipped
            // Preferences.ini must be loaded before it; other settings could make a good nav file
            // look stale.
            EXPECT_TRUE(net.Load(NavNet::NavFileName(geometry.GetFileName()),
                                 NavNet::BuildStamp(geometry, prefs)));
            EXPECT_FALSE(net.Nodes().empty());
            if (!geometry.HasFloorPolygons())
                geometry.BuildFloorPolygons(prefs.Nav().floorCos);
            float heights[RoomFloors::kHeightBufferSize];
            for (const NavNode* node : net.Nodes()) {
                geometry.GetFloorHeights(node->GetPosition(), heights);
                EXPECT_GE(heights[0], 1.0f) << node->GetPosition();
            }
            ++rooms;
        }
    }
    // Without a count, a folder with no level files would pass, as the loop would check nothing.
    EXPECT_GT(rooms, 20);
}

// Reads the description files through the game's assets, then follows the roster's soldiers from
// troop to weapon, laser, impact and shards, so a broken reference anywhere along that chain shows
// up.
TEST_F(RunFolderTest, EveryDescriptionReadsBackThroughTheGame) {
    InFolder in(Run());
    Game game;
    int descriptions = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        std::string extension = entry.path().extension().string();
        // Lower-cases the extension so that .ROF counts as well. The character goes through
        // unsigned char because tolower is undefined for negative values.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".rof") {
            continue;
        }
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_NE(game.Assets().GetDescription(name), nullptr);
        ++descriptions;
    }
    EXPECT_GE(descriptions, 5);

    // Every soldier of the roster is a troop whose rifle fires a laser that leaves sparks.
    std::istringstream roster(ReadText("Roster1.ini"));
    std::set<std::string> types;
    for (std::string line; std::getline(roster, line);) {
        // Matches lines that begin with the key; searching backwards from position 0 can find it
        // nowhere else.
        if (line.rfind("Type=", 0) == 0) {
            // Cuts off the key and a trailing carriage return, which binary reading leaves in
            // place. In "Type=A.rof\r" the last other character is at index 9, so 9 - 4 = 5
            // characters from index 5 give "A.rof".
            types.insert(line.substr(5, line.find_last_not_of("\r") - 4));
        }
    }
    ASSERT_FALSE(types.empty());
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        // The cast gives null both for a description that is missing and for one of another type,
        // so one check covers the two.
        const auto* troop = dynamic_cast<TroopDesc*>(game.Assets().GetDescription(type));
        ASSERT_NE(troop, nullptr);
        EXPECT_NE(dynamic_cast<LaserDesc*>(game.Assets().GetDescription(troop->GetBulletFile())),
                  nullptr);
        const WeaponDesc* weapon = troop->GetWeaponDesc();
        ASSERT_NE(weapon, nullptr);
        // Exactly one mode, numbered from 1, makes GetMode(1) below valid and means that no other
        // mode goes unchecked.
        ASSERT_EQ(weapon->GetModeCount(), 1);
        ASSERT_NE(weapon->GetLaunch(weapon->GetMode(1)->firstLaunch), nullptr);
        // The laser is named in two places, the troop's bullet file and the weapon's launch; both
        // must lead to a laser, and the sparks are followed from the launch.
        const auto* laser = dynamic_cast<LaserDesc*>(game.Assets().GetDescription(
            weapon->GetLaunch(weapon->GetMode(1)->firstLaunch)->bullet));
        ASSERT_NE(laser, nullptr);
        ASSERT_TRUE(laser->HasImpact());
        const auto* impact =
            dynamic_cast<ImpactDesc*>(game.Assets().GetDescription(laser->GetImpactFile()));
        ASSERT_NE(impact, nullptr);
        ASSERT_GE(impact->GetShardTypeCount(), 1);
        // Shard types are numbered from 0, unlike the weapon modes.
        for (int i = 0; i < impact->GetShardTypeCount(); ++i) {
            EXPECT_NE(
                dynamic_cast<LaserDesc*>(game.Assets().GetDescription(impact->GetShardTypeName(i))),
                nullptr);
        }
    }
}

// Loads the screens through the same cache type the game's HUD code provides, draws them on a
// recording renderer, and expects no problem to be reported on the way.
TEST_F(RunFolderTest, EveryHudScreenLoadsAndDrawsWithItsTextures) {
    InFolder in(Run());
    HudBindings bindings;
    std::vector<std::string> reports;
    HudContext context;
    context.bindings = &bindings;
    // The callback holds a reference to the list, so the list is declared before the context and
    // the cache and outlives them.
    context.report = [&reports](const std::string& text) { reports.push_back(text); };
    HudScreenCache cache(context);
    std::set<std::string> screens;
    for (const auto& entry : fs::directory_iterator(Run())) {
        if (entry.path().extension() == ".hud")
            screens.insert(entry.path().filename().string());
    }
    for (const auto& [base, outside] : kMissions)
        EXPECT_EQ(screens.count(std::string(base) + ".hud"), 1u) << base;
    for (const char* name : {"Loading.hud", "Stats.hud", "Player.hud", "BriefStart1.hud",
                             "NoView.hud", "RearView.hud", "TargetView.hud", "UnitView.hud"})
        EXPECT_EQ(screens.count(name), 1u) << name;
    // The view screens are the launcher's templates of "UnitView.hud": their root is [UnitView].
    for (const char* name : {"NoView.hud", "RearView.hud", "TargetView.hud"}) {
        std::ifstream file(Run() / name, std::ios::binary);
        const fwini ini(file);
        std::string type;
        ini.GetString("UnitView", "Type", type, "");
        EXPECT_EQ(type, "List") << name;
        // Taken out of the set because the loop below asks the cache for a screen by its own file
        // name, while the root section of these three is named after another file.
        screens.erase(name);
    }
    RecordingRenderer renderer;
    for (const std::string& name : screens) {
        HudElement* screen = cache.GetScreen(name);
        ASSERT_NE(screen, nullptr) << name;
        screen->Draw(renderer, Vertex2(0, 0));
    }
    // The message after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_GE(renderer.uploads.size(), 2u) << "the gauges' textures";
}

// The positive counterpart of the cases below: it shows that the description they are built on is
// accepted, and checks the positions and numbers the layout works out.
TEST(LevelDescriptionTest, AGoodDescriptionResolvesItsPortals) {
    const LevelPlan level =
        LevelParser::Parse(SourceFile::Split(kGood, "good.level"), "good.level");
    const std::vector<RoomLayout> rooms = LevelLayout::Resolve(level);
    ASSERT_EQ(rooms.size(), 2u);
    ASSERT_EQ(rooms[0].openings.size(), 1u);
    // The shared plane x = 20 is the east side of the first room and the west side of the second.
    EXPECT_EQ(rooms[0].openings[0].side, WallSide::kEast);
    EXPECT_EQ(rooms[1].openings[0].side, WallSide::kWest);
    // Room numbers start at 1 while the vector starts at 0, so the first entry names room 2 as its
    // neighbour.
    EXPECT_EQ(rooms[0].openings[0].otherRoom, 2);
    EXPECT_EQ(rooms[1].openings[0].otherRoom, 1);
    // The shared wall runs from y 0 to 20 with its middle at 10. An opening centred there that
    // starts at 7.5 ends at 12.5, so it is 5 wide.
    EXPECT_FLOAT_EQ(rooms[0].openings[0].low, 7.5f);
    // A room without a file name of its own gets one from the level's name and the room's: T and b
    // give T_b.zel.
    EXPECT_EQ(level.rooms[1].file, "T_b.zel");
}

// Feeds descriptions with one mistake each to ErrorOf and looks for the expected words in the
// message.
TEST(LevelDescriptionTest, MistakesNameTheirFileAndLine) {
    const std::string head = "level T\nstart a\nwalls W\nfloor F\nceiling C\ntrim X\n";
    // The numbers are chosen to break one rule: an anchor at 6, 6 lies within the pillar from 4, 4
    // to 8, 8; a second room starting at x 30 leaves a gap of 10 to the first, which ends at 20,
    // and one starting at x 10 overlaps it; a doorway at 19 has just 1 unit of wall left before
    // the corner at 20.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {head + "room a\n  bx 0 0 0 20 20 12\n", "bad.level:8: unknown keyword 'bx'"},
        {head + "room a\n  box 0 0 0 20 twenty 12\n", "bad.level:8: 'twenty' is not a number"},
        {head + "room a\n  box 0 0 0 20 20\n", "bad.level:8: 'box' needs the corners"},
        {head + "room a\n  box 0 0 0 20000 20000 40\n",
         "bad.level:8: a room is at most 1000 units in each direction"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom a\n", "bad.level:9: room 'a' is defined twice"},
        {head + "room a \"../x.zel\"\n", "bad.level:7: room file names"},
        {head + "room a\n  box 0 0 0 20 20 12\n  camera 30 5 facing 0 1\n",
         "bad.level:9: the camera stands outside room 'a'"},
        {head + "room a\n  box 0 0 0 20 20 12\n  pillar 4 4 8 8\n  anchor 1 6 6 facing 0 1\n",
         "bad.level:10: the anchor stands in a pillar"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 30 0 0 50 20 12\ndoor a b\n",
         "bad.level:11: rooms 'a' and 'b' share no wall"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 20 0 0 40 20 12\ndoor a b at 19\n",
         "bad.level:11: the doorway and its frame do not fit"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 20 0 0 40 20 12\ndoor a c\n",
         "bad.level:11: no room named 'c'"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 10 0 0 30 20 12\n",
         "bad.level:9: room 'b' overlaps room 'a'"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 20 0 0 40 20 12\n",
         "bad.level:9: room 'b' cannot be reached"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 20 0 0 40 20 12\ndoor a b\ndoor a b\n",
         "bad.level:12: the doorway overlaps another doorway"},
        {"level T\nstart a\nroom a\n  box 0 0 0 20 20 12\n",
         "bad.level:3: room 'a' has no walls texture"},
        {head + "room a\n  box 0 0 0 20 20 12\n  light 1 1 1 0.5 0.5 \"unclosed\n",
         "bad.level:9: a quoted word has no closing"},
        {head + "room a\n  box 0 0 0 20 20 12\n  object Crate.rof 5 5 target 0\n",
         "bad.level:9: target ids start at 1"},
        {head + "room a\n  box 0 0 0 20 20 12\n  object Crate.rof 5 5 tag 2\n",
         "bad.level:9: expected 'target' but found 'tag'"},
        {head + "room a\n  box 0 0 0 20 20 12\n  sound hum.wav reach 10\n",
         "bad.level:9: expected 'range' but found 'reach'"},
        {head + "room a\n  box 0 0 0 20 20 12\n  camera 5 5 looking 0 1\n",
         "bad.level:9: expected 'facing' but found 'looking'"},
        {head + "room a\n  box 0 0 0 20 20 12\n  camera 5 5\n", "'facing DX DY'"},
        {head + "room a\n  box 0 0 0 20 20 12\n  object Crate.rof 19.5 5\n",
         "bad.level:9: the object stands outside room 'a'"},
        {head + "room a\n  box 0 0 0 20 20 12\n  object Crate.rof 5 5 target 7\n"
                "  object Crate.rof 10 10 target 7\n",
         "bad.level:10: target id 7 is already given on line 9"},
        {head + "room a\n  box 0 0 0 20 20 12\nroom b\n  box 20 0 0 40 20 12\n"
                "door a b width 6 with Door.rof\n",
         "bad.level:11: a door fits a doorway of the default size"},
        {head + "room a\n  box 0 0 0 20 20 12\n  sound ../wind.wav\n",
         "bad.level:9: sound file names"},
        {head + "room a\n  box 0 0 0 20 20 12\n  sound hum.wav range 0\n",
         "bad.level:9: a sound's range is at least 1"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.text);
        // Looks for a part of the message, so the wording after it, such as advice on the right
        // form, can change without touching the table.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

// --- The run folder is replaced whole or not at all ---------------------------------------------

TEST(ContentBuilderTest, AFailedBuildLeavesThePreviousRunFolderAlone) {
    const testsupport::ScopedTempDir temp("content-atomic");
    const fs::path root = temp.Path();
    const fs::path data = root / "data";
    // Works on a copy, since the test edits a level description and must leave the source tree as
    // it is.
    fs::copy(kData, data, fs::copy_options::recursive);
    const fs::path out = root / "run";
    fs::create_directories(out);
    // Marks the old folder. The temporary stream closes at the end of the statement, so the text
    // is on disk before the build starts.
    std::ofstream(out / "keep.txt") << "previous";

    // Appends a door to a room that does not exist, leaving the rest of the level valid.
    std::ofstream(data / "levels" / "TR2.level", std::ios::app) << "door course nowhere\n";
    try {
        ContentBuilder::Build({data, out, {}});
        // Reached only if the build did not throw; the failure is recorded and the checks after
        // the try block still run.
        ADD_FAILURE() << "a broken description must stop the build";
    } catch (const SourceError& error) {
        EXPECT_NE(std::string(error.what()).find("TR2.level:"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("no room named 'nowhere'"), std::string::npos);
    }
    EXPECT_EQ(ReadText(out / "keep.txt"), "previous");
    int entries = 0;
    // Counts what stands beside the output folder, where a temporary folder left over from the
    // build would appear.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2);  // data and run: no half-written folder beside them

    // The damaged file is removed first because copy_file, without options, reports an error when
    // the target exists.
    fs::remove(data / "levels" / "TR2.level");
    fs::copy_file(kData / "levels" / "TR2.level", data / "levels" / "TR2.level");
    // The third member lists extra files as pairs of a source path and the name to give the copy
    // in the run folder.
    ContentBuilder::Build({data, out, {{kData / "textures.txt", "copied.txt"}}});
    // The marker is gone after a good build, which shows that the old folder was replaced and not
    // written over file by file.
    EXPECT_FALSE(fs::exists(out / "keep.txt"));
    EXPECT_TRUE(fs::exists(out / "default.lev"));
    EXPECT_EQ(ReadText(out / "copied.txt"), ReadText(kData / "textures.txt"));
}

// Changes the shared room in one of the levels that use it, so that two different rooms claim the
// same file name, and expects the build to stop.
TEST(ContentBuilderTest, TwoLevelsMayShareARoomFileOnlyWhenTheyAgreeOnIt) {
    const testsupport::ScopedTempDir temp("content-shared");
    const fs::path root = temp.Path();
    const fs::path data = root / "data";
    fs::copy(kData, data, fs::copy_options::recursive);
    // Training level 3 describes the shared yard with one crate moved.
    std::string text = ReadText(data / "levels" / "TR6.level");
    const std::string crate = "crate 12 12 18 18 6";
    // Stops here if the crate's line in the level was reworded; replacing at a position that was
    // not found would throw an unrelated exception.
    ASSERT_NE(text.find(crate), std::string::npos);
    // Moves the crate's second corner from 18, 18 to 18, 19. One unit is enough: the two
    // descriptions must agree exactly.
    text.replace(text.find(crate), crate.size(), "crate 12 12 18 19 6");
    std::ofstream(data / "levels" / "TR6.level", std::ios::trunc) << text;
    try {
        ContentBuilder::Build({data, root / "run", {}});
        ADD_FAILURE() << "two different yards under one name must stop the build";
    } catch (const ZelError& error) {
        EXPECT_NE(std::string(error.what()).find("VXA toutside.ZEL"), std::string::npos);
    }
    // There was no run folder before, so a stopped build must not leave one behind.
    EXPECT_FALSE(fs::exists(root / "run"));
}

}  // namespace

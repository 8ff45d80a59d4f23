// The floor polygons of every room of the run folder's levels, pinned by a digest of everything
// the build gives: each polygon's outlines (hole flags, vertex positions and mesh vertices in
// order), its meshes, its overlap set and its bounds. The digests were taken from the plain
// quadratic build; any faster build must give the same polygons in the same order, and the
// shipped floor files the same polygons again.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/fwini.h"
#include "level/Level.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/Preferences.h"
#include "stream/BlockReader.h"
#include "tests/support/InFolder.h"
#include "world/DrawableList.h"
#include "world/FloorFile.h"
#include "world/RoomFloors.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

// Has to stay valid after the tests step into the folder: they still iterate it by this path while
// opening the files inside by bare name, so a relative path would be looked up in the wrong place.
const fs::path kRunFolder = fs::path(ZEL_BINARY_DIR) / "run";

// The room file's digest (what the floors are built from) and the digest of its floors.
struct RecordedFloors {
    // Compared with the room's GetFileDigest() first. If the two differ, the record belongs to
    // another state of the room file and its floors value is not used.
    uint64_t file;
    // What FloorsDigest gave for the room. It holds only for the floor angle it was taken with and
    // for the exact order in which FloorsDigest feeds its values.
    uint64_t floors;
};

// Taken with the run folder's FloorAngle.
const std::map<std::string, RecordedFloors> kRecorded = {
    {"fpp-main1.zel", {0x23E370B23C65DE55ULL, 0xB9EBBED322BC849BULL}},
    {"FPP_main_machines.zel", {0xEBE2F93960C01FEEULL, 0x41403A6FEA2C78FCULL}},
    {"FPP_main_reactor.zel", {0x812F3BE12F7A54E7ULL, 0x217BC56BCC2C37D9ULL}},
    {"FPP_main_control.zel", {0x8D7224A1B8FB2C9BULL, 0xBC4BB5C315E8FF15ULL}},
    {"FPP_main_store.zel", {0x3835EE86B2FDB82BULL, 0x2DD58E224483367AULL}},
    {"FPP_main_lab.zel", {0xBE4619A22B5D4BB4ULL, 0xBF3B544F2E1D65C9ULL}},
    {"Com-outside.zel", {0xE969B19FA724CBB6ULL, 0x8A13B63E00547E53ULL}},
    {"L1_lobby.zel", {0x894569A221A7307BULL, 0x908293AEBD162BCFULL}},
    {"L1_corridor.zel", {0x43DC966747B2CDFEULL, 0x4D97D8B8A8B4F3EFULL}},
    {"L1_core.zel", {0x71E8501920E94831ULL, 0xCD5801672A8A8531ULL}},
    {"L1_screens.zel", {0xA96979E922E20390ULL, 0x236AE088325C5CF7ULL}},
    {"L1_storage.zel", {0x25F252BE379CC987ULL, 0xA9EAB03B1CFB8C2BULL}},
    {"A-outside.ZEL", {0xAB8E6D26781147A8ULL, 0x963B8729D3BF2CC1ULL}},
    {"L2_shed1.zel", {0xC2BDEF2EAED36FFEULL, 0xD8F6863298E32513ULL}},
    {"L2_shed2.zel", {0xF0FD1EC7D3AC0591ULL, 0xB5CD320B35FE325BULL}},
    {"L2_shed3.zel", {0xF5F15ED62466F981ULL, 0x4EFAB6E222DEDCE9ULL}},
    {"L2_hostages.zel", {0xAA0A44F5F9C34CEEULL, 0x536178B49312AC2BULL}},
    {"L2_office.zel", {0x37981208EE3589C7ULL, 0xB941F68316CBD01DULL}},
    {"bwe-outside.ZEL", {0xB6735749DA6AB174ULL, 0x6AD809B63B03E594ULL}},
    {"L3_ramp.zel", {0xF62C85A6CEFA1082ULL, 0x233C57F0C80C6627ULL}},
    {"L3_hangar.zel", {0x477AD466F564C938ULL, 0x1986A3EED7D5DD26ULL}},
    {"L3_tower.zel", {0xF0279CAA9B92F53EULL, 0xFAFD63EEC782F631ULL}},
    {"L3_control.zel", {0x6752F4B55EB3DBD7ULL, 0x69492E26EF18AA72ULL}},
    {"fpp-outside.ZEL", {0x64CB6DB2D5C88ABEULL, 0xB9B25C52025CDA93ULL}},
    {"L5_generators.zel", {0x8DADE9DA710E14C2ULL, 0x799E67C5082A1BBFULL}},
    {"L5_incubators_west.zel", {0x86C24FB13E90EE76ULL, 0xDB5254FE6D640CF9ULL}},
    {"L5_incubators_east.zel", {0xDD788A930CFB113AULL, 0x537665C98C3D2871ULL}},
    {"L5_computers.zel", {0x7AD048F10DBB7841ULL, 0x3357E017BE7087F3ULL}},
    {"L5_server.zel", {0x20FCC1F7D33DE7ECULL, 0x40719FC943462DDDULL}},
    {"L5_maintenance.zel", {0x2FFB89B3F12B21A5ULL, 0xE135C0BE97C3301AULL}},
    {"CS-outside.zel", {0x6DD4DC26066B350AULL, 0xC17CD14F1DD8ABD9ULL}},
    {"L6_cargo.zel", {0xCF1DCC0D254BD9F5ULL, 0x7ACA7D6DDE8C1C86ULL}},
    {"L6_cockpit.zel", {0x80D74A99F60060E3ULL, 0xAF83987E9A3A9C85ULL}},
    {"L6_cabin.zel", {0xE6A6B66CF6296E34ULL, 0x16BDCB8B1A67D3C9ULL}},
    {"UNTraining-outside.ZEL", {0xCDEB036A62E94AFCULL, 0xE5727B0027181131ULL}},
    {"L7_atrium.zel", {0x8763F33512A0E4A8ULL, 0x013C78C3B83DE483ULL}},
    {"L7_cpu.zel", {0x51DA7CF7FD685C1FULL, 0x8DC23D7C72E74E8AULL}},
    {"L7_dorm.zel", {0x87995F32C854B7B8ULL, 0xC9E6F5FF385A0BACULL}},
    {"L7_mess.zel", {0xB13E3490C0F4CB70ULL, 0xC32F6ABC6D3608A3ULL}},
    {"L7_archive.zel", {0xD14BD51D7A070A07ULL, 0xF7895C2C03801131ULL}},
    {"MS-Outside.zel", {0xF27CD6EC87BDA661ULL, 0x8D5C8F4013A4A8B0ULL}},
    {"L8_reception.zel", {0x9F76FBB133C05C44ULL, 0xF8C13BE4189FDCABULL}},
    {"L8_ward_a.zel", {0x5F47BCABBA520E47ULL, 0x250A0A403B0AF6AAULL}},
    {"L8_ward_b.zel", {0xF9A6BD78A7D76EF5ULL, 0x2B6591CE217D804EULL}},
    {"L8_equipment.zel", {0x007DC613A1A38B6EULL, 0x58E0CA5B3F82D71AULL}},
    {"Skirmish_north.zel", {0x986790D5A09BBB87ULL, 0x82EBA9954E64691DULL}},
    {"Skirmish_south.zel", {0xD3C7E120A8FE8686ULL, 0xF1EF44BFFB4EEA21ULL}},
    {"Stress_r1.zel", {0xE448F8DEB7C97FE7ULL, 0x94CE5B5D478F0F65ULL}},
    {"Stress_r2.zel", {0x50391F8733FBCE44ULL, 0x66CAFB37B92DFAC5ULL}},
    {"Stress_r3.zel", {0x5088C3CDAC3543EBULL, 0xBC6B50B95ADFE045ULL}},
    {"Stress_r4.zel", {0x846BC7F3AEFE9C98ULL, 0x310446798E06FB8DULL}},
    {"Stress_r5.zel", {0x25CE8DE4B0E9EC97ULL, 0x5DAE848346C40721ULL}},
    {"Stress_r6.zel", {0x0A12AFB3C65B0E48ULL, 0x5662F25C54C106FDULL}},
    {"Stress_r7.zel", {0x330A1696FFBC8769ULL, 0x4B10A647E290C8EDULL}},
    {"Stress_r8.zel", {0x1F63B9341A2C8994ULL, 0xE8FA7368677A4359ULL}},
    {"Stress_r9.zel", {0x5FE5C0E5C20EA57EULL, 0x83506CFAB8783FDDULL}},
    {"Stress_r10.zel", {0x9E5D1DF616255511ULL, 0xA2276F77B8D2EB0DULL}},
    {"Stress_r11.zel", {0xBB2823A650EF524EULL, 0xA0909A474733934DULL}},
    {"Stress_r12.zel", {0x7D3181A0F812BFFBULL, 0xFA040EEB9DFACBE9ULL}},
    {"Stress_r13.zel", {0x0B30303A15C53362ULL, 0xA9360FF75C0040B5ULL}},
    {"Stress_r14.zel", {0x13CC6893DF3E8FB3ULL, 0x2C30009F77F38A19ULL}},
    {"Stress_r15.zel", {0x14091C2FF9BA36E2ULL, 0x509326A6AC56D811ULL}},
    {"Stress_r16.zel", {0x9993DBC1F39D3945ULL, 0x2C935589C2B38601ULL}},
    {"Stress_r17.zel", {0xBC8F8C7AB4991CB3ULL, 0xB8D94D628D8A24C1ULL}},
    {"Stress_r18.zel", {0xBC2152D4DCF3DBEDULL, 0x3F811A786F73B9EDULL}},
    {"Stress_r19.zel", {0x7B16A995C3E0AF96ULL, 0xFE57749B37E4A261ULL}},
    {"Stress_r20.zel", {0xC5D7A36C962CBC73ULL, 0x0EB32C0FB4ABE48DULL}},
    {"VXA toutside.ZEL", {0x5EBF9738A5C7F83EULL, 0xED95EE2C0E754298ULL}},
    {"TR1_hall.zel", {0xBB2D9B7DC5182966ULL, 0x75188850312A6A6CULL}},
    {"TR1_office.zel", {0x63CBD5868AA8CEA5ULL, 0x25903CAD18715DB1ULL}},
    {"TR1_range.zel", {0x799C53C61C365C4AULL, 0x99225C7C5B0552D5ULL}},
    {"training-out.ZEL", {0x1D844AF073AD645EULL, 0xECD25A397B693C9FULL}},
    {"TR2_classroom.zel", {0x7A9409CAD21CA274ULL, 0x2C22297488F22095ULL}},
    {"TR2_gym.zel", {0x93F876C9A1D88D30ULL, 0xB3BA1B12C4D5D709ULL}},
    {"TR6_armory.zel", {0xD47ED12FA51534CDULL, 0x1F4FA2F633487D74ULL}},
    {"TR6_bunker.zel", {0x74BFA9FDC4B23DD3ULL, 0x9E6923FC5427DA49ULL}},
    {"TR6_tunnel.zel", {0x5E5FBFF1B36C277EULL, 0x3A27B70DC2AA9825ULL}},
    {"TR6_depot.zel", {0x25847AE83BBA16B6ULL, 0x4FE11689AF50BA2FULL}},
    {"Vietnam-Outside.ZEL", {0xF36C1EAE4EFEA5AAULL, 0xB2646CC0727F4735ULL}},
    {"Vietnam_hut.zel", {0x57A70728D3979F6EULL, 0x82E396E8E5A3B251ULL}},
    {"Vietnam_bunker.zel", {0x4FEF6C9B95FD32ECULL, 0x4321F79ACF4226C9ULL}},
    {"Vietnam_village.zel", {0x1F8DDE335ED65C20ULL, 0x01DF16A1C845BF1FULL}},
};

// A 64-bit FNV-1a hash. It depends on the order of the values as well as on the values themselves,
// which is how a changed polygon or vertex order shows up.
class Digest {
public:
    // Feeds eight bytes, lowest first. Taking them by shifting gives the same digest on machines
    // of either byte order. Add(1) feeds 01 and then seven 00 bytes; a zero byte still changes the
    // state through the multiplication.
    void Add(uint64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            h_ ^= (value >> (8 * byte)) & 0xFF;
            h_ *= 0x100000001B3ULL;
        }
    }
    // Hashes the bit pattern, so there is no tolerance: 0.0 feeds 0x00000000 but -0.0 feeds
    // 0x80000000. The cast to uint64_t selects the overload above; a plain uint32_t would convert
    // equally well to uint64_t and to float, and the call would be ambiguous.
    void Add(float value) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(value))); }
    void Add(const Vertex3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    uint64_t Value() const { return h_; }

private:
    // The usual FNV-1a start value. Changing it, or the multiplier in Add, makes every floors
    // value in kRecorded useless.
    uint64_t h_ = 0xCBF29CE484222325ULL;
};

// Turns a pointer into its position in a list, since addresses differ between runs and between two
// loads of one room. An item that is not in the list gives the list's size, so 3 for a list of
// three, and no error.
template <typename T>
uint64_t IndexIn(const std::vector<T>& list, const T& item) {
    return static_cast<uint64_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

// Reduces the floors a room holds to one number that is comparable between separately loaded
// copies of the room. It builds nothing itself, so callers first build the floors or load them
// from a floor file.
uint64_t FloorsDigest(const ZelRoom& room) {
    std::vector<const TriMesh*> meshes;
    // If the object list is of another type, meshes stays empty and each mesh below is fed as
    // index 0.
    if (const auto* list = dynamic_cast<const DrawableList*>(room.GetObjectList())) {
        // A child that is not a TriMesh is kept as a null entry, so a mesh's index stays its
        // position among all children.
        for (const Drawable* child : list->Children())
            meshes.push_back(dynamic_cast<const TriMesh*>(child));
    }
    const RoomFloors& floors = room.Floors();
    // Gathered completely before hashing, because a polygon's overlaps may name polygons that come
    // later in the order.
    std::vector<const FloorPolygon*> polygons;
    for (int p = 0; p < floors.Count(); ++p)
        polygons.push_back(&floors.Polygon(p));
    Digest digest;
    // Counts go in ahead of the lists they describe, here and for outlines and vertices. Without
    // them, a vertex moving from the end of one outline to the start of the next could go
    // unnoticed.
    digest.Add(static_cast<uint64_t>(polygons.size()));
    for (const FloorPolygon* polygon : polygons) {
        digest.Add(static_cast<uint64_t>(polygon->Outlines().size()));
        for (const FloorOutline& outline : polygon->Outlines()) {
            digest.Add(static_cast<uint64_t>(outline.IsHole()));
            digest.Add(static_cast<uint64_t>(outline.Vertices().size()));
            // The starting corner matters: the same outline begun at another vertex gives another
            // digest.
            for (const FloorVertex& v : outline.Vertices()) {
                digest.Add(v.position);
                // Mesh and vertex index are fed besides the position, so two vertices at the same
                // place but from different meshes are told apart.
                digest.Add(IndexIn(meshes, v.mesh));
                digest.Add(static_cast<uint64_t>(v.vertexIndex));
            }
            digest.Add(outline.Bounds().min);
            digest.Add(outline.Bounds().max);
        }
        for (const TriMesh* mesh : polygon->Meshes())
            digest.Add(IndexIn(meshes, mesh));
        // Marks the end of the mesh list, which has no count in front; no index can reach this
        // value. Meshes 0, 1 with overlap 2 feed 0, 1, end, 2, while mesh 0 with overlaps 1, 2
        // feeds 0, end, 1, 2.
        digest.Add(~uint64_t{0});
        for (const FloorPolygon* overlap : polygon->Overlaps())
            digest.Add(IndexIn(polygons, overlap));
        digest.Add(polygon->Bounds().min);
        digest.Add(polygon->Bounds().max);
    }
    return digest.Value();
}

using testsupport::InFolder;

TEST(FloorRunFolder, EveryRoomOfEveryLevelGivesTheRecordedFloors) {
    // Stops here with a readable hint; iterating a missing folder further down would throw
    // instead.
    ASSERT_TRUE(fs::is_directory(kRunFolder)) << "build the content target first";
    Preferences prefs;
    prefs.Load((kRunFolder / "Preferences.ini").string());
    // From here on bare file names are looked up in the run folder. The object has to live as long
    // as levels and rooms are being loaded.
    InFolder in(kRunFolder);
    std::vector<std::string> levels;
    for (const auto& entry : fs::directory_iterator(kRunFolder)) {
        // The comparison is case-sensitive: a name ending in ".LEV" is passed over.
        if (entry.path().extension() == ".lev")
            levels.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order. Sorting keeps the order of the printed rows and of
    // the failures the same from run to run.
    std::sort(levels.begin(), levels.end());
    std::set<std::string> seen;
    int compared = 0;
    for (const std::string& name : levels) {
        std::ifstream file(name, std::ios::binary);
        Level level(file, nullptr, name);
        // Rooms are numbered from 1, so the last one is GetRoomCount() itself.
        for (int r = 1; r <= level.GetRoomCount(); ++r) {
            ZelRoom& room = *level.GetRoom(r)->GetZelRoom();
            // A room file used by several levels is built and compared once. The set's size is
            // thus the number of distinct room files, which the check at the end relies on.
            if (!seen.insert(room.GetFileName()).second)
                continue;
            room.BuildFloorPolygons(prefs.Nav().floorCos);
            const uint64_t floors = FloorsDigest(room);
            const auto recorded = kRecorded.find(room.GetFileName());
            // A room file made anew by the content builder has no record to compare with.
            if (recorded == kRecorded.end() || recorded->second.file != room.GetFileDigest()) {
                // Prints a row ready to be pasted into kRecorded, with digests padded to 16 hex
                // digits. The room is already in seen but is not counted in compared, so the test
                // fails at the end until the row is on record.
                std::printf("    {\"%s\", {0x%016llXULL, 0x%016llXULL}},\n",
                            room.GetFileName().c_str(),
                            static_cast<unsigned long long>(room.GetFileDigest()),
                            static_cast<unsigned long long>(floors));
                continue;
            }
            // A mismatch does not end the loop, so one run reports each room that differs. The
            // room counts as compared either way.
            EXPECT_EQ(floors, recorded->second.floors) << room.GetFileName();
            ++compared;
        }
    }
    // Every room of the shipped levels is on record.
    EXPECT_EQ(compared, static_cast<int>(seen.size()));
}

// The run folder's floor files give each room exactly the floors it builds; a file that no longer
// stands for the room (other floor angle, other room file) or that is cut short is not used.
TEST(FloorRunFolder, EveryFloorFileGivesTheBuiltFloorsAndOnlyToItsRoom) {
    ASSERT_TRUE(fs::is_directory(kRunFolder)) << "build the content target first";
    Preferences prefs;
    prefs.Load((kRunFolder / "Preferences.ini").string());
    const float floorCos = prefs.Nav().floorCos;
    InFolder in(kRunFolder);
    std::set<std::string> seen;
    std::string previousFile;
    for (const auto& entry : fs::directory_iterator(kRunFolder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".lev" || name == "default.lev")
            continue;
        // The level is loaded twice from one stream: built gets its floors by building, read gets
        // them from the floor files. The first load may leave the stream at its end or in a failed
        // state, so clear() comes before seekg(), which does nothing on a failed stream.
        std::ifstream file(name, std::ios::binary);
        Level built(file, nullptr, name);
        file.clear();
        file.seekg(0);
        Level read(file, nullptr, name);
        // Both levels come from the same bytes, so room r is the same room in each.
        for (int r = 1; r <= built.GetRoomCount(); ++r) {
            ZelRoom& room = *built.GetRoom(r)->GetZelRoom();
            ZelRoom& fromFile = *read.GetRoom(r)->GetZelRoom();
            if (!seen.insert(room.GetFileName()).second)
                continue;
            SCOPED_TRACE(room.GetFileName());
            room.BuildFloorPolygons(floorCos);
            const std::string floorFile = FloorFile::FileName(room.GetFileName());
            // The right file for the right room, with only the angle's value off by 0.01: the
            // refusal can come from nothing but the angle.
            EXPECT_FALSE(FloorFile::Load(fromFile, floorFile, floorCos + 0.01f));
            // The reverse case: the angle fits but the file was made for another room. The first
            // room has no predecessor to try.
            if (!previousFile.empty()) {
                EXPECT_FALSE(FloorFile::Load(fromFile, previousFile, floorCos));
            }
            // A refused file must leave the room without floors. This has to be checked before the
            // load below, which fills them in.
            EXPECT_FALSE(fromFile.HasFloorPolygons());
            ASSERT_TRUE(FloorFile::Load(fromFile, floorFile, floorCos));
            // Comparable although the two rooms own different mesh objects, since the digest holds
            // indices instead of addresses.
            EXPECT_EQ(FloorsDigest(fromFile), FloorsDigest(room));
            previousFile = floorFile;

            // Cut short anywhere after the stamp, the file is refused as broken.
            std::ifstream whole(floorFile, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::string bytes((std::istreambuf_iterator<char>(whole)),
                                    std::istreambuf_iterator<char>());
            // For a file of 1000 bytes the cuts are 16, 500 and 999; the last shows that even a
            // single missing byte is noticed. A stale file makes Load return false, whereas a
            // broken one makes Read throw.
            for (const std::size_t cut : {std::size_t{16}, bytes.size() / 2, bytes.size() - 1}) {
                std::istringstream shortened(bytes.substr(0, cut));
                EXPECT_THROW(FloorFile::Read(shortened, floorFile, fromFile, floorCos),
                             BlockDataError)
                    << cut;
            }
        }
    }
    // With no levels in the folder the loops above would check nothing and pass; this asks for at
    // least 21 distinct rooms.
    EXPECT_GT(seen.size(), 20u);
}

// The level loader's nav pass takes a room's floors from its floor file while the file stands for
// the room and the floor angle, and builds them where the angle has changed (to one under which no
// face is walkable): either way each room gets exactly the floors its own build gives.
TEST(FloorRunFolder, TheNavPassReadsFreshFloorFilesAndBuildsWhereTheyAreStale) {
    ASSERT_TRUE(fs::is_directory(kRunFolder)) << "build the content target first";
    InFolder in(kRunFolder);
    std::ifstream prefsFile("Preferences.ini", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(prefsFile)),
                              std::istreambuf_iterator<char>());
    struct Case {
        const char* angle;
        bool asShipped;  // the floors are those on record
    };
    for (const Case& c : {Case{"30.0", true}, Case{"0.0", false}}) {
        SCOPED_TRACE(c.angle);
        // The pattern stops before the line end, so "\r\n" survives: "FloorAngle=45\r\n" becomes
        // "FloorAngle=0.0\r\n". Only the text in memory is changed, and the Preferences.ini on
        // disk stays as it is for the other tests.
        std::istringstream text(std::regex_replace(shipped, std::regex("FloorAngle=[^\r\n]*"),
                                                   std::string("FloorAngle=") + c.angle));
        const fwini ini(text);
        Preferences prefs;
        prefs.Read(ini);
        ASSERT_TRUE(prefs.Flag(kPrefCreateNodes));
        std::ifstream first("L3.lev", std::ios::binary);
        Level loaded(first, nullptr, "L3.lev");
        // A second, independent load. Its rooms do not go through the nav pass, so their floors
        // serve as the yardstick for those of the first.
        std::ifstream second("L3.lev", std::ios::binary);
        Level built(second, nullptr, "L3.lev");
        std::recursive_mutex navLock;
        BuildLevelNavNets(loaded, prefs, navLock);
        bool onRecord = true;
        for (int r = 1; r <= loaded.GetRoomCount(); ++r) {
            const ZelRoom& room = *loaded.GetRoom(r)->GetZelRoom();
            ZelRoom& own = *built.GetRoom(r)->GetZelRoom();
            // Skips rooms that already have floors, so none is built twice.
            if (!own.HasFloorPolygons())
                own.BuildFloorPolygons(prefs.Nav().floorCos);
            const uint64_t digest = FloorsDigest(own);
            EXPECT_EQ(FloorsDigest(room), digest) << room.GetFileName();
            // Stays true only while each room so far matches its record. at() throws for a room
            // that is not in kRecorded, which fails the test; after the first mismatch the lookup
            // is no longer reached.
            onRecord = onRecord && digest == kRecorded.at(room.GetFileName()).floors;
        }
        // At 30.0 all rooms must match their records. At 0.0 at least one must differ, which
        // proves that the changed angle took effect and the old floor files were not simply used
        // again.
        EXPECT_EQ(onRecord, c.asShipped);
    }
}

}  // namespace

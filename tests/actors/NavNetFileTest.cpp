// The nav file: bytes written, read back, and refused when broken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ZelError.h"
#include "frame/Game.h"
#include "nav/NavNet.h"
#include "tests/actors/NavNetFixtures.h"
#include "tests/support/InFolder.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

using navfix::FixtureRoom;
using navfix::FlatRoom;
using navfix::LinksBetween;

namespace {

// The whole list is offered as link candidates, and the new node goes in at the front. A node
// already standing at the spot is returned instead of a new one.
NavNode* Add(NavNet& net, const Vertex3& at) {
    return net.AddNode(at, net.Nodes().begin(), net.Nodes().end(), net.GetSpacing(),
                       NavNet::kCostWeight, NavNet::kValueWeight);
}

// Three nodes in a row, 10 apart, listed from x = 10 to x = 30; only neighbours link.
void ThreeInARow(NavNet& net) {
    net.SetSpacing(6.0f);  // reach 11.96
    // Added from the far end because each new node goes to the front: 30, then 20 before it, then
    // 10 before both. Neighbours are 10 apart, within the reach of 11.96, while the outer two are
    // 20 apart and stay unlinked.
    Add(net, {30, 10, 0});
    Add(net, {20, 10, 0});
    Add(net, {10, 10, 0});
}

// The net's own bytes without the stamp, which Save puts after them.
std::string BytesOf(const NavNet& net) {
    std::ostringstream out(std::ios::binary);
    net.Write(out);
    return out.str();
}

// Copies the bytes because a field may start at any offset, where reading through an int pointer
// would not be allowed. The caller keeps offset + 4 within the string.
int32_t IntAt(const std::string& bytes, std::size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

float FloatAt(const std::string& bytes, std::size_t offset) {
    float value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Appends the value in the machine's own byte order, the same order IntAt reads.
void PutInt(std::string& bytes, int32_t value) {
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

void PutFloat(std::string& bytes, float value) {
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

}  // namespace

TEST(NavFile, ThreeNodesInARowWriteEachLinkOnceUnderItsLaterEnd) {
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    ThreeInARow(room.net());
    const std::string bytes = BytesOf(room.net());
    // count, then per node 8 header + 20 floats + 4 count + 20 per link record.
    ASSERT_EQ(bytes.size(), 4u + 3 * 32 + 2 * 20);
    EXPECT_EQ(IntAt(bytes, 0), 3);
    // The first node has no link record and takes 32 bytes, the second has one and takes 52. The
    // nodes thus start at 4, 36 and 88, and the third ends at 88 + 52 = 140, the size checked
    // above.
    const std::size_t node0 = 4, node1 = node0 + 32, node2 = node1 + 32 + 20;
    EXPECT_EQ(IntAt(bytes, node0), 48);
    EXPECT_EQ(IntAt(bytes, node0 + 4), 1);
    EXPECT_EQ(FloatAt(bytes, node0 + 8), 10.0f);
    // The position's three floats fill offsets 8 to 19, so the cost weight is at 20, the value
    // weight at 24 and the link count at 28.
    EXPECT_EQ(FloatAt(bytes, node0 + 20), 4.0f);
    EXPECT_EQ(FloatAt(bytes, node0 + 24), 7.0f);
    // The first node does have a link, but it is written under the second node, which comes later
    // in the list. A reader therefore already knows both ends when it meets the record.
    EXPECT_EQ(IntAt(bytes, node0 + 28), 0);
    EXPECT_EQ(IntAt(bytes, node1 + 28), 1);
    // A link record names its other end by position, not by index: three floats, then cost at 32 +
    // 12 = 44 and value at 48.
    EXPECT_EQ(FloatAt(bytes, node1 + 32), 10.0f) << "the link back to the first node";
    EXPECT_EQ(FloatAt(bytes, node1 + 44), 4.0f);
    EXPECT_EQ(FloatAt(bytes, node1 + 48), 7.0f);
    EXPECT_EQ(IntAt(bytes, node2 + 28), 1);
    EXPECT_EQ(FloatAt(bytes, node2 + 32), 20.0f);
    EXPECT_EQ(BytesOf(room.net()), bytes) << "saving twice gives the same bytes";
}

TEST(NavFile, SavedNetLoadsBackWithItsNodesAndLinks) {
    testsupport::ScopedWorkDir dir("navfile-roundtrip");
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    ThreeInARow(room.net());
    // Links to portal nodes and cut links stay out of the file.
    auto* portal = new PortalNavNode({5, 10, 0}, 4, 7, nullptr, 1);
    room.net().PortalNodes().push_back(portal);
    // The link hangs itself on both nodes' chains, so the pointer isn't kept here.
    new NavLink(room.net().Nodes().front(), portal, 4, 7, false, 0);
    room.net().Save("room.NDS", 77);

    FixtureRoom copy = FlatRoom(0, 0, 100, 100);
    ASSERT_TRUE(copy.net().Load("room.NDS"));
    ASSERT_EQ(copy.net().Nodes().size(), 3u);
    // Copied to a vector because the list can't be indexed.
    std::vector<NavNode*> nodes(copy.net().Nodes().begin(), copy.net().Nodes().end());
    EXPECT_EQ(nodes[0]->GetPosition(), Vertex3(10, 10, 0));
    EXPECT_EQ(nodes[2]->GetPosition(), Vertex3(30, 10, 0));
    EXPECT_EQ(LinksBetween(nodes[0], nodes[1]), 1);
    EXPECT_EQ(LinksBetween(nodes[1], nodes[2]), 1);
    EXPECT_EQ(LinksBetween(nodes[0], nodes[2]), 0);
    // The record holds no length, so it is worked out from the two ends. Both links of the middle
    // node are 10 long, so it doesn't matter which comes first.
    EXPECT_FLOAT_EQ(nodes[1]->GetFirstLink()->GetLength(), 10.0f);
    std::ostringstream stamp(std::ios::binary);
    NavNet::WriteStamp(stamp, 77);
    // The file is the net's bytes followed by the stamp. Equal bytes also show that the portal
    // link was left out and that the node order survived.
    EXPECT_EQ(roomfix::ReadFileBytes("room.NDS"), BytesOf(copy.net()) + stamp.str());
    // The stamp is compared only when the caller passes one; the loads without it accept the file
    // saved under 77.
    EXPECT_FALSE(copy.net().Load("room.NDS", 78)) << "another stamp";

    // Loading onto nodes already there binds to them instead of doubling them.
    ASSERT_TRUE(copy.net().Load("room.NDS"));
    // Nodes are matched by position, so a second load finds all three in place.
    EXPECT_EQ(copy.net().Nodes().size(), 3u);
}

TEST(NavFile, BrokenFilesAreRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string unknownLink;  // one node whose link record points at nothing
    PutInt(unknownLink, 1);
    PutInt(unknownLink, 48);
    PutInt(unknownLink, 1);
    for (float f : {1.0f, 2.0f, 0.0f, 4.0f, 7.0f})
        PutFloat(unknownLink, f);
    // Copied before the link count is added, so it ends right after the node's five floats. The
    // cases below each append their own ending to it.
    std::string orphan = unknownLink;
    PutInt(unknownLink, 1);
    for (float f : {50000.0f, 0.0f, 0.0f, 4.0f, 7.0f})
        PutFloat(unknownLink, f);

    // Announces one link but gives only 4 of the record's 20 bytes.
    std::string truncated = orphan;
    PutInt(truncated, 1);
    PutFloat(truncated, 1.0f);

    // Claims 1073741824 nodes and then ends. The count has to be checked against the data that
    // follows.
    std::string hugeCount;
    PutInt(hugeCount, 1 << 30);

    // Offset 12 is the 4 bytes of the count plus the 8 of the node's header, which is where x
    // starts. The link count of 0 completes the node, leaving x as the only thing wrong.
    std::string notANumber = orphan;  // x of the node is not a number
    const float nan = std::nanf("");
    notANumber.replace(12, 4, reinterpret_cast<const char*>(&nan), 4);
    PutInt(notANumber, 0);

    const Case cases[] = {
        {"link to no node", unknownLink, "Problem loading NavNet."},
        {"truncated link", truncated, "Bad data in broken.NDS"},
        {"count beyond the data", hugeCount, "Bad data in broken.NDS"},
        {"not a number", notANumber, "Bad data in broken.NDS"},
    };
    for (const Case& c : cases) {
        // A fresh room for each case, so that nodes read before one failure can't serve as link
        // ends in the next.
        FixtureRoom room = FlatRoom(0, 0, 10, 10);
        std::istringstream in(c.bytes);
        try {
            // Read takes its bytes from the stream; the name is there for the error message.
            room.net().Read(in, "broken.NDS");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ZelError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("broken.NDS"), std::string::npos) << c.what;
        }
    }

    // Load reports every failure as false, a missing file too.
    testsupport::ScopedWorkDir dir("navfile-broken");
    roomfix::WriteTextFile("broken.NDS", unknownLink);
    FixtureRoom room = FlatRoom(0, 0, 10, 10);
    EXPECT_FALSE(room.net().Load("broken.NDS"));
    EXPECT_FALSE(room.net().Load("missing.NDS"));
}

TEST(NavFile, SaveOnlyInsideTheRunFolderAndKeepsTheOldFileOnFailure) {
    testsupport::ScopedWorkDir dir("navfile-save-where");
    // The run folder sits inside the scratch folder, so a path that climbs out of it with ".."
    // still lands in the test's own space.
    std::filesystem::create_directories("run/rooms");
    const testsupport::InFolder inRun("run");
    roomfix::WriteTextFile("shipped.NDS", "shipped");
    // A folder that already has the target's name, so the path is inside the run folder but can't
    // be opened as a file.
    std::filesystem::create_directory("shipped.NDS.dir");
    FixtureRoom room = FlatRoom(0, 0, 10, 10);
    ThreeInARow(room.net());
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"no/such/dir/room.NDS", "Can't open file for output: no/such/dir/room.NDS"},
        {"../room.NDS", "Can't open file for output: ../room.NDS (outside the run folder)"},
        {"rooms/../../room.NDS",
         "Can't open file for output: rooms/../../room.NDS (outside the run folder)"},
        {"shipped.NDS.dir", "Can't open file for output: shipped.NDS.dir"},
    };
    for (const auto& c : cases) {
        try {
            room.net().Save(c.name, 1);
            ADD_FAILURE() << "saved " << c.name;
        } catch (const ZelError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    EXPECT_FALSE(std::filesystem::exists("../room.NDS"));
    // The path is judged by where it leads, not by whether it contains "..": this one goes into
    // rooms and back out, ending in the run folder.
    room.net().Save("rooms/../room.NDS", 1);
    EXPECT_TRUE(std::filesystem::exists("room.NDS"));
}

TEST(NavFile, BuildReadsTheRoomsNavFileOrBuildsInsteadOfABrokenOne) {
    testsupport::ScopedWorkDir dir("navfile-build");
    const testsupport::ScopedEnv noDialogs{{"ZEL_NO_DIALOGS", "1"}};
    roomfix::WriteTextFile("Preferences.ini", "[AI]\nDLL=no_ai_here.so\n");
    Game game;
    FixtureRoom loaded = FlatRoom(0, 0, 100, 100);
    // Build derives the nav file's name from this one, so room.zel makes it look for room.NDS.
    loaded.geometry->SetFileName("room.zel");
    {
        // As SAVENODE saves it: stamped for the room and the preferences.
        FixtureRoom saved = FlatRoom(0, 0, 100, 100);
        ThreeInARow(saved.net());
        // The stamp is made from the geometry of the room that will read the file and from the
        // same preferences. With another stamp the file would be refused and a net built instead.
        saved.net().Save("room.NDS", NavNet::BuildStamp(*loaded.geometry, game.Prefs()));
    }
    loaded.net().Build(*loaded.room, game.Prefs());
    EXPECT_EQ(loaded.net().Nodes().size(), 3u) << "the file's nodes and nothing built";
    // The fixture set 10, so 12.5 shows that Build works out the spacing from the room even when
    // the nodes come from a file.
    EXPECT_FLOAT_EQ(loaded.net().GetSpacing(), 12.5f);

    // A file whose link leads nowhere: what it read is dropped and the floors get a net.
    std::string broken;
    PutInt(broken, 1);
    PutInt(broken, 48);
    PutInt(broken, 1);
    for (float f : {1.0f, 2.0f, 0.0f, 4.0f, 7.0f, 1.0f /* link count */})
        PutFloat(broken, f);
    // The loop above wrote the link count as the float 1.0, whose bits read as an integer are
    // 1065353216. Its last four bytes are replaced with the integer 1, so the file announces
    // exactly one link.
    const int32_t one = 1;
    broken.replace(broken.size() - 4, 4, reinterpret_cast<const char*>(&one), 4);
    for (float f : {50000.0f, 0.0f, 0.0f, 4.0f, 7.0f})
        PutFloat(broken, f);
    roomfix::WriteTextFile("room.NDS", broken);
    FixtureRoom built = FlatRoom(0, 0, 100, 100);
    built.geometry->SetFileName("room.zel");
    built.net().Build(*built.room, game.Prefs());
    EXPECT_GT(built.net().Nodes().size(), 3u);
    // Asked at the exact spot of the broken file's node. Had that node survived, it would be the
    // nearest at distance 0, so any other position proves it was dropped.
    const NavNode* nearest = built.net().FindNearestNode({1, 2, 0});
    ASSERT_NE(nearest, nullptr);
    EXPECT_NE(nearest->GetPosition(), Vertex3(1, 2, 0)) << "the broken file's node is gone";
}
